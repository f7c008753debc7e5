#include "game_world.h"

namespace standin
{
	void world_usage() {}
	bool world_option(const std::string&, const OptionValue&) { return false; }
	void world_init() {}
	void world_run() {}
	std::vector<IdOffset> world_ids() { return {}; }
}
