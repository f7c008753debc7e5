#pragma once
// The plug-in's two settings, constructed at library attach with the value false.

#include "DKUtil/Impl/Config/data.h"

namespace settings
{
	inline Boolean no_fast_travel_in_interiors{ "bNoFastTravelInInteriors", "General" };
	inline Boolean no_fast_travel_outside_ship{ "bNoFastTravelOutsideShip", "General" };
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
