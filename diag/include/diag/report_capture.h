#pragma once
// The reports kept as values, for a program that shows them its own way: the installation check
// prints them as lines, and the builds without Windows (sanitizers, fuzzers) look at them. Linked
// in place of the boxes of report_win.cpp: report_fatal unwinds with FatalReport instead of
// ending the process, and report_error keeps its detail and answers No.

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace diag
{
	// A standard exception, so that a report no handler expected still meets a program's last
	// handler of exceptions rather than ending it through std::terminate.
	struct FatalReport : std::exception
	{
		explicit FatalReport(std::string text) : message(std::move(text)) { }
		[[nodiscard]] const char* what() const noexcept override { return message.c_str(); }

		std::string message;
	};

	// The details of the error reports so far, oldest first; whoever reads them clears them.
	std::vector<std::string>& captured_errors();
}
