#pragma once
// The reports kept as values, for a program that shows them its own way: the installation check
// prints them as lines, and the builds without Windows (sanitizers, fuzzers) look at them. Linked
// in place of the boxes of report_win.cpp: report_fatal unwinds with FatalReport instead of
// ending the process, and report_error keeps its detail and answers No.

#include <string>
#include <vector>

namespace diag
{
	struct FatalReport
	{
		std::string message;
	};

	// The details of the error reports so far, oldest first; whoever reads them clears them.
	std::vector<std::string>& captured_errors();
}
