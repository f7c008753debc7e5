// A crash in the plug-in's code, as a damaged player object causes one, named the way the crash
// loggers that players attach to bug reports name it: through dbghelp, with the DLL's folder as
// the only symbol path, from the PDB beside the DLL.

#include "orvelline/names.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace
{
	// The line of a file of the checkout that holds the text: where a frame of the crash lies.
	int source_line(const char* file, std::string_view text)
	{
		const char* source = std::getenv("ORV_SOURCE_DIR");
		if (!source)
			return 0;
		const auto lines = e2e::split_lines(e2e::read_file(std::filesystem::path(source) / file));
		for (std::size_t i = 0; i < lines.size(); ++i)
			if (lines[i].find(text) != std::string::npos)
				return static_cast<int>(i + 1);
		return 0;
	}
}

TEST(CrashLog, NamesTheFaultingFrameOfTheHooksRuleFromThePdbBesideTheDll)
{
	// The damaged player faults where the rule reads its cell, called from the hook of site 1.
	const int line = source_line("plugin/src/rules.cpp", "parent_cell(player)");
	ASSERT_NE(line, 0) << "ORV_SOURCE_DIR names no checkout whose plugin/src/rules.cpp reads the player's cell";
	const int hook_line = source_line("plugin/src/hooks.cpp", "bool fast_travel_hook_1(");
	ASSERT_NE(hook_line, 0) << "ORV_SOURCE_DIR names no checkout whose plugin/src/hooks.cpp defines the hook";
	const std::string hook_frame
		= R"(plugin::fast_travel_hook_1\+0x[0-9A-F]+ (.*\\)?plugin\\src\\hooks\.cpp:)" + std::to_string(hook_line);
	const std::string plugin(orvelline::names::plugin_file);
	const std::string symbols(orvelline::names::symbols_file);
	struct Row
	{
		const char* name;
		const char* dll;  // the bin folder's file installed as the plug-in
		bool with_symbols;
		std::string symbols_line;
		std::string frame;   // the faulting frame's line, as a pattern
		std::string caller;  // the frame that called it, as a pattern
	} rows[] = {
		{ .name = "the DLL as linked",
			.dll = "Orvelline.dll",
			.with_symbols = true,
			.symbols_line = "crash log: " + plugin + " symbols PDB from " + symbols,
			.frame
			= R"(plugin::restrict_fast_travel\+0x[0-9A-F]+ (.*\\)?plugin\\src\\rules\.cpp:)" + std::to_string(line),
			.caller = hook_frame },
		{ .name = "the DLL as the archive ships it, stripped",
			.dll = "Orvelline-stripped.dll",
			.with_symbols = true,
			.symbols_line = "crash log: " + plugin + " symbols PDB from " + symbols,
			.frame
			= R"(plugin::restrict_fast_travel\+0x[0-9A-F]+ (.*\\)?plugin\\src\\rules\.cpp:)" + std::to_string(line),
			.caller = hook_frame },
		// Nothing else names the frame: neither the DLL's exports nor debug information inside it.
		{ .name = "the stripped DLL without its PDB",
			.dll = "Orvelline-stripped.dll",
			.with_symbols = false,
			.symbols_line = "crash log: " + plugin + " symbols exports from nothing",
			.frame = R"(\? \?)",
			.caller = R"(\? \?)" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const e2e::GameFolder game("crash_log");
		game.link(row.dll, game.plugins() / plugin);
		if (row.with_symbols)
			game.link(symbols, game.plugins() / symbols);
		game.write(
			game.ini_path(), "[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideShip = false\r\n");
		// Ashore, so that the rule goes on past the ship query to the player's cell.
		const auto run
			= game.run({ "--crash-log", "--show-patches", "--send", "0", "--check", "1:true:damaged:ashore:interior" });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
		EXPECT_TRUE(run.has_line(row.symbols_line));
		const auto frames = run.lines_starting("crash log: #0 " + plugin + "+0x");
		ASSERT_EQ(frames.size(), 1u);
		EXPECT_TRUE(std::regex_match(frames[0], std::regex(R"(crash log: #0 [^ ]+ )" + row.frame + ", at 0x[0-9A-F]+")))
			<< frames[0];
		const auto callers = run.lines_starting("crash log: #1 " + plugin + "+0x");
		ASSERT_EQ(callers.size(), 1u);
		EXPECT_TRUE(
			std::regex_match(callers[0], std::regex(R"(crash log: #1 [^ ]+ )" + row.caller + ", at 0x[0-9A-F]+")))
			<< callers[0];

		// The stack leads back into the game, right after the call at site 1 that the hook redirected.
		std::smatch site;
		const auto sites = run.lines_starting("game: site 1 at 0x");
		ASSERT_FALSE(sites.empty());
		ASSERT_TRUE(std::regex_search(sites[0], site, std::regex("at 0x([0-9A-F]+) calls")));
		char returned[32];
		std::snprintf(returned, sizeof returned, ", at 0x%llX", std::stoull(site[1].str(), nullptr, 16) + 5);
		const auto stack = run.lines_starting("crash log: #");
		EXPECT_TRUE(
			std::any_of(stack.begin(), stack.end(), [&](const auto& frame) { return frame.ends_with(returned); }))
			<< "no frame returns to the game" << returned;
	}
}
