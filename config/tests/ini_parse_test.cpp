// Reading INI text into the settings: the word rules, the document rules and the reports. The
// same on every platform, so these run in the sanitizer build too.

#include "fake_report.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ini_fixture;

// Each row is parsed into a fresh pair of settings, then both values and the whole list of reports
// are compared, so a row that expects no report fails on an unexpected one. A default of true lets
// a row show that 0 or FALSE really overwrites the value, or that text without the key leaves it
// alone.
TEST(IniParse, BoolWordsAndDocumentRules)
{
	// A row names what differs from both settings false before and after, with no report.
	struct Case
	{
		const char* name = "";
		std::string text = {};
		bool interiors_default = false;
		bool outside_default = false;
		bool interiors = false;
		bool outside = false;
		std::vector<std::string> reports = {};
	};
	// Where several sections hold a key, they are read in name order without regard to letter
	// case, and the last one read wins. With [ZETA] false and [alpha] true the result is false; a
	// case-sensitive order would read ZETA first and end with true. The rows with a broken Alpha
	// header rely on this too: had Alpha opened, its true would be read first and Zeta's false
	// would win.
	const Case cases[] = {
		{ .name = "TRUE without blanks", .text = "[General]\nbNoFastTravelInInteriors=TRUE\n", .interiors = true },
		{ .name = "1", .text = "[General]\nbNoFastTravelInInteriors = 1", .interiors = true },
		{ .name = "True and fAlSe",
			.text = "[General]\r\nbNoFastTravelInInteriors = True\r\nbNoFastTravelOutsideShip = fAlSe\r\n",
			.outside_default = true,
			.interiors = true },
		{ .name = "0 and FALSE",
			.text = "[General]\nbNoFastTravelInInteriors = 0\nbNoFastTravelOutsideShip = FALSE\n",
			.interiors_default = true,
			.outside_default = true },
		{ .name = "key in other letter case is not the setting",
			.text = "[General]\nBNOFASTTRAVELOUTSIDESHIP = true\n" },
		{ .name = "key in another section", .text = "[Misc]\nbNoFastTravelOutsideShip = true\n", .outside = true },
		{ .name = "key before any header", .text = "bNoFastTravelInInteriors = true\n[General]\n", .interiors = true },
		{ .name = "Zeta sorts after Alpha",
			.text = "[Zeta]\nbNoFastTravelInInteriors = true\n[Alpha]\nbNoFastTravelInInteriors = false\n",
			.interiors = true },
		{ .name = "section order ignores case",
			.text = "[ZETA]\nbNoFastTravelInInteriors = false\n[alpha]\nbNoFastTravelInInteriors = true\n" },
		{ .name = "empty text", .text = "", .interiors_default = true, .interiors = true },
		{ .name = "comments only", .text = "; one\n# two\n  ; three\n", .interiors_default = true, .interiors = true },
		{ .name = "byte-order mark",
			.text = "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = true\n",
			.interiors = true },
		{ .name = "CR line ends and leading blanks",
			.text = "[General]\r  \tbNoFastTravelInInteriors = true\r",
			.interiors = true },
		{ .name = "lines without = are skipped",
			.text = "[General]\nbNoFastTravelInInteriors\nbNoFastTravelOutsideShip true\n" },
		{ .name = "header without ] is skipped",
			.text = "[General\nbNoFastTravelInInteriors = true\n",
			.interiors = true },
		{ .name = "a header without ] leaves the keys after it in the section before",
			.text = "[Zeta]\nbNoFastTravelInInteriors = false\n[Alpha\nbNoFastTravelInInteriors = true\n",
			.interiors = true },
		{ .name = "a header's ] on the next line opens nothing",
			.text = "[Zeta]\nbNoFastTravelInInteriors = false\n[\n  Alpha]\nbNoFastTravelInInteriors = true\n",
			.interiors = true },
		{ .name = "unknown key", .text = "[General]\nbSomethingElse = maybe\n" },
		{ .name = "empty value",
			.text = "[General]\nbNoFastTravelOutsideShip =\n",
			.reports = { mismatch("Invalid bool input", outside_key, "Boolean", "") } },
		{ .name = "comment behind a value belongs to it",
			.text = "[General]\nbNoFastTravelOutsideShip = true ; note\n",
			.reports = { mismatch("Invalid bool input", outside_key, "Boolean", "true ; note") } },
		{ .name = "one report per bad key, in key order",
			.text = "[General]\nbNoFastTravelOutsideShip = on\nbNoFastTravelInInteriors = yes\n",
			.reports = { mismatch("Invalid bool input", interiors_key, "Boolean", "yes"),
				mismatch("Invalid bool input", outside_key, "Boolean", "on") } },
	};
	for (const auto& c : cases) {
		// The list of reports outlives a row, so what an earlier row or test left there would
		// break the comparison below.
		fake_report::reports().clear();
		TwoSettings s(c.interiors_default, c.outside_default);
		s.ini.Parse(c.text.c_str());
		EXPECT_EQ(s.interiors.value(), c.interiors) << c.name;
		EXPECT_EQ(s.outside.value(), c.outside) << c.name;
		EXPECT_EQ(fake_report::details(), c.reports) << c.name;
	}
}

