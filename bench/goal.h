// The line a benchmark prints for a figure that has a goal, so that whether it was met is read
// off the output rather than worked out by the reader.
#pragma once

#include <cstdio>

namespace bench
{
	// Prints "goal: <what> at most <limit> <unit>: <figure> <unit>, met" (or "missed"). A figure
	// exactly at its limit meets it.
	inline void goal(const char* what, double figure, double limit, const char* unit, int decimals = 2)
	{
		std::printf("goal: %s at most %g %s: %.*f %s, %s\n", what, limit, unit, decimals, figure, unit,
			figure <= limit ? "met" : "missed");
	}
}
