// The address library: locating the file, decoding its header and records, and the lookup.
// No Windows calls here; the shared mapping and the platform test sit in ID_windows.cpp.

#include "REL/ID.h"

#include "REL/Module.h"
#include "diag/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace REL
{
	namespace
	{
		// Every read goes through here, so that a short file raises the stream's exception
		// wherever it ends. Byte by byte through the stream buffer: inline while the buffer
		// holds data, and no sentry per field.
		template <class T>
		T read_le(std::istream& in)
		{
			auto& buffer = *in.rdbuf();
			std::uint64_t value = 0;
			for (std::size_t i = 0; i < sizeof(T); ++i) {
				const auto c = buffer.sbumpc();
				if (c == std::istream::traits_type::eof()) {
					in.setstate(std::ios::eofbit | std::ios::failbit);
					throw std::ios_base::failure("the address library file ends early");
				}
				value |= std::uint64_t{ static_cast<unsigned char>(c) } << (8 * i);
			}
			return static_cast<T>(value);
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

		std::string to_utf8(std::wstring_view text)
		{
			try {
				const auto u8 = std::filesystem::path(text).u8string();
				return { u8.begin(), u8.end() };
			} catch (const std::exception&) {
				return {};
			}
		}

		std::wstring to_wide(std::string_view utf8)
		{
			try {
				return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
			} catch (const std::exception&) {
				return {};
			}
		}

		const char* platform_name(std::int32_t platform) { return platform == 0 ? "Steam" : "Microsoft Store"; }
	}

	namespace database
	{
		void header_t::read(std::istream& in)
		{
			const auto format_read = read_le<std::uint32_t>(in);
			if (format_read != static_cast<std::uint32_t>(format))
				report_fatal(fmt::format(
					"Unsupported address library format: {}\nCompiled IDDatabase version: {}\nThis means this script extender plugin is incompatible with the address library available for this version of the game, and thus does not support it.",
					format_read, format));

			std::uint32_t parts[4];
			for (auto& part : parts)
				part = read_le<std::uint32_t>(in);

			// The format allows any name length, but nothing uses the name: the rest is skipped
			// unread, so a length near 4 GiB only runs into the end of the file.
			const auto name_length = read_le<std::uint32_t>(in);
			const auto kept = std::min<std::uint32_t>(name_length, sizeof name - 1);
			for (std::uint32_t i = 0; i < kept; ++i)
				name[i] = static_cast<char>(read_le<std::uint8_t>(in));
			name[kept] = '\0';
			if (const auto rest = static_cast<std::streamsize>(name_length - kept); rest > 0) {
				in.ignore(rest);
				if (in.gcount() != rest)
					throw std::ios_base::failure("the address library file ends in its name");
			}

			pointer_size = read_le<std::uint32_t>(in);
			address_count = read_le<std::uint32_t>(in);
			version = { static_cast<std::uint16_t>(parts[0]), static_cast<std::uint16_t>(parts[1]),
				static_cast<std::uint16_t>(parts[2]), static_cast<std::uint16_t>(parts[3]) };
		}

		istream_t::istream_t(std::wstring_view filename)
		{
			// The records are read a byte at a time; a large buffer keeps the file calls few.
			rdbuf()->pubsetbuf(_buffer, sizeof _buffer);
			open(std::filesystem::path(filename), std::ios::in | std::ios::binary);
			if (!is_open())
				report_fatal("failed to open address library file");
		}

		void unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename)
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
					report_fatal("unhandled type");

				id = decode(in, id_code, id);
				// A scaled offset is stored divided by the pointer size; with none there is no
				// offset to recover.
				if (scaled && pointer_size == 0)
					report_fatal(fmt::format("Address library pointer size is 0, but its records hold scaled offsets: \n{}", filename));
				const auto base = scaled ? offset / pointer_size : offset;
				const auto value = decode(in, offset_code, base);
				offset = scaled ? value * pointer_size : value;
				entry = { id, offset };
			}
		}
	}

	IDDatabase& IDDatabase::get()
	{
		// Lives until the plug-in unloads: the hooks read the table until the process ends.
		static IDDatabase instance;
		return instance;
	}

	std::int32_t IDDatabase::platform() { return get()._platform; }

	std::uint64_t IDDatabase::id2offset(std::uint64_t id)
	{
		auto& db = get();
		// Acquire pairs with the release below: a reader that sees the flag sees the whole table.
		if (!db._loaded.load(std::memory_order_acquire)) {
			const std::lock_guard guard(db._lock);
			if (!db._loaded.load(std::memory_order_relaxed)) {
				const auto version = Module::get().version();
				load_file(addresslib_filename(), version);
				db._loaded.store(true, std::memory_order_release);
			}
		}
		return db.lookup(id);
	}

	std::uint64_t IDDatabase::lookup(std::uint64_t id) const
	{
		const auto it = std::lower_bound(_table.begin(), _table.end(), id,
			[](const database::mapping_t& entry, std::uint64_t wanted) { return entry.id < wanted; });
		if (it == _table.end() || it->id != id)
			report_fatal(fmt::format(
				"Failed to find the id within the address library: {}\nCompiled IDDatabase version: {}\nThis means this script extender plugin is incompatible with the address library for this version of the game, and thus does not support it.",
				id, database::format));
		return it->offset;
	}

	std::wstring IDDatabase::addresslib_filename()
	{
		auto& db = get();
		const auto version = Module::get().version().to_string("-");
		const auto name = fmt::format("{}\\versionlib-{}", "Data\\SFSE\\Plugins", version);

		std::error_code error;
		auto path = std::filesystem::current_path(error).wstring();
		if (!path.ends_with(L'\\'))
			path += L'\\';
		path.append(name.begin(), name.end());

		db._platform = detail::steam_client_loaded() ? 0 : 1;
		if (db._platform != 0) {
			const auto suffix = fmt::format("-{}", db._platform);
			path.append(suffix.begin(), suffix.end());
		}
		path += L".bin";

		// The path goes to the box as UTF-8: a folder name outside the code page must still show.
		if (!std::filesystem::exists(path, error))
			report_fatal(fmt::format("Failed to find address library file: \n{}", to_utf8(path)));
		return path;
	}

	void IDDatabase::unpack_file(std::istream& in, const database::header_t& header, std::string_view filename)
	{
		database::unpack_records(in, header, get()._table, filename);
	}

	bool IDDatabase::load_file(std::wstring_view filename, Version version)
	{
		auto& db = get();
		database::istream_t in(filename);
		try {
			in.exceptions(std::ios::eofbit | std::ios::failbit | std::ios::badbit);
			database::header_t header;
			header.read(in);
			if (header.version != version)
				report_fatal(fmt::format("Address library version mismatch.\nRead-in: {}", header.version.to_string(".")));

			const auto name = to_wide(fmt::format("CommonLibSF-Offsets-v{}-{}-{}", database::format, version.to_string("-"), db._platform));
			if (name.empty())
				report_fatal("Failed to generate memory map name.");
			const std::uint64_t size = std::uint64_t{ header.address_count } * sizeof(database::mapping_t);
			const auto table_in = [&](const detail::SharedMapping& mapping) {
				return std::span(static_cast<database::mapping_t*>(mapping.view()), header.address_count);
			};

			// Another plug-in of the process has unpacked this file already: its table is final.
			db._mapping = {};
			db._mapping = detail::SharedMapping::open(name, size);
			if (db._mapping) {
				db._table = table_in(db._mapping);
				return true;
			}

			db._mapping = {};
			db._mapping = detail::SharedMapping::open_or_create(name, size);
			if (!db._mapping)
				report_fatal("failed to create shared mapping");
			db._table = table_in(db._mapping);
			unpack_file(in, header, to_utf8(filename));

			const auto by_id = [](const database::mapping_t& a, const database::mapping_t& b) { return a.id < b.id; };
			if (!std::is_sorted(db._table.begin(), db._table.end(), by_id))
				std::sort(db._table.begin(), db._table.end(), by_id);
			return true;
		} catch (const std::system_error&) {
			auto path = to_utf8(filename);
			if (path.empty())
				path = "<unknown filename>";
			report_fatal(fmt::format(
				"Failed to locate an appropriate address library with the path: {}\nThis means you are either missing the address library for this specific version of the game or running on unsupported platform.\nPlease continue to the mod page for address library to download an appropriate version or platform. \nIf one is not available, then it is likely that address library has not yet added support for this version of the game or this platform.\nCurrent version: {}\nCurrent platform: {}",
				path, version.to_string("."), platform_name(db._platform)));
		}
	}
}
