// Redirects the two fast-travel calls of the game to the hooks, and reaches the game's player and
// ship query through the address library.

#include "plugin/hooks.h"

#include "REL/ID.h"
#include "REL/Module.h"
#include "SFSE/Trampoline.h"
#include "plugin/rules.h"

#include <cstring>

namespace plugin
{
	namespace
	{
		using GameFunction = bool (*)(void*, void*, void*, void*);

		// Plain pointers, each written before its site is rewritten and only read afterwards: a
		// game thread reaches a hook only through the rewritten site.
		GameFunction saved_callee_1 = nullptr;
		GameFunction saved_callee_2 = nullptr;

		constexpr std::uint8_t call_opcode = 0xE8;

		// The base is kept: each module request asks the system for the executable's handle, which
		// would cost a hook far more than the table lookup itself.
		std::uint64_t game_base()
		{
			static const std::uint64_t base = REL::Module::get().base();
			return base;
		}

		std::uint64_t game_address(std::uint64_t id) { return game_base() + REL::IDDatabase::id2offset(id); }

		std::uint64_t site_1()
		{
			static const std::uint64_t address = game_address(id::fast_travel_function_1) + 0xC3;
			return address;
		}

		std::uint64_t site_2()
		{
			static const std::uint64_t address = game_address(id::fast_travel_function_2) + 0xB1;
			return address;
		}

		// The callee of the 5-byte call at `site`. The displacement is signed: a callee below
		// the site has a negative one.
		GameFunction call_target(std::uint64_t site)
		{
			std::int32_t displacement = 0;
			std::memcpy(&displacement, reinterpret_cast<const void*>(site + 1), sizeof displacement);
			return reinterpret_cast<GameFunction>(site + 5 + static_cast<std::int64_t>(displacement));
		}

		void redirect(std::uint64_t site, GameFunction& saved_callee, GameFunction hook)
		{
			saved_callee = call_target(site);
			SFSE::default_trampoline().write_5branch(site, reinterpret_cast<std::uint64_t>(hook), call_opcode);
		}
	}

	void install_hooks()
	{
		static const bool installed = [] {
			redirect(site_1(), saved_callee_1, fast_travel_hook_1);
			redirect(site_2(), saved_callee_2, fast_travel_hook_2);
			return true;
		}();
		(void)installed;
	}

	bool fast_travel_hook_1(void* a, void* b, void* c, void* d) { return restrict_fast_travel(saved_callee_1(a, b, c, d)); }
	bool fast_travel_hook_2(void* a, void* b, void* c, void* d) { return restrict_fast_travel(saved_callee_2(a, b, c, d)); }

	void* get_player()
	{
		static void* const volatile* const variable
			= reinterpret_cast<void* const volatile*>(game_address(id::player));
		// Read afresh each time: the game sets the player when a save loads.
		return *variable;
	}

	std::uintptr_t ship_query(void* player, bool flag)
	{
		using Query = std::uintptr_t (*)(void*, bool);
		return reinterpret_cast<Query>(game_address(id::ship_query))(player, flag);
	}
}
