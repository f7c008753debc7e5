// Address resolution through the real DLL in the stand-in game. The plug-in's first lookup
// comes with its hooks; until then the load shows what the module request at SFSE::Init does.

#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <regex>

TEST(ModuleAtLoad, AGameWithoutAProductVersionEndsTheLoadBeforeAnythingElse)
{
	const e2e::GameFolder game("addrlib_noversion");
	const auto run = game.run({}, "standin-game-noversion.exe");
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 1u);
	EXPECT_FALSE(run.has_line("load true"));
	EXPECT_TRUE(run.lines_starting("host: query interface").empty());
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_TRUE(std::regex_match(boxes[0],
		std::regex(
			R"(box W style=0x0 caption=Orvelline\.dll text=REL/Module\.cpp\(\d+\): failed to initializing module info: the executable has no product version answer=0)")))
		<< boxes[0];
}

TEST(ModuleAtLoad, TheLoadNeedsNoAddressLibrary)
{
	const e2e::GameFolder game("addrlib_none_at_load");
	const auto run = game.run({ "--addrlib", "none" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	EXPECT_TRUE(run.has_line("load true"));
	EXPECT_TRUE(run.lines_starting("box ").empty());
}
