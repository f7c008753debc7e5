// The line a benchmark prints for a figure that has a goal, so that whether it was met is read
// off the output rather than worked out by the reader. A timed figure is measured several times:
// on a busy machine one run may land on either side of its limit, and the spread says how far
// the figure can be trusted. A goal the code does not meet yet says why, so that a miss on
// unchanged code is not taken for a regression.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench
{
	inline double median(std::vector<double> values)
	{
		std::sort(values.begin(), values.end());
		return values[values.size() / 2];
	}

	// ", a known miss: <reason>" after a verdict other than "met", when the goal has a reason
	// to be missed today.
	inline void known_miss(const char* verdict, const char* reason)
	{
		if (reason && std::string(verdict) != "met")
			std::printf(", a known miss: %s", reason);
		std::printf("\n");
	}

	// Prints "goal: <what> at most <limit> <unit>: <median> <unit>, from <least> to <most> <unit>
	// over <n> runs, <verdict>": "met" when every run met the limit, "missed" when none did, and "within
	// noise" when the limit falls inside the spread. A figure exactly at its limit meets it.
	inline void goal(const char* what, const std::vector<double>& runs, double limit, const char* unit,
		int decimals = 2, const char* reason = nullptr)
	{
		const auto [least, most] = std::minmax_element(runs.begin(), runs.end());
		const char* verdict = *most <= limit ? "met" : *least > limit ? "missed" : "within noise";
		std::printf("goal: %s at most %g %s: %.*f %s, from %.*f to %.*f %s over %zu runs, %s", what, limit, unit,
			decimals, median(runs), unit, decimals, *least, decimals, *most, unit, runs.size(), verdict);
		known_miss(verdict, reason);
	}

	// 1,348,608
	inline std::string with_commas(std::uint64_t n)
	{
		const auto digits = std::to_string(n);
		std::string out;
		for (std::size_t i = 0; i < digits.size(); ++i) {
			if (i > 0 && (digits.size() - i) % 3 == 0)
				out += ',';
			out += digits[i];
		}
		return out;
	}

	// For a size, which does not vary from run to run: "goal: <what> at most <limit> bytes:
	// <size> bytes, met" (or "missed").
	inline void goal_bytes(const char* what, std::uint64_t size, std::uint64_t limit, const char* reason = nullptr)
	{
		const char* verdict = size <= limit ? "met" : "missed";
		std::printf("goal: %s at most %s bytes: %s bytes, %s", what, with_commas(limit).c_str(),
			with_commas(size).c_str(), verdict);
		known_miss(verdict, reason);
	}
}
