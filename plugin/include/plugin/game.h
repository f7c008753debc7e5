#pragma once
// What the plug-in knows of the game: the address-library IDs it uses, the two fast-travel calls
// it redirects, and its reach into the game's objects for the rule.

#include "orvelline/names.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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
	// The offsets hold for the game version the build targets (both set in CMakeLists.txt); on
	// another version a site may hold other code.
	struct CallSite
	{
		std::uint64_t function_id;
		std::uint64_t offset;
	};
	inline constexpr std::array<CallSite, 2> call_sites{
		{ { id::fast_travel_function_1, orvelline::names::call_site_offsets[0] },
			{ id::fast_travel_function_2, orvelline::names::call_site_offsets[1] } }
	};

	// The game module's base address, kept: each module request asks the system for the
	// executable's handle, which would cost a hook far more than a table lookup.
	std::uint64_t game_base();

	// Where an ID's function or variable is in the running game.
	std::uint64_t game_address(std::uint64_t id);

	// The player object, or null while the game has none.
	void* get_player();

	// The game's own query, called with the player and true; non-zero means aboard a ship.
	std::uintptr_t ship_query(void* player, bool flag);

	// The two fields of game objects the rule reads. Fixed offsets hold: they are the game's own
	// layout since 1.8.86.0, which the version record declares, so the host runs the plug-in only
	// on games that keep it (plugin/record.h).
	namespace game_field
	{
		inline constexpr std::size_t player_parent_cell = 0xA8;  // the player's cell: a pointer, null for none
		inline constexpr std::size_t cell_flags = 0x40;          // a cell's flags byte
		inline constexpr std::uint8_t cell_interior = 0x01;      // the bit of cell_flags set for an interior
	}

	inline void* parent_cell(const void* player)
	{
		void* cell = nullptr;
		std::memcpy(&cell, static_cast<const std::uint8_t*>(player) + game_field::player_parent_cell, sizeof cell);
		return cell;
	}

	inline bool is_interior(const void* cell)
	{
		return (static_cast<const std::uint8_t*>(cell)[game_field::cell_flags] & game_field::cell_interior) != 0;
	}
}
