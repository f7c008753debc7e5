// The hooks through the real DLL in the stand-in game: the patched bytes and stubs, the game's
// fast-travel answers under the settings of real INI files, and the faults at installation.

#include "addrlib_messages.h"
#include "orvelline/names.h"
#include "box_line.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
	// The two switches as a test wants them. Tests fill it by position, so { true, false } turns
	// on the interior rule and leaves the ship rule off; swapping the fields would silently change
	// what the tests ask for.
	struct Settings
	{
		bool interiors;
		bool outside_ship;
	};

	// Builds the whole INI with CRLF line ends and both keys written out, so no run depends on a
	// default. The same text labels the failing case in SCOPED_TRACE.
	std::string ini_text(Settings s)
	{
		// The lambda yields plain C strings, so the expression below has to start from a
		// std::string for the + to join text.
		const auto word = [](bool value) { return value ? "true" : "false"; };
		return std::string("[General]\r\nbNoFastTravelInInteriors = ") + word(s.interiors)
			+ "\r\nbNoFastTravelOutsideShip = " + word(s.outside_ship) + "\r\n";
	}

	// Has to come before game.run: the tests expect a run to follow the settings that stand in the
	// folder when it starts.
	void write_settings(const e2e::GameFolder& game, Settings s)
	{
		game.write("Data/SFSE/Plugins/Orvelline.ini", ini_text(s));
	}

	// A check the stand-in makes, SITE:ANSWER:PLAYER:SHIP:CELL, and what it should come to.
	struct Answer
	{
		// The first character must be 1 or 2, since check_line takes the site from it. For example
		// "2:true:present:ashore:interior" is site 2, where the game itself would answer true to a
		// player off the ship in an interior cell.
		std::string check;
		// The answer after any hook has had its say, which can differ from the ANSWER field inside
		// the check text.
		bool result;
		// How often the ship is asked about during this one check: 0 when no rule gets as far as
		// asking, up to 2 when both rules do.
		long ship_queries;
		// False where the game's own answer is already false, or where the site is not hooked at
		// all; a hook reads the player after a true answer, even with both rules off.
		bool player_read;
	};

	// The line the stand-in prints for a check.
	std::string check_line(const Answer& a)
	{
		// Exactly one of the two call counters is 1, picked by the site. A hook that passed the
		// call to the other site's function, or called its own twice, would print a different line
		// and fail the comparison.
		const bool site_1 = a.check[0] == '1';
		return "check " + a.check + " -> " + (a.result ? "true" : "false") + " (check 1 called " + (site_1 ? "1" : "0")
			+ ", check 2 called " + (site_1 ? "0" : "1") + ", ship queries " + std::to_string(a.ship_queries)
			+ ", player read " + (a.player_read ? "yes" : "no") + ", arguments ok)";
	}

	// Turns each check into a "--check" switch followed by its text. The order is kept, because
	// some tests compare the printed check lines as an ordered list.
	std::vector<std::string> check_args(const std::vector<std::string>& checks)
	{
		std::vector<std::string> args;
		for (const auto& check : checks) {
			args.push_back("--check");
			args.push_back(check);
		}
		return args;
	}

	// A command line from its parts, in order.
	std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
	{
		std::vector<std::string> args;
		for (const auto& part : parts)
			args.insert(args.end(), part.begin(), part.end());
		return args;
	}

	// Puts a backslash before each character with a meaning in a regex, so the text matches only
	// itself. In the replacement, $& stands for the matched character: "REL/ID.cpp" becomes
	// "REL/ID\.cpp".
	std::string regex_quote(const std::string& text)
	{
		return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
	}

	// The run ended with exactly one fatal box: the short source path, any line, the message.
	void expect_fatal(const e2e::GameRun& run, const std::string& source, const std::string& message)
	{
		EXPECT_EQ(run.exit_code, 1u);
		const auto boxes = run.lines_starting("box ");
		// The count must hold before boxes[0] is read. This ASSERT leaves just this helper, so the
		// calling test goes on with its own expectations after a failure here.
		ASSERT_EQ(boxes.size(), 1u);
		const std::regex box("box W style=0x0 caption=Orvelline\\.dll text=" + regex_quote(source) + R"(\(\d+\): )"
			+ regex_quote(standin::box_escape(message)) + " answer=0");
		EXPECT_TRUE(std::regex_match(boxes[0], box)) << boxes[0] << "\nwanted: " << standin::box_escape(message);
	}

	// A 14-byte stub: the six bytes are an x86-64 jump through the address stored right after them
	// (displacement 0), and the eight bytes of that address follow. The 14 returns below as the
	// distance between the two stubs.
	std::string stub_hex(const std::string& destination_hex) { return "FF 25 00 00 00 00 " + destination_hex; }
}

