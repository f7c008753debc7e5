#pragma once
// The plug-in's two settings, constructed at library attach with the value false, and the one
// list of them that the plug-in and the installation check both read.

#include "DKUtil/Impl/Config/data.h"
#include "plugin/rule_values.h"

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

	// Hands the two settings' values to the rule; called after every reading of the file.
	inline void publish() noexcept
	{
		publish(Rules{ no_fast_travel_in_interiors.value(), no_fast_travel_outside_ship.value() });
	}

	// Reads Data\SFSE\Plugins\Orvelline.ini, or writes it with the defaults when nothing is
	// there. Called once, while the plug-in loads; follow_file reads it again from then on.
	void load_settings();
}