// The setting starts as true, so a parser that stored false for a word it refuses would be caught.
// A word wrongly taken as true would leave the same value, and there the missing report gives it
// away.
TEST(IniParse, RefusedBoolWordsKeepTheValue)
{
	// "tru" and "truee" catch a comparison by prefix, and the quoted word shows that quotes are
	// not dropped for a boolean. Byte C1 is an ASCII "A" with the top bit set, so letter folding
	// that ignored that bit would accept the last word as "false".
	for (const std::string word : { "yes", "on", "2", "\"true\"", "tru", "truee", "-1", "f\xC1lse" }) {
		fake_report::reports().clear();
		TwoSettings s(false, true);
		s.ini.Parse(("[General]\nbNoFastTravelOutsideShip = " + word + "\n").c_str());
		EXPECT_TRUE(s.outside.value()) << word;
		// This has to stop the test on failure, because the next check indexes the first report.
		ASSERT_EQ(fake_report::details(), std::vector{ mismatch("Invalid bool input", outside_key, "Boolean", word) })
			<< word;
		// The name is searched for within the record, since a full signature has more text around
		// it.
		EXPECT_NE(fake_report::reports()[0].function.find(recorded_name("err_mismatch")), std::string::npos)
			<< fake_report::reports()[0].function;
	}
}

// Each row sets one key and reads back the setting of that name as text, so that one table serves
// all three types. A stored "7" beside a report reason means the default was kept. In "1.5, abc"
// the first item converts before the second fails, and still nothing of the list may be stored.
TEST(IniParse, NumberAndTextValues)
{
	// A row without a report reason draws no report.
	struct Case
	{
		const char* name = "";
		const char* key = "";
		std::string text = {};
		std::vector<std::string> stored = {};  // the value and, for a list, the rest; as text
		std::string report_reason = {};
	};
	// Each setting starts from its registered default: 7, 7.0 and "seven".
	const Case cases[] = {
		{ .name = "double list", .key = "fValue", .text = "1.5, 2.5", .stored = { "1.5", "2.5" } },
		{ .name = "last comma does not split", .key = "fValue", .text = "1.5,", .stored = { "1.5" } },
		{ .name = "double prefix", .key = "fValue", .text = " 2.5x", .stored = { "2.5" } },
		{ .name = "not a double",
			.key = "fValue",
			.text = "abc",
			.stored = { "7" },
			.report_reason = "invalid stod argument" },
		{ .name = "double out of range",
			.key = "fValue",
			.text = "1e999",
			.stored = { "7" },
			.report_reason = "stod argument out of range" },
		{ .name = "bad item stores no list",
			.key = "fValue",
			.text = "1.5, abc",
			.stored = { "7" },
			.report_reason = "invalid stod argument" },
		{ .name = "integer list", .key = "iValue", .text = "10 20", .stored = { "10", "20" } },
		{ .name = "integer prefix", .key = "iValue", .text = "2.9", .stored = { "2" } },
		{ .name = "negative integer", .key = "iValue", .text = "-7", .stored = { "-7" } },
		{ .name = "twenty nines",
			.key = "iValue",
			.text = "99999999999999999999",
			.stored = { "7" },
			.report_reason = "stoll argument out of range" },
		{ .name = "not an integer",
			.key = "iValue",
			.text = "x",
			.stored = { "7" },
			.report_reason = "invalid stoll argument" },
		{ .name = "text list", .key = "sValue", .text = "a, b", .stored = { "a", "b" } },
		{ .name = "quotes dropped", .key = "sValue", .text = "\"quoted text\"", .stored = { "quoted text" } },
		{ .name = "escaped comma keeps one item", .key = "sValue", .text = "a\\,b", .stored = { "a\\,b" } },
		{ .name = "escaped comma inside a list", .key = "sValue", .text = "a\\,b, c", .stored = { "a\\,b", "c" } },
		{ .name = "escaped quotes stay in list items",
			.key = "sValue",
			.text = "say \\\"hi\\\", \"x\"",
			.stored = { "say \\\"hi\\\"", "x" } },
		{ .name = "empty text", .key = "sValue", .text = "", .stored = { "" } },
	};
	// The key's first letter stands for the setting's type, here and in the reading below, so a
	// new row must use one of the three registered keys.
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
		// The document drops blanks around a value, so a row that expects a report needs text
		// without outer blanks; otherwise the reported value would differ from the row's text.
		ini.Parse(("[General]\n" + std::string(c.key) + " = " + c.text + "\n").c_str());

		std::vector<std::string> stored;
		bool list = false;
		// A stream prints the double 7.0 as "7", which is why the double and integer rows share
		// the same text for a kept default.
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
			// Strings need no conversion to text. For a list, the single value must also agree
			// with the list's first item.
			list = s.is_collection();
			stored = list ? *s.collection() : std::vector{ s.value() };
			if (list) {
				EXPECT_EQ(s.value(), s.collection()->front()) << c.name;
			}
		}
		EXPECT_EQ(stored, c.stored) << c.name;
		// A collection of one item would give the same stored text as a plain value, so whether
		// the setting became a list is checked apart: one expected item means no list.
		EXPECT_EQ(list, c.stored.size() > 1) << c.name;
		// The report quotes the whole value, not just the item that failed: for "1.5, abc" it
		// shows both.
		if (c.report_reason.empty())
			EXPECT_TRUE(fake_report::details().empty()) << c.name;
		else
			EXPECT_EQ(fake_report::details(), std::vector{ mismatch(c.report_reason, c.key, label_of(c.key), c.text) })
				<< c.name;
	}
}
