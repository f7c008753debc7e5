// The test each call site passes before it is redirected, over a made-up address space: the
// game's image with its code and data, another plug-in's stub block, and what lies around them.

#include "SFSE/CallSite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace
{
	using SFSE::detail::SiteBytes;
	using win::memory_region;

	constexpr std::uint64_t image = 0x140000000;
	constexpr std::uint64_t code = 0x140001000;  // read-execute up to code_rwx, then read-write-execute
	constexpr std::uint64_t code_rwx = 0x140040000;
	constexpr std::uint64_t data = 0x140080000;  // to the end of the image
	constexpr std::uint64_t image_end = 0x140100000;
	constexpr std::uint64_t other_block = 0x130000000;  // another plug-in's stubs
	constexpr std::uint64_t heap = 0x150000000;         // committed, read-write
	constexpr std::uint64_t unknown = 0x800000000000;   // the query fails from here on

	const SFSE::detail::GameCode game{ { image, image_end }, { code, data } };

	// The address space as win::query_memory would describe it, in address order.
	std::optional<memory_region> query(std::uint64_t at, bool data_executable)
	{
		const memory_region regions[] = {
			{ .base = other_block, .size = 0x10000, .executable = true },
			{ .base = image, .size = code - image },
			{ .base = code, .size = code_rwx - code, .executable = true },
			{ .base = code_rwx, .size = data - code_rwx, .executable = true },
			{ .base = data, .size = image_end - data, .executable = data_executable },
			{ .base = heap, .size = 0x10000 },
		};
		if (at >= unknown)
			return std::nullopt;
		std::uint64_t free_base = 0;
		for (const auto& region : regions) {
			if (at >= region.base && at - region.base < region.size)
				return region;
			if (region.base <= at)
				free_base = region.base + region.size;
		}
		return memory_region{ .base = free_base, .size = 0x1000, .free = true };
	}

	// A call at `site` that leads to `target`.
	SiteBytes call(std::uint64_t site, std::uint64_t target)
	{
		const auto displacement = SFSE::detail::branch_displacement(site, target);
		EXPECT_TRUE(displacement.has_value());
		return SFSE::detail::encode_site(0xE8, displacement.value_or(0));
	}
}

TEST(CallSite, OnlyACallIntoCodeIsRedirected)
{
	constexpr std::uint64_t site = code + 0x1C3;
	const struct
	{
		const char* name;
		std::uint64_t site;
		SiteBytes bytes{};
		bool data_executable = false;
		std::optional<std::uint64_t> callee{};  // when redirected
		std::string found{};                    // when refused
	} rows[] = {
		{ .name = "a call below the site", .site = site, .bytes = call(site, code + 0x10), .callee = code + 0x10 },
		{ .name = "a call above the site", .site = site, .bytes = call(site, code_rwx + 8), .callee = code_rwx + 8 },
		{ .name = "a call whose five bytes span two code regions",
			.site = code_rwx - 2,
			.bytes = call(code_rwx - 2, code),
			.callee = code },
		{ .name = "another plug-in redirected the call first",
			.site = site,
			.bytes = call(site, other_block + 14),
			.callee = other_block + 14 },
		{ .name = "another instruction",
			.site = site,
			.bytes = { 0x48, 0x8B, 0xC4, 0x90, 0x90 },
			.found = "48 8B C4 90 90, which is no call" },
		{ .name = "beyond the image, in free memory",
			.site = image_end + 0x5000,
			.found = "no executable memory there" },
		{ .name = "where the system cannot tell", .site = unknown + 0xC3, .found = "no executable memory there" },
		{ .name = "the last bytes of the code section, running into data",
			.site = data - 2,
			.found = "no executable memory there" },
		{ .name = "executable memory outside the code section",
			.site = other_block + 0x100,
			.bytes = { 0xE8, 0x00, 0x00, 0x00, 0x00 },
			.found = "E8 00 00 00 00 outside the game's code section" },
		{ .name = "a call into the game's data",
			.site = site,
			.bytes = call(site, data + 0x40),
			.found = "E8 78 EE 07 00, a call to 0x140080040, which is not executable code" },
		{ .name = "a call into the game's data, made executable",
			.site = site,
			.bytes = call(site, data + 0x40),
			.data_executable = true,
			.found = "E8 78 EE 07 00, a call to 0x140080040, which is not executable code" },
		{ .name = "a call into the image's headers",
			.site = site,
			.bytes = call(site, image + 0x200),
			.found = "E8 38 F0 FF FF, a call to 0x140000200, which is not executable code" },
		{ .name = "a call into unmapped memory",
			.site = site,
			.bytes = call(site, image_end + 0x5000),
			.found = "E8 38 3E 10 00, a call to 0x140105000, which is not executable code" },
		{ .name = "a call into memory that is not executable",
			.site = site,
			.bytes = call(site, heap),
			.found = "E8 38 EE FF 0F, a call to 0x150000000, which is not executable code" },
	};
	for (const auto& row : rows) {
		bool read = false;
		const auto verdict = SFSE::detail::test_call_site(
			row.site, game, [&](std::uint64_t at) { return query(at, row.data_executable); },
			[&](std::uint64_t at) {
				EXPECT_EQ(at, row.site) << row.name;
				read = true;
				return row.bytes;
			});
		EXPECT_EQ(verdict.callee, row.callee) << row.name;
		EXPECT_EQ(verdict.found, row.found) << row.name;
		// Memory that is not executable may not be readable either.
		EXPECT_EQ(read, row.found != "no executable memory there") << row.name;
	}
}
