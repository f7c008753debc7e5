#pragma once
// The installation check's steps, each printing one line per finding.

#include "report.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace check
{
	struct GameSearch
	{
		// The working directory, then the folder three levels above the program, where the game
		// folder is when the check sits in Data\SFSE\Plugins.
		std::vector<std::filesystem::path> looked_in;
		// The first of them that holds Starfield.exe; else the game folder near a copy of the
		// archive unpacked in the wrong place.
		std::optional<std::filesystem::path> found;
		// The check's own path, absolute; empty when the system does not give it.
		std::filesystem::path program;
	};

	// `program`: the check's own path, as the system gives it.
	GameSearch find_game_folder(const std::filesystem::path& program);

	void report_no_game(const GameSearch& search, Report& report);

	void run_all(const GameSearch& search, Report& report);
}
