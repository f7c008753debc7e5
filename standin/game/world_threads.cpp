// The threads of --threads: each calls both game functions with every combination of the game's
// answer and the ship, and the tally shows whether any call got another thread's answer.

#include "game_world.h"
#include "world_parts.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace standin
{
	void run_threads(int thread_count, long calls_per_thread)
	{
		begin_thread_checks();
		// [answer + 2 * aboard][result]
		std::atomic<long> tally[4][2]{};
		std::vector<std::thread> pool;
		for (int t = 0; t < thread_count; ++t) {
			pool.emplace_back([t, calls_per_thread, &tally] {
				long local[4][2]{};
				for (long i = 0; i < calls_per_thread; ++i) {
					const unsigned kind = static_cast<unsigned>(i % 4);
					const std::uintptr_t a = (static_cast<std::uintptr_t>(t + 1) << 48)
						| (static_cast<std::uintptr_t>(i) << 1) | (kind & 1);
					for (const int site : { 1, 2 })
						++local[kind][thread_check(site, a, (kind & 2) != 0)];
				}
				for (int k = 0; k < 4; ++k)
					for (int r = 0; r < 2; ++r)
						tally[k][r] += local[k][r];
			});
		}
		for (auto& thread : pool)
			thread.join();
		for (int kind = 0; kind < 4; ++kind)
			std::printf("threads %d x %ld answer=%s ship=%s: true %ld false %ld\n", thread_count, calls_per_thread,
				kind & 1 ? "true" : "false", kind & 2 ? "aboard" : "ashore", tally[kind][1].load(),
				tally[kind][0].load());
		print_thread_checks();
	}
}
