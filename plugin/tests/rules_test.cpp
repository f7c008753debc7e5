// The fast-travel rule against a game of plain values: the decision table, and how often the
// rule asks the game for the player and the ship query. Platform-free: the test is the game.

#include "plugin/hooks.h"
#include "plugin/rules.h"
#include "plugin/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
	struct FakeGame
	{
		alignas(8) std::uint8_t player[0xB0]{};
		alignas(8) std::uint8_t cell[0x48]{};
		bool has_player = true;
		bool has_cell = true;
		std::uintptr_t aboard = 0;
		int player_fetches = 0;
		int ship_queries = 0;

		void set_interior(bool interior)
		{
			cell[0x40] = interior ? 0xFF : 0xFE;  // only bit 0 counts
			void* parent = has_cell ? static_cast<void*>(cell) : nullptr;
			std::memcpy(player + 0xA8, &parent, sizeof parent);
		}
	};
	FakeGame* game = nullptr;
}

namespace plugin
{
	void* get_player()
	{
		++game->player_fetches;
		return game->has_player ? game->player : nullptr;
	}

	std::uintptr_t ship_query(void* player, bool flag)
	{
		++game->ship_queries;
		EXPECT_EQ(player, game->player);
		EXPECT_TRUE(flag);
		return game->aboard;
	}
}

TEST(Rules, DecisionTable)
{
	enum Player
	{
		none,
		present
	};
	struct Row
	{
		bool answer;
		Player player;
		bool interiors;
		bool outside;
		std::uintptr_t ship;
		bool interior;
		bool result;
		int player_fetches;
		int ship_queries;
	};
	const Row rows[] = {
		{ false, present, true, true, 0, true, false, 0, 0 }, { true, none, true, true, 0, true, true, 1, 0 },
		{ true, present, false, false, 0, true, true, 1, 0 }, { true, present, true, false, 1, true, true, 1, 1 },
		{ true, present, true, false, 0, true, false, 1, 1 }, { true, present, true, false, 0, false, true, 1, 1 },
		{ true, present, false, true, 0x100, true, true, 1, 1 },  // any non-zero result means aboard
		{ true, present, false, true, 0, false, false, 1, 1 }, { true, present, true, true, 1, true, true, 1, 2 },
		{ true, present, true, true, 0, true, false, 1, 1 },   // decided by the interior test
		{ true, present, true, true, 0, false, false, 1, 2 },  // asked again for the second setting
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(::testing::Message() << "row " << (&row - rows));
		FakeGame fake;
		game = &fake;
		fake.has_player = row.player == present;
		fake.aboard = row.ship;
		fake.set_interior(row.interior);
		settings::no_fast_travel_in_interiors.set_value(row.interiors);
		settings::no_fast_travel_outside_ship.set_value(row.outside);
		EXPECT_EQ(plugin::restrict_fast_travel(row.answer), row.result);
		EXPECT_EQ(fake.player_fetches, row.player_fetches);
		EXPECT_EQ(fake.ship_queries, row.ship_queries);
	}
}

TEST(Rules, AnInteriorNeedsAParentCellAndOnlyBitZeroOfItsFlags)
{
	FakeGame fake;
	game = &fake;
	settings::no_fast_travel_in_interiors.set_value(true);
	settings::no_fast_travel_outside_ship.set_value(false);
	fake.has_cell = false;
	fake.set_interior(true);
	EXPECT_TRUE(plugin::restrict_fast_travel(true)) << "no parent cell";
	fake.has_cell = true;
	fake.set_interior(false);
	EXPECT_TRUE(plugin::restrict_fast_travel(true)) << "every flag but bit 0";
	fake.set_interior(true);
	EXPECT_FALSE(plugin::restrict_fast_travel(true));
}
