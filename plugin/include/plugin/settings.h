#pragma once
// The plug-in's two settings, constructed at library attach with the value false, and the one
// list of them that the plug-in and the installation check both read.

#include "DKUtil/Impl/Config/data.h"

#include <array>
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
