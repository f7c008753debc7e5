// The game world a test drives: the two fast-travel functions (game_functions.S) and their
// check functions, the player variable, the player and cell objects, and the ship query. Each
// check a test asks for prints the answer the game got and what the plug-in consulted on the way.
// The options, the patch dumper, the threads and the timer have files of their own.

#include "game_world.h"

#include "answered_boxes.h"
#include "call_sites.h"
#include "iat.h"
#include "options.h"
#include "play.h"
#include "world_parts.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using GameFunction = bool (*)(void*, void*, void*, void*);

namespace standin
{
	namespace
	{
		// The IDs under which the game's address library lists these things.
		constexpr std::uint64_t id_fast_travel_1 = 153381;
		constexpr std::uint64_t id_fast_travel_2 = 153382;
		constexpr std::uint64_t id_player = 865059;
		constexpr std::uint64_t id_ship_query = 173851;

		constexpr std::size_t parent_cell_at = 0xA8;
		constexpr std::size_t cell_flags_at = 0x40;

		// Aboard a ship the query answers with a bit above the low 32 only, so a plug-in that
		// tests less than the whole pointer-sized result takes the player for ashore.
		constexpr std::uintptr_t aboard_value = 0x100000000;

		// Objects laid out as far as the plug-in reads them. The other bytes hold noise.
		struct alignas(16) GameObject
		{
			std::uint8_t bytes[0x100];
		};
		GameObject player, interior_cell, exterior_cell;

		// The player variable alone on its page: a guard page on it tells whether a check read it.
		struct alignas(4096) PlayerPage
		{
			void* volatile player;
			std::uint8_t rest[4096 - sizeof(void*)];
		};
		PlayerPage player_page{};

		double bench_unhooked = 0;
		double bench_minimal_redirect = 0;

		std::atomic<long> check_calls[3];
		std::atomic<long> ship_queries{ 0 };
		std::atomic<long> bad_arguments{ 0 };
		std::atomic<bool> player_read{ false };

		bool scripted_answer = false;
		bool scripted_aboard = false;
		void* expected_arguments[4] = {};
		// In the threaded run each call carries its own answer in its arguments, and each thread
		// says whether its player is aboard.
		bool threaded = false;
		bool timing = false;
		thread_local bool thread_aboard = false;
		constexpr std::uintptr_t argument_keys[3] = { 0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F };

		bool answer_check(int which, void* a, void* b, void* c, void* d)
		{
			// A timed call costs the check as little as it can, so the plug-in's share shows.
			if (timing)
				return scripted_answer;
			check_calls[which].fetch_add(1, std::memory_order_relaxed);
			if (threaded) {
				const auto first = reinterpret_cast<std::uintptr_t>(a);
				if (reinterpret_cast<std::uintptr_t>(b) != (first ^ argument_keys[0])
					|| reinterpret_cast<std::uintptr_t>(c) != (first ^ argument_keys[1])
					|| reinterpret_cast<std::uintptr_t>(d) != (first ^ argument_keys[2]))
					bad_arguments.fetch_add(1, std::memory_order_relaxed);
				return (first & 1) != 0;
			}
			if (a != expected_arguments[0] || b != expected_arguments[1] || c != expected_arguments[2]
				|| d != expected_arguments[3])
				bad_arguments.fetch_add(1, std::memory_order_relaxed);
			return scripted_answer;
		}

		LONG CALLBACK note_player_read(EXCEPTION_POINTERS* info)
		{
			const auto* record = info->ExceptionRecord;
			const auto page = reinterpret_cast<ULONG_PTR>(&player_page);
			if (record->ExceptionCode == STATUS_GUARD_PAGE_VIOLATION && record->NumberParameters >= 2
				&& record->ExceptionInformation[1] - page < sizeof player_page) {
				player_read = true;
				return EXCEPTION_CONTINUE_EXECUTION;  // the guard is gone, so the read goes through now
			}
			return EXCEPTION_CONTINUE_SEARCH;
		}

		void watch_player_variable(bool on)
		{
			DWORD previous = 0;
			::VirtualProtect(
				&player_page, sizeof player_page, on ? PAGE_READWRITE | PAGE_GUARD : PAGE_READWRITE, &previous);
		}

