#pragma once
// The fast-travel rule: a refusal of the game stays a refusal, an approval may become one.

#include <cstdint>
#include <cstring>

namespace plugin
{
	// What the rule asks the game: the player object (or null), and whether that player is
	// aboard a ship (non-zero). The hooks give the real game's; a test gives its own.
	struct GameQueries
	{
		void* (*player)();
		std::uintptr_t (*ship_query)(void* player, bool flag);
	};

	// Reads the two settings at every call and asks the game only as far as they require.
	bool restrict_fast_travel(bool answer, const GameQueries& game);

	// The same with the running game's player and ship query.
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
