// orvelline-check: tells a player, from the game folder, whether Orvelline will load and act as
// configured. It writes nothing and shows no boxes: the plug-in's own readers run here with
// their reports recorded (diag/seam) and printed as lines.

#include "checks.h"

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
	// The readers log what they do; the player reads the check's own lines only.
	spdlog::set_default_logger(
		std::make_shared<spdlog::logger>("check", std::make_shared<spdlog::sinks::null_sink_mt>()));
	try {
		const auto folder = check::find_game_folder(argc > 0 ? argv[0] : nullptr);
		check::Report report(stdout);
		check::run_all(folder, report);
		return report.failed() ? 1 : 0;
	} catch (const std::exception& e) {
		std::printf("[FAIL] The check itself failed: %s\n", e.what());
		return 2;
	}
}
