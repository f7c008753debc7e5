#include "writer.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>

namespace standin::addrlib
{
	namespace
	{
		template <class T> void put(std::string& out, T value)
		{
			for (std::size_t i = 0; i < sizeof(T); ++i)
				out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
		}

		void put_operand(std::string& out, unsigned code, std::uint64_t operand)
		{
			switch (code) {
			case 0: put<std::uint64_t>(out, operand); break;
			case 1: break;
			case 2:
			case 3: put<std::uint8_t>(out, static_cast<std::uint8_t>(operand)); break;
			case 4:
			case 5:
			case 6: put<std::uint16_t>(out, static_cast<std::uint16_t>(operand)); break;
			default: put<std::uint32_t>(out, static_cast<std::uint32_t>(operand)); break;
			}
		}

		struct Choice
		{
			unsigned code;
			std::uint64_t operand;
			unsigned width;
		};

		// The shortest code that gives `value` from `prev`.
		Choice shortest(std::uint64_t prev, std::uint64_t value)
		{
			const std::uint64_t up = value - prev;
			const std::uint64_t down = prev - value;
			if (up == 1)
				return { 1, 0, 0 };
			if (up <= 0xFF)
				return { 2, up, 1 };
			if (down <= 0xFF)
				return { 3, down, 1 };
			if (up <= 0xFFFF)
				return { 4, up, 2 };
			if (down <= 0xFFFF)
				return { 5, down, 2 };
			if (value <= 0xFFFF)
				return { 6, value, 2 };
			if (value <= 0xFFFFFFFF)
				return { 7, value, 4 };
			return { 0, value, 8 };
		}
	}

	std::string header_bytes(const Header& header)
	{
		std::string out;
		put<std::int32_t>(out, header.format);
		for (const auto part : header.version)
			put<std::int32_t>(out, part);
		put<std::uint32_t>(out, header.name_length.value_or(static_cast<std::uint32_t>(header.name.size())));
		out += header.name;
		put<std::uint32_t>(out, header.pointer_size);
		put<std::uint32_t>(out, header.address_count);
		return out;
	}

	std::string record_bytes(std::uint8_t type, std::uint64_t id_operand, std::uint64_t offset_operand)
	{
		std::string out(1, static_cast<char>(type));
		if ((type & 0xF) > 7)
			return out;
		put_operand(out, type & 0xF, id_operand);
		put_operand(out, (type >> 4) & 0x7, offset_operand);
		return out;
	}

	std::string encode_records(std::span<const Entry> entries, std::uint32_t pointer_size)
	{
		std::string out;
		out.reserve(entries.size() * 4);
		std::uint64_t id = 0;
		std::uint64_t offset = 0;
		for (const auto& entry : entries) {
			const auto id_choice = shortest(id, entry.id);
			auto offset_choice = shortest(offset, entry.offset);
			bool scaled = false;
			if (pointer_size != 0 && entry.offset % pointer_size == 0) {
				const auto s = shortest(offset / pointer_size, entry.offset / pointer_size);
				if (s.width < offset_choice.width) {
					offset_choice = s;
					scaled = true;
				}
			}
			const auto type = static_cast<std::uint8_t>(id_choice.code | offset_choice.code << 4 | (scaled ? 0x80 : 0));
			out += record_bytes(type, id_choice.operand, offset_choice.operand);
			id = entry.id;
			offset = entry.offset;
		}
		return out;
	}

	std::string library_bytes(const Library& library)
	{
		auto entries = library.entries;
		if (library.shuffled)
			std::shuffle(entries.begin(), entries.end(), std::mt19937_64(7));

		Header header;
		std::copy(std::begin(library.version), std::end(library.version), header.version);
		header.pointer_size = library.pointer_size;
		header.address_count = static_cast<std::uint32_t>(entries.size());
		auto records = encode_records(entries, library.pointer_size);

		switch (library.damage) {
		case Damage::none: break;
		case Damage::wrong_format: header.format = 1; break;
		case Damage::version_mismatch: header.version[3] += 1; break;
		case Damage::short_header: return header_bytes(header).substr(0, header_bytes(header).size() - 2);
		case Damage::short_record: records.pop_back(); break;
		case Damage::id_encoding_8: {
			if (entries.size() < 2)
				throw std::invalid_argument("id_encoding_8 needs two entries");
			records = encode_records(std::span(entries).first(1), library.pointer_size) + record_bytes(0x08)
				+ encode_records(std::span(entries).subspan(2), library.pointer_size);
			break;
		}
		case Damage::long_name: header.name = std::string(40, 'n'); break;
		case Damage::huge_name_length: header.name_length = 0xFFFFFFF0; break;
		case Damage::pointer_size_0: header.pointer_size = 0; break;
		case Damage::address_count_0:
			header.address_count = 0;
			records.clear();
			break;
		}
		return header_bytes(header) + records;
	}

