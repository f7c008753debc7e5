#pragma once
// Writes address-library files as the real ones are laid out (format 2, little-endian), and
// damaged variants of them. Platform-free, shared by the tests, the stand-in game and the
// benchmarks.

#include "orvelline/names.h"
#include "REL/Platform.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin::addrlib
{
	using orvelline::names::game_version;
	using REL::database::Platform;

	struct Entry
	{
		std::uint64_t id;
		std::uint64_t offset;
		friend bool operator==(const Entry&, const Entry&) = default;
	};

	struct Header
	{
		std::int32_t format = 2;
		std::int32_t version[4] = { game_version[0], game_version[1], game_version[2], game_version[3] };
		std::string name = "rel/" + std::string(orvelline::names::game_version_text);
		std::optional<std::uint32_t> name_length;  // the declared length, when it is to lie
		std::uint32_t pointer_size = 8;
		std::uint32_t address_count = 0;
	};

	std::string header_bytes(const Header& header);

	// One record: the type byte, then the ID operand and the offset operand in the widths
	// their codes give (none for code 1).
	std::string record_bytes(std::uint8_t type, std::uint64_t id_operand = 0, std::uint64_t offset_operand = 0);

	// Records for the entries in the given order, each in the shortest encoding, scaled when
	// that is shorter, as the real files are written.
	std::string encode_records(std::span<const Entry> entries, std::uint32_t pointer_size = 8);

	enum class Damage
	{
		none,
		wrong_format,      // format 1
		version_mismatch,  // the build part one higher
		short_header,      // ends inside the address count
		short_record,      // ends inside the last record, one byte short
		id_encoding_8,     // the second record's type byte has ID code 8
		long_name,         // a 40-byte name
		huge_name_length,  // declares a name of 0xFFFFFFF0 bytes
		pointer_size_0,    // pointer size 0 while records are scaled (entries like the filler's have some)
		address_count_0,   // no records
	};

	struct Library
	{
		std::int32_t version[4] = { game_version[0], game_version[1], game_version[2], game_version[3] };
		std::vector<Entry> entries;
		std::uint32_t pointer_size = 8;
		bool shuffled = false;  // records out of ID order
		Damage damage = Damage::none;
	};

	std::string library_bytes(const Library& library);

	// "versionlib-1-10-32-0.bin", with "-1" before ".bin" on the Microsoft Store.
	std::string file_name(const std::int32_t (&version)[4], Platform platform);

	// Filler entries in the real files' style: ascending IDs with mostly small gaps, offsets
	// mostly ascending and often multiples of 8, with enough variety to use every encoding.
	std::vector<Entry> filler_entries(std::size_t count, std::uint64_t seed = 1);

	void write_file(const std::filesystem::path& path, std::string_view bytes);

	// Writes the library into a game's plug-in folder (a game folder's Data\SFSE\Plugins) under
	// the name the game's platform looks for, and returns its path.
	std::filesystem::path write_library(
		const std::filesystem::path& plugins, const Library& library, Platform platform = Platform::steam);

	// One function per variant, for version 1.10.32.0 and a pointer size of 8.
	std::filesystem::path write_good(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_shuffled(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_wrong_format(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_version_mismatch(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_short_header(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_short_record(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_id_encoding_8(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_long_name(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_huge_name_length(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_pointer_size_0(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform = Platform::steam);
	std::filesystem::path write_address_count_0(
		const std::filesystem::path& plugins, Platform platform = Platform::steam);
}
