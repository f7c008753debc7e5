// The address library's file format: the header and the records. No Windows calls here.

#include "REL/database.h"

#include "diag/report.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

namespace REL::database
{
	namespace
	{
		[[noreturn]] void ends_early() { throw short_read(); }

		// Every field of the header is read through here, so that a short file throws wherever
		// it ends.
		template <class T> T read_le(reader& in)
		{
			std::uint8_t bytes[sizeof(T)];
			if (in.read(bytes, sizeof bytes) != sizeof bytes)
				ends_early();
			std::uint64_t value = 0;
			for (std::size_t i = 0; i < sizeof(T); ++i)
				value |= std::uint64_t{ bytes[i] } << (8 * i);
			return static_cast<T>(value);
		}

		// Skips without a buffer of the length: a declared length near 4 GiB just runs into the
		// end of the file.
		void skip(reader& in, std::uint64_t count)
		{
			std::uint8_t scratch[4096];
			while (count > 0) {
				const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
				if (in.read(scratch, chunk) != chunk)
					ends_early();
				count -= chunk;
			}
		}

		// The ID and offset encodings share their codes; each code's operand width and how it
		// combines the operand with `prev` (the previous ID, or the previous offset's base):
		// (prev & keep) + (operand ^ negate) - negate + plus, where negate is 0 or all ones.
		struct Code
		{
			std::uint64_t mask, keep, negate, plus;
			std::uint8_t width;
		};
		constexpr std::uint64_t all = ~std::uint64_t{ 0 };
		constexpr Code codes[8] = {
			{ all, 0, 0, 0, 8 },
			{ 0, all, 0, 1, 0 },
			{ 0xFF, all, 0, 0, 1 },
			{ 0xFF, all, all, 0, 1 },
			{ 0xFFFF, all, 0, 0, 2 },
			{ 0xFFFF, all, all, 0, 2 },
			{ 0xFFFF, 0, 0, 0, 2 },
			{ 0xFFFFFFFF, 0, 0, 0, 4 },
		};
		constexpr std::size_t longest_record = 1 + 8 + 8;

		// Without branches: the codes of neighbouring records follow no pattern a predictor learns.
		constexpr std::uint64_t apply(const Code& code, std::uint64_t prev, std::uint64_t operand)
		{
			return (prev & code.keep) + (operand ^ code.negate) - code.negate + code.plus;
		}

		// Each type byte's whole record length, or 0 for a record only the careful path decodes:
		// an invalid ID code, and without `scaled` a scaled offset.
		constexpr std::array<std::uint8_t, 256> record_lengths(bool scaled)
		{
			std::array<std::uint8_t, 256> lengths{};
			for (unsigned type = 0; type < 256; ++type)
				if ((type & 0xF) <= 7 && (scaled || (type & 0x80) == 0))
					lengths[type]
						= static_cast<std::uint8_t>(1 + codes[type & 0x7].width + codes[(type >> 4) & 0x7].width);
			return lengths;
		}
		constexpr auto lengths_with_scaled = record_lengths(true);
		constexpr auto lengths_without_scaled = record_lengths(false);

		std::uint64_t load_u64(const std::uint8_t* at) noexcept
		{
			std::uint64_t word;
			std::memcpy(&word, at, sizeof word);
			return word;
		}

		// What carries from one record to the next, and where the next one goes.
		struct Cursor
		{
			mapping_t* out;
			std::uint64_t id = 0;
			std::uint64_t offset = 0;
			bool ascending = true;
		};

		// Decodes records from `next` while a whole record of the longest kind lies before `end`,
		// the table has room and the type is one `lengths` allows; answers where it stopped. The
		// state stays in locals, and only 8-byte loads read the operands. A scaled offset is stored
		// divided by the pointer size, here 1 << `shift`: the shift is masked to 0 for an unscaled
		// record, so that a mix of the two costs no branch.
		const std::uint8_t* decode_run(const std::uint8_t* next, const std::uint8_t* end, mapping_t* out_end,
			const std::array<std::uint8_t, 256>& lengths, unsigned shift, Cursor& cursor) noexcept
		{
			if (end - next < std::ptrdiff_t{ longest_record })
				return next;
			const auto last_start = end - longest_record;
			auto out = cursor.out;
			auto id = cursor.id;
			auto offset = cursor.offset;
			bool ascending = cursor.ascending;
			while (next <= last_start && out != out_end) {
				const unsigned type = *next;
				const unsigned length = lengths[type];
				if (length == 0)
					break;
				const auto& id_code = codes[type & 0x7];
				const auto& offset_code = codes[(type >> 4) & 0x7];
				const auto id_operand = load_u64(next + 1) & id_code.mask;
				const auto offset_operand = load_u64(next + 1 + id_code.width) & offset_code.mask;
				const auto previous_id = id;
				id = apply(id_code, id, id_operand);
				ascending &= previous_id < id;
				const unsigned by = shift & (0u - (type >> 7));
				offset = apply(offset_code, offset >> by, offset_operand) << by;
				*out++ = { id, offset };
				next += length;
			}
			cursor = { out, id, offset, ascending };
			return next;
		}

