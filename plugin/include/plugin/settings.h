#pragma once
// The plug-in's two settings, constructed at library attach with the value false, and the one
// list of them that the plug-in and the installation check both read.

#include "DKUtil/Impl/Config/data.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

namespace settings
{
	inline Boolean no_fast_travel_in_interiors{ "bNoFastTravelInInteriors", "General" };
	inline Boolean no_fast_travel_outside_ship{ "bNoFastTravelOutsideShip", "General" };

	// A setting, its default, and what each of its values does in the game.
	struct Registered
	{
		Boolean& setting;
		bool default_value;
		std::string_view when_true;
		std::string_view when_false;

		[[nodiscard]] std::string_view meaning() const { return setting.value() ? when_true : when_false; }
	};
	inline const std::array<Registered, 2> registered{ {
		{ no_fast_travel_in_interiors, false, "fast travel is refused in interiors unless you are aboard a ship",
			"fast travel in interiors is left to the game" },
		{ no_fast_travel_outside_ship, false, "fast travel is refused unless you are aboard a ship",
			"fast travel outside your ship is left to the game" },
	} };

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
