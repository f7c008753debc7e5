// A settings file on disk as players leave it: a folder in its place, or the file saved by
// Notepad as "Unicode" (UTF-16 with its byte-order mark). The same on every platform, so these
// run in the sanitizer build too.

#include "DKUtil/Config.h"
#include "DKUtil/Impl/Config/platform.h"
#include "fake_report.h"
#include "folder_fixture.h"
#include "ini_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace DKUtil::Config;
using namespace ini_fixture;
using namespace folder_fixture;

namespace
{
	// The text as UTF-16 after its byte-order mark, in the byte order asked for.
	std::string utf16(const std::u16string& text, bool big_endian)
	{
		// Both marks are written as char strings without a zero byte, so the string takes them
		// whole. Empty text gives just these two bytes, which the "only the mark" case relies on.
		std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
		for (const char16_t c : text) {
			// Each UTF-16 unit is cut into bytes by itself, with no check of surrogate pairs, so a
			// lone or swapped surrogate reaches the file exactly as the case spells it. For
			// 0xD83D, high is 0xD8 and low is 0x3D.
			const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
			bytes += big_endian ? std::string{ high, low } : std::string{ low, high };
		}
		return bytes;
	}

	// The settings file's path as the platform joins it.
	const std::string file_path = DKUtil::Config::detail::join_path(settings_folder, "Orvelline.ini");

	// Shared by the whole program because remember_text is a plain function with no object to
	// write to. A test that uses it clears the list first.
	std::vector<std::string> texts_read;
	void remember_text(std::string_view text) { texts_read.emplace_back(text); }

	// The part of a load failure's text that is the same for each reason: the parser's id, the
	// path and a line break. The id comes from the loaded file itself, so the text can be built
	// only once that object exists. Callers append the reason.
	std::string loading_failed(const LoadedFile& loaded)
	{
		return "DKU_C: Parser#" + std::to_string(loaded.file.id()) + ": Loading failed! -> " + file_path + "\n";
	}
}

TEST_F(InFolder, AFolderInPlaceOfTheFileFailsToLoadAndStays)
{
	// Creates a directory under the very name of the settings file, so the path exists but cannot
	// be read as a file.
	fs::create_directories(file_path);
	const LoadedFile loaded(true, false);

	ASSERT_EQ(fake_report::reports().size(), 1u);
	const auto& report = fake_report::reports()[0];
#ifdef _WIN32
	// Here the whole text is compared, the reason included. On other platforms only the part
	// before the reason is, which leaves the system's wording open.
	EXPECT_EQ(report.detail, loading_failed(loaded) + "Permission denied");
#else
	EXPECT_TRUE(report.detail.starts_with(loading_failed(loaded))) << report.detail;
#endif
	EXPECT_NE(report.function.find(recorded_name("Parse")), std::string::npos) << report.function;
	// The start value true is still there after the failed load, and the folder has been neither
	// removed nor replaced by a file.
	EXPECT_TRUE(loaded.interiors.value());
	EXPECT_TRUE(fs::is_directory(file_path));
}

