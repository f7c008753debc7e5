// A process of its own: the parser counter starts at 0 only once per process.

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/ini.h"
#include "fake_report.h"

#include <gtest/gtest.h>

using namespace DKUtil::Config;

// Numbers are handed out in the order the files are constructed, so the two declarations must keep
// their order.
TEST(ParserCounter, NumbersSettingsFilesFromZero)
{
	SettingsFile first("Orvelline.ini");
	SettingsFile second("Second.ini");
	EXPECT_EQ(first.id(), 0u);
	EXPECT_EQ(second.id(), 1u);
	EXPECT_EQ(first.file_name(), "Orvelline.ini");
	EXPECT_EQ(second.parser().file_path(), "Data\\SFSE\\Plugins\\Second.ini");
	EXPECT_EQ(second.parser().file_name(), "Second.ini");

	Boolean flag{ "bFlag", "General" };
	second.register_setting(flag, false);
	// The second file does the parsing, so the report must carry number 1 and that file's own path
	// rather than those of the first.
	second.parser().Parse("[General]\nbFlag = yes\n");
	EXPECT_EQ(fake_report::details(),
		std::vector<std::string>{ "DKU_C: Parser#1: Invalid bool input\nValue type mismatch!\n"
								  "File: Data\\SFSE\\Plugins\\Second.ini\nKey: bFlag, Expected: Boolean, Value: yes" });
}
