#pragma once
// The fast-travel rule.

namespace plugin
{
	// A refusal of the game stays a refusal, and costs nothing more. An approval may become a
	// refusal: the rule follows the settings file, reads the two settings, and asks the game
	// (get_player, ship_query) only as far as they require.
	bool restrict_fast_travel(bool answer);
}