TEST_F(InFolder, Utf16FilesAreReadAsTheirTextAndNeverWritten)
{
	// The comment line mixes several scripts and a surrogate pair, so the conversion has to get
	// through more than ASCII before it reaches the keys. Both values are the opposite of those
	// the setting objects start with (true and false), so a successful reading shows in each of
	// them.
	const std::u16string text = u"; Réglages, Настройки, 設定 \xD83D\xDE80\r\n[General]\r\nbNoFastTravelInInteriors = "
								u"false\r\nbNoFastTravelOutsideShip = true\r\n";
	const struct
	{
		const char* name;
		std::string bytes;
		// False for text with an unpaired or swapped surrogate, and for an odd number of bytes
		// after the mark, as when a single "x" is appended.
		bool valid;
	} cases[] = {
		{ .name = "little endian", .bytes = utf16(text, false), .valid = true },
		{ .name = "big endian", .bytes = utf16(text, true), .valid = true },
		{ .name = "only the mark", .bytes = utf16(u"", true), .valid = true },
		{ .name = "lone high surrogate", .bytes = utf16(u"[General]\r\n\xD800", false), .valid = false },
		{ .name = "lone low surrogate", .bytes = utf16(u"\xDC00[General]", true), .valid = false },
		{ .name = "surrogates swapped", .bytes = utf16(u"\xDE80\xD83D", false), .valid = false },
		{ .name = "half a character at the end", .bytes = utf16(text, false) + "x", .valid = false },
	};
	for (const auto& c : cases) {
		// All cases run inside one test, so reports left by the case before would otherwise be
		// counted again.
		fake_report::reports().clear();
		write_bytes(file_path, c.bytes);
		const LoadedFile loaded(true, false);

		std::vector<std::string> expected;
		if (!c.valid)
			expected.push_back(loading_failed(loaded) + "The file is not valid UTF-16 after its byte-order mark");
		EXPECT_EQ(fake_report::details(), expected) << c.name;
		// A file of two bytes is only the mark: it is valid and raises no report, but it holds no
		// keys, so the settings keep their start values just as they do for an invalid file.
		const bool read = c.valid && c.bytes.size() > 2;
		EXPECT_EQ(loaded.interiors.value(), !read) << c.name;
		EXPECT_EQ(loaded.outside.value(), read) << c.name;
		// The bytes must match what was written, for valid and invalid files alike: loading UTF-16
		// does not save it back in another encoding or fill in keys.
		EXPECT_EQ(read_bytes(file_path), c.bytes) << c.name;
	}
}