		void set_parent_cell(CellKind kind)
		{
			const GameObject* cell = kind == CellKind::interior ? &interior_cell
				: kind == CellKind::exterior                    ? &exterior_cell
																: nullptr;
			std::memcpy(player.bytes + parent_cell_at, &cell, sizeof cell);
		}

		// A damaged player object: address space reserved and never committed, so that any read of
		// it faults. Kept for the process's life, as the player variable may point at it.
		void* unmapped_player()
		{
			static void* const block = ::VirtualAlloc(nullptr, 0x10000, MEM_RESERVE, PAGE_NOACCESS);
			return block;
		}

		GameFunction game_function(int site) { return site == 1 ? standin_fast_travel_1 : standin_fast_travel_2; }

		void reset_counters()
		{
			for (auto& count : check_calls)
				count = 0;
			ship_queries = 0;
			bad_arguments = 0;
			player_read = false;
		}

		// The plug-in's VirtualProtect, refusing any span that touches the chosen site.
		BOOL WINAPI refusing_protect(LPVOID address, SIZE_T size, DWORD protection, PDWORD previous)
		{
			const auto site
				= reinterpret_cast<std::uint64_t>(world_options.refused_site == 1 ? standin_site_1 : standin_site_2);
			const auto start = reinterpret_cast<std::uint64_t>(address);
			if (start < site + 5 && site < start + size) {
				::SetLastError(ERROR_ACCESS_DENIED);
				return FALSE;
			}
			return ::VirtualProtect(address, size, protection, previous);
		}

		void fill_objects()
		{
			std::memset(player.bytes, 0xEE, sizeof player.bytes);
			std::memset(interior_cell.bytes, 0xEE, sizeof interior_cell.bytes);
			std::memset(exterior_cell.bytes, 0xEE, sizeof exterior_cell.bytes);
			// Only bit 0 tells an interior; every other bit is set the other way round.
			interior_cell.bytes[cell_flags_at] = 0x01;
			exterior_cell.bytes[cell_flags_at] = 0xFE;
			set_parent_cell(CellKind::none);
		}
	}

	void run_check(const Check& check, std::size_t index)
	{
		player_page.player = check.damaged ? unmapped_player() : check.player ? static_cast<void*>(&player) : nullptr;
		set_parent_cell(check.cell);
		scripted_answer = check.answer;
		scripted_aboard = check.aboard;
		for (std::size_t k = 0; k < 4; ++k)
			expected_arguments[k] = reinterpret_cast<void*>(0xA1B2C3D4E5F60000 + 0x100 * k + index);
		reset_counters();
		watch_player_variable(true);
		const bool result = game_function(check.site)(
			expected_arguments[0], expected_arguments[1], expected_arguments[2], expected_arguments[3]);
		watch_player_variable(false);
		std::printf("check %s -> %s (check 1 called %ld, check 2 called %ld, ship queries %ld, player read %s, "
					"arguments %s)\n",
			check.text.c_str(), result ? "true" : "false", check_calls[1].load(), check_calls[2].load(),
			ship_queries.load(), player_read ? "yes" : "no", bad_arguments ? "wrong" : "ok");
	}

	void begin_timed_calls(bool answer)
	{
		player_page.player = &player;
		set_parent_cell(CellKind::exterior);
		scripted_answer = answer;
		scripted_aboard = false;
		for (auto& argument : expected_arguments)
			argument = nullptr;
		timing = true;
	}

	void end_timed_calls() { timing = false; }

	void begin_thread_checks()
	{
		player_page.player = &player;
		set_parent_cell(CellKind::interior);
		reset_counters();
		threaded = true;
	}

	bool thread_check(int site, std::uintptr_t first, bool aboard)
	{
		thread_aboard = aboard;
		return game_function(site)(reinterpret_cast<void*>(first), reinterpret_cast<void*>(first ^ argument_keys[0]),
			reinterpret_cast<void*>(first ^ argument_keys[1]), reinterpret_cast<void*>(first ^ argument_keys[2]));
	}

