#pragma once
// The layout of a PE image, as far as the readers of one, in memory or in a file, take it.

#include <cstdint>

namespace REL
{
	// A PE section header as it lies in the image (40 bytes).
	struct SectionHeader
	{
		char name[8];
		std::uint32_t virtual_size;
		std::uint32_t virtual_address;
		std::uint32_t size_of_raw_data;
		std::uint32_t pointer_to_raw_data;
		std::uint32_t pointer_to_relocations;
		std::uint32_t pointer_to_linenumbers;
		std::uint16_t number_of_relocations;
		std::uint16_t number_of_linenumbers;
		std::uint32_t characteristics;
	};
	static_assert(sizeof(SectionHeader) == 40);

	// The header fields the readers take.
	namespace pe
	{
		// In the DOS header: the signed 32-bit offset of the NT headers from the image's start.
		inline constexpr std::uint64_t nt_headers_offset = 0x3C;

		// From the NT headers.
		inline constexpr std::uint64_t signature = 0x00;             // u32 "PE\0\0"
		inline constexpr std::uint64_t section_count = 0x06;         // u16
		inline constexpr std::uint64_t optional_header_size = 0x14;  // u16
		inline constexpr std::uint64_t optional_header = 0x18;

		// From the optional header of a 64-bit image.
		inline constexpr std::uint64_t magic = 0x00;          // u16
		inline constexpr std::uint64_t image_base = 0x18;     // u64
		inline constexpr std::uint64_t size_of_image = 0x38;  // u32

		inline constexpr std::uint32_t pe_signature = 0x00004550;
		inline constexpr std::uint16_t magic_64 = 0x20B;

		// From the NT headers too: the section table follows the optional header, whatever its size.
		constexpr std::uint64_t section_table(std::uint16_t optional_size) noexcept
		{
			return optional_header + optional_size;
		}
	}
}