TEST(Hooks, SitesLeadThroughOneStubEachToTheHooks)
{
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		const char* pool_request;  // the host's answer, or null when it was not asked
		// Whether the stubs should lie in the host's block. It selects the form of the location,
		// "host block+N" or a bare address, and whether the bytes behind the block are checked.
		bool host_block;
	} rows[] = {
		{ .name = "the host's block", .args = {}, .pool_request = "block", .host_block = true },
		{ .name = "no trampoline interface",
			.args = { "--withhold", "2" },
			.pool_request = nullptr,
			.host_block = false },
		{ .name = "the host hands out no block",
			.args = { "--null-block" },
			.pool_request = "null",
			.host_block = false },
	};
	const e2e::GameFolder game("hooks_patches");
	write_settings(game, { false, false });
	// Groups: the site, its address, and the signed displacement of the game's own call before
	// patching.
	const std::regex before(R"(game: site ([12]) at 0x([0-9A-F]+) calls 0x[0-9A-F]+ \(displacement (-?\d+)\))");
	// Groups: the site, the place of its stub, and the eight destination bytes inside the stub.
	// The four bytes after E8 stay open because they depend on where the block landed.
	const std::regex site(
		R"(game: site ([12]) bytes E8 .. .. .. .. leads to (host block\+\d+|0x[0-9A-F]+): FF 25 00 00 00 00 ((?:[0-9A-F]{2} ?){8}), on to Orvelline\.dll\+0x[0-9A-F]+)");
	// Groups: the block's place, its 64 bytes, and the eight bytes directly behind it.
	const std::regex block(
		R"(game: block at (host block\+0|0x[0-9A-F]+) \(protection 0x40\): ((?:[0-9A-F]{2} ?){64}) \| ((?:[0-9A-F]{2} ?){8}))");
	// With both rules off the hook still reads the player, so "player read yes" shows that the
	// call went through the hook although the answer is the game's.
	const Answer site_1{
		.check = "1:true:present:ashore:interior", .result = true, .ship_queries = 0, .player_read = true
	};
	// The game's false is passed on at once: the player is not read, and nothing asks about the
	// ship.
	const Answer site_2{
		.check = "2:false:present:aboard:none", .result = false, .ship_queries = 0, .player_read = false
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto run = game.run(
			joined({ row.args, { "--show-patches", "--send", "0" }, check_args({ site_1.check, site_2.check }) }));
		const e2e::ShownOnFailure shown(run);
		ASSERT_EQ(run.exit_code, 0u);
		// Comparing the whole list also checks the count: a single request of 64 bytes has to
		// serve both hooks. Where the interface is withheld, no request may appear.
		const auto requests = run.lines_starting("host: branch pool request");
		if (row.pool_request)
			EXPECT_EQ(requests,
				std::vector<std::string>{
					std::string("host: branch pool request handle=7 size=64 -> ") + row.pool_request });
		else
			EXPECT_TRUE(requests.empty());

		// The game's layout: site 1 calls below itself, site 2 above, so both signs are read.
		std::map<std::string, long long> displacement;
		for (const auto& line : run.lines_starting("game: site")) {
			std::smatch m;
			if (std::regex_match(line, m, before))
				displacement[m[1]] = std::stoll(m[3]);
		}
		// Both entries must exist before the lookups below, since operator[] would quietly add a
		// missing site with displacement 0.
		ASSERT_EQ(displacement.size(), 2u);
		EXPECT_LT(displacement["1"], 0);
		EXPECT_GT(displacement["2"], 0);

		// The matches point into the lines, which must outlive them.
		const auto lines = e2e::split_lines(run.out);
		std::vector<std::smatch> sites;
		for (const auto& line : lines) {
			std::smatch m;
			if (std::regex_match(line, m, site))
				sites.push_back(m);
		}
		// The indexing below needs two matches. A site that still makes the game's own call does
		// not fit the pattern and so would be missing here.
		ASSERT_EQ(sites.size(), 2u);
		EXPECT_EQ(sites[0][1], "1");
		EXPECT_EQ(sites[1][1], "2");
		EXPECT_NE(sites[0][3], sites[1][3]) << "each hook has a stub of its own";
		if (row.host_block) {
			EXPECT_EQ(sites[0][2], "host block+0");
			EXPECT_EQ(sites[1][2], "host block+14");
		} else {
			// rfind with position 0 is a test for the prefix.
			EXPECT_EQ(sites[0][2].str().rfind("0x", 0), 0u) << "an own block, not the host's";
			// Both captures are hexadecimal with a "0x" that substr(2) drops. The second stub has
			// to start 14 bytes after the first, directly behind it.
			EXPECT_EQ(std::stoull(sites[1][2].str().substr(2), nullptr, 16),
				std::stoull(sites[0][2].str().substr(2), nullptr, 16) + 14);
		}

		// The block: the two stubs from its start, then the 0xCC fill up to 64 bytes. The host's
		// block keeps its own bytes beyond them.
		const auto blocks = run.lines_starting("game: block");
		// An empty list gives an empty string, which the ASSERT below reports as no match, where
		// back() on an empty vector would be undefined.
		const std::string block_line = blocks.empty() ? std::string() : blocks.back();
		std::smatch b;
		ASSERT_TRUE(std::regex_match(block_line, b, block));
		std::string fill;
		// Two stubs of 14 bytes take 28 of the 64, which leaves 36 bytes of fill. The first has no
		// space before it, to match the printed form.
		for (int i = 0; i < 36; ++i)
			fill += i ? " CC" : "CC";
		// The destinations read at the sites must turn up again in the block: bytes 0 to 13 for
		// site 1, 14 to 27 for site 2, then the fill.
		EXPECT_EQ(b[2].str(), stub_hex(sites[0][3].str()) + " " + stub_hex(sites[1][3].str()) + " " + fill);
		if (row.host_block) {
			EXPECT_EQ(b[3].str(), "5A 5A 5A 5A 5A 5A 5A 5A");
		}

		EXPECT_TRUE(run.has_line(check_line(site_1)));
		EXPECT_TRUE(run.has_line(check_line(site_2)));
	}
}

