#pragma once
// A link seam for builds without Windows (sanitizers, fuzzers): the reports record their text
// instead of showing boxes. report_fatal unwinds with FatalReport instead of ending the
// process; report_error answers No.

#include <string>
#include <vector>

namespace diag::seam
{
	struct FatalReport
	{
		std::string message;
	};

	std::vector<std::string>& recorded_errors();
}
