#pragma once
// The plug-in's reach into the game: the address-library IDs it uses, the two redirected
// fast-travel calls and their hooks, and the game objects the rule reads.

#include <array>
#include <cstdint>

namespace plugin
{
	// The address-library IDs of everything the plug-in uses in the game. An installation check
	// reads the same list to tell whether a library file serves this plug-in.
	namespace id
	{
		inline constexpr std::uint64_t fast_travel_function_1 = 153381;  // holds call site 1
		inline constexpr std::uint64_t fast_travel_function_2 = 153382;  // holds call site 2
		inline constexpr std::uint64_t player = 865059;                  // variable: pointer to the player
		inline constexpr std::uint64_t ship_query = 173851;              // function: is the player aboard a ship
	}
	inline constexpr std::array<std::uint64_t, 4> game_ids{ id::fast_travel_function_1, id::fast_travel_function_2,
		id::player, id::ship_query };

	// A 5-byte call inside a game function: the function's ID and the call's byte offset in it.
	// These offsets hold for game version 1.10.32.0; on another version a site may hold other code.
	struct CallSite
	{
		std::uint64_t function_id;
		std::uint64_t offset;
	};
	inline constexpr std::array<CallSite, 2> call_sites{ { { id::fast_travel_function_1, 0xC3 },
		{ id::fast_travel_function_2, 0xB1 } } };

	// Redirects each call site that passes its test to its hook; a site that fails stays as it
	// is, with an error in the log. Acts on its first call only, however that call ends: a
	// repeat would take the trampoline's stubs for the game's functions and make each hook call
	// itself.
	void install_hooks();

	// The game's answer, narrowed by the settings.
	bool fast_travel_hook_1(void* a, void* b, void* c, void* d);
	bool fast_travel_hook_2(void* a, void* b, void* c, void* d);

	// The player object, or null while the game has none.
	void* get_player();

	// The game's own query, called with the player and true; non-zero means aboard a ship.
	std::uintptr_t ship_query(void* player, bool flag);
}
