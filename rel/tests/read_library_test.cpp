// The one reader of a library file that the plug-in and the installation check share: where it
// stops for each kind of file, what it asks of its place for the records, and the one failure
// it throws; and the names of library files read back.

#include "REL/database.h"
#include "addrlib_messages.h"
#include "diag/report_capture.h"
#include "game_versions.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	using REL::database::library_read;
	using REL::database::mapping_t;
	namespace al = standin::addrlib;
	// The library writer writes the build's target version.
	constexpr auto running = e2e::game_versions::target;

	// Sorted by ID because the reader hands its table back in that order, which lets the tests
	// compare the two index by index.
	std::vector<al::Entry> entries()
	{
		auto list = al::filler_entries(50);
		std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.id < b.id; });
		return list;
	}

	// What one read gave: the result or the report or the failure, whether the place was asked
	// for, the table and where the stream was left.
	struct Outcome
	{
		// Empty when the reader threw; then either the fatal text or the short_read flag tells
		// why.
		std::optional<library_read> read;
		std::string fatal;
		bool short_read = false;
		bool place_asked = false;
		std::vector<mapping_t> table;
		std::streamoff left_at = 0;
	};

	// Runs the reader over bytes in memory and turns both of its exceptions into fields, so a test
	// can check the outcome and the stream position together. With filled set, the place claims to
	// hold its records already.
	Outcome read(const std::string& bytes, bool filled = false)
	{
		Outcome outcome;
		std::istringstream in(bytes);
		try {
			outcome.read = REL::database::read_library(
				in, running, "C:\\game\\versionlib-1-10-32-0.bin", [&](const REL::database::header_t& header) {
					outcome.place_asked = true;
					// The table gets its size from the header before it is handed out, and its new
					// entries have ID 0, which later shows whether any record was written.
					outcome.table.resize(header.address_count);
					return REL::database::records_place{ outcome.table, filled };
				});
		} catch (const diag::FatalReport& report) {
			outcome.fatal = report.message;
		} catch (const REL::database::short_read&) {
			outcome.short_read = true;
		}
		// Asks the buffer directly, since tellg returns -1 once a read has failed and the position
		// would be lost for short files.
		outcome.left_at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
		return outcome;
	}

	TEST(ReadLibrary, StopsWhereTheFileStopsBeingUsable)
	{
		const auto list = entries();
		al::Library good;
		good.entries = list;
		const auto whole = al::library_bytes(good);
		// Each change is applied to a fresh copy, so the damage of one case does not carry over to
		// the next.
		const auto with = [&](auto change) {
			al::Library library = good;
			change(library);
			return al::library_bytes(library);
		};

		{
			SCOPED_TRACE("a good file");
			const auto outcome = read(whole);
			// An assertion rather than an expectation, because the lines after it dereference the
			// optional.
			ASSERT_TRUE(outcome.read);
			EXPECT_EQ(outcome.read->refused, library_read::refusal::none);
			EXPECT_EQ(outcome.read->header.address_count, list.size());
			EXPECT_FALSE(outcome.read->reused);
			ASSERT_EQ(outcome.table.size(), list.size());
			for (std::size_t i = 0; i < list.size(); ++i)
				EXPECT_EQ(outcome.table[i].id, list[i].id) << i;
			// A good file is consumed to its last byte, with nothing left over after the records.
			EXPECT_EQ(outcome.left_at, static_cast<std::streamoff>(whole.size()));
		}
		{
			SCOPED_TRACE("another format: nothing past the format is read");
			const auto outcome = read(with([](al::Library& l) { l.damage = al::Damage::wrong_format; }));
			ASSERT_TRUE(outcome.read);
			EXPECT_EQ(outcome.read->refused, library_read::refusal::other_format);
			EXPECT_EQ(outcome.read->format, 1u);
			EXPECT_FALSE(outcome.place_asked);
			// The format is the first four bytes, and the stream stays right behind it.
			EXPECT_EQ(outcome.left_at, 4);
		}
		{
			SCOPED_TRACE("another version: the header and no record");
			const auto outcome = read(with([](al::Library& l) { l.damage = al::Damage::version_mismatch; }));
			ASSERT_TRUE(outcome.read);
			EXPECT_EQ(outcome.read->refused, library_read::refusal::other_version);
			// The header comes back with the refusal, so a caller can name the version the file is
			// for.
			EXPECT_EQ(outcome.read->header.version, e2e::game_versions::next_build);
			EXPECT_FALSE(outcome.place_asked);
		}
		{
			SCOPED_TRACE("a place filled already: no record is read");
			const auto outcome = read(whole, true);
			ASSERT_TRUE(outcome.read);
			EXPECT_TRUE(outcome.read->reused);
			// The place is still asked for, as its answer is what tells the reader to skip the
			// records; the IDs then stay 0.
			EXPECT_TRUE(outcome.place_asked);
			EXPECT_TRUE(std::all_of(outcome.table.begin(), outcome.table.end(), [](auto& e) { return e.id == 0; }));
		}
		{
			SCOPED_TRACE("records out of order come out sorted");
			const auto outcome = read(with([](al::Library& l) { l.shuffled = true; }));
			ASSERT_TRUE(outcome.read);
			EXPECT_TRUE(std::is_sorted(
				outcome.table.begin(), outcome.table.end(), [](auto& a, auto& b) { return a.id < b.id; }));
		}
		{
			SCOPED_TRACE("an ID twice is reported with the file");
			// The eighth entry is added again and the file is shuffled, so the repeat has to be
			// found without relying on the order in the file.
			const auto outcome = read(with([&](al::Library& l) {
				l.entries.push_back(list[7]);
				l.shuffled = true;
			}));
			EXPECT_EQ(outcome.fatal, e2e::duplicate_message(list[7].id, "C:\\game\\versionlib-1-10-32-0.bin"));
		}
		// In each of these the file ends before what it promises has been read, and that must
		// surface as short_read and not as a refusal or a report.
		for (const auto damage : { al::Damage::short_header, al::Damage::short_record, al::Damage::huge_name_length }) {
			SCOPED_TRACE(static_cast<int>(damage));
			EXPECT_TRUE(read(with([&](al::Library& l) { l.damage = damage; })).short_read);
		}
		// The explicit length keeps the zero byte, at which a plain C string would end. Two bytes
		// are too few even for the four-byte format.
		EXPECT_TRUE(read(std::string("\x02\x00", 2)).short_read);
	}

	TEST(ReadLibrary, TheRefusalsReadAsThePlugInsReports)
	{
		// The expected texts come from the shared message helpers, so the reader's wording cannot
		// drift from what the other tests look for.
		EXPECT_EQ(REL::database::other_format_message(5), e2e::format_message(5));
		EXPECT_EQ(REL::database::other_version_message({ 1, 10, 32, 1 }), e2e::mismatch_message("1.10.32.1"));
		// A refusal that was not expected shows by name.
		EXPECT_EQ(testing::PrintToString(library_read::refusal::other_version), "other_version");
	}

	TEST(LibraryName, ReadsBackWhatAddresslibNameWrites)
	{
		using REL::database::Platform;
		const struct
		{
			const char* name;
			// Empty for a name that must be refused.
			std::optional<REL::Version> version;
			Platform platform = Platform::steam;
		} rows[] = {
			{ "versionlib-1-10-32-0.bin", REL::Version{ 1, 10, 32, 0 } },
			{ "versionlib-1-10-32-0-1.bin", REL::Version{ 1, 10, 32, 0 }, Platform::microsoft_store },
			{ "versionlib-1-8-86-0.bin", REL::Version{ 1, 8, 86, 0 } },
			{ "versionlib-65535-0-0-0.bin", REL::Version{ 65535, 0, 0, 0 } },
			{ "versionlib-65536-0-0-0.bin", std::nullopt },
			{ "versionlib-1-10-32-0-2.bin", std::nullopt },
			{ "versionlib-1-10-32.bin", std::nullopt },
			{ "versionlib-1-10--32-0.bin", std::nullopt },
			{ "versionlib-1-10-32-0-1-1.bin", std::nullopt },
			{ "versionlib-1-10-32-a.bin", std::nullopt },
			{ "versionlib-1-10-32-0.bin.bak", std::nullopt },
			{ "version-1-10-32-0.bin", std::nullopt },
		};
		// Refused names include a part over 16 bits (65536), a platform number other than 1 (the
		// "-2" ending), an empty part, too few or too many parts, and any text after ".bin".
		for (const auto& row : rows) {
			const auto parsed = REL::database::parse_addresslib_name(row.name);
			// Stops the test on a mismatch, so that past the check below both optionals are known
			// to hold a value.
			ASSERT_EQ(parsed.has_value(), row.version.has_value()) << row.name;
			if (!parsed)
				continue;
			EXPECT_EQ(parsed->version, *row.version) << row.name;
			EXPECT_EQ(parsed->platform, row.platform) << row.name;
			// Writing the parsed values must give the same name again, which shows that the Steam
			// form carries no platform suffix and the store form ends in "-1".
			EXPECT_EQ(REL::database::addresslib_name(parsed->version, parsed->platform), row.name);
		}
	}

	// The platform shows in the messages by its name and in the shared mapping's name by its
	// number; before its test it is no store at all.
	TEST(LibraryName, EachPlatformHasItsNameAndMapping)
	{
		using REL::database::Platform;
		const struct
		{
			Platform platform;
			std::string_view name;
			// Ends in a dash and the platform's number; for unknown that number is -1, hence the
			// two dashes in "0--1".
			std::string_view mapping;
		} rows[] = {
			{ Platform::steam, "Steam", "CommonLibSF-Offsets-v2-1-10-32-0-0" },
			{ Platform::microsoft_store, "Microsoft Store", "CommonLibSF-Offsets-v2-1-10-32-0-1" },
			{ Platform::unknown, "unknown", "CommonLibSF-Offsets-v2-1-10-32-0--1" },
		};
		for (const auto& row : rows) {
			EXPECT_EQ(REL::database::platform_name(row.platform), row.name);
			// The test framework's printer must give the same name, so a failed comparison shows
			// "Steam" and not a bare number.
			EXPECT_EQ(testing::PrintToString(row.platform), row.name);
			EXPECT_EQ(REL::database::mapping_name({ 1, 10, 32, 0 }, row.platform), row.mapping) << row.name;
		}
	}
}