// Each entry of runs is one start of the game with its own INI, and its checks run in sequence
// after a single installation. The answers show that the rules only narrow: a false from the game
// stays false, and a missing player leaves its true standing.
TEST(Hooks, EveryRowOfTheDecisionTable)
{
	// The ship counts show how the rules work. The interior rule asks about the ship whatever the
	// cell. With both on, ashore in an interior costs 1 query, as the first rule already refuses;
	// ashore outside costs 2, as the interior rule lets it pass and the ship rule refuses; aboard
	// costs 2 and the true stands.
	const struct
	{
		Settings settings;
		std::vector<Answer> answers;  // in order: a missing player comes before a present one
	} runs[] = {
		{ { false, false },
			{
				{ .check = "1:false:present:ashore:interior",
					.result = false,
					.ship_queries = 0,
					.player_read = false },
				{ .check = "2:true:none:ashore:interior", .result = true, .ship_queries = 0, .player_read = true },
				{ .check = "1:true:present:ashore:interior", .result = true, .ship_queries = 0, .player_read = true },
			} },
		{ { true, false },
			{
				{ .check = "1:false:present:ashore:interior",
					.result = false,
					.ship_queries = 0,
					.player_read = false },
				{ .check = "2:true:none:ashore:interior", .result = true, .ship_queries = 0, .player_read = true },
				{ .check = "1:true:present:aboard:interior", .result = true, .ship_queries = 1, .player_read = true },
				{ .check = "2:true:present:ashore:interior", .result = false, .ship_queries = 1, .player_read = true },
				{ .check = "1:true:present:ashore:exterior", .result = true, .ship_queries = 1, .player_read = true },
				{ .check = "2:true:present:ashore:none", .result = true, .ship_queries = 1, .player_read = true },
			} },
		{ { false, true },
			{
				{ .check = "2:false:present:ashore:none", .result = false, .ship_queries = 0, .player_read = false },
				{ .check = "1:true:none:ashore:exterior", .result = true, .ship_queries = 0, .player_read = true },
				{ .check = "1:true:present:aboard:exterior", .result = true, .ship_queries = 1, .player_read = true },
				{ .check = "2:true:present:ashore:exterior", .result = false, .ship_queries = 1, .player_read = true },
			} },
		{ { true, true },
			{
				{ .check = "1:false:present:ashore:interior",
					.result = false,
					.ship_queries = 0,
					.player_read = false },
				{ .check = "2:true:none:ashore:interior", .result = true, .ship_queries = 0, .player_read = true },
				{ .check = "1:true:present:aboard:interior", .result = true, .ship_queries = 2, .player_read = true },
				{ .check = "2:true:present:ashore:interior", .result = false, .ship_queries = 1, .player_read = true },
				{ .check = "1:true:present:ashore:exterior", .result = false, .ship_queries = 2, .player_read = true },
			} },
	};
	const e2e::GameFolder game("hooks_table");
	for (const auto& r : runs) {
		SCOPED_TRACE(ini_text(r.settings));
		write_settings(game, r.settings);
		std::vector<std::string> checks, expected;
		for (const auto& answer : r.answers) {
			checks.push_back(answer.check);
			expected.push_back(check_line(answer));
		}
		const auto run = game.run(joined({ { "--send", "0" }, check_args(checks) }));
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		// Comparing whole lists catches a missing, extra or misplaced check line as well as a
		// wrong answer.
		EXPECT_EQ(run.lines_starting("check "), expected);
	}
}

