// The address library's file format: the header and the records. No Windows calls here.

#include "REL/database.h"

#include "diag/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

namespace REL::database
{
	namespace
	{
		[[noreturn]] void ends_early() { throw std::ios_base::failure("the address library file ends early"); }

		// Every read goes through here, so that a short file throws wherever it ends. Byte by
		// byte through the stream buffer: inline while the buffer holds data, no sentry per field.
		// The failure is thrown here rather than by the stream, so that its type is the one the
		// loader catches whatever the library's ABI.
		template <class T> T read_le(std::istream& in)
		{
			auto& buffer = *in.rdbuf();
			std::uint64_t value = 0;
			for (std::size_t i = 0; i < sizeof(T); ++i) {
				const auto c = buffer.sbumpc();
				if (c == std::istream::traits_type::eof())
					ends_early();
				value |= std::uint64_t{ static_cast<unsigned char>(c) } << (8 * i);
			}
			return static_cast<T>(value);
		}

		// Skips without a buffer of the length: a declared length near 4 GiB just runs into the
		// end of the file.
		void skip(std::istream& in, std::uint64_t count)
		{
			char scratch[4096];
			while (count > 0) {
				const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(count, sizeof scratch));
				if (in.rdbuf()->sgetn(scratch, chunk) != chunk)
					ends_early();
				count -= static_cast<std::uint64_t>(chunk);
			}
		}

		// The ID and offset encodings share their codes; `prev` is the previous ID, or the
		// previous offset's base.
		std::uint64_t decode(std::istream& in, unsigned code, std::uint64_t prev)
		{
			switch (code) {
			case 0: return read_le<std::uint64_t>(in);
			case 1: return prev + 1;
			case 2: return prev + read_le<std::uint8_t>(in);
			case 3: return prev - read_le<std::uint8_t>(in);
			case 4: return prev + read_le<std::uint16_t>(in);
			case 5: return prev - read_le<std::uint16_t>(in);
			case 6: return read_le<std::uint16_t>(in);
			default: return read_le<std::uint32_t>(in);
			}
		}
	}

	void header_t::read(std::istream& in, std::source_location where)
	{
		const auto format_read = read_le<std::uint32_t>(in);
		if (format_read != static_cast<std::uint32_t>(format))
			report_fatal(fmt::format("Unsupported address library format: {}\nCompiled IDDatabase version: {}\nThis "
									 "means this script extender plugin is incompatible with the address library "
									 "available for this version of the game, and thus does not support it.",
							 format_read, format),
				where);

		std::uint32_t parts[4];
		for (auto& part : parts)
			part = read_le<std::uint32_t>(in);

		// The format allows any name length, but nothing uses the name: past 19 bytes it is
		// skipped, never written beyond the field.
		const auto name_length = read_le<std::uint32_t>(in);
		const auto kept = std::min<std::uint32_t>(name_length, sizeof name - 1);
		for (std::uint32_t i = 0; i < kept; ++i)
			name[i] = static_cast<char>(read_le<std::uint8_t>(in));
		name[kept] = '\0';
		skip(in, name_length - kept);

		pointer_size = read_le<std::uint32_t>(in);
		address_count = read_le<std::uint32_t>(in);
		version = { static_cast<std::uint16_t>(parts[0]), static_cast<std::uint16_t>(parts[1]),
			static_cast<std::uint16_t>(parts[2]), static_cast<std::uint16_t>(parts[3]) };
	}

	istream_t::istream_t(std::wstring_view filename, std::source_location where) : _buffer(new char[1 << 16])
	{
		rdbuf()->pubsetbuf(_buffer.get(), 1 << 16);
		open(std::filesystem::path(filename), std::ios::in | std::ios::binary);
		if (!is_open())
			report_fatal("failed to open address library file", where);
	}

	void unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
		std::source_location where)
	{
		const std::uint64_t pointer_size = header.pointer_size;
		std::uint64_t id = 0;
		std::uint64_t offset = 0;
		for (auto& entry : table) {
			const auto type = read_le<std::uint8_t>(in);
			const unsigned id_code = type & 0xF;
			const unsigned offset_code = (type >> 4) & 0x7;
			const bool scaled = (type & 0x80) != 0;
			if (id_code > 7)
				report_fatal("unhandled type", where);

			id = decode(in, id_code, id);
			// A scaled offset is stored divided by the pointer size; with none there is no
			// offset to recover, and dividing would end the process without a word.
			if (scaled && pointer_size == 0)
				report_fatal(fmt::format("Address library pointer size is 0, but its records hold scaled offsets: \n{}",
								 filename),
					where);
			const auto base = scaled ? offset / pointer_size : offset;
			const auto value = decode(in, offset_code, base);
			offset = scaled ? value * pointer_size : value;
			entry = { id, offset };
		}
	}

	void sort_by_id(std::span<mapping_t> table)
	{
		// The real files are written in ID order; checking first spares their sort.
		const auto by_id = [](const mapping_t& a, const mapping_t& b) { return a.id < b.id; };
		if (!std::is_sorted(table.begin(), table.end(), by_id))
			std::sort(table.begin(), table.end(), by_id);
	}

	std::string mapping_name(Version version, std::int32_t platform)
	{
		return fmt::format("CommonLibSF-Offsets-v{}-{}-{}", format, version.to_string("-"), platform);
	}

	std::string addresslib_name(Version version, std::int32_t platform)
	{
		return fmt::format(
			"versionlib-{}{}.bin", version.to_string("-"), platform == 0 ? "" : fmt::format("-{}", platform));
	}

	std::uint64_t find(std::span<const mapping_t> table, std::uint64_t id, std::source_location where)
	{
		const auto it = std::lower_bound(table.begin(), table.end(), id,
			[](const mapping_t& entry, std::uint64_t wanted) { return entry.id < wanted; });
		if (it == table.end() || it->id != id)
			report_fatal(fmt::format("Failed to find the id within the address library: {}\nCompiled IDDatabase "
									 "version: {}\nThis means this script extender plugin is incompatible with the "
									 "address library for this version of the game, and thus does not support it.",
							 id, format),
				where);
		return it->offset;
	}
}
