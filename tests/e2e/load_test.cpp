// Loading the real DLL through the stand-in host: the version record, the load sequence, the
// interface checks and the log file.

#include "build_version.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

namespace
{
	// Builds the whole line the host must print for the version record: 0x25C is 604 bytes, so the
	// result is "record " and 1208 hex digits. The array starts zeroed, which means a byte not set
	// below is expected to be 00 in the DLL too.
	std::string expected_record_hex()
	{
		unsigned char record[0x25C]{};
		// Writes the value lowest byte first: put32(0x208, 2) stores 02 00 00 00 and shows in the
		// line as 02000000.
		const auto put32 = [&](std::size_t at, std::uint32_t v) {
			for (int i = 0; i < 4; ++i)
				record[at + i] = static_cast<unsigned char>(v >> (8 * i));
		};
		put32(0x000, 1);
		put32(0x004, e2e::build_version::packed);
		// The lengths leave out the terminators: "Orvelline" is 9 characters and "Corvenna" 8. The
		// zeroed array supplies the NUL after each name.
		std::memcpy(record + 0x008, "Orvelline", 9);
		std::memcpy(record + 0x108, "Corvenna", 8);
		put32(0x208, 2);
		put32(0x20C, 4);
		put32(0x210, e2e::build_version::game_packed);
		std::string hex = "record ";
		// Two hex digits and the NUL that snprintf adds. The record's bytes are unsigned, so 0xFF
		// prints as FF and is not widened with its sign.
		char byte[3];
		for (const auto b : record) {
			std::snprintf(byte, sizeof byte, "%02X", b);
			hex += byte;
		}
		return hex;
	}

	// The log's lines with their CR LF ends checked: a line without one fails the match.
	std::vector<std::string> log_lines()
	{
		const auto text = e2e::read_file(e2e::log_path());
		// An empty log passes here and yields no entry for the callers to match, so a test that
		// indexes the lines has to check their number itself.
		EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << text;
		return e2e::split_lines(text, "\r\n");
	}

	// The time stamp's shape is checked, not its value. The level's bracket follows it directly,
	// without a space.
	const std::string entry_head = R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\])";

	const std::string logger_init
		= R"(\[info\]\(Logger\.cpp:\d+\) Logger init - Starfield )" + e2e::build_version::number_text;

	// The whole line has to match, so a pattern must reach the line's end: text after the expected
	// message makes this false.
	bool matches(const std::string& line, const std::string& pattern)
	{
		return std::regex_match(line, std::regex(entry_head + pattern));
	}
}

TEST(Load, ReadsTheRecordLoadsAndLogsTheTwoStartLines)
{
	const e2e::GameFolder game("load_basic");
	const auto run = game.run({});
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_TRUE(run.has_line(expected_record_hex()));
	EXPECT_TRUE(run.has_line("load true"));
	// Comparing the whole list fixes the order and the number of queries: a repeated, extra or
	// reordered one fails.
	EXPECT_EQ(run.lines_starting("host: query interface"),
		(std::vector<std::string>{ "host: query interface 1 -> offered", "host: query interface 2 -> offered",
			"host: query interface 3 -> offered", "host: query interface 4 -> offered" }));
	EXPECT_TRUE(run.has_line("host: register listener handle=7 sender=SFSE -> registered"));

	const auto lines = log_lines();
	// Stops the test before lines[0] and lines[1] are read from a log that is too short.
	ASSERT_GE(lines.size(), 2u);
	EXPECT_TRUE(matches(lines[0], logger_init)) << lines[0];
	EXPECT_TRUE(
		matches(lines[1], R"(\[info\]\(main\.cpp:\d+\) Orvelline v)" + e2e::build_version::number_text + " loaded"))
		<< lines[1];
	for (const auto& line : lines)
		EXPECT_EQ(line.find("[debug]"), std::string::npos) << line;
}

