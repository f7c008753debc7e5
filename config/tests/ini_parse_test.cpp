// Reading INI text into the settings: the word rules, the document rules and the reports. The
// same on every platform, so these run in the sanitizer build too.

#include "fake_report.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ini_fixture;

namespace
{
	// The native build's clang records plain function names, MinGW's GCC full signatures.
#ifdef _WIN32
	constexpr const char* mismatch_function = "Ini::err_mismatch(";
#else
	constexpr const char* mismatch_function = "err_mismatch";
#endif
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
		{ "True and fAlSe", "[General]\r\nbNoFastTravelInInteriors = True\r\nbNoFastTravelOutsideShip = fAlSe\r\n",
			false, true, true, false, {} },
		{ "0 and FALSE", "[General]\nbNoFastTravelInInteriors = 0\nbNoFastTravelOutsideShip = FALSE\n", true, true,
			false, false, {} },
		{ "key in other letter case is not the setting", "[General]\nBNOFASTTRAVELOUTSIDESHIP = true\n", false, false,
			false, false, {} },
		{ "key in another section", "[Misc]\nbNoFastTravelOutsideShip = true\n", false, false, false, true, {} },
		{ "key before any header", "bNoFastTravelInInteriors = true\n[General]\n", false, false, true, false, {} },
		{ "Zeta sorts after Alpha",
			"[Zeta]\nbNoFastTravelInInteriors = true\n[Alpha]\nbNoFastTravelInInteriors = false\n", false, false, true,
			false, {} },
		{ "section order ignores case",
			"[ZETA]\nbNoFastTravelInInteriors = false\n[alpha]\nbNoFastTravelInInteriors = true\n", false, false, false,
			false, {} },
		{ "empty text", "", true, false, true, false, {} },
		{ "comments only", "; one\n# two\n  ; three\n", true, false, true, false, {} },
		{ "byte-order mark", "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n", false, false, true, false,
			{} },
		{ "CR line ends and leading blanks", "[General]\r  \tbNoFastTravelInInteriors = true\r", false, false, true,
			false, {} },
		{ "lines without = are skipped", "[General]\nbNoFastTravelInInteriors\nbNoFastTravelOutsideShip true\n", false,
			false, false, false, {} },
		{ "header without ] is skipped", "[General\nbNoFastTravelInInteriors = true\n", false, false, true, false, {} },
		{ "unknown key", "[General]\nbSomethingElse = maybe\n", false, false, false, false, {} },
		{ "empty value", "[General]\nbNoFastTravelOutsideShip =\n", false, false, false, false,
			{ mismatch("Invalid bool input", outside_key, "Boolean", "") } },
		{ "comment behind a value belongs to it", "[General]\nbNoFastTravelOutsideShip = true ; note\n", false, false,
			false, false, { mismatch("Invalid bool input", outside_key, "Boolean", "true ; note") } },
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
		ASSERT_EQ(fake_report::details(), std::vector{ mismatch("Invalid bool input", outside_key, "Boolean", word) })
			<< word;
		EXPECT_NE(fake_report::reports()[0].function.find(mismatch_function), std::string::npos)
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
	const auto label_of = [](std::string_view key) {
		return key[0] == 'f' ? "Double" : key[0] == 'i' ? "Integer" : "String";
	};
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
			EXPECT_EQ(fake_report::details(), std::vector{ mismatch(c.report_reason, c.key, label_of(c.key), c.text) })
				<< c.name;
	}
}
