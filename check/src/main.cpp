// orvelline-check: tells a player, from the game folder, whether Orvelline will load and act as
// configured. It changes nothing and shows no boxes: the plug-in's own readers run here with
// their reports kept as values (the settings parser's problems, diag/report_capture.h for the
// rest) and printed as lines. A folder the plug-in must write is tried with a test file, which
// is removed again.

#include "checks.h"
#include "console.h"
#include "last_handler.h"
#include "orvelline_version.h"
#include "source_revision.h"
#include "win/console.h"
#include "win/module.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <string_view>
#include <filesystem>

namespace
{
	int run()
	{
		check::Report report(stdout);
		return check::run_to_the_end(report, [&] {
			// In UTF-16: argv[0] comes in the ANSI code page, which may not hold the game
			// folder's name.
			const auto search = check::find_game_folder(win::module_file_name(nullptr).value_or(std::wstring()));
			if (search.found)
				check::run_all(search, report);
			else
				check::report_no_game(search, report);
			return report.failed() ? 1 : 0;
		});
	}
}

namespace
{
	constexpr const char* usage = "Usage: orvelline-check.exe [--version | --help]\n";

	// Windows programs take /? for help, and players type it.
	bool asks_for_help(std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?"; }
}

int main(int argc, char** argv)
{
	// One argument at most: a second one, known or not, is an argument the check does not take.
	for (int i = 1; i < argc; ++i) {
		const std::string_view arg = argv[i];
		if (i == 1 && (asks_for_help(arg) || arg == "--version"))
			continue;
		std::fprintf(stderr, "orvelline-check: unknown argument: %.*s (it takes --help or --version, or none)\n%s",
			static_cast<int>(arg.size()), arg.data(), usage);
		return 2;
	}
	if (argc == 2 && asks_for_help(argv[1])) {
		std::printf("%s"
					"Tells, from the game folder, whether Orvelline will load and do what Orvelline.ini says, and\n"
					"what to put right where it will not. It changes nothing. Run it from the game folder, the one\n"
					"that holds Starfield.exe, or double-click it in Data\\SFSE\\Plugins there.\n"
					"  --version  prints the check's release and the commit it was built from\n"
					"  --help     prints this text (also -h, -? and /?)\n"
					"Exit codes:\n"
					"  0  no line is marked [FAIL] (lines marked [WARN] or [INFO] do not count)\n"
					"  1  a line is marked [FAIL]: something stops Orvelline from doing what Orvelline.ini says\n"
					"  2  the check itself failed, or an argument is unknown\n",
			usage);
		return 0;
	}
	if (argc == 2) {
		std::printf("orvelline-check %.*s\n%s\n", static_cast<int>(orvelline::release_version.size()),
			orvelline::release_version.data(), ORV_BUILT_FROM);
		return 0;
	}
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
