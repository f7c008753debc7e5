// The parser's reports as values, with their kind, key and line; a settings file that holds NUL
// bytes; and the settings text line by line as the parser's document reads it. The same on
// every platform, so these run in the sanitizer build too.

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/document.h"
#include "DKUtil/Impl/Config/lines.h"
#include "DKUtil/Impl/Config/platform.h"
#include "fake_report.h"
#include "folder_fixture.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ini_fixture;
using namespace folder_fixture;

namespace
{
	const std::string file_path = join_path(DKUtil::Config::settings_folder, "Orvelline.ini");

	// At start the file is named as given; during play by the absolute path that the start made.
	std::string loading_failed(const LoadedFile& loaded, std::string_view why, const std::string& path = file_path)
	{
		return "DKU_C: Parser#" + std::to_string(loaded.file.id()) + ": Loading failed! -> " + path + "\n"
			+ std::string(why);
	}

	const std::string nul_text
		= "The file holds NUL bytes, so it is probably UTF-16 without a byte-order mark: save it as UTF-8";

	// Notepad's "Unicode" without its byte-order mark: every byte of ASCII followed by a NUL.
	std::string utf16_without_mark(std::string_view ascii)
	{
		std::string bytes;
		for (const char c : ascii) {
			bytes += c;
			bytes += '\0';
		}
		return bytes;
	}
}

TEST(IniProblems, ValueReportsCarryTheirKindKeyAndLine)
{
	struct Case
	{
		const char* name;
		std::string text;
		std::vector<Problem> problems;
	};
	const auto mismatch_at = [](const char* key, const char* value, std::size_t line) {
		return Problem{ .kind = ProblemKind::value_mismatch,
			.detail = mismatch("Invalid bool input", key, "Boolean", value),
			.key = key,
			.line = line };
	};
	const Case cases[] = {
		{ "no problem", "[General]\nbNoFastTravelInInteriors = true\n", {} },
		{ "a bad value", "; mine\r\n[General]\r\nbNoFastTravelInInteriors = yes\r\n",
			{ mismatch_at("bNoFastTravelInInteriors", "yes", 3) } },
		// The document holds the last value of a key that stands twice in one section.
		{ "the second of two in one section",
			"[General]\nbNoFastTravelOutsideShip = 1\n\nbNoFastTravelOutsideShip = on\n",
			{ mismatch_at("bNoFastTravelOutsideShip", "on", 4) } },
		{ "a section named twice in other letter case",
			"[General]\nbNoFastTravelOutsideShip = on\n[general]\nbNoFastTravelOutsideShip = off\n",
			{ mismatch_at("bNoFastTravelOutsideShip", "off", 4) } },
		{ "one in each of two sections, both bad",
			"[Zeta]\rbNoFastTravelInInteriors = no\r[Alpha]\rbNoFastTravelInInteriors = maybe\r",
			{ mismatch_at("bNoFastTravelInInteriors", "maybe", 4), mismatch_at("bNoFastTravelInInteriors", "no", 2) } },
		{ "before the first section", "bNoFastTravelInInteriors = \n[General]\n",
			{ mismatch_at("bNoFastTravelInInteriors", "", 1) } },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		fake_report::reports().clear();
		TwoSettings two(false, false);
		std::vector<Problem> problems;
		two.ini.report_into(&problems);
		two.ini.Parse(c.text.c_str());
		ASSERT_EQ(problems.size(), c.problems.size());
		for (std::size_t i = 0; i < problems.size(); ++i) {
			EXPECT_EQ(problems[i].kind, c.problems[i].kind) << i;
			EXPECT_EQ(problems[i].detail, c.problems[i].detail) << i;
			EXPECT_EQ(problems[i].key, c.problems[i].key) << i;
			EXPECT_EQ(problems[i].line, c.problems[i].line) << i;
		}
		// Into the list instead of a box.
		EXPECT_TRUE(fake_report::reports().empty());
	}
}

