#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/platform.h"
#include "fake_report.h"
#include "../src/platform_win.h"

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

namespace
{
	const std::string ini_path = "Data\\SFSE\\Plugins\\Orvelline.ini";
	const std::string interiors_key = "bNoFastTravelInInteriors";
	const std::string outside_key = "bNoFastTravelOutsideShip";
	constexpr std::string_view default_file =
		"[General]\r\nbNoFastTravelInInteriors = false\r\nbNoFastTravelOutsideShip = false\r\n";

	std::string mismatch(std::string_view reason, std::string_view key, std::string_view label, std::string_view value,
		std::uint32_t id = 0, std::string_view file = ini_path)
	{
		std::ostringstream s;
		s << "DKU_C: Parser#" << id << ": " << reason << "\nValue type mismatch!\nFile: " << file << "\nKey: " << key
		  << ", Expected: " << label << ", Value: " << value;
		return s.str();
	}

	std::string read_bytes(const fs::path& path)
	{
		std::ifstream in(path, std::ios::binary);
		std::ostringstream s;
		s << in.rdbuf();
		return s.str();
	}

	void write_bytes(const fs::path& path, std::string_view bytes)
	{
		fs::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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

	// Each test works in an emptied folder of its own, as the game works in its folder.
	class InFolder : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
			_home = fs::current_path();
			const auto root = _home / "config-work" / info->name();
			fs::remove_all(root);
			fs::create_directories(root);
			fs::current_path(root);
			fake_report::reports().clear();
		}
		void TearDown() override { fs::current_path(_home); }

	private:
		fs::path _home;
	};
}

TEST(IniParse, BoolWordsAndDocumentRules)
{
	struct Case
	{
		const char* name;
		std::string text;
		bool interiors_default;
		bool outside_default;
		bool interiors;
		bool outside;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "TRUE without blanks", "[General]\nbNoFastTravelInInteriors=TRUE\n", false, false, true, false, {} },
		{ "1", "[General]\nbNoFastTravelInInteriors = 1", false, false, true, false, {} },
		{ "True and fAlSe", "[General]\r\nbNoFastTravelInInteriors = True\r\nbNoFastTravelOutsideShip = fAlSe\r\n", false, true,
			true, false, {} },
		{ "0 and FALSE", "[General]\nbNoFastTravelInInteriors = 0\nbNoFastTravelOutsideShip = FALSE\n", true, true, false,
			false, {} },
		{ "key in other letter case is not the setting", "[General]\nBNOFASTTRAVELOUTSIDESHIP = true\n", false, false, false,
			false, {} },
		{ "key in another section", "[Misc]\nbNoFastTravelOutsideShip = true\n", false, false, false, true, {} },
		{ "key before any header", "bNoFastTravelInInteriors = true\n[General]\n", false, false, true, false, {} },
		{ "Zeta sorts after Alpha", "[Zeta]\nbNoFastTravelInInteriors = true\n[Alpha]\nbNoFastTravelInInteriors = false\n",
			false, false, true, false, {} },
		{ "section order ignores case", "[ZETA]\nbNoFastTravelInInteriors = false\n[alpha]\nbNoFastTravelInInteriors = true\n",
			false, false, false, false, {} },
		{ "empty text", "", true, false, true, false, {} },
		{ "comments only", "; one\n# two\n  ; three\n", true, false, true, false, {} },
		{ "byte-order mark", "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n", false, false, true, false, {} },
		{ "CR line ends and leading blanks", "[General]\r  \tbNoFastTravelInInteriors = true\r", false, false, true, false, {} },
		{ "lines without = are skipped", "[General]\nbNoFastTravelInInteriors\nbNoFastTravelOutsideShip true\n", false, false,
			false, false, {} },
		{ "header without ] is skipped", "[General\nbNoFastTravelInInteriors = true\n", false, false, true, false, {} },
		{ "unknown key", "[General]\nbSomethingElse = maybe\n", false, false, false, false, {} },
		{ "empty value", "[General]\nbNoFastTravelOutsideShip =\n", false, false, false, false,
			{ mismatch("Invalid bool input", outside_key, "Boolean", "") } },
		{ "comment behind a value belongs to it", "[General]\nbNoFastTravelOutsideShip = true ; note\n", false, false, false,
			false, { mismatch("Invalid bool input", outside_key, "Boolean", "true ; note") } },
		{ "one report per bad key, in key order",
			"[General]\nbNoFastTravelOutsideShip = on\nbNoFastTravelInInteriors = yes\n", false, false, false, false,
			{ mismatch("Invalid bool input", interiors_key, "Boolean", "yes"),
				mismatch("Invalid bool input", outside_key, "Boolean", "on") } },
	};
	for (const auto& c : cases) {
		fake_report::reports().clear();
		TwoSettings s(c.interiors_default, c.outside_default);
		s.ini.Parse(c.text.c_str());
		EXPECT_EQ(s.interiors.value(), c.interiors) << c.name;
		EXPECT_EQ(s.outside.value(), c.outside) << c.name;
		EXPECT_EQ(fake_report::details(), c.reports) << c.name;
	}
}

