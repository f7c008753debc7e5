#pragma once
// The two failure reports. Both log one critical entry first, then show a message box.

#include <source_location>
#include <string>
#include <string_view>

// Shows "<short path>(<line>): <message>" and ends the process with exit code 1.
[[noreturn]] void report_fatal(std::string_view message, std::source_location loc = std::source_location::current());

// Asks whether to exit the game; Yes ends the process with exit code 0x4641494C ("FAIL"),
// No (or a box that could not be shown) returns.
void report_error(std::string_view detail, std::source_location loc = std::source_location::current());

namespace diag
{
	inline constexpr unsigned exit_code_fatal = 1;
	inline constexpr unsigned exit_code_user_exit = 0x4641494C;

	// The part of a recorded source path that the fatal box shows: what follows the first
	// "include" or "src" component, else the whole normalised path, always with "/".
	std::string short_source_path(std::string_view recorded_path);

	std::string fatal_body(const std::source_location& loc, std::string_view message);
	std::string error_dialog_text(const std::source_location& loc, std::string_view detail);
}
