/*
 * Collects each reported error, with the reporting function's name, in one process-wide list that
 * tests read and clear between cases.
 */
#include "fake_report.h"

#include "diag/report.h"

namespace fake_report
{
	std::vector<Report>& reports()
	{
		static std::vector<Report> all;
		return all;
	}

	std::vector<std::string> details()
	{
		std::vector<std::string> out;
		for (const auto& r : reports())
			out.push_back(r.detail);
		return out;
	}
}

void report_error(std::string_view detail, std::source_location loc)
{
	fake_report::reports().push_back({ std::string(detail), loc.function_name() });
}
