#pragma once
// The check's last handler: whatever no check caught, a fatal report of the plug-in's readers
// among them, still ends the output with a failed line and a closing line.

#include "report.h"

#include <functional>

namespace check
{
	// The body's exit code; 2 when an exception escaped it, after its line and the closing line.
	int run_to_the_end(Report& report, const std::function<int()>& body);
}
