/*
 * Runs the check's body and hands its exit code through; an exception that escapes it becomes a
 * failed line, a closing line and exit code 2.
 */
#include "last_handler.h"

#include <exception>
#include <string_view>

namespace check
{
	namespace
	{
		int stopped(Report& report, std::string_view what)
		{
			report.fail("The check itself failed", what,
				"start the check again; if it fails the same way, the lines above still tell what it found before");
			// Not close(): its verdict would speak for checks that never ran.
			report.stop("Nothing else was checked: the check itself failed.");
			return 2;
		}
	}

	int run_to_the_end(Report& report, const std::function<int()>& body)
	{
		try {
			return body();
		} catch (const std::exception& e) {
			return stopped(report, e.what());
		} catch (...) {
			return stopped(report, "an exception of no known kind");
		}
	}
}
