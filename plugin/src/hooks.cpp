// Redirects the two fast-travel calls of the game to the hooks, and reaches the game's player and
// ship query through the address library.

#include "plugin/hooks.h"

#include "DKUtil/Logger.h"
#include "REL/ID.h"
#include "REL/Module.h"
#include "SFSE/CallSite.h"
#include "SFSE/Trampoline.h"
#include "plugin/follow.h"
#include "plugin/rules.h"

#include <atomic>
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
			static const std::uint64_t address = game_address(call_sites[0].function_id) + call_sites[0].offset;
			return address;
		}

		std::uint64_t site_2()
		{
			static const std::uint64_t address = game_address(call_sites[1].function_id) + call_sites[1].offset;
			return address;
		}

		SFSE::detail::GameCode game_code()
		{
			const auto& text = REL::Module::get().segment(REL::Segment::text_execute);
			const auto base = game_base();
			return { { base, base + REL::image_size_of(base) }, { text.address, text.address + text.size } };
		}

		SFSE::detail::SiteBytes read_site(std::uint64_t site)
		{
			SFSE::detail::SiteBytes bytes;
			std::memcpy(bytes.data(), reinterpret_cast<const void*>(site), bytes.size());
			return bytes;
		}

		// A refusal of the game costs nothing more; only a check that may go ahead follows the file.
		bool narrowed(bool answer)
		{
			if (!answer)
				return false;
			settings::follow_file();
			return restrict_fast_travel(true);
		}

		void redirect(std::uint64_t site, GameFunction& saved_callee, GameFunction hook)
		{
			const auto verdict = SFSE::detail::test_call_site(site, game_code(), SFSE::detail::query_memory, read_site);
			if (!verdict.callee) {
				// The game runs on with this check unrestricted rather than with its code corrupted.
				logs::error("failed to patch the call at 0x{:X}: {}", site, verdict.found);
				return;
			}
			saved_callee = reinterpret_cast<GameFunction>(*verdict.callee);
			SFSE::default_trampoline().write_5branch(
				site, reinterpret_cast<std::uint64_t>(hook), SFSE::detail::call_opcode);
		}
	}

	void install_hooks()
	{
		// Set before the work rather than after it, unlike a static's initialiser, which would run
		// again after a throw.
		static std::atomic_flag started;
		if (started.test_and_set())
			return;
		redirect(site_1(), saved_callee_1, fast_travel_hook_1);
		redirect(site_2(), saved_callee_2, fast_travel_hook_2);
	}

	bool fast_travel_hook_1(void* a, void* b, void* c, void* d) { return narrowed(saved_callee_1(a, b, c, d)); }
	bool fast_travel_hook_2(void* a, void* b, void* c, void* d) { return narrowed(saved_callee_2(a, b, c, d)); }

	void* get_player()
	{
		static void* const volatile* const variable = reinterpret_cast<void* const volatile*>(game_address(id::player));
		// Read afresh each time: the game sets the player when a save loads.
		return *variable;
	}

	std::uintptr_t ship_query(void* player, bool flag)
	{
		using Query = std::uintptr_t (*)(void*, bool);
		return reinterpret_cast<Query>(game_address(id::ship_query))(player, flag);
	}
}
