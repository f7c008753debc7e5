// The fast-travel rule against a game of plain values: the decision table, and how often the
// rule asks the game for the player and the ship query, and looks at the settings file.
// Platform-free: the test is the game and the file.

#include "plugin/game.h"
#include "plugin/rules.h"
#include "plugin/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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
		int file_looks = 0;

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

void settings::follow_file() noexcept { ++game->file_looks; }

TEST(Rules, DecisionTable)
{
	enum Player
	{
		none,
		present
	};
	// A row names what differs from a player aboard no ship, in an interior, with both settings
	// false, whose fast travel the game allows.
	struct Row
	{
		const char* name;
		bool game_allows = true;  // the game's own answer, which the rule is given
		Player player = present;
		bool in_interiors = false;  // bNoFastTravelInInteriors
		bool outside_ship = false;  // bNoFastTravelOutsideShip
		std::uintptr_t aboard = 0;  // what ship_query returns
		bool interior = true;       // the player's parent cell
		bool allowed = true;        // the rule's answer
		int player_fetches = 1;
		int ship_queries = 0;
	};
	const Row rows[] = {
		{ .name = "the game refuses: no look, no question",
			.game_allows = false,
			.in_interiors = true,
			.outside_ship = true,
			.allowed = false,
			.player_fetches = 0 },
		{ .name = "no player yet", .player = none, .in_interiors = true, .outside_ship = true, .allowed = true },
		{ .name = "both settings false", .allowed = true },
		{ .name = "interiors: aboard", .in_interiors = true, .aboard = 1, .allowed = true, .ship_queries = 1 },
		{ .name = "interiors: ashore inside", .in_interiors = true, .allowed = false, .ship_queries = 1 },
		{ .name = "interiors: ashore outside",
			.in_interiors = true,
			.interior = false,
			.allowed = true,
			.ship_queries = 1 },
		// Any non-zero result means aboard.
		{ .name = "outside ship: aboard", .outside_ship = true, .aboard = 0x100, .allowed = true, .ship_queries = 1 },
		{ .name = "outside ship: ashore outside",
			.outside_ship = true,
			.interior = false,
			.allowed = false,
			.ship_queries = 1 },
		{ .name = "both: aboard",
			.in_interiors = true,
			.outside_ship = true,
			.aboard = 1,
			.allowed = true,
			.ship_queries = 2 },
		// Decided by the interior test.
		{ .name = "both: ashore inside",
			.in_interiors = true,
			.outside_ship = true,
			.allowed = false,
			.ship_queries = 1 },
		// Asked again for the second setting.
		{ .name = "both: ashore outside",
			.in_interiors = true,
			.outside_ship = true,
			.interior = false,
			.allowed = false,
			.ship_queries = 2 },
	};
	// The table's column for each setting: a setting added to the list needs its own, and rows
	// that set it.
	const struct
	{
		Boolean* setting;
		bool Row::*value;
	} columns[] = { { &settings::no_fast_travel_in_interiors, &Row::in_interiors },
		{ &settings::no_fast_travel_outside_ship, &Row::outside_ship } };
	for (const auto& entry : settings::registered)
		ASSERT_TRUE(std::any_of(std::begin(columns), std::end(columns),
			[&](const auto& column) { return column.setting == &entry.setting; }))
			<< "the decision table has no column for " << entry.setting.key()
			<< ": give Row a field for it, name it in columns, and add rows that set it";
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		FakeGame fake;
		game = &fake;
		fake.has_player = row.player == present;
		fake.aboard = row.aboard;
		fake.set_interior(row.interior);
		for (const auto& column : columns)
			column.setting->set_value(row.*column.value);
		settings::publish();
		EXPECT_EQ(plugin::restrict_fast_travel(row.game_allows), row.allowed);
		EXPECT_EQ(fake.player_fetches, row.player_fetches);
		EXPECT_EQ(fake.ship_queries, row.ship_queries);
		// A refusal of the game costs nothing more.
		EXPECT_EQ(fake.file_looks, row.game_allows ? 1 : 0);
	}
}

TEST(Rules, AnInteriorNeedsAParentCellAndOnlyBitZeroOfItsFlags)
{
	FakeGame fake;
	game = &fake;
	// Every other setting off, whatever the test before left.
	for (const auto& entry : settings::registered)
		entry.setting.set_value(false);
	settings::no_fast_travel_in_interiors.set_value(true);
	settings::publish();
	fake.has_cell = false;
	fake.set_interior(true);
	EXPECT_TRUE(plugin::restrict_fast_travel(true)) << "no parent cell";
	fake.has_cell = true;
	fake.set_interior(false);
	EXPECT_TRUE(plugin::restrict_fast_travel(true)) << "every flag but bit 0";
	fake.set_interior(true);
	EXPECT_FALSE(plugin::restrict_fast_travel(true));
}