		// Holds the records' bytes read from the reader ahead of decoding. It never takes more
		// than the records still to come surely hold (at least one byte each), so a good file
		// leaves the reader just past its last record; a report gives the bytes after the failing
		// point back first, so every outcome leaves the reader where a byte-by-byte reading does.
		class RecordBlock
		{
		public:
			// No larger than the records can fill, a byte each at the least.
			RecordBlock(reader& in, std::uint64_t records)
				: _source(in),
				  // A reader that cannot give bytes back is read byte by byte.
				  _capacity(_source.can_go_back()
						  ? static_cast<std::size_t>(std::min<std::uint64_t>(records, 256 * 1024))
						  : 0),
				  _bytes(new std::uint8_t[std::max(_capacity, longest_record)])
			{ }

			// Tops the block up while fewer bytes than the longest record are left in it.
			void top_up(std::uint64_t records_left)
			{
				const std::size_t left = _end - _next;
				if (left >= longest_record || records_left <= left)
					return;
				std::memmove(_bytes.get(), _next, left);
				const auto wanted = std::min<std::uint64_t>(_capacity - std::min(_capacity, left), records_left - left);
				_next = _bytes.get();
				_end = _next + left;
				if (wanted > 0)
					_end += _source.read(_bytes.get() + left, static_cast<std::size_t>(wanted));
			}

			// The fast path decodes straight from the held bytes and says how far it came.
			[[nodiscard]] const std::uint8_t* next() const noexcept { return _next; }
			[[nodiscard]] const std::uint8_t* end() const noexcept { return _end; }
			void consumed_to(const std::uint8_t* next) noexcept { _next = next; }

			// The careful path, for the last bytes of a block and of the file and the rare
			// records: the block's bytes, then the reader's, one at a time.
			std::uint8_t byte()
			{
				if (_next != _end)
					return *_next++;
				std::uint8_t next;
				if (_source.read(&next, 1) != 1)
					ends_early();
				return next;
			}
			std::uint64_t operand(const Code& code)
			{
				std::uint64_t value = 0;
				for (unsigned i = 0; i < code.width; ++i)
					value |= std::uint64_t{ byte() } << (8 * i);
				return value;
			}

			// Before a report: the bytes after the failing point go back to the reader.
			void give_back()
			{
				if (_next != _end)
					_source.back(static_cast<std::size_t>(_end - _next));
				_next = _end;
			}

		private:
			reader& _source;
			std::size_t _capacity;
			// On the heap: the loading thread is the host's.
			std::unique_ptr<std::uint8_t[]> _bytes;
			const std::uint8_t* _next = _bytes.get();
			const std::uint8_t* _end = _bytes.get();
		};

		// One record the careful way, with every report the records can give.
		void decode_one(RecordBlock& block, std::uint64_t pointer_size, Cursor& cursor, std::string_view filename,
			const std::source_location& where)
		{
			const auto type = block.byte();
			if ((type & 0xF) > 7) {
				block.give_back();
				report_fatal("unhandled type", where);
			}
			const auto& id_code = codes[type & 0x7];
			const auto previous_id = cursor.id;
			cursor.id = apply(id_code, cursor.id, block.operand(id_code));
			cursor.ascending &= previous_id < cursor.id;
			const bool scaled = (type & 0x80) != 0;
			// With no pointer size there is no offset to recover, and dividing would end the
			// process without a word.
			if (scaled && pointer_size == 0) {
				block.give_back();
				report_fatal(fmt::format("Address library pointer size is 0, but its records hold scaled offsets: \n{}",
								 filename),
					where);
			}
			const auto& offset_code = codes[(type >> 4) & 0x7];
			const auto base = scaled ? cursor.offset / pointer_size : cursor.offset;
			const auto value = apply(offset_code, base, block.operand(offset_code));
			cursor.offset = scaled ? value * pointer_size : value;
			*cursor.out++ = { cursor.id, cursor.offset };
		}

