// The hooks through the real DLL in the stand-in game: the patched bytes and stubs, the game's
// fast-travel answers under the settings of real INI files, and the faults at installation.

#include "addrlib_messages.h"
#include "box_line.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
	struct Settings
	{
		bool interiors;
		bool outside_ship;
	};

	std::string ini_text(Settings s)
	{
		const auto word = [](bool value) { return value ? "true" : "false"; };
		return std::string("[General]\r\nbNoFastTravelInInteriors = ") + word(s.interiors)
			+ "\r\nbNoFastTravelOutsideShip = " + word(s.outside_ship) + "\r\n";
	}

	void write_settings(const e2e::GameFolder& game, Settings s)
	{
		game.write("Data/SFSE/Plugins/Orvelline.ini", ini_text(s));
	}

	// The line the stand-in prints for a check: SITE:ANSWER:PLAYER:SHIP:CELL.
	std::string check_line(const std::string& check, bool result, long ship_queries, bool player_read)
	{
		const bool site_1 = check[0] == '1';
		return "check " + check + " -> " + (result ? "true" : "false") + " (check 1 called " + (site_1 ? "1" : "0")
			+ ", check 2 called " + (site_1 ? "0" : "1") + ", ship queries " + std::to_string(ship_queries)
			+ ", player read " + (player_read ? "yes" : "no") + ", arguments ok)";
	}

	std::vector<std::string> check_args(const std::vector<std::string>& checks)
	{
		std::vector<std::string> args;
		for (const auto& check : checks) {
			args.push_back("--check");
			args.push_back(check);
		}
		return args;
	}

	std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
	{
		a.insert(a.end(), b.begin(), b.end());
		return a;
	}

	std::string regex_quote(const std::string& text)
	{
		return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
	}

	// The run ended with exactly one fatal box: the short source path, any line, the message.
	void expect_fatal(
		const e2e::GameRun& run, const std::string& source, const std::string& message, const std::string& name)
	{
		EXPECT_EQ(run.exit_code, 1u) << name << "\n" << run.out;
		const auto boxes = run.lines_starting("box ");
		ASSERT_EQ(boxes.size(), 1u) << name << "\n" << run.out;
		const std::regex box("box W style=0x0 caption=Orvelline\\.dll text=" + regex_quote(source) + R"(\(\d+\): )"
			+ regex_quote(standin::box_escape(message)) + " answer=0");
		EXPECT_TRUE(std::regex_match(boxes[0], box)) << name << "\n"
													 << boxes[0] << "\nwanted: " << standin::box_escape(message);
	}

	std::string stub_hex(const std::string& destination_hex) { return "FF 25 00 00 00 00 " + destination_hex; }
}

