#pragma once
// The two call sites as a test may damage them before the plug-in loads: moved to other bytes
// (as an address library of another game version would place them), or holding a call to
// something that is not the game's code, or already redirected by another plug-in's block.

#include "game_world.h"

#include <cstdint>

namespace standin
{
	void sites_usage();
	bool sites_option(const std::string& arg, const OptionValue& value);
	// Applies the damage a test asked for; runs before the plug-in loads.
	void damage_sites();
	// Where the address library sends the plug-in for site 1 or 2.
	std::uint64_t site_address(int site);
	// After the messages: how often the other plug-in's block was entered, when there is one.
	void print_other_block();
}