		void decode_all(RecordBlock& block, Cursor& cursor, mapping_t* out_end,
			const std::array<std::uint8_t, 256>& lengths, unsigned shift, std::uint64_t pointer_size,
			std::string_view filename, const std::source_location& where)
		{
			while (cursor.out != out_end) {
				block.top_up(static_cast<std::uint64_t>(out_end - cursor.out));
				block.consumed_to(decode_run(block.next(), block.end(), out_end, lengths, shift, cursor));
				// The block's end, a rare record or the file's last bytes.
				if (cursor.out != out_end)
					decode_one(block, pointer_size, cursor, filename, where);
			}
		}

		// Decodes body.size() records into the body, then, given `last`, one more into it; answers
		// whether each ID came out greater than the one before.
		bool decode(reader& in, const header_t& header, std::span<mapping_t> body, mapping_t* last,
			std::string_view filename, const std::source_location& where)
		{
			static_assert(
				std::endian::native == std::endian::little, "the operands are loaded as they lie in the file");
			const std::uint64_t pointer_size = header.pointer_size;
			RecordBlock block(in, body.size() + (last ? 1 : 0));
			Cursor cursor{ body.data() };
			// The files use a power of two. Any other pointer size, and none, leaves the scaled
			// records to the careful path, which divides or reports.
			if (std::has_single_bit(pointer_size))
				decode_all(block, cursor, body.data() + body.size(), lengths_with_scaled,
					static_cast<unsigned>(std::countr_zero(pointer_size)), pointer_size, filename, where);
			else
				decode_all(
					block, cursor, body.data() + body.size(), lengths_without_scaled, 0, pointer_size, filename, where);
			if (last) {
				cursor.out = last;
				decode_one(block, pointer_size, cursor, filename, where);
			}
			return cursor.ascending;
		}

		constexpr auto by_id = [](const mapping_t& a, const mapping_t& b) { return a.id < b.id; };

		// Sorts the body and `last` together, the greatest ID into `last`, never writing beyond
		// the body; then reports an ID held twice: no library holds one twice, and a lookup could
		// answer with either offset.
		void sort_holding_last(
			std::span<mapping_t> body, mapping_t& last, std::string_view filename, const std::source_location& where)
		{
			if (!std::is_sorted(body.begin(), body.end(), by_id))
				std::sort(body.begin(), body.end(), by_id);
			if (!body.empty() && last.id < body.back().id) {
				std::swap(last, body.back());
				std::rotate(
					std::upper_bound(body.begin(), body.end() - 1, body.back(), by_id), body.end() - 1, body.end());
			}
			auto twice = std::adjacent_find(
				body.begin(), body.end(), [](const mapping_t& a, const mapping_t& b) { return a.id == b.id; });
			if (twice == body.end() && !body.empty() && body.back().id == last.id)
				twice = body.end() - 1;
			if (twice != body.end())
				report_fatal(fmt::format("Address library file is damaged: it holds the id {} more than once: \n{}\n"
										 "Please install the address library again.",
								 twice->id, filename),
					where);
		}

		// A game process that opens the table another one makes waits until its last entry is
		// set, so that entry is written last, and whole: one locked 16-byte exchange, which every
		// processor that runs 64-bit Windows has, shows both halves at once and only after all
		// that was written before it.
		void publish_last(mapping_t& slot, const mapping_t& last) noexcept
		{
			// Only a table in this process's own memory can lie unaligned; a view starts on a page.
			if (reinterpret_cast<std::uintptr_t>(&slot) % 16 != 0) {
				slot = last;
				return;
			}
			// The release that the readers' acquire loads pair with: nothing written before moves past
			// the exchange, which itself orders the processor's stores.
			std::atomic_thread_fence(std::memory_order_release);
			std::uint64_t low = slot.id, high = slot.offset;
			bool exchanged = false;
			while (!exchanged)
				asm volatile("lock cmpxchg16b %[slot]"
							 : "=@ccz"(exchanged), [slot] "+m"(slot), "+a"(low), "+d"(high)
							 : "b"(last.id), "c"(last.offset)
							 : "memory");
		}

		// The format, then for this build's format the fields after it; another format ends the
		// reading there. Answers the format read.
		std::uint32_t read_header(reader& in, header_t& header)
		{
			const auto format_read = read_le<std::uint32_t>(in);
			if (format_read != static_cast<std::uint32_t>(format))
				return format_read;

			std::uint32_t parts[4];
			for (auto& part : parts)
				part = read_le<std::uint32_t>(in);

			// The format allows any name length, but nothing uses the name: past 19 bytes it is
			// skipped, never written beyond the field.
			const auto name_length = read_le<std::uint32_t>(in);
			const auto kept = std::min<std::uint32_t>(name_length, sizeof header.name - 1);
			for (std::uint32_t i = 0; i < kept; ++i)
				header.name[i] = static_cast<char>(read_le<std::uint8_t>(in));
			header.name[kept] = '\0';
			skip(in, name_length - kept);

			header.pointer_size = read_le<std::uint32_t>(in);
			header.address_count = read_le<std::uint32_t>(in);
			header.version = { static_cast<std::uint16_t>(parts[0]), static_cast<std::uint16_t>(parts[1]),
				static_cast<std::uint16_t>(parts[2]), static_cast<std::uint16_t>(parts[3]) };
			return format_read;
		}
	}