TEST(Hooks, SitesLeadThroughOneStubEachToTheHooks)
{
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		const char* pool_request;  // the host's answer, or null when it was not asked
		bool host_block;
	} rows[] = {
		{ "the host's block", {}, "block", true },
		{ "no trampoline interface", { "--withhold", "2" }, nullptr, false },
		{ "the host hands out no block", { "--null-block" }, "null", false },
	};
	const e2e::GameFolder game("hooks_patches");
	write_settings(game, { false, false });
	const std::regex before(R"(game: site ([12]) at 0x([0-9A-F]+) calls 0x[0-9A-F]+ \(displacement (-?\d+)\))");
	const std::regex site(
		R"(game: site ([12]) bytes E8 .. .. .. .. leads to (host block\+\d+|0x[0-9A-F]+): FF 25 00 00 00 00 ((?:[0-9A-F]{2} ?){8}), on to Orvelline\.dll\+0x[0-9A-F]+)");
	const std::regex block(
		R"(game: block at (host block\+0|0x[0-9A-F]+) \(protection 0x40\): ((?:[0-9A-F]{2} ?){64}) \| ((?:[0-9A-F]{2} ?){8}))");
	for (const auto& row : rows) {
		const auto run = game.run(concat(concat(row.args, { "--show-patches", "--send", "0" }),
			check_args({ "1:true:present:ashore:interior", "2:false:present:aboard:none" })));
		ASSERT_EQ(run.exit_code, 0u) << row.name << "\n" << run.out;
		const auto requests = run.lines_starting("host: branch pool request");
		if (row.pool_request)
			EXPECT_EQ(requests,
				std::vector<std::string>{
					std::string("host: branch pool request handle=7 size=64 -> ") + row.pool_request })
				<< row.name;
		else
			EXPECT_TRUE(requests.empty()) << row.name;

		// The game's layout: site 1 calls below itself, site 2 above, so both signs are read.
		std::map<std::string, long long> displacement;
		for (const auto& line : run.lines_starting("game: site")) {
			std::smatch m;
			if (std::regex_match(line, m, before))
				displacement[m[1]] = std::stoll(m[3]);
		}
		ASSERT_EQ(displacement.size(), 2u) << row.name << "\n" << run.out;
		EXPECT_LT(displacement["1"], 0) << row.name;
		EXPECT_GT(displacement["2"], 0) << row.name;

		// The matches point into the lines, which must outlive them.
		const auto lines = e2e::split_lines(run.out);
		std::vector<std::smatch> sites;
		for (const auto& line : lines) {
			std::smatch m;
			if (std::regex_match(line, m, site))
				sites.push_back(m);
		}
		ASSERT_EQ(sites.size(), 2u) << row.name << "\n" << run.out;
		EXPECT_EQ(sites[0][1], "1");
		EXPECT_EQ(sites[1][1], "2");
		EXPECT_NE(sites[0][3], sites[1][3]) << row.name << ": each hook has a stub of its own";
		if (row.host_block) {
			EXPECT_EQ(sites[0][2], "host block+0") << row.name;
			EXPECT_EQ(sites[1][2], "host block+14") << row.name;
		} else {
			EXPECT_EQ(sites[0][2].str().rfind("0x", 0), 0u) << row.name << ": an own block, not the host's";
			EXPECT_EQ(std::stoull(sites[1][2].str().substr(2), nullptr, 16),
				std::stoull(sites[0][2].str().substr(2), nullptr, 16) + 14)
				<< row.name;
		}

		// The block: the two stubs from its start, then the 0xCC fill up to 64 bytes. The host's
		// block keeps its own bytes beyond them.
		const auto blocks = run.lines_starting("game: block");
		const std::string block_line = blocks.empty() ? std::string() : blocks.back();
		std::smatch b;
		ASSERT_TRUE(std::regex_match(block_line, b, block)) << row.name << "\n" << run.out;
		std::string fill;
		for (int i = 0; i < 36; ++i)
			fill += i ? " CC" : "CC";
		EXPECT_EQ(b[2].str(), stub_hex(sites[0][3].str()) + " " + stub_hex(sites[1][3].str()) + " " + fill) << row.name;
		if (row.host_block) {
			EXPECT_EQ(b[3].str(), "5A 5A 5A 5A 5A 5A 5A 5A") << row.name;
		}

		EXPECT_TRUE(run.has_line(check_line("1:true:present:ashore:interior", true, 0, true))) << row.name << "\n"
																							   << run.out;
		EXPECT_TRUE(run.has_line(check_line("2:false:present:aboard:none", false, 0, false))) << row.name << "\n"
																							  << run.out;
	}
}