TEST(Load, ASecondHostInitialisationQueriesNothing)
{
	const e2e::GameFolder game("load_twice");
	const auto run = game.run({ "--load-twice" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_EQ(run.lines_starting("load true").size(), 2u);
	// Both loads report true, yet there are 4 queries and not 8, so the second load was answered
	// without asking the host again.
	EXPECT_EQ(run.lines_starting("host: query interface").size(), 4u);
}

TEST(Load, EachStartEmptiesTheLog)
{
	const e2e::GameFolder game("load_truncate");
	// The stale entry is written before the game has run, and opening a file for writing does not
	// create its folders.
	std::filesystem::create_directories(e2e::log_path().parent_path());
	{
		// Binary mode keeps the CR LF as given; text mode would write CR CR LF.
		std::FILE* f = _wfopen(e2e::log_path().c_str(), L"wb");
		ASSERT_NE(f, nullptr);
		std::fputs("stale entry from an earlier start\r\n", f);
		std::fclose(f);
	}
	ASSERT_EQ(game.run({}).exit_code, 0u);
	const auto first = log_lines();
	ASSERT_EQ(game.run({}).exit_code, 0u);
	const auto second = log_lines();
	// If a start appended to the log, the second reading would hold the first run's lines as well
	// and be longer.
	EXPECT_EQ(first.size(), second.size());
	for (const auto& line : second)
		EXPECT_EQ(line.find("stale"), std::string::npos);
	EXPECT_TRUE(matches(second.at(0), logger_init));
}

TEST(Load, NullLoadInterfaceEndsTheProcessBeforeTheLogExists)
{
	const e2e::GameFolder game("load_null");
	// The log's path does not depend on this test's game folder, so a log from an earlier run
	// could still be there and spoil the check below. Removing a file that does not exist is no
	// error.
	std::filesystem::remove(e2e::log_path());
	const auto run = game.run({ "--null-load" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 1u);
	EXPECT_FALSE(std::filesystem::exists(e2e::log_path()));
	EXPECT_FALSE(run.has_line("load true"));
	EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(\[critical\] \[API\.cpp:\d+\] interface is null\r?\n)")));
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_TRUE(std::regex_match(boxes[0],
		std::regex(R"(box W style=0x0 caption=Orvelline\.dll text=SFSE/API\.cpp\(\d+\): interface is null answer=0)")))
		<< boxes[0];
}

TEST(Load, OutOfDateInterfacesWarnOnStandardOutputAndAreStillUsed)
{
	// Each version is the interface's number, then the version the host reports for it: "3=2"
	// offers interface 3 as version 2. The newest version accepted without a warning differs:
	// messaging warns at 2, menu stays quiet at 2 and warns at 3.
	const struct
	{
		const char* name;
		const char* version;
		int warnings;
	} rows[] = {
		{ "messaging v2", "1=2", 1 },
		{ "messaging v1", "1=1", 0 },
		{ "trampoline v2", "2=2", 1 },
		{ "menu v2", "3=2", 0 },
		{ "menu v3", "3=3", 1 },
		{ "task v2", "4=2", 1 },
	};
	const e2e::GameFolder game("load_versions");
	const std::regex warning(R"(\[warning\] \[API\.h:\d+\] interface definition is out of date)");
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto run = game.run({ "--iface-version", row.version });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		const auto out_lines = e2e::split_lines(run.out);
		// Counts lines instead of searching the output once, so a warning given twice fails as
		// well.
		const auto count = std::count_if(
			out_lines.begin(), out_lines.end(), [&](const std::string& l) { return std::regex_search(l, warning); });
		EXPECT_EQ(count, row.warnings);
		EXPECT_TRUE(run.has_line("host: register listener handle=7 sender=SFSE -> registered"));
		EXPECT_EQ(e2e::read_file(e2e::log_path()).find("out of date"), std::string::npos);
	}
}

TEST(Load, AMissingOrRefusingMessagingInterfaceIsLoggedAndLoadingGoesOn)
{
	// Both cases share this folder and log. Since a start empties the log, the count of 1 in the
	// second case does not include the first case's entry.
	const e2e::GameFolder game("load_listener");

	{
		SCOPED_TRACE("a refusing interface");
		const auto run = game.run({ "--refuse-listener" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.has_line("load true"));
		const auto lines = log_lines();
		EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
					  [](const std::string& l) {
						  // The pattern ends at SFSE and must match the whole line, so the longer
						  // message of the missing interface would not count here.
						  return matches(
							  l, R"(\[error\]\(Interfaces\.cpp:\d+\) Failed to register messaging listener for SFSE)");
					  }),
			1)
			<< e2e::read_file(e2e::log_path());
	}
	{
		SCOPED_TRACE("a missing interface");
		const auto run = game.run({ "--withhold", "1" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.has_line("load true"));
		EXPECT_TRUE(run.has_line("host: query interface 1 -> none"));
		const auto lines = log_lines();
		EXPECT_EQ(
			std::count_if(lines.begin(), lines.end(),
				[](const std::string& l) {
					return matches(l,
						R"(\[error\]\(Interfaces\.cpp:\d+\) Failed to register messaging listener for SFSE: the host offers no messaging interface)");
				}),
			1)
			<< e2e::read_file(e2e::log_path());
	}
}

TEST(Load, WithheldMenuAndTaskInterfacesDrawNoMessage)
{
	const e2e::GameFolder game("load_withheld");
	const auto run = game.run({ "--withhold", "3", "--withhold", "4" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_TRUE(run.has_line("load true"));
	for (const auto& line : log_lines())
		EXPECT_EQ(line.find("[warning]"), std::string::npos) << line;
	// Standard output is searched as well as the log, because the out-of-date warning for an
	// interface goes there and not to the log.
	EXPECT_EQ(run.out.find("[warning]"), std::string::npos);
}

TEST(Dll, CarriesItsVersionResource)
{
	const auto dll = (e2e::bin_folder() / "Orvelline.dll").wstring();
	const DWORD size = ::GetFileVersionInfoSizeW(dll.c_str(), nullptr);
	ASSERT_NE(size, 0u);
	std::vector<char> data(size);
	ASSERT_TRUE(::GetFileVersionInfoW(dll.c_str(), 0, size, data.data()));

	VS_FIXEDFILEINFO* fixed = nullptr;
	UINT length = 0;
	// The pointer returned leads into data, as does the text queried below, so data has to outlive
	// both.
	ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
	using namespace e2e::build_version;
	// Two 16-bit parts share a DWORD: version 1.2.3 gives high 0x00010002 and low 0x00030000, with
	// the fourth part expected to be 0.
	const DWORD high = static_cast<DWORD>(major) << 16 | minor, low = static_cast<DWORD>(patch) << 16;
	EXPECT_EQ(fixed->dwFileVersionMS, high);
	EXPECT_EQ(fixed->dwFileVersionLS, low);
	EXPECT_EQ(fixed->dwProductVersionMS, high);
	EXPECT_EQ(fixed->dwProductVersionLS, low);

	const struct
	{
		const wchar_t* key;
		std::wstring_view value;
	} rows[] = {
		{ L"FileVersion", product },
		{ L"ProductVersion", product },
		{ L"FileDescription", L"Orvelline" },
		{ L"InternalName", L"Orvelline" },
		{ L"ProductName", L"Orvelline" },
	};
	for (const auto& row : rows) {
		wchar_t* text = nullptr;
		// The string block is part of the path, so a value stored under a block of another name is
		// not found and the assertion fails.
		const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + row.key;
		ASSERT_TRUE(::VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
			<< path.size();
		EXPECT_EQ(std::wstring(text), row.value);
	}
}

TEST(Load, ANullMessageIsIgnoredAndTheNextOneStillInstalls)
{
	const e2e::GameFolder game("load_null_message");
	// The null messages come before and after message 0, so they are tried both before and after
	// the install.
	const auto run = game.run({ "--send-null", "--send", "0", "--send-null", "--check", "2:true:present:ashore:none" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	// Shows that both null messages had a listener to go to; without one, the checks below would
	// prove nothing about ignoring them.
	EXPECT_EQ(run.lines_starting("host: null message"),
		(std::vector<std::string>{ "host: null message to 1 listener(s)", "host: null message to 1 listener(s)" }));
	EXPECT_TRUE(run.lines_starting("box ").empty());
	EXPECT_TRUE(run.has_line("game: done"));
	// The hooks went in: the game's own check would not read the player.
	EXPECT_TRUE(run.has_line("check 2:true:present:ashore:none -> true (check 1 called 0, check 2 called 1, ship "
							 "queries 0, player read yes, arguments ok)"));
}
