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
	namespace detail
	{
		inline std::atomic<std::uint32_t> last_look{ 0 };  // in ticks
		// More than a second of ticks, set once the file is loaded; until then no look is due.
		inline std::atomic<std::uint32_t> look_interval{ std::numeric_limits<std::uint32_t>::max() };
	}

	// Unsigned, so the tick count's wrap-around still counts forward.
	inline bool look_due(std::uint32_t now) noexcept
	{
		return now - detail::last_look.load(std::memory_order_relaxed)
			>= detail::look_interval.load(std::memory_order_relaxed);
	}

	inline void follow_file() noexcept
	{
		if (look_due(win::ticks())) [[unlikely]]
			look_at_file();
	}
}
