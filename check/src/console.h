#pragma once

namespace check
{
	// A double-click (or a mod manager) gives the check a console of its own that closes with
	// it, so it waits for Enter; in a command prompt the shell shares the console and keeps the
	// lines on screen, and with no console at all (output to a pipe or file) nobody could press
	// Enter.
	constexpr bool waits_for_enter(unsigned long processes_on_console) { return processes_on_console == 1; }
}