// Walks one loaded file through a chain of changes on disk. Each step starts from the file and the
// settings the step before left behind, so steps cannot be reordered or removed on their own.
TEST_F(InFolder, ReadingAgainTakesOnlyAChangedFileAndTellsEachProblemOnce)
{
	using Outcome = SettingsFile::Reread::Outcome;
	write_bytes(file_path, default_file);
	LoadedFile loaded;
	// The reading follows the file the start read, named in full.
	const auto followed = fs::absolute(file_path).string();
	enum class Change
	{
		none,
		write,
		folder,  // a folder in place of the file: it cannot be loaded
		remove,
	};
	const struct
	{
		const char* name = "";
		Change change = Change::none;
		// The size limit is inclusive. The text around the x's takes 44 bytes: 11 for the section
		// line, 30 for the key line, 1 for the semicolon and 2 for the last line break. So 65536
		// x's make 65580 bytes, which is refused, and 65492 make exactly 65536, which is read.
		std::string bytes = {};
		// A refused file is reported once and is then unchanged, but a folder is refused again at
		// each try, the second time without a problem text. A file without any key first gives
		// waiting, as it may be half saved: if it is the same at the next reading it is read, and
		// both settings become false.
		Outcome outcome = Outcome::unchanged;
		// The single entry "load" is a marker and not a text to compare: it selects the check of
		// the load failure's beginning further down.
		std::vector<std::string> problems = {};
		// Compared only when the outcome is read. In the other steps these two fields are ignored
		// and the settings must equal their values before the reading.
		bool interiors = false;  // the settings after a reading
		bool outside = false;
	} steps[] = {
		{ .name = "as loaded", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "saved",
			.change = Change::write,
			.bytes = "[General]\nbNoFastTravelOutsideShip = true\n",
			.outcome = Outcome::read,
			.outside = true },
		{ .name = "as read", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "a bad value",
			.change = Change::write,
			.bytes = "[General]\nbNoFastTravelOutsideShip = yes\n",
			.outcome = Outcome::refused,
			.problems = { mismatch("Invalid bool input", outside_key, "Boolean", "yes", loaded.file.id(), followed) } },
		{ .name = "the bad value, as refused", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "a folder", .change = Change::folder, .outcome = Outcome::refused, .problems = { "load" } },
		{ .name = "the folder, tried again", .change = Change::none, .outcome = Outcome::refused },
		{ .name = "removed", .change = Change::remove, .outcome = Outcome::removed },
		{ .name = "still removed", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "saved again",
			.change = Change::write,
			.bytes = "[General]\r\nbNoFastTravelInInteriors = 1\r\n",
			.outcome = Outcome::read,
			.interiors = true },
		{ .name = "emptied", .change = Change::write, .bytes = "", .outcome = Outcome::waiting },
		{ .name = "written after the emptying",
			.change = Change::write,
			.bytes = "[General]\r\nbNoFastTravelOutsideShip = 1\r\n",
			.outcome = Outcome::read,
			.outside = true },
		{ .name = "only comments",
			.change = Change::write,
			.bytes = "; soon\r\n[General]\r\n",
			.outcome = Outcome::waiting },
		{ .name = "still only comments", .change = Change::none, .outcome = Outcome::read },
		{ .name = "as read with the defaults", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "larger than 64 KiB",
			.change = Change::write,
			.bytes = "[General]\r\nbNoFastTravelOutsideShip = 1\r\n;" + std::string(64 * 1024, 'x') + "\r\n",
			.outcome = Outcome::refused,
			.problems = { "the file holds 65580 bytes, and one over 65536 bytes is read only at start" } },
		{ .name = "the large file, as refused", .change = Change::none, .outcome = Outcome::unchanged },
		{ .name = "64 KiB",
			.change = Change::write,
			.bytes = "[General]\r\nbNoFastTravelOutsideShip = 1\r\n;" + std::string(64 * 1024 - 44, 'x') + "\r\n",
			.outcome = Outcome::read,
			.outside = true },
	};
	for (const auto& step : steps) {
		SCOPED_TRACE(step.name);
		switch (step.change) {
		case Change::none: break;
		case Change::write: write_bytes(file_path, step.bytes); break;
		case Change::folder:
			// The regular file has to go first, because a directory cannot be created under a name
			// a file already holds.
			fs::remove(file_path);
			fs::create_directories(file_path);
			break;
		case Change::remove: fs::remove_all(file_path); break;
		}
		// Taken before the reading, so that a refused, waiting, removed or unchanged outcome can
		// be shown to leave both settings alone.
		const bool interiors_before = loaded.interiors.value(), outside_before = loaded.outside.value();
		const auto result = loaded.file.ReadIfChanged();
		EXPECT_EQ(result.outcome, step.outcome);
		if (step.problems == std::vector<std::string>{ "load" }) {
			// An assertion that ends the test, since the next line indexes the first problem. Only
			// the beginning is compared, as the system's reason follows it.
			ASSERT_EQ(result.problems.size(), 1u);
			EXPECT_TRUE(result.problems[0].starts_with(
				"DKU_C: Parser#" + std::to_string(loaded.file.id()) + ": Loading failed! -> " + followed + "\n"))
				<< result.problems[0];
		} else {
			EXPECT_EQ(result.problems, step.problems);
		}
		// The settings take a reading's values only when it is good.
		if (step.outcome == Outcome::read) {
			EXPECT_EQ(loaded.interiors.value(), step.interiors);
			EXPECT_EQ(loaded.outside.value(), step.outside);
		} else {
			EXPECT_EQ(loaded.interiors.value(), interiors_before);
			EXPECT_EQ(loaded.outside.value(), outside_before);
		}
		// Nothing is shown.
		EXPECT_TRUE(fake_report::reports().empty());
	}
	// The last step's bytes are still in place, so reading again did not write to the file.
	EXPECT_EQ(read_bytes(file_path), steps[std::size(steps) - 1].bytes);
}

