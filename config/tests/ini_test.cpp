/*
 * Checks settings files on disk byte for byte: the default file written when none is there, a
 * present file read and left as it was, and the report when writing fails. Some tests go through
 * SettingsFile, whose Load does the reading or writing; others call Generate and then Write on a
 * parser to see the exact output. The disk tests use relative paths, so they depend on the emptied
 * current folder that InFolder sets up. Path joining and presence checks follow at the end.
 */
#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/platform.h"
#include "fake_report.h"
#include "folder_fixture.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace DKUtil::Config;
using namespace DKUtil::Config::detail;
using namespace ini_fixture;
using namespace folder_fixture;

TEST_F(InFolder, FreshStartWritesTheDefaultFile)
{
	// Loading does not create this folder, so without it the default file could not be written.
	fs::create_directories("Data/SFSE/Plugins");
	const LoadedFile loaded;

	const auto bytes = read_bytes(ini_path);
	// The header line takes 11 bytes and each of the two settings 34, line ends included: 11 + 34
	// + 34 = 79.
	EXPECT_EQ(bytes.size(), 79u);
	EXPECT_EQ(bytes, default_file);
	EXPECT_FALSE(loaded.interiors.value());
	EXPECT_FALSE(loaded.outside.value());
	EXPECT_TRUE(fake_report::details().empty());
}

TEST_F(InFolder, PresentFilesAreReadAndNeverWritten)
{
	struct Case
	{
		const char* name;
		std::string bytes;
		bool interiors;
		bool outside;
		const char* bad_value;  // null: no report
	};
	const Case cases[] = {
		{ .name = "empty file", .bytes = "", .interiors = false, .outside = false, .bad_value = nullptr },
		{ .name = "one key, the other left out",
			.bytes = "[General]\r\nbNoFastTravelOutsideShip = true\r\n",
			.interiors = false,
			.outside = true,
			.bad_value = nullptr },
		{ .name = "byte-order mark and LF ends",
			.bytes = "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n",
			.interiors = true,
			.outside = false,
			.bad_value = nullptr },
		{ .name = "bad value",
			.bytes = "[General]\r\nbNoFastTravelInInteriors = yes\r\n",
			.interiors = false,
			.outside = false,
			.bad_value = "yes" },
		{ .name = "the default file",
			.bytes = std::string(default_file),
			.interiors = false,
			.outside = false,
			.bad_value = nullptr },
	};
	for (const auto& c : cases) {
		fake_report::reports().clear();
		// The file must be in place before LoadedFile is built, because its constructor loads.
		write_bytes(ini_path, c.bytes);
		const LoadedFile loaded;

		EXPECT_EQ(read_bytes(ini_path), c.bytes) << c.name;
		EXPECT_EQ(loaded.interiors.value(), c.interiors) << c.name;
		EXPECT_EQ(loaded.outside.value(), c.outside) << c.name;
		std::vector<std::string> expected;
		// The parser's number grows with each settings file made in this process, so it is taken
		// from the loaded file.
		if (c.bad_value)
			expected.push_back(mismatch("Invalid bool input", interiors_key, "Boolean", c.bad_value, loaded.file.id()));
		EXPECT_EQ(fake_report::details(), expected) << c.name;
	}
}

TEST_F(InFolder, WriteWithoutThePluginsFolderFails)
{
	Boolean interiors{ interiors_key, "General" };
	SettingsFile file("Orvelline.ini");
	file.register_setting(interiors, false);
	file.Load();

	ASSERT_EQ(fake_report::details(),
		std::vector<std::string>{
			"DKU_C: Parser#" + std::to_string(file.id()) + ": Writing file failed!\nNo such file or directory" });
	EXPECT_NE(fake_report::reports()[0].function.find("Ini::Write("), std::string::npos)
		<< fake_report::reports()[0].function;
	EXPECT_FALSE(fs::exists("Data"));
}