// One folder and one check throughout, with just the INI rewritten between runs. The third step
// goes back to the first settings, so an answer carried over from the second start would show.
TEST(Hooks, AnEditedIniChangesTheAnswersAtTheNextStart)
{
	const e2e::GameFolder game("hooks_edit");
	const std::string check = "1:true:present:ashore:exterior";
	const struct
	{
		Settings settings;
		Answer answer;
	} steps[] = {
		{ { false, false }, { .check = check, .result = true, .ship_queries = 0, .player_read = true } },
		{ { false, true }, { .check = check, .result = false, .ship_queries = 1, .player_read = true } },
		{ { false, false }, { .check = check, .result = true, .ship_queries = 0, .player_read = true } },
	};
	for (const auto& step : steps) {
		SCOPED_TRACE(ini_text(step.settings));
		write_settings(game, step.settings);
		const auto run = game.run({ "--send", "0", "--check", check });
		const e2e::ShownOnFailure shown(run);
		EXPECT_TRUE(run.has_line(check_line(step.answer)));
	}
}

// The first run sends other message types and expects untouched sites; the second sends type 0
// twice and expects hooks that work as after a single message.
TEST(Hooks, OnlyTheFirstMessageOfType0Installs)
{
	const e2e::GameFolder game("hooks_messages");
	// Both rules are on so that an installed hook would turn this check's true into false. A true
	// in the first run therefore means that no hook was there.
	write_settings(game, { true, true });
	const std::string check = "1:true:present:ashore:interior";

	{
		SCOPED_TRACE("before any message of type 0 the game's own answer stands");
		const auto run = game.run({ "--show-patches", "--send", "1", "--send", "5", "--check", check });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		const auto sites = run.lines_starting("game: site 1 bytes");
		ASSERT_EQ(sites.size(), 1u);
		EXPECT_TRUE(sites[0].ends_with("leads to the game's check 1"));
		EXPECT_TRUE(
			run.has_line(check_line({ .check = check, .result = true, .ship_queries = 0, .player_read = false })));
	}
	{
		// A repeat would make each hook call itself, which the stack would not survive.
		SCOPED_TRACE("a second message of type 0");
		const auto run = game.run(
			{ "--send", "0", "--send", "0", "--send", "3", "--check", check, "--check", "2:true:present:aboard:none" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		// Ashore in an interior the first rule refuses after 1 query; aboard, both rules ask, so 2
		// queries, and the true stands.
		EXPECT_EQ(run.lines_starting("check "),
			(std::vector<std::string>{
				check_line({ .check = check, .result = false, .ship_queries = 1, .player_read = true }),
				check_line({ .check = "2:true:present:aboard:none",
					.result = true,
					.ship_queries = 2,
					.player_read = true }) }));
	}
}

// Several threads go through both hooks at once, and the totals must come out exact, so a single
// wrong answer or lost call fails the test.
TEST(Hooks, EightThreadsGetEveryAnswerRight)
{
	const e2e::GameFolder game("hooks_threads");
	write_settings(game, { true, true });
	// The call count is per thread and per function: 8 x 100000 gives 800000 for each check. The
	// ship queries come from the true answers alone: 400000 ashore with 1 query each and 400000
	// aboard with 2 make 1200000.
	const auto run = game.run({ "--send", "0", "--threads", "8", "--calls", "100000" });
	const e2e::ShownOnFailure shown(run);
	ASSERT_EQ(run.exit_code, 0u);
	// 8 threads, 25000 calls of each kind and each of the two functions per thread; the player is
	// in an interior cell.
	EXPECT_EQ(run.lines_starting("threads"),
		(std::vector<std::string>{
			"threads 8 x 100000 answer=false ship=ashore: true 0 false 400000",
			"threads 8 x 100000 answer=true ship=ashore: true 0 false 400000",
			"threads 8 x 100000 answer=false ship=aboard: true 0 false 400000",
			"threads 8 x 100000 answer=true ship=aboard: true 400000 false 0",
			"threads: check 1 called 800000, check 2 called 800000, ship queries 1200000, arguments ok",
		}));
}

// Refuses the change of memory protection at one site, then in a second run at the other, so
// neither the first nor the last patch can stop its partner from working.
TEST(Hooks, AnUnpatchableSiteStaysAndTheLogSaysWhich)
{
	const e2e::GameFolder game("hooks_protect");
	write_settings(game, { false, true });
	// The game says true, the player is ashore and there is no cell, so the ship rule alone
	// decides: false means hooked, true means the game's own call.
	const auto site_check = [](int site) { return std::to_string(site) + ":true:present:ashore:none"; };
	for (const int refused : { 1, 2 }) {
		SCOPED_TRACE("site " + std::to_string(refused));
		const auto run = game.run({ "--refuse-protect", std::to_string(refused), "--show-patches", "--send", "0",
			"--check", site_check(1), "--check", site_check(2) });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		// Gives the other of the two sites: 3 - 1 = 2 and 3 - 2 = 1.
		const auto other = 3 - refused;
		// Gives an empty string when no such line was printed, so the ends_with and find
		// expectations on it fail without touching an empty list.
		const auto line_of = [&](const std::string& prefix) {
			const auto lines = run.lines_starting(prefix);
			return lines.empty() ? std::string() : lines.front();
		};
		const auto before = line_of("game: site " + std::to_string(refused) + " at 0x");
		// Cuts out the hex digits between "0x" and " calls": from "site 1 at 0x1A2B calls" it
		// takes "1A2B". The log entry must name the same address with the same digits.
		const auto address = before.substr(before.find("0x") + 2, before.find(" calls") - before.find("0x") - 2);
		EXPECT_TRUE(line_of("game: site " + std::to_string(refused) + " bytes ")
						.ends_with("leads to the game's check " + std::to_string(refused)));
		EXPECT_NE(
			line_of("game: site " + std::to_string(other) + " bytes ").find("on to Orvelline.dll"), std::string::npos);
		// The game's answer stands at the unpatched site; the other is restricted.
		EXPECT_TRUE(run.has_line(
			check_line({ .check = site_check(refused), .result = true, .ship_queries = 0, .player_read = false })));
		EXPECT_TRUE(run.has_line(
			check_line({ .check = site_check(other), .result = false, .ship_queries = 1, .player_read = true })));

		const auto log = e2e::read_file(e2e::log_path());
		const e2e::ShownOnFailure shown_log("the log", log);
		// Date, time and source line are left open, and so is the system's text in the
		// parentheses, which depends on the language of Windows. The address and the error code
		// are fixed.
		const std::regex entry(
			R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[error\]\(Trampoline\.cpp:\d+\) failed to patch the call at 0x)"
			+ address + R"(: VirtualProtect failed with code: 0x00000005 \([^\r\n]+\)\r\n)");
		EXPECT_TRUE(std::regex_search(log, entry));
	}
}

// Each row breaks the address library in one way and expects the same course: the plug-in loads,
// message 0 brings the fatal box with that row's text, and the game ends with both sites unpatched
// and no check made.
TEST(Hooks, AddressLibraryFaultsEndTheGameAtTheStartBeforeAnySiteChanges)
{
	const e2e::GameFolder game("hooks_addrlib");
	// The full path, because several of the messages quote it; the file name carries the game
	// version with dashes.
	const auto library
		= (game.plugins() / ("versionlib-" + std::string(orvelline::names::game_version_dashed) + ".bin")).string();
	const auto locate = [&](const std::string& platform) { return e2e::locate_message(library, platform); };
	const auto missing = [](std::uint64_t id) { return e2e::missing_id_message(id); };
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		std::string message;  // the box's, from the lookup in REL/ID.cpp
	} rows[] = {
		{ .name = "file missing",
			.args = { "--addrlib", "none" },
			.message = "Failed to find address library file: \n" + library },
		{ .name = "file held open without sharing",
			.args = { "--lock-addrlib" },
			.message = "failed to open address library file" },
		{ .name = "wrong format", .args = { "--addrlib", "wrong-format" }, .message = e2e::format_message(1) },
		{ .name = "version mismatch", .args = { "--addrlib", "version-mismatch" }, .message = e2e::mismatch_message() },
		{ .name = "short header", .args = { "--addrlib", "short-header" }, .message = locate("Steam") },
		{ .name = "short record", .args = { "--addrlib", "short-record" }, .message = locate("Steam") },
		{ .name = "name length near 4 GiB", .args = { "--addrlib", "huge-name-length" }, .message = locate("Steam") },
		{ .name = "ID encoding 8", .args = { "--addrlib", "id-encoding-8" }, .message = "unhandled type" },
		{ .name = "pointer size 0",
			.args = { "--addrlib", "pointer-size-0" },
			.message = e2e::pointer_size_message(library) },
		{ .name = "no records",
			.args = { "--addrlib", "address-count-0" },
			.message = "failed to create shared mapping" },
		// The smallest of the game's IDs is the first repeat the sorted table shows.
		{ .name = "each game ID twice",
			.args = { "--addrlib", "duplicate-ids" },
			.message = e2e::duplicate_message(153381, library) },
		{ .name = "each game ID twice, out of order",
			.args = { "--addrlib", "duplicate-ids-shuffled" },
			.message = e2e::duplicate_message(153381, library) },
		{ .name = "no function of site 1", .args = { "--omit-id", "153381" }, .message = missing(153381) },
		{ .name = "no function of site 2", .args = { "--omit-id", "153382" }, .message = missing(153382) },
		// Needed by the hooks only in play, and checked at the start all the same.
		{ .name = "no player variable", .args = { "--omit-id", "865059" }, .message = missing(865059) },
		{ .name = "no ship query", .args = { "--omit-id", "173851" }, .message = missing(173851) },
	};
	write_settings(game, { true, false });
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		// The row's arguments follow the default good library, so a row with its own --addrlib
		// relies on the later value counting, while the --omit-id and lock rows keep the good one.
		// The checks are there so that a game that wrongly went on would print something.
		const auto run = game.run(joined({ { "--addrlib", "good", "--show-patches" }, row.args, { "--send", "0" },
			check_args({ "1:false:present:ashore:none", "2:true:none:ashore:none", "1:true:present:ashore:none" }) }));
		const e2e::ShownOnFailure shown(run);
		EXPECT_TRUE(run.has_line("load true")) << "the load needs no address library";
		expect_fatal(run, "REL/ID.cpp", row.message);
		EXPECT_TRUE(run.lines_starting("check ").empty()) << "no check of play comes before the end";
		// Both sites as the box finds them: still the game's own calls.
		const auto box = run.out.find("box ");
		// Both positions are offsets into the same output, so a smaller one means that the site
		// line was printed before the box.
		for (const int site : { 1, 2 }) {
			const auto prefix = "game: site " + std::to_string(site) + " bytes ";
			const auto lines = run.lines_starting(prefix);
			ASSERT_EQ(lines.size(), 1u) << "site " << site;
			EXPECT_TRUE(lines[0].ends_with("leads to the game's check " + std::to_string(site))) << lines[0];
			EXPECT_LT(run.out.find(prefix), box) << "site " << site;
		}
	}
}