	std::string file_name(const std::int32_t (&version)[4], Platform platform)
	{
		return "versionlib-" + std::to_string(version[0]) + "-" + std::to_string(version[1]) + "-"
			+ std::to_string(version[2]) + "-" + std::to_string(version[3])
			+ (platform == Platform::steam ? "" : "-" + std::to_string(REL::database::number(platform))) + ".bin";
	}

	std::vector<Entry> filler_entries(std::size_t count, std::uint64_t seed)
	{
		std::mt19937_64 random(seed);
		const auto roll = [&](std::uint64_t n) { return random() % n; };
		std::vector<Entry> entries;
		entries.reserve(count);
		std::uint64_t id = 0;
		std::uint64_t offset = 0x1000;
		for (std::size_t i = 0; i < count; ++i) {
			// Gaps: mostly 1, sometimes under 256, rarely up to 64 Ki, very rarely beyond.
			const auto g = roll(1000);
			id += g < 700 ? 1 : g < 990 ? 2 + roll(254) : g < 999 ? 256 + roll(65000) : 70000 + roll(5000000);
			// Offsets: function sizes, mostly multiples of 8 and small; now and then a jump
			// back, or one far away in another section.
			const auto o = roll(1000);
			if (o < 600)
				offset += 8 * (1 + roll(31));
			else if (o < 900)
				offset += 1 + roll(250);
			else if (o < 980)
				offset += 256 + roll(60000);
			else if (o < 995)
				offset -= std::min<std::uint64_t>(offset, 1 + roll(60000));
			else
				offset = 0x100000 + roll(0x7FFFFFF) * 8;
			entries.push_back({ id, offset });
		}
		return entries;
	}

	void write_file(const std::filesystem::path& path, std::string_view bytes)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		if (!out)
			throw std::runtime_error("cannot write " + path.string());
	}

	std::filesystem::path write_library(const std::filesystem::path& plugins, const Library& library, Platform platform)
	{
		const auto path = plugins / file_name(library.version, platform);
		write_file(path, library_bytes(library));
		return path;
	}

	namespace
	{
		std::filesystem::path write_variant(const std::filesystem::path& plugins, std::span<const Entry> entries,
			Platform platform, Damage damage, bool shuffled = false)
		{
			Library library;
			library.entries.assign(entries.begin(), entries.end());
			library.damage = damage;
			library.shuffled = shuffled;
			return write_library(plugins, library, platform);
		}
	}

	std::filesystem::path write_good(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::none);
	}

	std::filesystem::path write_shuffled(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::none, true);
	}

	std::filesystem::path write_wrong_format(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::wrong_format);
	}

	std::filesystem::path write_version_mismatch(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::version_mismatch);
	}

	std::filesystem::path write_short_header(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::short_header);
	}

	std::filesystem::path write_short_record(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::short_record);
	}

	std::filesystem::path write_id_encoding_8(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::id_encoding_8);
	}

	std::filesystem::path write_long_name(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::long_name);
	}

	std::filesystem::path write_huge_name_length(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::huge_name_length);
	}

	std::filesystem::path write_pointer_size_0(
		const std::filesystem::path& plugins, std::span<const Entry> entries, Platform platform)
	{
		return write_variant(plugins, entries, platform, Damage::pointer_size_0);
	}

	std::filesystem::path write_address_count_0(const std::filesystem::path& plugins, Platform platform)
	{
		return write_variant(plugins, {}, platform, Damage::address_count_0);
	}
}
