// The line a benchmark prints for a figure that has a goal, so that whether it was met is read
// off the output rather than worked out by the reader. A timed figure is measured several times:
// on a busy machine one run may land on either side of its limit, and the spread says how far
// the figure can be trusted.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench
{
	inline double median(std::vector<double> values)
	{
		std::sort(values.begin(), values.end());
		return values[values.size() / 2];
	}

	// Prints "goal: <what> at most <limit> <unit>: <median> <unit>, from <least> to <most> <unit>
	// over <n> runs, <verdict>": "met" when every run met the limit, "missed" when none did, and "within
	// noise" when the limit falls inside the spread. A figure exactly at its limit meets it.
	inline void goal(
		const char* what, const std::vector<double>& runs, double limit, const char* unit, int decimals = 2)
	{
		const auto [least, most] = std::minmax_element(runs.begin(), runs.end());
		const char* verdict = *most <= limit ? "met" : *least > limit ? "missed" : "within noise";
		std::printf("goal: %s at most %g %s: %.*f %s, from %.*f to %.*f %s over %zu runs, %s\n", what, limit, unit,
			decimals, median(runs), unit, decimals, *least, decimals, *most, unit, runs.size(), verdict);
	}

	// For a figure that does not vary from run to run, such as a file's size: "goal: <what> at
	// most <limit> <unit>: <figure> <unit>, met" (or "missed").
	inline void goal(const char* what, double figure, double limit, const char* unit, int decimals = 2)
	{
		std::printf("goal: %s at most %g %s: %.*f %s, %s\n", what, limit, unit, decimals, figure, unit,
			figure <= limit ? "met" : "missed");
	}
}
