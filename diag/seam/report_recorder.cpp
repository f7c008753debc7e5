/*
 * Errors append their detail to one list shared by the whole program and return, while a fatal
 * report throws and records nothing.
 */
#include "report_recorder.h"

#include "diag/report.h"

namespace diag::seam
{
	std::vector<std::string>& recorded_errors()
	{
		static std::vector<std::string> errors;
		return errors;
	}
}

void report_fatal(std::string_view message, std::source_location)
{
	throw diag::seam::FatalReport{ std::string(message) };
}

void report_error(std::string_view detail, std::source_location) { diag::seam::recorded_errors().emplace_back(detail); }
