// Two game processes of one session share the address library's table by name: the one that
// comes second finds the table the first is still filling, and waits for it rather than end on
// an ID it does not find yet. Through the real DLL in two stand-in games, and in one game whose
// stand-in fills the table late as another process would.

#include "addrlib_messages.h"
#include "box_line.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
	// The settings decide this check: it is refused only once the hooks are in place.
	const std::string ini = "[General]\r\nbNoFastTravelInInteriors = true\r\nbNoFastTravelOutsideShip = false\r\n";
	const std::string check = "2:true:present:ashore:interior";
	const std::string restricted = "check " + check + " -> false (";

	std::string regex_quote(std::string_view text)
	{
		static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
		return std::regex_replace(std::string(text), special, R"(\$&)");
	}

	void expect_played(const e2e::GameRun& run)
	{
		EXPECT_EQ(run.exit_code, 0u);
		EXPECT_TRUE(run.has_line("load true"));
		EXPECT_TRUE(run.lines_starting("box ").empty());
		const auto checks = run.lines_starting("check ");
		EXPECT_TRUE(checks.size() == 1 && checks[0].starts_with(restricted));
	}

	// Pairs of games, the second started 0 to 300 ms after the first, on the library the folder
	// holds (`library`: the stand-in's options that describe it): each game's plug-in fills the
	// table, when it is the one that makes it, a second after it made it.
	void expect_pairs_played(const e2e::GameFolder& game, const std::vector<std::string>& library = {})
	{
		auto args = library;
		args.insert(args.end(), { "--slow-addrlib", "1000", "--probe-table", "--send", "0", "--check", check });
		int met_unfilled = 0;
		for (const int delay_ms : { 0, 50, 100, 150, 200, 250, 300 }) {
			SCOPED_TRACE("the second started " + std::to_string(delay_ms) + " ms after the first");
			e2e::GameRun first, second;
			std::thread first_game([&] { first = game.run(args); });
			std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
			std::thread second_game([&] { second = game.run(args); });
			first_game.join();
			second_game.join();
			for (const auto* run : { &first, &second }) {
				const e2e::ShownOnFailure shown(*run);
				expect_played(*run);
				met_unfilled += run->has_line("game: the shared address table before the first lookup: being filled");
			}
		}
		// Otherwise the pairs never met the moment this is about.
		EXPECT_GE(met_unfilled, 1);
	}
}

TEST(TwoGames, ASecondGameStartedWhileTheFirstFillsTheTableWaitsForIt)
{
	const e2e::GameFolder game("two_games");
	game.write(game.ini_path(), ini);
	// The address library, written once before the pairs, which only read it.
	ASSERT_EQ(game.run({}).exit_code, 0u);
	expect_pairs_played(game);
}

// The first game sorts such a table after filling it: the second may use it only once it is in
// order. With as many records as a real library holds, the sorting takes long enough for the
// second to look at the table while it goes on.
TEST(TwoGames, ASecondGameWaitsForATableWhoseRecordsTheFirstSorts)
{
	const e2e::GameFolder game("two_games_shuffled");
	game.write(game.ini_path(), ini);
	const std::vector<std::string> library = { "--filler", "300000" };
	auto write = library;
	write.insert(write.end(), { "--addrlib", "shuffled" });
	ASSERT_EQ(game.run(write).exit_code, 0u);
	expect_pairs_played(game, library);
}

TEST(TwoGames, AGameWaitsUpToTwoSecondsForATableAnotherProcessFills)
{
	const e2e::GameFolder game("two_games_late");
	game.write(game.ini_path(), ini);
	{
		SCOPED_TRACE("filled within the two seconds");
		const auto run = game.run({ "--fill-table-late", "1200", "--probe-table", "--send", "0", "--check", check });
		const e2e::ShownOnFailure shown(run);
		expect_played(run);
		EXPECT_TRUE(run.has_line("game: the shared address table before the first lookup: being filled"));
	}
	{
		SCOPED_TRACE("still unfilled after them");
		const auto run = game.run({ "--fill-table-late", "6000", "--send", "0", "--check", check });
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 1u);
		EXPECT_TRUE(run.lines_starting("check ").empty());
		const auto boxes = run.lines_starting("box ");
		ASSERT_EQ(boxes.size(), 1u);
		EXPECT_TRUE(std::regex_match(boxes[0],
			std::regex(R"(box W style=0x0 caption=Orvelline\.dll text=REL/ID\.cpp\(\d+\): )"
				+ regex_quote(standin::box_escape(e2e::missing_id_message(153381))) + " answer=0")))
			<< boxes[0];
		// The wait, then the report.
		const auto log = e2e::read_file(e2e::log_path());
		EXPECT_TRUE(std::regex_search(log,
			std::regex(R"(\]\[error\]\(ID\.cpp:\d+\) waited 2000 ms for another game process to fill the shared )"
					   R"(address-library table; it is still incomplete\r\n\[[^\]]+\]\[critical\]\(ID\.cpp:\d+\) )"
				+ regex_quote(e2e::missing_id_message(153381)))))
			<< log;
	}
}
