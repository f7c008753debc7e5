// The cost the hooks add to one call of a game function whose fast-travel call the plug-in
// redirects: the stand-in game times the call before the host's message of type 0 and after it,
// with both settings false and with both true, the game answering false and true, on an address
// library of 1,000,000 records. Only a true answer makes the hooks follow the settings file.
// Each row is run several times, each run in a game of its own. Prints its figures; it asserts
// nothing.
//
//   build/mingw/wine-run build/mingw/bin/hooks_bench.exe [calls per round]

#include "game_run.h"
#include "goal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv)
{
	const std::string calls = argc > 1 ? argv[1] : "1000000";
	constexpr int runs = 5;
	const e2e::GameFolder game("hooks_bench");
	bool library_written = false;
	std::vector<double> added_unset;
	std::vector<double> added_refused(
		runs, -std::numeric_limits<double>::infinity());  // in each run, the larger of the two settings rows
	std::vector<double> added_both_true;

	std::printf(
		"One call of game function 1, best of 11 rounds of %s calls; medians of %d runs\n", calls.c_str(), runs);
	std::printf("unhooked: the call before the host's message of type 0 installs the hooks; hooked: the same call "
				"after it; added: hooked less unhooked, what the hooks cost a call\n");
	for (const auto& [value, answer] :
		{ std::pair{ false, false }, std::pair{ false, true }, std::pair{ true, false }, std::pair{ true, true } }) {
		const std::string word = value ? "true" : "false";
		game.write("Data/SFSE/Plugins/Orvelline.ini",
			"[General]\r\nbNoFastTravelInInteriors = " + word + "\r\nbNoFastTravelOutsideShip = " + word + "\r\n");
		std::vector<double> unhooked(runs), hooked(runs), added(runs);
		for (int i = 0; i < runs; ++i) {
			std::vector<std::string> args
				= { "--send", "0", "--bench", calls, "--bench-answer", answer ? "true" : "false" };
			// The game's four entries and the filler make 1,000,000 records, less any filler ID that
			// is one of the game's.
			if (!library_written)
				args.insert(args.end(), { "--addrlib", "good", "--filler", "999996" });
			const auto run = game.run(args);
			if (!library_written) {
				for (const auto& line : run.lines_starting("game: wrote"))
					std::printf("Address library: %s\n", line.substr(line.find('(')).c_str());
				std::printf("%-12s %-7s %12s %12s %12s %21s\n", "settings", "answer", "unhooked", "hooked", "added",
					"added, least to most");
				library_written = true;
			}
			// sscanf, not std::regex: the regex compiler's recursion overflows the stack at -O2 with
			// link-time optimisation.
			const auto lines = run.lines_starting("bench calls");
			if (run.exit_code != 0 || lines.empty()
				|| std::sscanf(lines[0].c_str(),
					   "bench calls %*d: unhooked %lf ns, after the messages %lf ns, added %lf ns", &unhooked[i],
					   &hooked[i], &added[i])
					!= 3) {
				std::printf("the stand-in game failed (exit code %u):\n%s\n", run.exit_code, run.out.c_str());
				return 1;
			}
		}
		const auto [least, most] = std::minmax_element(added.begin(), added.end());
		std::printf("%-12s %-7s %9.2f ns %9.2f ns %9.2f ns %8.2f to %6.2f ns\n", value ? "both true" : "both false",
			answer ? "true" : "false", bench::median(unhooked), bench::median(hooked), bench::median(added), *least,
			*most);
		if (!answer)
			for (int i = 0; i < runs; ++i)
				added_refused[i] = std::max(added_refused[i], added[i]);
		else if (!value)
			added_unset = added;
		else
			added_both_true = added;
	}
	bench::goal("the time added with both settings false", added_unset, 5, "ns");
	bench::goal("the time added to a refusal of the game", added_refused, 5, "ns");
	bench::goal("the time added with both settings true", added_both_true, 55, "ns");
	std::error_code error;
	const auto stripped = std::filesystem::file_size(e2e::bin_folder() / "Orvelline-stripped.dll", error);
	if (!error)
		bench::goal_bytes("the stripped DLL, as the archive ships it,", stripped, 600000);
	return 0;
}