// A near call reaches about 2 GiB either way, so the stubs need memory close to the game's code.
// The cases take that memory away in different ways and show at which point the failure comes.
TEST(Hooks, TrampolineMemoryFaultsOfTheHostOptions)
{
	const e2e::GameFolder game("hooks_trampoline_faults");
	write_settings(game, { false, true });
	const std::string check = "1:true:present:ashore:none";

	// Two ways to be left without the host's block. The plug-in then has to find memory of its
	// own, and --fill-near-code leaves it none.
	for (const auto& without_host_block :
		{ std::vector<std::string>{ "--withhold", "2" }, std::vector<std::string>{ "--null-block" } }) {
		SCOPED_TRACE(without_host_block[0]);
		const auto run = game.run(joined({ { "--fill-near-code" }, without_host_block, { "--send", "0" } }));
		const e2e::ShownOnFailure shown(run);
		// The trampoline is created during loading, so this fault ends the game before a load
		// line, unlike the address library faults, which wait for message 0.
		EXPECT_FALSE(run.has_line("load true"));
		expect_fatal(run, "SFSE/Trampoline.cpp", "failed to create trampoline");
	}
	{
		SCOPED_TRACE("with the window full, the host's block still serves");
		const auto run = game.run({ "--fill-near-code", "--send", "0", "--check", check });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(
			run.has_line(check_line({ .check = check, .result = false, .ship_queries = 1, .player_read = true })));
	}
	{
		SCOPED_TRACE("far block");
		const auto run = game.run({ "--far-block", "--send", "0", "--check", check });
		const e2e::ShownOnFailure shown(run);
		// Here loading succeeds and the distance shows when a site is patched: the displacement of
		// a call is a signed 32-bit number and cannot span the gap.
		EXPECT_TRUE(run.has_line("load true"));
		expect_fatal(run, "SFSE/Trampoline.cpp", "displacement is out of range");
		EXPECT_TRUE(run.lines_starting("check ").empty());
	}
}

