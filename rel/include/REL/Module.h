#pragma once
// Where the game's executable lies in memory, its sections by kind, and its version.

#include "REL/Version.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

	// The PE header fields that the readers of an image, in memory or in a file, take.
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

	using Segments = std::array<Segment, Segment::total>;

	// Fills the segments from the first eight section headers, each taking the first kind
	// whose name is a prefix of the header's and whose required bits are all set.
	Segments segments_from_headers(std::uint64_t base, const SectionHeader* headers, std::size_t count);

	// The segments of a PE image that lies in memory at `base`.
	Segments segments_of_image(std::uint64_t base);

	// The size in memory of the PE image at `base`, from its optional header.
	std::uint64_t image_size_of(std::uint64_t base);

	// The product version under "\StringFileInfo\040904B0\ProductVersion" of any file, or
	// nothing when it has none. Throws as parse_version does.
	std::optional<Version> read_product_version(const std::wstring& filename);

	class Module
	{
	public:
		// The game executable's module, built on the first request.
		static const Module& get();

		[[nodiscard]] std::uint64_t base() const noexcept { return _base; }
		[[nodiscard]] const Segment& segment(Segment::Name kind) const noexcept { return _segments[kind]; }
		[[nodiscard]] Version version() const noexcept { return _version; }
		[[nodiscard]] const std::wstring& filename() const noexcept { return _filename; }

		explicit Module(std::uint64_t base);

	private:
		std::uint64_t _base = 0;
		Segments _segments{};
		Version _version{};
		std::wstring _filename;
	};
}

// The executable's full path as UTF-8, for the texts that show it, or "[ProcessHost]" when it
// cannot be queried.
std::string_view process_path();