	short_read::short_read() : std::runtime_error("the address library file ends early") { }

	void header_t::read(reader& in, std::source_location where)
	{
		if (const auto format_read = read_header(in, *this); format_read != static_cast<std::uint32_t>(format))
			report_fatal(other_format_message(format_read), where);
	}

	std::string other_format_message(std::uint32_t format_read)
	{
		return fmt::format("Unsupported address library format: {}\nCompiled IDDatabase version: {}\nThis means this "
						   "script extender plugin is incompatible with the address library available for this version "
						   "of the game, and thus does not support it.",
			format_read, format);
	}

	std::string other_version_message(Version read_in)
	{
		return fmt::format("Address library version mismatch.\nRead-in: {}", read_in.to_string("."));
	}

	library_read read_library(reader& in, Version version, std::string_view filename,
		const std::function<records_place(const header_t&)>& place, std::source_location where)
	{
		library_read read;
		read.format = read_header(in, read.header);
		if (read.format != static_cast<std::uint32_t>(format)) {
			read.refused = library_read::refusal::other_format;
			return read;
		}
		if (read.header.version != version) {
			read.refused = library_read::refusal::other_version;
			return read;
		}
		const auto [table, filled] = place(read.header);
		read.reused = filled;
		if (!filled)
			fill_table(in, read.header, table, filename, where);
		return read;
	}

	bool unpack_records(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
		std::source_location where)
	{
		return decode(in, header, table, nullptr, filename, where);
	}

	void fill_table(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
		std::source_location where)
	{
		if (table.empty())
			return;
		const auto body = table.first(table.size() - 1);
		mapping_t last{};
		// A file in order has no repeats either; only another is sorted and searched for them.
		if (!decode(in, header, body, &last, filename, where))
			sort_holding_last(body, last, filename, where);
		publish_last(table.back(), last);
	}

	std::string mapping_name(Version version, Platform platform)
	{
		return fmt::format("CommonLibSF-Offsets-v{}-{}-{}", format, version.to_string("-"), number(platform));
	}

	namespace
	{
		// A library's name is the prefix, the version with dashes, "-1" on the Microsoft Store,
		// and the suffix.
		constexpr std::string_view library_prefix = "versionlib-", library_suffix = ".bin";
	}

	std::string addresslib_name(Version version, Platform platform)
	{
		return fmt::format("{}{}{}{}", library_prefix, version.to_string("-"),
			platform == Platform::steam ? "" : fmt::format("-{}", number(platform)), library_suffix);
	}

	std::optional<library_name> parse_addresslib_name(std::string_view name)
	{
		constexpr auto prefix = library_prefix, suffix = library_suffix;
		if (!name.starts_with(prefix) || !name.ends_with(suffix))
			return std::nullopt;
		name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
		std::uint16_t parts[5]{};
		std::size_t count = 0;
		for (;;) {
			const auto end = name.find('-');
			const auto part = name.substr(0, end);
			unsigned value = 0;
			if (count == 5 || part.empty() || part.size() > 5
				|| !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
				return std::nullopt;
			for (const char c : part)
				value = value * 10 + static_cast<unsigned>(c - '0');
			if (value > 0xFFFF)
				return std::nullopt;
			parts[count++] = static_cast<std::uint16_t>(value);
			if (end == std::string_view::npos)
				break;
			name.remove_prefix(end + 1);
		}
		if (count == 4)
			return library_name{ { parts[0], parts[1], parts[2], parts[3] }, Platform::steam };
		if (count == 5 && parts[4] == 1)
			return library_name{ { parts[0], parts[1], parts[2], parts[3] }, Platform::microsoft_store };
		return std::nullopt;
	}

	// The hooks' ship query searches at every check. The start on a 64-byte fetch window keeps the
	// loop's place in the windows from moving with unrelated code: straddling, it cost each check
	// some ten nanoseconds with both settings true.
	[[gnu::aligned(64)]] std::uint64_t find(
		std::span<const mapping_t> table, std::uint64_t id, std::source_location where)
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
