#pragma once
// The two settings' values as the rule decides by them, and the look at the settings file that
// keeps them up to date. One atomic byte: a check made while the file is read again sees the old
// pair or the new one, never one of each.

#include <atomic>
#include <cstdint>

namespace settings
{
	struct Rules
	{
		bool in_interiors;
		bool outside_ship;
	};

	namespace detail
	{
		inline std::atomic<std::uint8_t> rules{ 0 };
	}

	inline Rules rules() noexcept
	{
		const auto word = detail::rules.load(std::memory_order_relaxed);
		return { (word & 1) != 0, (word & 2) != 0 };
	}

	inline void publish(Rules values) noexcept
	{
		detail::rules.store(static_cast<std::uint8_t>((values.in_interiors ? 1 : 0) | (values.outside_ship ? 2 : 0)),
			std::memory_order_relaxed);
	}

	// A clock read and a comparison; when the look is due, about once a second, reads the file
	// again if it changed and publishes both values when they are good. Never shows a box, never
	// writes the file, never waits for another thread.
	void follow_file() noexcept;
}
