// The fast-travel rule.

#include "plugin/rules.h"

#include "plugin/game.h"
#include "plugin/rule_values.h"

namespace plugin
{
	bool restrict_fast_travel(bool answer)
	{
		if (!answer)
			return false;
		settings::follow_file();
		void* const player = get_player();
		if (!player)
			return true;
		const auto rules = settings::rules();
		// The game is asked at every check, never remembered: the player boards and leaves ships
		// at any moment, and nothing tells the plug-in when.
		if (rules.in_interiors && ship_query(player, true) == 0) {
			const void* cell = parent_cell(player);
			if (cell && is_interior(cell))
				return false;
		}
		// Asked afresh, not reused from above: each setting that is true makes its own query.
		if (rules.outside_ship)
			return ship_query(player, true) != 0;
		return true;
	}
}