TEST(Hooks, EveryRowOfTheDecisionTable)
{
	struct Row
	{
		const char* check;  // site:answer:player:ship:cell
		bool result;
		long ship_queries;
		bool player_read;
	};
	const struct
	{
		Settings settings;
		std::vector<Row> rows;  // in order: a missing player comes before a present one
	} runs[] = {
		{ { false, false },
			{
				{ "1:false:present:ashore:interior", false, 0, false },
				{ "2:true:none:ashore:interior", true, 0, true },
				{ "1:true:present:ashore:interior", true, 0, true },
			} },
		{ { true, false },
			{
				{ "1:false:present:ashore:interior", false, 0, false },
				{ "2:true:none:ashore:interior", true, 0, true },
				{ "1:true:present:aboard:interior", true, 1, true },
				{ "2:true:present:ashore:interior", false, 1, true },
				{ "1:true:present:ashore:exterior", true, 1, true },
				{ "2:true:present:ashore:none", true, 1, true },
			} },
		{ { false, true },
			{
				{ "2:false:present:ashore:none", false, 0, false },
				{ "1:true:none:ashore:exterior", true, 0, true },
				{ "1:true:present:aboard:exterior", true, 1, true },
				{ "2:true:present:ashore:exterior", false, 1, true },
			} },
		{ { true, true },
			{
				{ "1:false:present:ashore:interior", false, 0, false },
				{ "2:true:none:ashore:interior", true, 0, true },
				{ "1:true:present:aboard:interior", true, 2, true },
				{ "2:true:present:ashore:interior", false, 1, true },
				{ "1:true:present:ashore:exterior", false, 2, true },
			} },
	};
	const e2e::GameFolder game("hooks_table");
	for (const auto& r : runs) {
		write_settings(game, r.settings);
		std::vector<std::string> checks, expected;
		for (const auto& row : r.rows) {
			checks.push_back(row.check);
			expected.push_back(check_line(row.check, row.result, row.ship_queries, row.player_read));
		}
		const auto run = game.run(concat({ "--send", "0" }, check_args(checks)));
		const auto settings = ini_text(r.settings);
		EXPECT_EQ(run.exit_code, 0u) << settings << run.out;
		EXPECT_EQ(run.lines_starting("check "), expected) << settings;
	}
}

TEST(Hooks, AnEditedIniChangesTheAnswersAtTheNextStart)
{
	const e2e::GameFolder game("hooks_edit");
	const std::vector<std::string> args = { "--send", "0", "--check", "1:true:present:ashore:exterior" };
	const Settings steps[] = { { false, false }, { false, true }, { false, false } };
	const bool answers[] = { true, false, true };
	for (int i = 0; i < 3; ++i) {
		write_settings(game, steps[i]);
		const auto run = game.run(args);
		EXPECT_TRUE(
			run.has_line(check_line("1:true:present:ashore:exterior", answers[i], steps[i].outside_ship ? 1 : 0, true)))
			<< ini_text(steps[i]) << run.out;
	}
}

TEST(Hooks, OnlyTheFirstMessageOfType0Installs)
{
	const e2e::GameFolder game("hooks_messages");
	write_settings(game, { true, true });
	const std::string check = "1:true:present:ashore:interior";

	// Before any message of type 0 the game's own answer stands.
	auto run = game.run({ "--show-patches", "--send", "1", "--send", "5", "--check", check });
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	const auto sites = run.lines_starting("game: site 1 bytes");
	ASSERT_EQ(sites.size(), 1u) << run.out;
	EXPECT_TRUE(sites[0].ends_with("leads to the game's check 1")) << run.out;
	EXPECT_TRUE(run.has_line(check_line(check, true, 0, false))) << run.out;

	// A repeat would make each hook call itself, which the stack would not survive.
	run = game.run(
		{ "--send", "0", "--send", "0", "--send", "3", "--check", check, "--check", "2:true:present:aboard:none" });
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_EQ(run.lines_starting("check "),
		(std::vector<std::string>{
			check_line(check, false, 1, true), check_line("2:true:present:aboard:none", true, 2, true) }))
		<< run.out;
}

