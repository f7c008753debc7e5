// The cost the hooks add to one call of a game function whose fast-travel call the plug-in
// redirects: the stand-in game times the call before the host's message of type 0 and after it,
// with both settings false and with both true, the game answering false and true, on an address
// library of 1,000,000 records. Only a true answer makes the hooks follow the settings file.
// Before the message the game also times the same call through the least any redirect costs, so
// that the hooks' share is read against what every hooking plug-in pays rather than against a
// call no plug-in touches. Each row is run several times, each run in a game of its own. Prints
// its figures; it asserts nothing.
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
	std::vector<double> over_minimal_unset;

	std::printf(
		"One call of game function 1, best of 11 rounds of %s calls; medians of %d runs\n", calls.c_str(), runs);
	std::printf("unhooked: the call before the host's message of type 0 installs the hooks; hooked: the same call "
				"after it; added: hooked less unhooked, what the hooks cost a call\n");
	std::printf("minimal: the same call before the message, its site's call led through a 14-byte absolute jump "
				"within 2 GiB to a hook of the same shape that only calls the saved original, the floor of any "
				"redirect; times: hooked / minimal, run by run\n");
	for (const auto& [value, answer] :
		{ std::pair{ false, false }, std::pair{ false, true }, std::pair{ true, false }, std::pair{ true, true } }) {
		const std::string word = value ? "true" : "false";
		game.write("Data/SFSE/Plugins/Orvelline.ini",
			"[General]\r\nbNoFastTravelInInteriors = " + word + "\r\nbNoFastTravelOutsideShip = " + word + "\r\n");
		std::vector<double> unhooked(runs), minimal(runs), hooked(runs), added(runs), over_minimal(runs);
		for (int i = 0; i < runs; ++i) {
			std::vector<std::string> args = { "--send", "0", "--bench", calls, "--bench-answer",
				answer ? "true" : "false", "--bench-minimal-redirect" };
			// The game's four entries and the filler make 1,000,000 records, less any filler ID that
			// is one of the game's.
			if (!library_written)
				args.insert(args.end(), { "--addrlib", "good", "--filler", "999996" });
			const auto run = game.run(args);
			if (!library_written) {
				for (const auto& line : run.lines_starting("game: wrote"))
					std::printf("Address library: %s\n", line.substr(line.find('(')).c_str());
				std::printf("%-12s %-7s %12s %12s %12s %12s %21s %7s\n", "settings", "answer", "unhooked", "minimal",
					"hooked", "added", "added, least to most", "times");
				library_written = true;
			}
			// sscanf, not std::regex: the regex compiler's recursion overflows the stack at -O2 with
			// link-time optimisation.
			const auto lines = run.lines_starting("bench calls");
			const auto minimal_lines = run.lines_starting("bench minimal redirect");
			if (run.exit_code != 0 || lines.empty() || minimal_lines.empty()
				|| std::sscanf(lines[0].c_str(),
					   "bench calls %*d: unhooked %lf ns, after the messages %lf ns, added %lf ns", &unhooked[i],
					   &hooked[i], &added[i])
					!= 3
				|| std::sscanf(minimal_lines[0].c_str(), "bench minimal redirect: %lf ns", &minimal[i]) != 1) {
				std::printf("the stand-in game failed (exit code %u):\n%s\n", run.exit_code, run.out.c_str());
				return 1;
			}
			over_minimal[i] = hooked[i] / minimal[i];
		}
		const auto [least, most] = std::minmax_element(added.begin(), added.end());
		std::printf("%-12s %-7s %9.2f ns %9.2f ns %9.2f ns %9.2f ns %8.2f to %6.2f ns %7.3f\n",
			value ? "both true" : "both false", answer ? "true" : "false", bench::median(unhooked),
			bench::median(minimal), bench::median(hooked), bench::median(added), *least, *most,
			bench::median(over_minimal));
		if (!answer)
			for (int i = 0; i < runs; ++i)
				added_refused[i] = std::max(added_refused[i], added[i]);
		else if (!value) {
			added_unset = added;
			over_minimal_unset = over_minimal;
		} else
			added_both_true = added;
	}
	bench::goal("the time added with both settings false", added_unset, 5, "ns");
	bench::goal("the time added to a refusal of the game", added_refused, 5, "ns");
	bench::goal("the time added with both settings true", added_both_true, 55, "ns");
	bench::goal("the hooked call with both settings false", over_minimal_unset, 1.3, "times the minimal redirect", 3);
	std::error_code error;
	const auto stripped = std::filesystem::file_size(e2e::bin_folder() / "Orvelline-stripped.dll", error);
	if (!error)
		bench::goal_bytes("the stripped DLL, as the archive ships it,", stripped, 600000);
	return 0;
}
