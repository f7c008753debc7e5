#pragma once
// The hooks' way to follow the settings file: a clock read and a comparison per check, and a
// look at the file at most once a second.

#include "plugin/settings.h"
#include "win/ticks.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace settings
{
	// When the settings file is due its next look. Read by every check that may go ahead;
	// written at start and then only by the thread that looks.
	class LookClock
	{
	public:
		// Unsigned, so the tick count's wrap-around still counts forward.
		[[nodiscard]] bool due(std::uint32_t now) const noexcept
		{
			return now - _last.load(std::memory_order_relaxed) >= _interval.load(std::memory_order_relaxed);
		}

		// Once the start has read or written the file. A little over a second: the count may lag
		// real time by a tick or, under Wine, by the 16 ms or so between its updates, and the
		// file is looked at no more than once a second.
		void start(std::uint32_t now) noexcept
		{
			_last.store(now, std::memory_order_relaxed);
			_interval.store(win::ticks_in(1050), std::memory_order_relaxed);
		}

		// Whether the look is due at `now`, which then counts as the last one. One thread at a
		// time.
		bool take(std::uint32_t now) noexcept
		{
			if (!due(now))
				return false;
			_last.store(now, std::memory_order_relaxed);
			return true;
		}

	private:
		std::atomic<std::uint32_t> _last{ 0 };  // in ticks
		// Until the start, no look is due.
		std::atomic<std::uint32_t> _interval{ std::numeric_limits<std::uint32_t>::max() };
	};

	inline LookClock look_clock;

	inline void follow_file() noexcept
	{
		if (look_clock.due(win::ticks())) [[unlikely]]
			look_at_file();
	}
}
