#pragma once
// The machine code and address arithmetic behind the trampoline, free of the system and of any
// trampoline's state.

#include "win/memory.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace SFSE::detail
{
	inline constexpr std::size_t stub_size = 14;
	inline constexpr std::size_t site_size = 5;
	inline constexpr std::uint64_t reach = 0x80000000;  // 2 GiB, a rel32's reach either way

	// JMP [rip+0] followed by the absolute destination.
	std::array<std::uint8_t, stub_size> encode_stub(std::uint64_t destination);
	std::array<std::uint8_t, site_size> encode_site(std::uint8_t opcode, std::int32_t displacement);

	// The displacement from the end of a 5-byte instruction at `source` to `target`, or
	// nothing when a rel32 cannot hold it.
	std::optional<std::int32_t> branch_displacement(std::uint64_t source, std::uint64_t target);

	struct SearchBounds
	{
		std::uint64_t min;
		std::uint64_t max;
	};
	SearchBounds search_bounds(std::uint64_t address, std::uint64_t granularity);

	// The region that holds an address, or nothing when the system cannot tell:
	// win::query_memory in the process, made-up address spaces in the tests.
	using QueryMemory = std::function<std::optional<win::memory_region>(std::uint64_t address)>;
	// Tries to reserve bytes at an address and gives the block or null.
	using ReserveAt = std::function<void*(std::uint64_t address, std::uint64_t size)>;

	// Walks the regions upwards from the window's lower bound and reserves at the first
	// granularity-aligned start with room for `size` bytes.
	void* find_free_block(std::uint64_t size, std::uint64_t address, std::uint64_t granularity,
		const QueryMemory& query, const ReserveAt& reserve);
}
