#include "plugin/rules.h"
#include "plugin/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	struct Game
	{
		void* player = nullptr;
		std::uintptr_t ship = 0;
		int player_calls = 0;
		int ship_calls = 0;
		bool wrong_arguments = false;
	} game;

	void* player_query()
	{
		++game.player_calls;
		return game.player;
	}

	std::uintptr_t ship_query(void* player, bool flag)
	{
		++game.ship_calls;
		game.wrong_arguments |= player != game.player || !flag;
		return game.ship;
	}

	constexpr plugin::GameQueries queries{ player_query, ship_query };

	alignas(16) std::uint8_t player[0x100];
	alignas(16) std::uint8_t interior_cell[0x80];
	alignas(16) std::uint8_t exterior_cell[0x80];

	enum Cell
	{
		no_cell,
		interior,
		exterior
	};
}

TEST(Rules, DecisionTable)
{
	// Only bit 0 of the flags byte tells an interior.
	std::memset(interior_cell, 0, sizeof interior_cell);
	std::memset(exterior_cell, 0xFF, sizeof exterior_cell);
	interior_cell[0x40] = 0x01;
	exterior_cell[0x40] = 0xFE;
	// Aboard: a result whose low 32 bits are zero still counts.
	constexpr std::uintptr_t aboard = 0x100000000, ashore = 0;

	const struct
	{
		const char* name;
		bool answer;
		bool has_player;
		bool interiors;
		bool outside_ship;
		std::uintptr_t ship;
		Cell cell;
		bool result;
		int ship_calls;
	} rows[] = {
		{ "the game refuses", false, true, true, true, ashore, interior, false, 0 },
		{ "no player", true, false, true, true, ashore, interior, true, 0 },
		{ "both settings false", true, true, false, false, ashore, interior, true, 0 },
		{ "interiors: aboard", true, true, true, false, aboard, interior, true, 1 },
		{ "interiors: ashore in an interior", true, true, true, false, ashore, interior, false, 1 },
		{ "interiors: ashore in an exterior", true, true, true, false, ashore, exterior, true, 1 },
		{ "interiors: ashore without a cell", true, true, true, false, ashore, no_cell, true, 1 },
		{ "outside ship: aboard", true, true, false, true, aboard, interior, true, 1 },
		{ "outside ship: ashore", true, true, false, true, ashore, exterior, false, 1 },
		{ "both: aboard", true, true, true, true, aboard, interior, true, 2 },
		{ "both: ashore in an interior, decided first", true, true, true, true, ashore, interior, false, 1 },
		{ "both: ashore in an exterior, decided second", true, true, true, true, ashore, exterior, false, 2 },
	};
	for (const auto& row : rows) {
		settings::no_fast_travel_in_interiors.set_value(row.interiors);
		settings::no_fast_travel_outside_ship.set_value(row.outside_ship);
		const void* cell = row.cell == interior ? interior_cell : row.cell == exterior ? exterior_cell : nullptr;
		std::memcpy(player + 0xA8, &cell, sizeof cell);
		game = { row.has_player ? player : nullptr, row.ship };

		EXPECT_EQ(plugin::restrict_fast_travel(row.answer, queries), row.result) << row.name;
		EXPECT_EQ(game.ship_calls, row.ship_calls) << row.name;
		EXPECT_EQ(game.player_calls, row.answer ? 1 : 0) << row.name << ": a refusal consults nothing";
		EXPECT_FALSE(game.wrong_arguments) << row.name;
	}
	settings::no_fast_travel_in_interiors.set_value(false);
	settings::no_fast_travel_outside_ship.set_value(false);
}
