#pragma once
// The plug-in's two settings, constructed at library attach with the value false.

#include "DKUtil/Impl/Config/data.h"

#include <atomic>
#include <cstdint>

namespace settings
{
	inline Boolean no_fast_travel_in_interiors{ "bNoFastTravelInInteriors", "General" };
	inline Boolean no_fast_travel_outside_ship{ "bNoFastTravelOutsideShip", "General" };

	// The two values as the hooks decide by them, in one word: a check made while the file is
	// read again sees the old pair or the new one, never one of each.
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

	// Hands the two settings' values to the hooks; called after every reading of the file.
	inline void publish() noexcept
	{
		detail::rules.store(static_cast<std::uint8_t>((no_fast_travel_in_interiors.value() ? 1 : 0)
								| (no_fast_travel_outside_ship.value() ? 2 : 0)),
			std::memory_order_relaxed);
	}
}

namespace settings
{
	// Reads Data\SFSE\Plugins\Orvelline.ini, or writes it with the defaults when nothing is
	// there. Called once, while the plug-in loads.
	void load_settings();

	// Reads the file again when it changed since it was last read or written, and applies it
	// when both values are good: a change saved while the game runs takes effect without a
	// restart. Never shows a box, never writes the file, never waits for another thread.
	void look_at_file() noexcept;
}
