// The trampoline's machine code and address arithmetic, free of the system: they run in the
// sanitizer build as well.

#include "SFSE/TrampolineCode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
	using Bytes = std::vector<std::uint8_t>;

	std::uint64_t address_of(const void* p) { return reinterpret_cast<std::uint64_t>(p); }
}

TEST(TrampolineCode, StubCarriesTheAbsoluteDestination)
{
	const auto stub = SFSE::detail::encode_stub(0x00007FF812345678);
	EXPECT_EQ(Bytes(stub.begin(), stub.end()),
		(Bytes{ 0xFF, 0x25, 0x00, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0xF8, 0x7F, 0x00, 0x00 }));
}

TEST(TrampolineCode, DisplacementMustFitARel32)
{
	struct Row
	{
		const char* name;
		std::int64_t distance;  // from the end of the instruction
		bool fits;
	};
	const Row rows[] = {
		{ "zero", 0, true },
		{ "largest forward", 2147483647, true },
		{ "one past forward", 2147483648, false },
		{ "largest backward", -2147483648LL, true },
		{ "one past backward", -2147483649LL, false },
		{ "far backward", -0x100000000LL, false },
	};
	for (const std::uint64_t source : { 0x140001000ULL, 0x7FF600000000ULL }) {
		for (const auto& row : rows) {
			const auto got
				= SFSE::detail::branch_displacement(source, source + 5 + static_cast<std::uint64_t>(row.distance));
			ASSERT_EQ(got.has_value(), row.fits) << row.name;
			if (row.fits) {
				EXPECT_EQ(*got, row.distance) << row.name;
			}
		}
	}
	const auto site = SFSE::detail::encode_site(0xE8, -2);
	EXPECT_EQ(Bytes(site.begin(), site.end()), (Bytes{ 0xE8, 0xFE, 0xFF, 0xFF, 0xFF }));
}

TEST(TrampolineCode, SearchWindowIsTwoGiBEitherWayOnGranularity)
{
	struct Row
	{
		const char* name;
		std::uint64_t address;
		std::uint64_t min;
		std::uint64_t max;
	};
	const Row rows[] = {
		{ "game image", 0x140123456, 0xC0130000, 0x1C0120000 },
		{ "low address starts at zero", 0x7FFFFFFF, 0, 0xFFFF0000 },
		{ "exactly 2 GiB", 0x80000000, 0, 0x100000000 },
		{ "just below the top threshold", 0xFFFFFFFF7FFFFFFE, 0xFFFFFFFF00000000, 0xFFFFFFFFFFFF0000 },
		{ "top threshold", 0xFFFFFFFF7FFFFFFF, 0xFFFFFFFF00000000, 0xFFFFFFFFFFFFFFFF },
		{ "top of the address space", 0xFFFFFFFFFFFFFFFF, 0xFFFFFFFF80000000, 0xFFFFFFFFFFFFFFFF },
	};
	for (const auto& row : rows) {
		const auto got = SFSE::detail::search_bounds(row.address, 0x10000);
		EXPECT_EQ(got.min, row.min) << row.name;
		EXPECT_EQ(got.max, row.max) << row.name;
	}
}

TEST(TrampolineCode, SearchTakesTheFirstAlignedStartWithRoom)
{
	struct Region
	{
		std::uint64_t base;
		std::uint64_t size;
		bool free;
	};
	struct Row
	{
		const char* name;
		std::uint64_t address;
		std::vector<Region> regions;         // in address order, covering the window
		std::vector<std::uint64_t> refused;  // reservations that fail
		std::uint64_t expected;              // 0: none
		std::vector<std::uint64_t> tried;
	};
	constexpr std::uint64_t g = 0x10000;
	const Row rows[] = {
		{ "aligned start too close to the region's end is skipped", 0x80000000,
			{ { 0, 0x2FFC0, false }, { 0x2FFC0, 0x40 + 0x3F, true }, { 0x30000 + 0x3F, 0x1, false },
				{ 0x30040, 0x10000 - 0x40, false }, { 0x40000, 0x10000, true } },
			{}, 0x40000, { 0x40000 } },
		{ "exactly the size after the aligned start fits", 0x80000000,
			{ { 0, 0x2FFC0, false }, { 0x2FFC0, 0x40 + 0x40, true }, { 0x30040, 0x1000, false } }, {}, 0x30000,
			{ 0x30000 } },
		{ "aligned start beyond the region is skipped", 0x80000000,
			{ { 0, 0x20010, false }, { 0x20010, 0x20, true }, { 0x20030, 0xFFD0, false }, { 0x30000, g, true } }, {},
			0x30000, { 0x30000 } },
		{ "a refused reservation goes on to the next region", 0x80000000,
			{ { 0, g, true }, { g, g, false }, { 2 * g, g, true } }, { 0 }, 2 * g, { 0, 2 * g } },
		{ "the search starts at the window's lower bound", 0x180000000, { { 0x100000000, g, true } }, {}, 0x100000000,
			{ 0x100000000 } },
		{ "nothing free within the window", 0x80000000, { { 0, 0x100000000, false } }, {}, 0, {} },
		{ "the region holding the upper bound is the last", 0x80000000,
			{ { 0, 0xFFFF0000, false }, { 0xFFFF0000, 0x20000, false }, { 0x100010000, g, true } }, {}, 0, {} },
		{ "a failed query ends the search", 0x80000000, { { 0, g, false } }, {}, 0, {} },
	};
	for (const auto& row : rows) {
		std::vector<std::uint64_t> tried;
		const auto query = [&](std::uint64_t at) -> std::optional<win::memory_region> {
			for (const auto& r : row.regions)
				if (at >= r.base && at - r.base < r.size)
					return win::memory_region{ .base = r.base, .size = r.size, .free = r.free };
			return std::nullopt;
		};
		const auto reserve = [&](std::uint64_t at, std::uint64_t) -> void* {
			tried.push_back(at);
			for (const auto r : row.refused)
				if (r == at)
					return nullptr;
			return reinterpret_cast<void*>(at);
		};
		const auto* got = SFSE::detail::find_free_block(64, row.address, g, query, reserve);
		EXPECT_EQ(address_of(got), row.expected) << row.name;
		EXPECT_EQ(tried, row.tried) << row.name;
	}
}
