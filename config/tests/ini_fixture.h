#pragma once
// What the parser tests share: the plug-in's file path and keys, the mismatch report's text and
// the plug-in's two settings before a parser numbered 0.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/ini.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace ini_fixture
{
	using namespace DKUtil::Config::detail;

	const std::string ini_path = "Data\\SFSE\\Plugins\\Orvelline.ini";
	const std::string interiors_key = "bNoFastTravelInInteriors";
	const std::string outside_key = "bNoFastTravelOutsideShip";
	constexpr std::string_view default_file
		= "[General]\r\nbNoFastTravelInInteriors = false\r\nbNoFastTravelOutsideShip = false\r\n";

	// The name a report records for one of the parser's functions: MinGW's GCC records full
	// signatures, the native build's clang plain names.
	inline std::string recorded_name(const std::string& function)
	{
#ifdef _WIN32
		return "Ini::" + function + "(";
#else
		return function;
#endif
	}

	inline std::string mismatch(std::string_view reason, std::string_view key, std::string_view label,
		std::string_view value, std::uint32_t id = 0, std::string_view file = ini_path)
	{
		std::ostringstream s;
		s << "DKU_C: Parser#" << id << ": " << reason << "\nValue type mismatch!\nFile: " << file << "\nKey: " << key
		  << ", Expected: " << label << ", Value: " << value;
		return s.str();
	}

	// The plug-in's two settings before a parser numbered 0, as the plug-in registers them.
	struct TwoSettings
	{
		Boolean interiors{ interiors_key, "General" };
		Boolean outside{ outside_key, "General" };
		SettingsTable table;
		Ini ini{ 0, ini_path, "Orvelline.ini", "", table };

		TwoSettings(bool interiors_default, bool outside_default)
		{
			register_setting(table, interiors, interiors_default);
			register_setting(table, outside, outside_default);
		}
	};
}
