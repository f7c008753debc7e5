#pragma once
// The fast-travel rule: a refusal of the game stays a refusal, an approval may become one.

#include <cstdint>
#include <cstring>

namespace plugin
{
	// Reads the two settings at every call, and asks the game (get_player, ship_query) only as
	// far as they require.
	bool restrict_fast_travel(bool answer);

	// The two fields of game objects the rule reads.
	inline void* parent_cell(const void* player)
	{
		void* cell = nullptr;
		std::memcpy(&cell, static_cast<const std::uint8_t*>(player) + 0xA8, sizeof cell);
		return cell;
	}

	inline bool is_interior(const void* cell) { return (static_cast<const std::uint8_t*>(cell)[0x40] & 0x01) != 0; }
}
