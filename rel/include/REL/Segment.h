#pragma once
// A module's sections by kind, taken from its PE section headers.

#include "REL/PE.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace REL
{
	struct Segment
	{
		enum Name : std::size_t
		{
			text_execute,
			idata,
			rdata,
			data,
			pdata,
			tls,
			text_write,
			gfids,
			total
		};

		std::uint64_t module_base = 0;
		std::uint64_t address = 0;
		std::uint64_t size = 0;

		[[nodiscard]] std::uint64_t offset() const noexcept { return address - module_base; }
	};

	using Segments = std::array<Segment, Segment::total>;

	// Fills the segments from the first eight section headers, each taking the first kind
	// whose name is a prefix of the header's and whose required bits are all set.
	Segments segments_from_headers(std::uint64_t base, const SectionHeader* headers, std::size_t count);

	// The segments of a PE image that lies in memory at `base`.
	Segments segments_of_image(std::uint64_t base);

	// The size in memory of the PE image at `base`, from its optional header.
	std::uint64_t image_size_of(std::uint64_t base);
}