TEST(IniParse, RefusedBoolWordsKeepTheValue)
{
	for (const std::string word : { "yes", "on", "2", "\"true\"", "tru", "truee", "-1", "f\xC1lse" }) {
		fake_report::reports().clear();
		TwoSettings s(false, true);
		s.ini.Parse(("[General]\nbNoFastTravelOutsideShip = " + word + "\n").c_str());
		EXPECT_TRUE(s.outside.value()) << word;
		ASSERT_EQ(fake_report::details(), std::vector{ mismatch("Invalid bool input", outside_key, "Boolean", word) }) << word;
		EXPECT_NE(fake_report::reports()[0].function.find("Ini::err_mismatch("), std::string::npos)
			<< fake_report::reports()[0].function;
	}
}

TEST(IniParse, NumberAndTextValues)
{
	struct Case
	{
		const char* name;
		const char* key;
		std::string text;
		std::vector<std::string> stored;  // the value and, for a list, the rest; as text
		std::string report_reason;
	};
	// Each setting starts from its registered default: 7, 7.0 and "seven".
	const Case cases[] = {
		{ "double list", "fValue", "1.5, 2.5", { "1.5", "2.5" }, "" },
		{ "last comma does not split", "fValue", "1.5,", { "1.5" }, "" },
		{ "double prefix", "fValue", " 2.5x", { "2.5" }, "" },
		{ "not a double", "fValue", "abc", { "7" }, "invalid stod argument" },
		{ "double out of range", "fValue", "1e999", { "7" }, "stod argument out of range" },
		{ "bad item stores no list", "fValue", "1.5, abc", { "7" }, "invalid stod argument" },
		{ "integer list", "iValue", "10 20", { "10", "20" }, "" },
		{ "integer prefix", "iValue", "2.9", { "2" }, "" },
		{ "negative integer", "iValue", "-7", { "-7" }, "" },
		{ "twenty nines", "iValue", "99999999999999999999", { "7" }, "stoll argument out of range" },
		{ "not an integer", "iValue", "x", { "7" }, "invalid stoll argument" },
		{ "text list", "sValue", "a, b", { "a", "b" }, "" },
		{ "quotes dropped", "sValue", "\"quoted text\"", { "quoted text" }, "" },
		{ "escaped comma keeps one item", "sValue", "a\\,b", { "a\\,b" }, "" },
		{ "escaped comma inside a list", "sValue", "a\\,b, c", { "a\\,b", "c" }, "" },
		{ "escaped quotes stay in list items", "sValue", "say \\\"hi\\\", \"x\"", { "say \\\"hi\\\"", "x" }, "" },
		{ "empty text", "sValue", "", { "" }, "" },
	};
	const auto label_of = [](std::string_view key) { return key[0] == 'f' ? "Double" : key[0] == 'i' ? "Integer" : "String"; };
	for (const auto& c : cases) {
		fake_report::reports().clear();
		Double f{ "fValue", "General" };
		Integer i{ "iValue", "General" };
		String s{ "sValue", "General" };
		SettingsTable table;
		register_setting(table, f, 7.0);
		register_setting(table, i, 7);
		register_setting(table, s, "seven");
		Ini ini{ 0, ini_path, "Orvelline.ini", "", table };
		ini.Parse(("[General]\n" + std::string(c.key) + " = " + c.text + "\n").c_str());

		std::vector<std::string> stored;
		bool list = false;
		const auto as_text = [](auto v) {
			std::ostringstream o;
			o << v;
			return o.str();
		};
		const auto read = [&](const auto& setting) {
			list = setting.is_collection();
			if (list)
				for (const auto v : *setting.collection())
					stored.push_back(as_text(v));
			else
				stored.push_back(as_text(setting.value()));
		};
		if (c.key[0] == 'f') {
			read(f);
		} else if (c.key[0] == 'i') {
			read(i);
		} else {
			list = s.is_collection();
			stored = list ? *s.collection() : std::vector{ s.value() };
			if (list) {
				EXPECT_EQ(s.value(), s.collection()->front()) << c.name;
			}
		}
		EXPECT_EQ(stored, c.stored) << c.name;
		EXPECT_EQ(list, c.stored.size() > 1) << c.name;
		if (c.report_reason.empty())
			EXPECT_TRUE(fake_report::details().empty()) << c.name;
		else
			EXPECT_EQ(fake_report::details(), std::vector{ mismatch(c.report_reason, c.key, label_of(c.key), c.text) }) << c.name;
	}
}

