#pragma once
// Writes the address-library file for the stand-in game's own offsets before the plug-in loads.

#include "game_world.h"

namespace standin
{
	void addrlib_usage();
	bool addrlib_option(const std::string& arg, const OptionValue& value);
	void addrlib_setup();
}
