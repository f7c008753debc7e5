// The timer of --bench: calls of the first game function, timed before the messages and after
// them, so that the difference is what the hooks add.

#include "world_parts.h"

#include <windows.h>

namespace standin
{
	namespace
	{
		constexpr int bench_rounds = 11;
	}

	double time_calls(long calls, bool answer)
	{
		begin_timed_calls(answer);
		LARGE_INTEGER frequency, start, stop;
		::QueryPerformanceFrequency(&frequency);
		double best = 1e300;
		volatile bool sink = false;
		// Round 0 warms the caches up and is not counted.
		for (int round = 0; round <= bench_rounds; ++round) {
			::QueryPerformanceCounter(&start);
			for (long i = 0; i < calls; ++i)
				sink = standin_fast_travel_1(nullptr, nullptr, nullptr, nullptr);
			::QueryPerformanceCounter(&stop);
			const double ns = static_cast<double>(stop.QuadPart - start.QuadPart) * 1e9
				/ static_cast<double>(frequency.QuadPart) / static_cast<double>(calls);
			if (round > 0)
				best = ns < best ? ns : best;
		}
		end_timed_calls();
		(void)sink;
		return best;
	}
}