// Damages one site per row and expects a refusal limited to that site: no box, exit code 0, a log
// entry that says what was found, and a working hook at the other site.
TEST(Hooks, ASiteThatFailsItsTestStaysAsItWasWhileTheOtherWorks)
{
	// E8 and four open bytes, five in all. It goes into the patterns below unquoted, as do the
	// after and found texts, so these may hold regex syntax.
	const std::string call = "E8 (.. ){3}..";  // as a pattern
	const struct
	{
		const char* name;
		std::vector<std::string> damage;
		int refused;
		std::string after;  // the refused site's line after the messages, past "game: site N "
		std::string found;  // what the log entry says was found, as a pattern
		// False where the call itself was turned towards something that is not the game's code, so
		// its check must not be run. A moved site leaves the real call intact and can still be
		// asked.
		bool callable;      // whether the game's own call at the site still runs
	} rows[] = {
		{ .name = "a site that holds another instruction",
			.damage = { "--move-site", "1:-16" },
			.refused = 1,
			.after = "bytes 90 90 90 90 90 unchanged",
			.found = "90 90 90 90 90, which is no call",
			.callable = true },
		{ .name = "a site beyond the executable's image",
			.damage = { "--move-site", "2:beyond" },
			.refused = 2,
			.after = "at 0x[0-9A-F]+: no memory",
			.found = "no executable memory there",
			.callable = true },
		{ .name = "a call into the game's data",
			.damage = { "--site-call", "1:data" },
			.refused = 1,
			.after = "bytes " + call + " unchanged",
			.found = call + ", a call to 0x[0-9A-F]+, which is not executable code",
			.callable = false },
		{ .name = "a call into the game's data, made executable",
			.damage = { "--site-call", "2:data-exec" },
			.refused = 2,
			.after = "bytes " + call + " unchanged",
			.found = call + ", a call to 0x[0-9A-F]+, which is not executable code",
			.callable = false },
		{ .name = "a call into unmapped memory",
			.damage = { "--site-call", "1:unmapped" },
			.refused = 1,
			.after = "bytes " + call + " unchanged",
			.found = call + ", a call to 0x[0-9A-F]+, which is not executable code",
			.callable = false },
	};
	const e2e::GameFolder game("hooks_site_test");
	write_settings(game, { false, true });
	const auto check = [](int site) { return std::to_string(site) + ":true:present:ashore:none"; };
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const int other = 3 - row.refused;
		std::vector<std::string> checks{ check(other) };
		if (row.callable)
			checks.push_back(check(row.refused));
		// The second message runs the installation again after the refusal: a hook that took its
		// own stub for the game's function would call itself until the stack ran out.
		const auto run = game.run(joined({ { "--addrlib", "good", "--show-patches" }, row.damage,
			{ "--send", "0", "--send", "0" }, check_args(checks) }));
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 0u);
		// A refused site is reported in the log alone, without the fatal box.
		EXPECT_TRUE(run.lines_starting("box ").empty());

		// The prefix ends in a space and no further word, so it collects the line from before the
		// messages and the one after them, whether that reads "bytes" or "at".
		const auto site_lines = run.lines_starting("game: site " + std::to_string(row.refused) + " ");
		ASSERT_EQ(site_lines.size(), 2u);
		std::smatch address;
		// The match points into site_lines[0], which has to stay unchanged until address[1] is
		// used for the log entry.
		ASSERT_TRUE(std::regex_search(site_lines[0], address, std::regex("at 0x([0-9A-F]+)")));
		EXPECT_TRUE(
			std::regex_match(site_lines[1], std::regex("game: site " + std::to_string(row.refused) + " " + row.after)));

		const auto other_lines = run.lines_starting("game: site " + std::to_string(other) + " bytes ");
		ASSERT_EQ(other_lines.size(), 1u);
		EXPECT_NE(other_lines[0].find("on to Orvelline.dll"), std::string::npos);
		EXPECT_TRUE(run.has_line(
			check_line({ .check = check(other), .result = false, .ship_queries = 1, .player_read = true })));
		if (row.callable) {
			EXPECT_TRUE(run.has_line(
				check_line({ .check = check(row.refused), .result = true, .ship_queries = 0, .player_read = false })));
		}

		// One entry for the refused site, and none for the repeated installation.
		const auto log = e2e::read_file(e2e::log_path());
		const e2e::ShownOnFailure shown_log("the log", log);
		const std::regex entry(
			R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[error\]\(hooks\.cpp:\d+\) failed to patch the call at 0x)"
			+ address[1].str() + ": " + row.found + "\r\n");
		EXPECT_TRUE(std::regex_search(log, entry));
		// The first and last occurrence being the same means exactly one entry, although two
		// messages asked for an installation.
		EXPECT_EQ(log.find("[error]"), log.rfind("[error]"));
		// The line that tells a player whether the rules are in force counts only the site that
		// leads to its hook, once for both messages.
		const std::string hooked = "fast travel hooked: 1 of 2 calls redirected\r\n";
		EXPECT_TRUE(std::regex_search(log, std::regex(R"(\]\[info\]\(hooks\.cpp:\d+\) )" + hooked)));
		EXPECT_EQ(log.find("fast travel hooked"), log.rfind("fast travel hooked"));
	}
}

