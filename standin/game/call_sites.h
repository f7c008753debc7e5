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
	// Before the messages, for the timer: site 1's call led through a 14-byte stub within reach to
	// a hook that only calls the game's check, the floor of any plug-in's redirect; then the
	// game's own call again, so that the plug-in finds the site as the game shipped it.
	void redirect_site_1_minimally();
	void restore_site_1();
	// After the messages: how often the other plug-in's block was entered, when there is one.
	void print_other_block();
}
