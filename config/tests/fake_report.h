#pragma once
// The tests' report_error: it records each report and answers No, so the caller carries on.

#include <source_location>
#include <string>
#include <vector>

namespace fake_report
{
	struct Report
	{
		std::string detail;
		std::string function;
	};

	std::vector<Report>& reports();
	std::vector<std::string> details();
}