	void print_thread_checks()
	{
		threaded = false;
		std::printf("threads: check 1 called %ld, check 2 called %ld, ship queries %ld, arguments %s\n",
			check_calls[1].load(), check_calls[2].load(), ship_queries.load(), bad_arguments ? "wrong" : "ok");
	}

	void run_check_text(const std::string& text)
	{
		Check check;
		if (!parse_check(text, check))
			refuse_value("--then", "check:" + text, std::string("check:") + check_form);
		run_check(check, world_options.checks.size());
	}

	void world_init()
	{
		fill_objects();
		::AddVectoredExceptionHandler(1, note_player_read);
		damage_sites();
		if (world_options.show_patches) {
			print_sites_before();
			// A fatal box ends the game before the messages' dump: the sites as that box finds them.
			before_each_box(print_patches);
		}
	}

	void world_plugin_loaded(HMODULE plugin)
	{
		if (world_options.refused_site == 1 || world_options.refused_site == 2)
			patch_import(plugin, "kernel32.dll", "VirtualProtect", reinterpret_cast<void*>(refusing_protect));
		play_plugin_loaded(plugin);
	}

	void world_loaded()
	{
		if (world_options.bench_calls <= 0)
			return;
		bench_unhooked = time_calls(world_options.bench_calls, world_options.bench_answer);
		if (world_options.bench_minimal_redirect) {
			redirect_site_1_minimally();
			bench_minimal_redirect = time_calls(world_options.bench_calls, world_options.bench_answer);
			restore_site_1();
			// Again, as the plug-in will find the sites, for a test to compare with the first print.
			if (world_options.show_patches)
				print_sites_before();
		}
	}

	void world_run()
	{
		const auto& options = world_options;
		if (options.show_patches)
			print_patches();
		for (std::size_t i = 0; i < options.checks.size(); ++i)
			run_check(options.checks[i], i);
		print_other_block();
		if (options.thread_count > 0)
			run_threads(options.thread_count, options.calls_per_thread);
		run_play();
		if (options.bench_calls > 0) {
			const double hooked = time_calls(options.bench_calls, options.bench_answer);
			std::printf("bench calls %ld: unhooked %.2f ns, after the messages %.2f ns, added %.2f ns\n",
				options.bench_calls, bench_unhooked, hooked, hooked - bench_unhooked);
			if (options.bench_minimal_redirect)
				std::printf("bench minimal redirect: %.2f ns, the call after the messages %.3f times it\n",
					bench_minimal_redirect, hooked / bench_minimal_redirect);
		}
	}

	std::vector<IdOffset> world_ids()
	{
		const auto base = reinterpret_cast<std::uint64_t>(::GetModuleHandleW(nullptr));
		const auto offset = [base](const void* at) { return reinterpret_cast<std::uint64_t>(at) - base; };
		// A moved site moves its function's offset with it.
		const auto function_offset = [&](const void* function, const std::uint8_t* site, int n) {
			return offset(function) + (site_address(n) - reinterpret_cast<std::uint64_t>(site));
		};
		return {
			{ id_fast_travel_1,
				function_offset(reinterpret_cast<const void*>(standin_fast_travel_1), standin_site_1, 1) },
			{ id_fast_travel_2,
				function_offset(reinterpret_cast<const void*>(standin_fast_travel_2), standin_site_2, 2) },
			{ id_player, offset(const_cast<void**>(&player_page.player)) },
			{ id_ship_query, offset(reinterpret_cast<const void*>(standin_ship_query)) },
		};
	}
}

extern "C" {
bool standin_check_1(void* a, void* b, void* c, void* d) { return standin::answer_check(1, a, b, c, d); }
bool standin_check_2(void* a, void* b, void* c, void* d) { return standin::answer_check(2, a, b, c, d); }

std::uintptr_t standin_ship_query(void* who, bool flag)
{
	using namespace standin;
	if (timing)
		return scripted_aboard ? aboard_value : 0;
	ship_queries.fetch_add(1, std::memory_order_relaxed);
	if (who != &player || !flag)
		bad_arguments.fetch_add(1, std::memory_order_relaxed);
	return (threaded ? thread_aboard : scripted_aboard) ? aboard_value : 0;
}
}
