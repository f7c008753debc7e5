// The stand-in game refuses an option value it does not know and names the form the option
// takes: a mistyped argument must fail its test at once, not quietly run another case.

#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StandinOptions, AValueItDoesNotKnowEndsTheGameWithTheFormTheOptionTakes)
{
	const struct
	{
		const char* name;
		// The last row passes a valid --send 0 first, so that only the step after --then can be
		// what is refused.
		std::vector<std::string> args;
		std::string refusal;
		bool loads = false;  // the value is read once the plug-in has loaded
	} rows[] = {
		{ .name = "a word among others",
			.args = { "--answer", "maybe" },
			.refusal = "--answer maybe: expected --answer yes|no|fail" },
		{ .name = "a boolean word",
			.args = { "--bench-answer", "yes" },
			.refusal = "--bench-answer yes: expected --bench-answer true|false" },
		{ .name = "a number out of its range",
			.args = { "--withhold", "5" },
			.refusal = "--withhold 5: expected --withhold N (1 messaging, 2 trampoline, 3 menu, 4 task)" },
		{ .name = "a negative number",
			.args = { "--send", "-1" },
			.refusal = "--send -1: expected --send T (a message type, a whole number)" },
		{ .name = "a number followed by more",
			.args = { "--threads", "8x" },
			.refusal = "--threads 8x: expected --threads T (1 to 64)" },
		{ .name = "no number in a pair",
			.args = { "--iface-version", "1=two" },
			.refusal = "--iface-version 1=two: expected --iface-version N=V (N 1 to 4, V a whole number)" },
		{ .name = "no distance",
			.args = { "--move-site", "1:far" },
			.refusal = "--move-site 1:far: expected --move-site S:D (S 1 or 2, D a whole number of bytes or beyond)" },
		{ .name = "a check with a field too few",
			.args = { "--check", "1:true:present:aboard" },
			.refusal = "--check 1:true:present:aboard: expected --check S:A:P:SHIP:CELL, S 1|2, A true|false, P "
					   "present|none|damaged, SHIP aboard|ashore, CELL interior|exterior|none" },
		{ .name = "a step of play it does not know",
			.args = { "--send", "0", "--then", "wait:soon" },
			.refusal = "--then wait:soon: expected wait:MS, MS from 0 to 10000",
			.loads = true },
	};
	const e2e::GameFolder game("standin_options");
	for (const auto& row : rows) {
		// The checks below are the same for all rows; the trace tells which row a failure belongs
		// to.
		SCOPED_TRACE(row.name);
		const auto run = game.run(row.args);
		const e2e::ShownOnFailure shown(run);
		EXPECT_EQ(run.exit_code, 2u);
		EXPECT_EQ(run.err, "standin-game: " + row.refusal + "\r\n");
		// Compared in both directions: a row that expects no load fails if the line appears.
		EXPECT_EQ(run.has_line("load true"), row.loads);
	}
}