TEST_F(InFolder, FreshStartWritesTheDefaultFile)
{
	fs::create_directories("Data/SFSE/Plugins");
	Boolean interiors{ interiors_key, "General" };
	Boolean outside{ outside_key, "General" };
	SettingsFile file("Orvelline.ini");
	file.register_setting(interiors, false);
	file.register_setting(outside, false);
	file.Load();

	const auto bytes = read_bytes(ini_path);
	EXPECT_EQ(bytes.size(), 79u);
	EXPECT_EQ(bytes, default_file);
	EXPECT_FALSE(interiors.value());
	EXPECT_FALSE(outside.value());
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
		{ "empty file", "", false, false, nullptr },
		{ "one key, the other left out", "[General]\r\nbNoFastTravelOutsideShip = true\r\n", false, true, nullptr },
		{ "byte-order mark and LF ends", "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n", true, false, nullptr },
		{ "bad value", "[General]\r\nbNoFastTravelInInteriors = yes\r\n", false, false, "yes" },
		{ "the default file", std::string(default_file), false, false, nullptr },
	};
	for (const auto& c : cases) {
		fake_report::reports().clear();
		write_bytes(ini_path, c.bytes);
		Boolean interiors{ interiors_key, "General" };
		Boolean outside{ outside_key, "General" };
		SettingsFile file("Orvelline.ini");
		file.register_setting(interiors, false);
		file.register_setting(outside, false);
		file.Load();

		EXPECT_EQ(read_bytes(ini_path), c.bytes) << c.name;
		EXPECT_EQ(interiors.value(), c.interiors) << c.name;
		EXPECT_EQ(outside.value(), c.outside) << c.name;
		std::vector<std::string> expected;
		if (c.bad_value)
			expected.push_back(mismatch("Invalid bool input", interiors_key, "Boolean", c.bad_value, file.id()));
		EXPECT_EQ(fake_report::details(), expected) << c.name;
	}
}

TEST_F(InFolder, DirectoryInPlaceOfTheFileFailsToLoad)
{
	fs::create_directories(ini_path);
	Boolean interiors{ interiors_key, "General" };
	SettingsFile file("Orvelline.ini");
	file.register_setting(interiors, true);
	file.Load();

	ASSERT_EQ(fake_report::details(),
		std::vector<std::string>{ "DKU_C: Parser#" + std::to_string(file.id()) +
			": Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\nPermission denied" });
	EXPECT_NE(fake_report::reports()[0].function.find("Ini::Parse("), std::string::npos) << fake_report::reports()[0].function;
	EXPECT_TRUE(interiors.value());
	EXPECT_TRUE(fs::is_directory(ini_path));
}

TEST_F(InFolder, WriteWithoutThePluginsFolderFails)
{
	Boolean interiors{ interiors_key, "General" };
	SettingsFile file("Orvelline.ini");
	file.register_setting(interiors, false);
	file.Load();

	ASSERT_EQ(fake_report::details(), std::vector<std::string>{ "DKU_C: Parser#" + std::to_string(file.id()) +
										  ": Writing file failed!\nNo such file or directory" });
	EXPECT_NE(fake_report::reports()[0].function.find("Ini::Write("), std::string::npos) << fake_report::reports()[0].function;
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
	list.set_collection({ "a", "b" });
	register_setting(table, shadow, false);
	register_setting(table, text, "as \"it\" is");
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
	EXPECT_EQ(parsed.ini.content(), "[Old]\r\nbNoFastTravelInInteriors = TRUE\r\n");
	parsed.ini.Generate();
	parsed.ini.Write("after.ini");
	EXPECT_EQ(read_bytes("after.ini"), "\xEF\xBB\xBF[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideShip = false\r\n");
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
	};
	if (::GetACP() == 1252)
		cases.push_back({ "ANSI bytes survive", "Caf\xE9.ini", "Data\\SFSE\\Plugins\\Caf\xE9.ini" });
	for (const auto& c : cases)
		EXPECT_EQ(join_path(settings_folder, c.file_name), c.path) << c.name;
}

TEST(SettingsPath, ExistenceTest)
{
	const std::pair<unsigned long, bool> errors[] = {
		{ ERROR_FILE_NOT_FOUND, true },
		{ ERROR_PATH_NOT_FOUND, true },
		{ ERROR_BAD_NETPATH, true },
		{ ERROR_INVALID_NAME, true },
		{ ERROR_ACCESS_DENIED, false },
		{ ERROR_SHARING_VIOLATION, false },
		{ ERROR_NOT_READY, false },
	};
	for (const auto& [error, absent] : errors)
		EXPECT_EQ(means_absent(error), absent) << error;
}

TEST_F(InFolder, ExistenceOfFilesAndFolders)
{
	write_bytes("Data/file.ini", "");
	EXPECT_TRUE(anything_exists_at("Data\\file.ini"));
	EXPECT_TRUE(anything_exists_at("Data"));
	EXPECT_FALSE(anything_exists_at("Data\\missing.ini"));
	EXPECT_FALSE(anything_exists_at("Missing\\Deeper\\x.ini"));
}
