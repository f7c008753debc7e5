#pragma once
// Writes the address-library file for the stand-in game's own offsets before the plug-in loads.

#include "game_world.h"

namespace standin
{
	void addrlib_usage();
	bool addrlib_option(const std::string& arg, const OptionValue& value);
	void addrlib_setup();
	// The plug-in's image is in the process; its load entry has not run yet.
	void addrlib_plugin_loaded(HMODULE plugin);
	// After the plug-in has loaded, before the host sends its messages.
	void addrlib_before_messages();
}
