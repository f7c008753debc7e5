/*
 * Keeps error details in one list that grows until its reader clears it; a fatal report travels
 * only in its exception.
 */
#include "diag/report_capture.h"

#include "diag/report.h"

namespace diag
{
	std::vector<std::string>& captured_errors()
	{
		static std::vector<std::string> errors;
		return errors;
	}
}

void report_fatal(std::string_view message, std::source_location) { throw diag::FatalReport(std::string(message)); }

void report_error(std::string_view detail, std::source_location) { diag::captured_errors().emplace_back(detail); }