TEST(Hooks, EightThreadsGetEveryAnswerRight)
{
	const e2e::GameFolder game("hooks_threads");
	write_settings(game, { true, true });
	const auto run = game.run({ "--send", "0", "--threads", "8", "--calls", "100000" });
	ASSERT_EQ(run.exit_code, 0u) << run.out;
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

TEST(Hooks, AnUnpatchableSiteStaysAndTheLogSaysWhich)
{
	const e2e::GameFolder game("hooks_protect");
	write_settings(game, { false, true });
	for (const int refused : { 1, 2 }) {
		const auto run = game.run({ "--refuse-protect", std::to_string(refused), "--show-patches", "--send", "0",
			"--check", "1:true:present:ashore:none", "--check", "2:true:present:ashore:none" });
		const auto name = "site " + std::to_string(refused);
		EXPECT_EQ(run.exit_code, 0u) << name << "\n" << run.out;
		const auto other = 3 - refused;
		const auto line_of = [&](const std::string& prefix) {
			const auto lines = run.lines_starting(prefix);
			return lines.empty() ? std::string() : lines.front();
		};
		const auto before = line_of("game: site " + std::to_string(refused) + " at 0x");
		const auto address = before.substr(before.find("0x") + 2, before.find(" calls") - before.find("0x") - 2);
		EXPECT_TRUE(line_of("game: site " + std::to_string(refused) + " bytes ")
						.ends_with("leads to the game's check " + std::to_string(refused)))
			<< name << "\n"
			<< run.out;
		EXPECT_NE(
			line_of("game: site " + std::to_string(other) + " bytes ").find("on to Orvelline.dll"), std::string::npos)
			<< name << "\n"
			<< run.out;
		// The game's answer stands at the unpatched site; the other is restricted.
		const auto site_check = [](int site) { return std::to_string(site) + ":true:present:ashore:none"; };
		EXPECT_TRUE(run.has_line(check_line(site_check(refused), true, 0, false))) << name << "\n" << run.out;
		EXPECT_TRUE(run.has_line(check_line(site_check(other), false, 1, true))) << name << "\n" << run.out;

		const auto log = e2e::read_file(e2e::log_path());
		const std::regex entry(
			R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[error\]\(Trampoline\.cpp:\d+\) failed to patch the call at 0x)"
			+ address + R"(: VirtualProtect failed with code: 0x00000005\r\n)");
		EXPECT_TRUE(std::regex_search(log, entry)) << name << "\n" << log;
	}
}

TEST(Hooks, AddressLibraryFaultsEndTheGameWhenTheyAreMet)
{
	const e2e::GameFolder game("hooks_addrlib");
	const auto library = (game.plugins() / "versionlib-1-10-32-0.bin").string();
	const auto locate = [&](const std::string& platform) { return e2e::locate_message(library, platform); };
	const auto missing = [](std::uint64_t id) { return e2e::missing_id_message(id); };
	const struct
	{
		const char* name;
		std::vector<std::string> args;
		const char* source;
		std::string message;
		const char* last_check;  // the check printed before the end, if any
	} rows[] = {
		{ "file missing", { "--addrlib", "none" }, "REL/ID.cpp", "Failed to find address library file: \n" + library,
			nullptr },
		{ "file held open without sharing", { "--lock-addrlib" }, "REL/ID.cpp", "failed to open address library file",
			nullptr },
		{ "wrong format", { "--addrlib", "wrong-format" }, "REL/ID.cpp", e2e::format_message(1), nullptr },
		{ "version mismatch", { "--addrlib", "version-mismatch" }, "REL/ID.cpp", e2e::mismatch_message(), nullptr },
		{ "short header", { "--addrlib", "short-header" }, "REL/ID.cpp", locate("Steam"), nullptr },
		{ "short record", { "--addrlib", "short-record" }, "REL/ID.cpp", locate("Steam"), nullptr },
		{ "name length near 4 GiB", { "--addrlib", "huge-name-length" }, "REL/ID.cpp", locate("Steam"), nullptr },
		{ "ID encoding 8", { "--addrlib", "id-encoding-8" }, "REL/ID.cpp", "unhandled type", nullptr },
		{ "pointer size 0", { "--addrlib", "pointer-size-0" }, "REL/ID.cpp", e2e::pointer_size_message(library),
			nullptr },
		{ "no records", { "--addrlib", "address-count-0" }, "REL/ID.cpp", "failed to create shared mapping", nullptr },
		// The smallest of the game's IDs is the first repeat the sorted table shows.
		{ "each game ID twice", { "--addrlib", "duplicate-ids" }, "REL/ID.cpp", e2e::duplicate_message(153381, library),
			nullptr },
		{ "each game ID twice, out of order", { "--addrlib", "duplicate-ids-shuffled" }, "REL/ID.cpp",
			e2e::duplicate_message(153381, library), nullptr },
		{ "no function of site 1", { "--omit-id", "153381" }, "REL/ID.cpp", missing(153381), nullptr },
		{ "no function of site 2", { "--omit-id", "153382" }, "REL/ID.cpp", missing(153382), nullptr },
		// The player and the ship query are looked up by the first hook call that needs them.
		{ "no player variable", { "--omit-id", "865059" }, "REL/ID.cpp", missing(865059),
			"1:false:present:ashore:none" },
		{ "no ship query", { "--omit-id", "173851" }, "REL/ID.cpp", missing(173851), "2:true:none:ashore:none" },
	};
	write_settings(game, { true, false });
	for (const auto& row : rows) {
		const auto run = game.run(concat(concat({ "--addrlib", "good" }, row.args),
			{ "--send", "0", "--check", "1:false:present:ashore:none", "--check", "2:true:none:ashore:none", "--check",
				"1:true:present:ashore:none" }));
		EXPECT_TRUE(run.has_line("load true")) << row.name << ": the load needs no address library\n" << run.out;
		expect_fatal(run, row.source, row.message, row.name);
		const auto checks = run.lines_starting("check ");
		if (row.last_check)
			EXPECT_TRUE(!checks.empty() && checks.back().starts_with(std::string("check ") + row.last_check + " -> "))
				<< row.name << "\n"
				<< run.out;
		else
			EXPECT_TRUE(checks.empty()) << row.name << "\n" << run.out;
	}
}

