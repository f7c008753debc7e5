// orvelline-check: tells a player, from the game folder, whether Orvelline will load and act as
// configured. It writes nothing and shows no boxes: the plug-in's own readers run here with
// their reports captured (diag/report_capture.h) and printed as lines.

#include "checks.h"
#include "console.h"
#include "win/win.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <exception>
#include <filesystem>

namespace
{
	int run()
	{
		try {
			// In UTF-16: argv[0] comes in the ANSI code page, which may not hold the game
			// folder's name.
			const auto search = check::find_game_folder(win::module_file_name(nullptr).value_or(std::wstring()));
			check::Report report(stdout);
			if (search.found)
				check::run_all(search, report);
			else
				check::report_no_game(search, report);
			return report.failed() ? 1 : 0;
		} catch (const std::exception& e) {
			std::printf("[FAIL] The check itself failed: %s\n", e.what());
			return 2;
		}
	}
}

int main()
{
	// The readers log what they do; the player reads the check's own lines only.
	spdlog::set_default_logger(
		std::make_shared<spdlog::logger>("check", std::make_shared<spdlog::sinks::null_sink_mt>()));
	const win::utf8_console console;
	const int code = run();
	if (check::waits_for_enter(win::processes_on_console())) {
		std::printf("Press Enter to close this window.\n");
		std::fflush(stdout);
		for (int c = 0; c != '\n' && c != EOF;)
			c = std::getchar();
	}
	return code;
}