// Site 1 already leads to another block when the plug-in installs. The hook must take that block
// as the function to call, and not count the foreign target as a fault.
TEST(Hooks, ACallAnotherPluginRedirectedFirstChainsThroughItsBlock)
{
	const e2e::GameFolder game("hooks_chain");
	write_settings(game, { false, true });
	const auto run = game.run(
		{ "--site-call", "1:other-block", "--show-patches", "--send", "0", "--check", "1:true:present:ashore:none",
			"--check", "1:true:present:aboard:none", "--check", "1:false:present:aboard:none" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	const auto sites = run.lines_starting("game: site 1 bytes ");
	ASSERT_EQ(sites.size(), 1u);
	EXPECT_NE(sites[0].find("on to Orvelline.dll"), std::string::npos);
	// Each call enters the other block, which asks the game; the rule narrows what it answers.
	EXPECT_EQ(run.lines_starting("check "),
		(std::vector<std::string>{
			check_line(
				{ .check = "1:true:present:ashore:none", .result = false, .ship_queries = 1, .player_read = true }),
			check_line(
				{ .check = "1:true:present:aboard:none", .result = true, .ship_queries = 1, .player_read = true }),
			check_line({ .check = "1:false:present:aboard:none",
				.result = false,
				.ship_queries = 0,
				.player_read = false }) }));
	// Three checks, three entries: the hook asks the block first even where the answer turns out
	// false and no rule is needed.
	EXPECT_TRUE(run.has_line("game: the other plug-in's block was entered 3 times"));
	const auto log = e2e::read_file(e2e::log_path());
	const e2e::ShownOnFailure shown_log("the log", log);
	EXPECT_EQ(log.find("[error]"), std::string::npos);
	// The source line number lies between this text and the next one searched for, so the entry is
	// looked up in two pieces.
	EXPECT_NE(log.find("[info](hooks.cpp:"), std::string::npos);
	EXPECT_NE(log.find(") fast travel hooked: 2 of 2 calls redirected\r\n"), std::string::npos);
}

TEST(Hooks, TheTimersMinimalRedirectHandsThePluginTheGamesOwnCall)
{
	// The timer leads site 1 through a redirect of its own before the message; left in place, the
	// plug-in would chain through it and the benchmark would time the wrong call without a sign.
	const e2e::GameFolder game("hooks_minimal_redirect");
	write_settings(game, { false, true });
	const auto run = game.run({ "--bench", "1000", "--bench-minimal-redirect", "--show-patches", "--send", "0",
		"--check", "1:true:present:ashore:none" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	// Shows that the timer's redirect really ran; without it the comparison of the two site lines
	// below would hold for no reason.
	EXPECT_EQ(run.lines_starting("bench minimal redirect: ").size(), 1u);
	// Printed before loading and again before the message, after the timer's redirect.
	const auto before = run.lines_starting("game: site 1 at ");
	ASSERT_EQ(before.size(), 2u);
	// The same address, target and displacement as before loading, so the timer has put the game's
	// call back by the time the plug-in looks at it.
	EXPECT_EQ(before[1], before[0]);
	const auto sites = run.lines_starting("game: site 1 bytes ");
	ASSERT_EQ(sites.size(), 1u);
	EXPECT_NE(sites[0].find("on to Orvelline.dll"), std::string::npos);
	EXPECT_EQ(run.lines_starting("check "),
		(std::vector<std::string>{ check_line(
			{ .check = "1:true:present:ashore:none", .result = false, .ship_queries = 1, .player_read = true }) }));
	const auto log = e2e::read_file(e2e::log_path());
	const e2e::ShownOnFailure shown_log("the log", log);
	EXPECT_EQ(log.find("[error]"), std::string::npos);
	EXPECT_NE(log.find(") fast travel hooked: 2 of 2 calls redirected\r\n"), std::string::npos);
}
