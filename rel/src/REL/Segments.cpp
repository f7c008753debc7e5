#include "REL/Segment.h"

#include <algorithm>
#include <cstring>
#include <string_view>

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

	Segments segments_from_headers(std::uint64_t base, const SectionHeader* headers, std::size_t count)
	{
		Segments segments{};
		// No more headers are looked at than there are kinds, even in an image with more.
		for (std::size_t i = 0; i < std::min<std::size_t>(count, Segment::total); ++i) {
			const auto& header = headers[i];
			for (std::size_t k = 0; k < Segment::total; ++k) {
				// A prefix match: ".textbss" is taken for ".text".
				const auto& kind = kinds[k];
				if (std::memcmp(header.name, kind.name.data(), kind.name.size()) == 0
					&& (header.characteristics & kind.required) == kind.required) {
					segments[k] = { base, base + header.virtual_address, header.virtual_size };
					break;
				}
			}
		}
		return segments;
	}

	namespace
	{
		void read(const std::byte* at, auto& field) { std::memcpy(&field, at, sizeof field); }

		const std::byte* nt_headers(std::uint64_t base)
		{
			const auto* image = reinterpret_cast<const std::byte*>(base);
			std::int32_t nt_offset = 0;
			read(image + pe::nt_headers_offset, nt_offset);
			return image + nt_offset;
		}
	}

	Segments segments_of_image(std::uint64_t base)
	{
		const auto* nt = nt_headers(base);
		std::uint16_t section_count = 0;
		std::uint16_t optional_size = 0;
		read(nt + pe::section_count, section_count);
		read(nt + pe::optional_header_size, optional_size);
		// The headers need not be aligned in a crafted image: copy out the first eight.
		SectionHeader headers[Segment::total];
		const auto count = std::min<std::size_t>(section_count, Segment::total);
		std::memcpy(headers, nt + pe::section_table(optional_size), count * sizeof(SectionHeader));
		return segments_from_headers(base, headers, count);
	}

	std::uint64_t image_size_of(std::uint64_t base)
	{
		std::uint32_t size = 0;
		read(nt_headers(base) + pe::optional_header + pe::size_of_image, size);
		return size;
	}
}
