// The plug-in's reach into the running game through the address library.

#include "plugin/game.h"

#include "REL/ID.h"
#include "REL/Module.h"

#include <atomic>

namespace plugin
{
	std::uint64_t game_base()
	{
		static const std::uint64_t base = REL::Module::get().base();
		return base;
	}

	std::uint64_t game_address(std::uint64_t id) { return game_base() + REL::IDDatabase::id2offset(id); }

	void* get_player()
	{
		static void** const variable = reinterpret_cast<void**>(game_address(id::player));
		// Read afresh each time: the game sets the player from its own thread when a save loads,
		// and acquire makes the object it points to visible with it (a plain move on x86-64).
		return std::atomic_ref<void*>(*variable).load(std::memory_order_acquire);
	}

	std::uintptr_t ship_query(void* player, bool flag)
	{
		// Its address is looked up at every call rather than kept: one search of the loaded table,
		// a few nanoseconds beside the game's own query.
		using Query = std::uintptr_t (*)(void*, bool);
		return reinterpret_cast<Query>(game_address(id::ship_query))(player, flag);
	}
}