TEST_F(InFolder, GeneratedFileFollowsRegistration)
{
	Boolean flag{ "bFlag", "General" };
	Double half{ "fHalf", "General" };
	Integer minus{ "iMinus", "" };
	String list{ "sList", "Lists" };
	String text{ "sText", "Lists" };
	Boolean shadow{ "bFlag", "Other" };  // loses to the first bFlag, so it is not written
	SettingsTable table;
	register_setting(table, flag, true);
	register_setting(table, half, 0.5);
	register_setting(table, minus, -7);
	register_setting(table, list, "");
	// Set after registration, the list replaces the empty default in the output and is written
	// joined as "a, b".
	list.set_collection({ "a", "b" });
	register_setting(table, shadow, false);
	register_setting(table, text, "as \"it\" is");
	// Write goes to the path it is handed; the name given here must not appear on disk.
	Ini ini{ 0, "unused.ini", "unused.ini", "", table };
	ini.Generate();
	ini.Write("out.ini");

	EXPECT_EQ(read_bytes("out.ini"),
		"[General]\r\nbFlag = true\r\nfHalf = 0.500000\r\n\r\n\r\n"
		"[Global]\r\niMinus = -7\r\n\r\n\r\n"
		"[Lists]\r\nsList = a, b\r\nsText = as \"it\" is\r\n");
	EXPECT_FALSE(fs::exists("unused.ini"));
	EXPECT_TRUE(fake_report::details().empty());
}

TEST_F(InFolder, ByteOrderMarkOnlyAfterAParse)
{
	TwoSettings fresh(false, false);
	fresh.ini.Generate();
	fresh.ini.Write("before.ini");
	EXPECT_EQ(read_bytes("before.ini"), default_file);

	// A parse into an empty document puts it in UTF-8 mode; generation then drops what was loaded.
	TwoSettings parsed(false, false);
	parsed.ini.Parse("[Old]\nbNoFastTravelInInteriors=TRUE\n");
	// The content as text has no byte-order mark; the mark shows up only in the written file.
	EXPECT_EQ(parsed.ini.content(), "[Old]\r\nbNoFastTravelInInteriors = TRUE\r\n");
	parsed.ini.Generate();
	parsed.ini.Write("after.ini");
	// The value parsed from [Old] survives as the setting's value, so TRUE comes back as "true"
	// under the setting's own section.
	EXPECT_EQ(read_bytes("after.ini"),
		"\xEF\xBB\xBF[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideShip = false\r\n");
	EXPECT_TRUE(fake_report::details().empty());
}

TEST(SettingsPath, JoinRule)
{
	struct Case
	{
		const char* name;
		std::string file_name;
		std::string path;
	};
	std::vector<Case> cases = {
		{ "plain name", "Orvelline.ini", "Data\\SFSE\\Plugins\\Orvelline.ini" },
		{ "relative folder", "sub\\x.ini", "Data\\SFSE\\Plugins\\sub\\x.ini" },
		{ "absolute name replaces the folder", "C:\\Games\\x.ini", "C:\\Games\\x.ini" },
		{ "network name replaces the folder", "\\\\server\\share\\x.ini", "\\\\server\\share\\x.ini" },
		{ "name from the root replaces the relative folder", "\\x.ini", "\\x.ini" },
		{ "drive-relative name replaces the folder", "D:x.ini", "D:x.ini" },
	};
	// Byte E9 is a character of its own in code page 1252, while elsewhere it may be the first
	// half of a pair, so the row runs only there.
	if (::GetACP() == 1252)
		cases.push_back({ "ANSI bytes survive", "Caf\xE9.ini", "Data\\SFSE\\Plugins\\Caf\xE9.ini" });
	for (const auto& c : cases)
		EXPECT_EQ(join_path(settings_folder, c.file_name), c.path) << c.name;
}

TEST_F(InFolder, ExistenceOfFilesAndFolders)
{
	write_bytes("Data/file.ini", "");
	EXPECT_TRUE(presence_at("Data\\file.ini").present());
	EXPECT_TRUE(presence_at("Data").present());
	EXPECT_TRUE(presence_at("Data\\missing.ini").absent());
	// Windows gives a different error when a parent folder is missing than when only the file is;
	// both must count as absent.
	EXPECT_TRUE(presence_at("Missing\\Deeper\\x.ini").absent());
}