TEST(Hooks, TrampolineMemoryFaultsOfTheHostOptions)
{
	const e2e::GameFolder game("hooks_trampoline_faults");
	write_settings(game, { false, true });
	const std::string check = "1:true:present:ashore:none";

	for (const auto& without_host_block :
		{ std::vector<std::string>{ "--withhold", "2" }, std::vector<std::string>{ "--null-block" } }) {
		const auto run = game.run(concat(concat({ "--fill-near-code" }, without_host_block), { "--send", "0" }));
		EXPECT_FALSE(run.has_line("load true")) << run.out;
		expect_fatal(run, "SFSE/Trampoline.cpp", "failed to create trampoline", without_host_block[0]);
	}

	// With the window full, the host's block still serves.
	auto run = game.run({ "--fill-near-code", "--send", "0", "--check", check });
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	EXPECT_TRUE(run.has_line(check_line(check, false, 1, true))) << run.out;

	run = game.run({ "--far-block", "--send", "0", "--check", check });
	EXPECT_TRUE(run.has_line("load true")) << run.out;
	expect_fatal(run, "SFSE/Trampoline.cpp", "displacement is out of range", "far block");
	EXPECT_TRUE(run.lines_starting("check ").empty()) << run.out;
}

TEST(Hooks, ASiteThatFailsItsTestStaysAsItWasWhileTheOtherWorks)
{
	const struct
	{
		const char* name;
		std::vector<std::string> damage;
		int refused;
		std::string after;  // the refused site's line after the messages, past "game: site N "
		std::string found;  // what the log entry says was found, as a pattern
		bool callable;      // whether the game's own call at the site still runs
	} rows[] = {
		{ "a site that holds another instruction", { "--move-site", "1:-16" }, 1, "bytes 90 90 90 90 90 unchanged",
			"90 90 90 90 90, which is no call", true },
		{ "a site beyond the executable's image", { "--move-site", "2:beyond" }, 2, "at 0x[0-9A-F]+: no memory",
			"no executable memory there", true },
		{ "a call into the game's data", { "--site-call", "1:data" }, 1, "bytes E8 (.. ){3}.. unchanged",
			"E8 (.. ){3}.., a call to 0x[0-9A-F]+, which is not executable code", false },
		{ "a call into the game's data, made executable", { "--site-call", "2:data-exec" }, 2,
			"bytes E8 (.. ){3}.. unchanged", "E8 (.. ){3}.., a call to 0x[0-9A-F]+, which is not executable code",
			false },
		{ "a call into unmapped memory", { "--site-call", "1:unmapped" }, 1, "bytes E8 (.. ){3}.. unchanged",
			"E8 (.. ){3}.., a call to 0x[0-9A-F]+, which is not executable code", false },
	};
	const e2e::GameFolder game("hooks_site_test");
	write_settings(game, { false, true });
	const auto check = [](int site) { return std::to_string(site) + ":true:present:ashore:none"; };
	for (const auto& row : rows) {
		const int other = 3 - row.refused;
		std::vector<std::string> checks{ check(other) };
		if (row.callable)
			checks.push_back(check(row.refused));
		// The second message runs the installation again after the refusal: a hook that took its
		// own stub for the game's function would call itself until the stack ran out.
		const auto run = game.run(concat(
			concat(concat({ "--addrlib", "good", "--show-patches" }, row.damage), { "--send", "0", "--send", "0" }),
			check_args(checks)));
		EXPECT_EQ(run.exit_code, 0u) << row.name << "\n" << run.out;
		EXPECT_TRUE(run.lines_starting("box ").empty()) << row.name << "\n" << run.out;

		const auto site_lines = run.lines_starting("game: site " + std::to_string(row.refused) + " ");
		ASSERT_EQ(site_lines.size(), 2u) << row.name << "\n" << run.out;
		std::smatch address;
		ASSERT_TRUE(std::regex_search(site_lines[0], address, std::regex("at 0x([0-9A-F]+)"))) << site_lines[0];
		EXPECT_TRUE(
			std::regex_match(site_lines[1], std::regex("game: site " + std::to_string(row.refused) + " " + row.after)))
			<< row.name << "\n"
			<< site_lines[1];

		const auto other_lines = run.lines_starting("game: site " + std::to_string(other) + " bytes ");
		ASSERT_EQ(other_lines.size(), 1u) << row.name << "\n" << run.out;
		EXPECT_NE(other_lines[0].find("on to Orvelline.dll"), std::string::npos) << row.name << "\n" << run.out;
		EXPECT_TRUE(run.has_line(check_line(check(other), false, 1, true))) << row.name << "\n" << run.out;
		if (row.callable) {
			EXPECT_TRUE(run.has_line(check_line(check(row.refused), true, 0, false))) << row.name << "\n" << run.out;
		}

		// One entry for the refused site, and none for the repeated installation.
		const auto log = e2e::read_file(e2e::log_path());
		const std::regex entry(
			R"(\[\d\d/\d\d/\d\d \d\d:\d\d:\d\d\]\[error\]\(hooks\.cpp:\d+\) failed to patch the call at 0x)"
			+ address[1].str() + ": " + row.found + "\r\n");
		EXPECT_TRUE(std::regex_search(log, entry)) << row.name << "\n" << log;
		EXPECT_EQ(log.find("[error]"), log.rfind("[error]")) << row.name << "\n" << log;
	}
}

