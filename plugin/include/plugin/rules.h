#pragma once
// The fast-travel rule: a refusal of the game stays a refusal, an approval may become one.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plugin
{
	// Reads the two settings at every call, and asks the game (get_player, ship_query) only as
	// far as they require.
	bool restrict_fast_travel(bool answer);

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