TEST_F(InFolder, AFileThatHoldsNulBytesIsRefusedAsUtf16WithoutItsMark)
{
	struct Case
	{
		const char* name;
		std::string bytes;
		std::optional<ProblemKind> kind = {};  // none: read
		std::string why = {};
		bool interiors = false;  // after the reading, from the default true
	};
	const Case cases[] = {
		{ .name = "UTF-16 without its mark",
			.bytes = utf16_without_mark("[General]\r\nbNoFastTravelInInteriors = false\r\n"),
			.kind = ProblemKind::nul_bytes,
			.why = nul_text,
			.interiors = true },
		{ .name = "one NUL after the text",
			.bytes = std::string("[General]\nbNoFastTravelInInteriors = false\n\0", 45),
			.kind = ProblemKind::nul_bytes,
			.why = nul_text,
			.interiors = true },
		{ .name = "UTF-16 with its mark", .bytes = "\xFF\xFE" + utf16_without_mark("bNoFastTravelInInteriors=0") },
		{ .name = "UTF-16 broken after its mark",
			.bytes = std::string("\xFF\xFE\x00\xD8\x61\x00", 6),
			.kind = ProblemKind::load_failed,
			.why = "The file is not valid UTF-16 after its byte-order mark",
			.interiors = true },
		{ .name = "UTF-16 with its mark and a NUL character",
			.bytes = "\xFF\xFE" + utf16_without_mark(std::string("[General]\0\nbNoFastTravelInInteriors = false", 43)),
			.kind = ProblemKind::load_failed,
			.why = "The file holds a NUL character after its byte-order mark, where its reading would stop",
			.interiors = true },
		{ .name = "UTF-8 with its mark", .bytes = "\xEF\xBB\xBF[General]\nbNoFastTravelInInteriors = false\n" },
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		fake_report::reports().clear();
		write_bytes(file_path, c.bytes);
		const LoadedFile loaded(true, false);
		EXPECT_EQ(loaded.interiors.value(), c.interiors);
		const auto text = read_settings_text(file_path);
		EXPECT_EQ(text.refused, c.kind);
		if (c.kind) {
			EXPECT_EQ(fake_report::details(), std::vector<std::string>{ loading_failed(loaded, c.why) });
			EXPECT_EQ(text.why, c.why);
		} else {
			EXPECT_TRUE(fake_report::reports().empty());
		}
		// Never rewritten.
		EXPECT_EQ(read_bytes(file_path), c.bytes);
	}
}

TEST_F(InFolder, AReadingDuringPlayKeepsTheValuesOfAFileThatHoldsNulBytes)
{
	write_bytes(file_path, "[General]\nbNoFastTravelOutsideShip = true\n");
	LoadedFile loaded;
	write_bytes(file_path, utf16_without_mark("[General]\r\nbNoFastTravelOutsideShip = false\r\n"));
	const auto result = loaded.file.ReadIfChanged();
	EXPECT_EQ(result.outcome, DKUtil::Config::SettingsFile::Reread::Outcome::refused);
	EXPECT_TRUE(loaded.outside.value());
	EXPECT_EQ(result.problems,
		std::vector<std::string>{ loading_failed(loaded, nul_text, fs::absolute(file_path).string()) });
	EXPECT_TRUE(fake_report::reports().empty());
}