TEST_F(InFolder, AFileThatFailedToLoadAtStartIsTriedAgainAtEveryReading)
{
	using Outcome = SettingsFile::Reread::Outcome;
	fs::create_directories(file_path);
	LoadedFile loaded;
	ASSERT_EQ(fake_report::reports().size(), 1u);
	// Drops the one report of the failed start, so the check at the end of the test covers the
	// later readings alone.
	fake_report::reports().clear();

	// The start's box told the problem: trying again says nothing while the folder stays.
	for (int i = 0; i < 2; ++i) {
		const auto result = loaded.file.ReadIfChanged();
		EXPECT_EQ(result.outcome, Outcome::refused) << i;
		EXPECT_TRUE(result.problems.empty()) << i;
	}
	// The folder is empty, so a plain remove is enough to free the name for the file.
	fs::remove(file_path);
	write_bytes(file_path, "[General]\r\nbNoFastTravelInInteriors = true\r\n");
	const auto result = loaded.file.ReadIfChanged();
	EXPECT_EQ(result.outcome, Outcome::read);
	EXPECT_TRUE(loaded.interiors.value());
	EXPECT_TRUE(fake_report::reports().empty());
}

TEST_F(InFolder, TheFileReadAgainIsTheOneTheStartReadWhereverTheWorkingFolderMoves)
{
	using Outcome = SettingsFile::Reread::Outcome;
	write_bytes(file_path, default_file);
	LoadedFile loaded;
	// A second file at the same relative path below another folder. It sets the other key, so the
	// settings tell which of the two files was read.
	write_bytes(fs::path("elsewhere") / file_path, "[General]\r\nbNoFastTravelInInteriors = true\r\n");
	fs::current_path("elsewhere");

	EXPECT_EQ(loaded.file.ReadIfChanged().outcome, Outcome::unchanged);
	// After the move, the parent folder is where the start read its file, so this changes the
	// original and not the copy next to the new working folder.
	write_bytes(fs::path("..") / file_path, "[General]\r\nbNoFastTravelOutsideShip = true\r\n");
	EXPECT_EQ(loaded.file.ReadIfChanged().outcome, Outcome::read);
	// True here would mean that the file below "elsewhere" had been read.
	EXPECT_FALSE(loaded.interiors.value());
	EXPECT_TRUE(loaded.outside.value());
}

TEST_F(InFolder, ReadingAgainGivesAKeyTheFileLacksItsRegisteredDefaultAndShowsEachTextRead)
{
	// 45 bytes long, against 41 for the text saved later.
	const std::string start = "[General]\r\nbNoFastTravelInInteriors = false\r\n";
	// Of another size than the start's file, so that the change shows within one time stamp.
	const std::string saved = "[General]\r\nbNoFastTravelOutsideShip = 0\r\n";
	write_bytes(file_path, start);
	Boolean interiors{ interiors_key, "General" }, outside{ outside_key, "General" };
	SettingsFile file("Orvelline.ini");
	// The list is global, and the hook is set before Load so that the start's own text is caught
	// too.
	texts_read.clear();
	file.on_text_read(remember_text);
	// Both defaults are true and each file sets one key to false, so false can only come from the
	// file and true shows the default at work.
	file.register_setting(interiors, true);
	file.register_setting(outside, true);
	file.Load();
	EXPECT_FALSE(interiors.value());
	EXPECT_TRUE(outside.value());

	EXPECT_EQ(file.ReadIfChanged().outcome, SettingsFile::Reread::Outcome::unchanged);
	write_bytes(file_path, saved);
	EXPECT_EQ(file.ReadIfChanged().outcome, SettingsFile::Reread::Outcome::read);
	// The first file had set this to false. The saved file lacks the key, so the registered
	// default returns instead of the last value read.
	EXPECT_TRUE(interiors.value());
	EXPECT_FALSE(outside.value());
	// Two entries for three readings: the one that found the file unchanged passed no text to the
	// hook.
	EXPECT_EQ(texts_read, (std::vector<std::string>{ start, saved }));
}
