#include "REL/Module.h"

#include <algorithm>
#include <cstring>

namespace REL
{
	namespace
	{
		struct Kind
		{
			std::string_view name;
			std::uint32_t required;
		};

		constexpr std::uint32_t mem_execute = 0x20000000;
		constexpr std::uint32_t mem_write = 0x80000000;

		// Index order matters: a .text both executable and writable fills only text_execute.
		constexpr Kind kinds[Segment::total] = {
			{ ".text", mem_execute },
			{ ".idata", 0 },
			{ ".rdata", 0 },
			{ ".data", 0 },
			{ ".pdata", 0 },
			{ ".tls", 0 },
			{ ".text", mem_write },
			{ ".gfids", 0 },
		};
	}

	std::array<Segment, Segment::total> segments_from_headers(std::uint64_t base, const SectionHeader* headers, std::size_t count)
	{
		std::array<Segment, Segment::total> segments{};
		for (std::size_t i = 0; i < std::min<std::size_t>(count, 8); ++i) {
			const auto& header = headers[i];
			for (std::size_t k = 0; k < Segment::total; ++k) {
				// A prefix match: ".textbss" is taken for ".text".
				const auto& kind = kinds[k];
				if (std::memcmp(header.name, kind.name.data(), kind.name.size()) == 0 &&
					(header.characteristics & kind.required) == kind.required) {
					segments[k] = { base, base + header.virtual_address, header.virtual_size };
					break;
				}
			}
		}
		return segments;
	}
}
