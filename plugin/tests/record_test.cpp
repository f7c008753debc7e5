// The host record's version words and the game versions the host loads the plug-in on.

#include "plugin/record.h"

#include <gtest/gtest.h>

// Tables of literal values check the version number and record word made for a release, and which
// game versions are accepted. Each row goes through one call and is compared with its literals.
// The two tests share no state, so their order does not matter.
TEST(PluginVersion, EachReleasePacksAsTheHostShowsItAndLogsItsNumber)
{
	struct Case
	{
		std::uint16_t major, minor, patch;
		// Major * 10000 + minor * 100 + patch: 1.12.345 gives 10000 + 1200 + 345 = 11545, the
		// patch running into the minor's digits.
		std::uint32_t number;
		// Major from bit 24, minor from bit 16, patch from bit 4: 1.12.345 gives 0x010C1590, as
		// 345 is 0x159. Only 1.0.0 departs from this, with 0x10000000 instead of 0x01000000.
		std::uint32_t packed;
	};
	const Case cases[] = {
		// The published first release keeps its record word.
		{ .major = 1, .minor = 0, .patch = 0, .number = 10000, .packed = 0x10000000 },
		{ .major = 1, .minor = 0, .patch = 1, .number = 10001, .packed = 0x01000010 },
		{ .major = 1, .minor = 2, .patch = 0, .number = 10200, .packed = 0x01020000 },
		{ .major = 1, .minor = 3, .patch = 0, .number = 10300, .packed = 0x01030000 },
		{ .major = 2, .minor = 0, .patch = 1, .number = 20001, .packed = 0x02000010 },
		{ .major = 0, .minor = 9, .patch = 0, .number = 900, .packed = 0x00090000 },
		{ .major = 1, .minor = 12, .patch = 345, .number = 11545, .packed = 0x010C1590 },
	};
	for (const auto& c : cases) {
		const auto version = plugin::plugin_version(c.major, c.minor, c.patch);
		EXPECT_EQ(version.number, c.number) << c.major << '.' << c.minor << '.' << c.patch;
		EXPECT_EQ(version.packed, c.packed) << c.major << '.' << c.minor << '.' << c.patch;
	}
}

TEST(HostRule, LoadsOnlyOnGamesWithTheDeclaredStructureLayout)
{
	struct Case
	{
		REL::Version game;
		bool loads;
	};
	const Case cases[] = {
		{ .game = { 1, 7, 23, 0 }, .loads = false },
		{ .game = { 1, 7, 36, 0 }, .loads = false },
		{ .game = { 1, 8, 83, 0 }, .loads = false },
		{ .game = { 1, 8, 85, 9 }, .loads = false },
		{ .game = { 1, 8, 86, 0 }, .loads = true },
		{ .game = { 1, 9, 51, 0 }, .loads = true },
		{ .game = { 1, 10, 31, 0 }, .loads = true },
		{ .game = { 1, 10, 32, 0 }, .loads = true },
		{ .game = { 1, 11, 36, 0 }, .loads = true },
		{ .game = { 1, 14, 69, 15 }, .loads = true },
		{ .game = { 1, 14, 70, 0 }, .loads = false },
		{ .game = { 1, 14, 74, 0 }, .loads = false },
		{ .game = { 1, 15, 222, 0 }, .loads = false },
		{ .game = { 1, 16, 244, 0 }, .loads = false },
		{ .game = { 2, 0, 0, 0 }, .loads = false },
		// A minor part compares as a number, not as text.
		{ .game = { 1, 9, 0, 0 }, .loads = true },
		{ .game = { 1, 100, 0, 0 }, .loads = false },
	};
	for (const auto& c : cases)
		EXPECT_EQ(plugin::host_loads_on(c.game), c.loads) << c.game.to_string(".");
}