TEST(IniLines, EachLineAsTheDocumentReadsIt)
{
	using Kind = IniLine::Kind;
	const std::string text = "\xEF\xBB\xBF; note\r\n"
							 "bNoFastTravelInInteriors = true\r\n"
							 "\r\n"
							 "  [ General ] trailing\n"
							 "bNoFastTravelOutsideShip\r"
							 "  bNoFastTravelOutsideShip =  1 ; note \n"
							 "[General\n"
							 "= 5\n"
							 "# other\n"
							 "[]\n"
							 "\xEF\xBB\xBF"
							 "bNoFastTravelInInteriors = false\n"
							 "\xEF\xBB\xBF[Misc]\n"
							 "a=b=c";
	const struct
	{
		Kind kind;
		std::string text, section, key, value;
	} expected[] = {
		{ Kind::comment, "; note", "", "", "" },
		{ Kind::key, "bNoFastTravelInInteriors = true", "", "bNoFastTravelInInteriors", "true" },
		{ Kind::blank, "", "", "", "" },
		{ Kind::section, "[ General ] trailing", "General", "", "" },
		{ Kind::ignored, "bNoFastTravelOutsideShip", "General", "", "" },
		{ Kind::key, "bNoFastTravelOutsideShip =  1 ; note", "General", "bNoFastTravelOutsideShip", "1 ; note" },
		{ Kind::ignored, "[General", "General", "", "" },
		{ Kind::ignored, "= 5", "General", "", "" },
		{ Kind::comment, "# other", "General", "", "" },
		{ Kind::section, "[]", "", "", "" },
		// A mark after the first line is part of the key, or makes the header a line without "=".
		{ Kind::key,
			"\xEF\xBB\xBF"
			"bNoFastTravelInInteriors = false",
			"",
			"\xEF\xBB\xBF"
			"bNoFastTravelInInteriors",
			"false" },
		{ Kind::ignored, "\xEF\xBB\xBF[Misc]", "", "", "" },
		{ Kind::key, "a=b=c", "", "a", "b=c" },
	};
	const auto lines = ini_lines(text);
	ASSERT_EQ(lines.size(), std::size(expected));
	for (std::size_t i = 0; i < lines.size(); ++i) {
		SCOPED_TRACE(lines[i].text);
		EXPECT_EQ(lines[i].number, i + 1);
		EXPECT_EQ(lines[i].kind, expected[i].kind);
		EXPECT_EQ(lines[i].text, expected[i].text);
		EXPECT_EQ(lines[i].section, expected[i].section);
		EXPECT_EQ(lines[i].key, expected[i].key);
		EXPECT_EQ(lines[i].value, expected[i].value);
	}
	EXPECT_TRUE(ini_lines("").empty());
	EXPECT_EQ(ini_lines("a = 1\n").size(), 1u);
}

// Every short line over the characters that mean something to the document, with and without a
// byte-order mark before it, against a document of the parser's kind that loads that line alone.
TEST(IniLines, EveryShortLineReadsAsADocumentReadsIt)
{
	using DKUtil::Config::detail::Document;
	using DKUtil::Config::detail::ini_lines;
	using Kind = DKUtil::Config::detail::IniLine::Kind;
	constexpr std::string_view alphabet("[]= \ta;\0", 8);
	std::vector<std::string> texts{ "" };
	for (std::size_t from = 0, length = 1; length <= 5; ++length) {
		const auto to = texts.size();
		for (auto i = from; i < to; ++i)
			for (const char c : alphabet)
				texts.push_back(texts[i] + c);
		from = to;
	}
	for (std::size_t i = 0, count = texts.size(); i < count && texts[i].size() <= 3; ++i)
		texts.push_back("\xEF\xBB\xBF" + texts[i]);

	for (const auto& text : texts) {
		// The line after a header, where the file's own mark is no longer dropped; the line end
		// ahead of the document's load keeps a mark there too.
		const std::string file = "[s]\n" + text + "\n";
		const auto lines = ini_lines(file);
		ASSERT_EQ(lines.size(), 2u);
		const auto& line = lines[1];
		Document document;
		DKUtil::Config::detail::set_up(document);
		const std::string loaded = "\n" + text;
		ASSERT_GE(document.LoadData(loaded.data(), loaded.size()), 0);
		Document::TNamesDepend sections, keys;
		document.GetAllSections(sections);
		if (!sections.empty())
			document.GetAllKeys(sections.front().pItem, keys);
		const auto shown = ::testing::PrintToString(text);
		if (sections.empty()) {
			EXPECT_TRUE(line.kind == Kind::blank || line.kind == Kind::comment || line.kind == Kind::ignored) << shown;
			EXPECT_EQ(line.section, "s") << shown;
		} else if (keys.empty()) {
			EXPECT_EQ(line.kind, Kind::section) << shown;
			EXPECT_EQ(line.section, sections.front().pItem) << shown;
		} else {
			EXPECT_EQ(line.kind, Kind::key) << shown;
			EXPECT_EQ(line.section, "s") << shown;
			EXPECT_EQ(line.key, keys.front().pItem) << shown;
			EXPECT_EQ(line.value, document.GetValue(sections.front().pItem, keys.front().pItem, "")) << shown;
		}
	}
}
