// A settings file saved as UTF-16 without its byte-order mark, through the real DLL: every other
// byte is a NUL, so no key would match and both settings would silently read as false. At start
// the file is refused with the "Loading failed!" box; saved so during play, the values stay.

#include "box_line.h"
#include "game_run.h"
#include "shown_on_failure.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
	std::string ini(const std::string& interiors, const std::string& outside_ship)
	{
		return "[General]\r\nbNoFastTravelInInteriors = " + interiors + "\r\nbNoFastTravelOutsideShip = " + outside_ship
			+ "\r\n";
	}

	// Notepad's "Unicode" with its byte-order mark left off.
	std::string utf16_without_mark(const std::string& ascii)
	{
		std::string bytes;
		for (const char c : ascii) {
			bytes += c;
			bytes += '\0';
		}
		return bytes;
	}

	const std::string refused
		= "DKU_C: Parser#0: Loading failed! -> Data\\SFSE\\Plugins\\Orvelline.ini\nThe file holds "
		  "NUL bytes, so it is probably UTF-16 without a byte-order mark: save it as UTF-8";
}

TEST(NulSettings, AtStartTheFileIsRefusedWithItsReasonAndTheDefaultsStay)
{
	const e2e::GameFolder game("nul_start");
	const auto bytes = utf16_without_mark(ini("true", "true"));
	game.write(game.ini_path(), bytes);
	const auto run = game.run({ "--answer", "no", "--send", "0", "--then", "check:2:true:present:ashore:interior" });
	const e2e::ShownOnFailure shown(run);
	EXPECT_EQ(run.exit_code, 0u);
	const auto boxes = run.lines_starting("box ");
	ASSERT_EQ(boxes.size(), 1u);
	EXPECT_NE(boxes[0].find("\\n\\nDetail ->\\n" + standin::box_escape(refused) + "\\n\\nContinuing may result"),
		std::string::npos)
		<< boxes[0];
	// The defaults: an allowed check in an interior stays allowed.
	EXPECT_EQ(e2e::check_answers(run), std::vector<std::string>{ "2:true:present:ashore:interior -> true" });
	EXPECT_EQ(game.read(game.ini_path()), bytes);
}

TEST(NulSettings, SavedSoDuringPlayTheValuesStayWithOneWarning)
{
	const e2e::GameFolder game("nul_play");
	game.write(game.ini_path(), ini("false", "true"));
	const auto bytes = utf16_without_mark(ini("false", "false"));
	game.write("saved.ini", bytes);
	const char* outside = "check:1:true:present:ashore:exterior";
	const auto run = game.run({ "--send", "0", "--then", outside, "--then", "write:saved.ini", "--then", "wait:2000",
		"--then", outside, "--then", "wait:1200", "--then", outside });
	const e2e::ShownOnFailure shown(run);
	ASSERT_EQ(run.exit_code, 0u);
	EXPECT_TRUE(run.lines_starting("box ").empty());
	// Outside the ship stays refused throughout.
	EXPECT_EQ(e2e::check_answers(run), std::vector<std::string>(3, "1:true:present:ashore:exterior -> false"));
	EXPECT_EQ(e2e::log_entries_after_start(),
		std::vector<std::string>{ "warning settings.cpp: Orvelline.ini changed, but the previous settings stay: "
								  "DKU_C: Parser#0: Loading failed! -> "
			+ game.ini_path().string()
			+ " | The file "
			  "holds NUL bytes, so it is probably UTF-16 without a byte-order mark: save it as "
			  "UTF-8" });
	EXPECT_EQ(game.read(game.ini_path()), bytes);
}
