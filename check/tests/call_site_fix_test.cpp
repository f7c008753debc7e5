// A call site whose bytes in Starfield.exe hold no call the plug-in can redirect: the check says
// which fast-travel check stays unrestricted, whether the other site's still is, and what the
// player can do.

#include "check_fixture.h"
#include "installed_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace check_fixture;
using namespace check_test;

namespace
{
	std::size_t count(const std::string& text, const std::string& part)
	{
		std::size_t n = 0;
		for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
			++n;
		return n;
	}

	const std::string fix = "       Fix: nothing to repair, and the game plays on: on this game version only an "
							"Orvelline built for it restricts that check (this one is built for "
		+ target_text + ")\n";
}

TEST(CallSiteFix, AFailedSiteSaysWhichCheckStaysUnrestrictedAndWhatToDo)
{
	const struct
	{
		const char* name;
		std::vector<std::string> moved;  // the sites the library of another game version places elsewhere
		std::vector<std::string> lines;  // each once in the check's output
		std::size_t fixes;
	} rows[] = {
		{ .name = "one site",
			.moved = { "1:-16" },
			.lines = { "makes there stays unrestricted, whatever the settings say; the other call site's check is "
					   "restricted as set\n"
				+ fix + "[OK]   " + site_name(2) + ": a call into the game's code\n" },
			.fixes = 1 },
		{ .name = "both sites",
			.moved = { "1:-16", "2:-16" },
			.lines = { "[FAIL] " + site_name(1) + ": at 0x", "[FAIL] " + site_name(2) + ": at 0x",
				"the fast-travel check that game function 153381 makes there stays unrestricted",
				"the fast-travel check that game function 153382 makes there stays unrestricted" },
			.fixes = 2 },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto game = installed(std::string("site_fix_") + std::to_string(&row - rows));
		std::vector<std::string> args = { "--addrlib", "good" };
		for (const auto& site : row.moved)
			args.insert(args.end(), { "--move-site", site });
		const auto moved = game.run(args);
		ASSERT_EQ(moved.exit_code, 0u) << moved.out;
		const auto run = run_check(game);
		EXPECT_EQ(run.exit_code, 1u) << run.out;
		for (const auto& line : row.lines)
			EXPECT_EQ(count(run.out, line), 1u) << line << "\n" << run.out;
		EXPECT_EQ(count(run.out, fix), row.fixes) << run.out;
		EXPECT_EQ(count(run.out, ", and so does the other call site's: Orvelline restricts no fast travel\n" + fix),
			row.fixes == 2 ? 2u : 0u)
			<< run.out;
	}
}