TEST(Hooks, ACallAnotherPluginRedirectedFirstChainsThroughItsBlock)
{
	const e2e::GameFolder game("hooks_chain");
	write_settings(game, { false, true });
	const auto run = game.run(
		{ "--site-call", "1:other-block", "--show-patches", "--send", "0", "--check", "1:true:present:ashore:none",
			"--check", "1:true:present:aboard:none", "--check", "1:false:present:aboard:none" });
	EXPECT_EQ(run.exit_code, 0u) << run.out;
	const auto sites = run.lines_starting("game: site 1 bytes ");
	ASSERT_EQ(sites.size(), 1u) << run.out;
	EXPECT_NE(sites[0].find("on to Orvelline.dll"), std::string::npos) << run.out;
	// Each call enters the other block, which asks the game; the rule narrows what it answers.
	EXPECT_EQ(run.lines_starting("check "),
		(std::vector<std::string>{ check_line("1:true:present:ashore:none", false, 1, true),
			check_line("1:true:present:aboard:none", true, 1, true),
			check_line("1:false:present:aboard:none", false, 0, false) }))
		<< run.out;
	EXPECT_TRUE(run.has_line("game: the other plug-in's block was entered 3 times")) << run.out;
	EXPECT_EQ(e2e::read_file(e2e::log_path()).find("[error]"), std::string::npos);
}
