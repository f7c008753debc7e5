// Feeds text to the INI parser with a setting of every type registered, as the plug-in reads
// Orvelline.ini. Reports are expected answers to bad input: captured, they are kept and answered No.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/ini.h"
#include "diag/report_capture.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	// Parse takes a C string, as the file's text reaches the library; an embedded NUL ends it.
	const std::string text(reinterpret_cast<const char*>(data), size);

	Boolean interiors{ "bNoFastTravelInInteriors", "General" };
	Boolean outside{ "bNoFastTravelOutsideShip", "General" };
	Double ratio{ "fRatio", "Numbers" };
	Integer count{ "iCount", "Numbers" };
	String names{ "sNames", "" };
	SettingsTable table;
	register_setting(table, interiors, false);
	register_setting(table, outside, false);
	register_setting(table, ratio, 0.5);
	register_setting(table, count, -7);
	register_setting(table, names, "");

	DKUtil::Config::detail::Ini ini{ 0, "fuzz.ini", "fuzz.ini", "", table };
	ini.Parse(text.c_str());
	// What the values became must still write out.
	ini.Generate();
	diag::captured_errors().clear();
	return 0;
}
