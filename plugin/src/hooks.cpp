// Redirects the two fast-travel calls of the game to the hooks.

#include "plugin/hooks.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "REL/Segment.h"
#include "SFSE/CallSite.h"
#include "SFSE/Trampoline.h"
#include "plugin/game.h"
#include "plugin/rules.h"
#include "win/memory.h"

#include <array>
#include <atomic>
#include <cstring>
#include <utility>

namespace plugin
{
	namespace
	{
		using GameFunction = bool (*)(void*, void*, void*, void*);

		// One entry for each of call_sites, in its order, which is the order of rewriting: the
		// site's hook and what the site called before. The saved callee is stored with release
		// before its site is rewritten and loaded with acquire by the hook, which a game thread
		// reaches only through the rewritten site; on x86-64 both are plain moves, so the hook
		// pays nothing for them.
		struct Redirect
		{
			GameFunction hook;
			std::atomic<GameFunction> saved_callee{ nullptr };
		};
		std::array<Redirect, call_sites.size()> redirects{ { { fast_travel_hook_1 }, { fast_travel_hook_2 } } };

		template <std::size_t Site> std::uint64_t site_address()
		{
			static const std::uint64_t address = game_address(call_sites[Site].function_id) + call_sites[Site].offset;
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

		std::optional<win::memory_region> query_region(std::uint64_t at) { return win::query_memory(at).value; }

		template <std::size_t Site> bool narrowed(void* a, void* b, void* c, void* d)
		{
			const auto callee = redirects[Site].saved_callee.load(std::memory_order_acquire);
			const bool answer = restrict_fast_travel(callee(a, b, c, d));
			// No tail call into the rule: the hook keeps its frame, so that a crash logger's stack
			// names the hook between the game's call and the rule, for a ret more per call.
			std::atomic_signal_fence(std::memory_order_seq_cst);
			return answer;
		}

		bool redirect(std::uint64_t site, Redirect& to)
		{
			const auto verdict = SFSE::detail::test_call_site(site, game_code(), query_region, read_site);
			if (!verdict.callee) {
				// The game runs on with this check unrestricted rather than with its code corrupted.
				logs::error("failed to patch the call at 0x{:X}: {}", site, verdict.found);
				return false;
			}
			to.saved_callee.store(reinterpret_cast<GameFunction>(*verdict.callee), std::memory_order_release);
			return SFSE::default_trampoline().write_5branch(
				site, reinterpret_cast<std::uint64_t>(to.hook), SFSE::detail::call_opcode);
		}

		// Site by site, each address worked out just before its site is rewritten; how many
		// lead to their hooks now.
		template <std::size_t... Site> std::size_t redirect_all(std::index_sequence<Site...>)
		{
			std::size_t redirected = 0;
			((redirected += redirect(site_address<Site>(), redirects[Site])), ...);
			return redirected;
		}
	}

	void install_hooks()
	{
		// Set before the work rather than after it, unlike a static's initialiser, which would run
		// again after a throw.
		static std::atomic_flag started;
		if (started.test_and_set())
			return;
		// Every ID the hooks need is looked up before any site changes: a missing one ends the
		// game now, at its start, rather than in play, where the player would lose what was not
		// saved. The hooks' own lookups later find the same fixed table and cannot fail.
		for (const auto id : game_ids)
			(void)game_address(id);
		const auto redirected = redirect_all(std::make_index_sequence<call_sites.size()>{});
		// The one line that shows the rules are in force: "loaded" is written before the address
		// library is even read.
		logs::info("fast travel hooked: {} of {} calls redirected", redirected, call_sites.size());
	}

	bool fast_travel_hook_1(void* a, void* b, void* c, void* d) { return narrowed<0>(a, b, c, d); }
	bool fast_travel_hook_2(void* a, void* b, void* c, void* d) { return narrowed<1>(a, b, c, d); }
}
