// The trampoline's encodings and its search arithmetic, without the system.

#include "SFSE/TrampolineCode.h"

#include <limits>

namespace SFSE::detail
{
	namespace
	{
		std::uint64_t align_up(std::uint64_t value, std::uint64_t granularity)
		{
			return (value + granularity - 1) / granularity * granularity;
		}

		std::uint64_t align_down(std::uint64_t value, std::uint64_t granularity)
		{
			return value / granularity * granularity;
		}
	}

	std::array<std::uint8_t, stub_size> encode_stub(std::uint64_t destination)
	{
		std::array<std::uint8_t, stub_size> stub{ 0xFF, 0x25, 0, 0, 0, 0 };
		for (std::size_t i = 0; i < 8; ++i)
			stub[6 + i] = static_cast<std::uint8_t>(destination >> (8 * i));
		return stub;
	}

	std::array<std::uint8_t, site_size> encode_site(std::uint8_t opcode, std::int32_t displacement)
	{
		const auto bits = static_cast<std::uint32_t>(displacement);
		return { opcode, static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
			static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24) };
	}

	std::optional<std::int32_t> branch_displacement(std::uint64_t source, std::uint64_t target)
	{
		// Unsigned wrap-around, read as two's complement, is the signed distance.
		const auto distance = static_cast<std::int64_t>(target - (source + site_size));
		if (distance < std::numeric_limits<std::int32_t>::min() || distance > std::numeric_limits<std::int32_t>::max())
			return std::nullopt;
		return static_cast<std::int32_t>(distance);
	}

	SearchBounds search_bounds(std::uint64_t address, std::uint64_t granularity)
	{
		constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
		return {
			address >= reach ? align_up(address - reach, granularity) : 0,
			address < top - reach ? align_down(address + reach, granularity) : top,
		};
	}

	void* find_free_block(std::uint64_t size, std::uint64_t address, std::uint64_t granularity,
		const QueryMemory& query, const ReserveAt& reserve)
	{
		auto [min, max] = search_bounds(address, granularity);
		do {
			const auto region = query(min);
			if (!region)
				return nullptr;
			if (region->free) {
				// The aligned start counted from the region's base, so that no sum can wrap.
				const std::uint64_t misalignment = region->base % granularity;
				const std::uint64_t gap = misalignment ? granularity - misalignment : 0;
				if (gap < region->size && region->size - gap >= size) {
					if (void* block = reserve(region->base + gap, size))
						return block;
				}
			}
			const std::uint64_t next = region->base + region->size;
			// A region that does not move the walk forward (empty, or ending at the top of the
			// address space) would make it loop for ever.
			if (next <= min)
				return nullptr;
			min = next;
		} while (min < max);
		return nullptr;
	}
}
