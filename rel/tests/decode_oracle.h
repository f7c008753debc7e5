/*
 * Decodes address library records from a reader into a table, asking for one byte at a time so
 * that the input stands just after the last byte used. unpack_records carries the previous ID and
 * offset from record to record; decode works out each new value from them and a three-bit code,
 * taking operands through read_le. Input that ends early throws short_read, and records that
 * cannot be decoded go to report_fatal.
 */
#pragma once
// The records decoded the plain way, one byte at a time: what the block decoder must match in
// every outcome. Test support only.

#include "REL/database.h"
#include "REL/stream_reader.h"

#include "diag/report.h"

#include <fmt/format.h>

#include <istream>
#include <span>
#include <string_view>

namespace oracle
{
	inline std::uint64_t read_le(REL::database::reader& in, unsigned bytes)
	{
		std::uint64_t value = 0;
		for (unsigned i = 0; i < bytes; ++i) {
			std::uint8_t byte;
			if (in.read(&byte, 1) != 1)
				throw REL::database::short_read();
			value |= std::uint64_t{ byte } << (8 * i);
		}
		return value;
	}

	inline std::uint64_t decode(REL::database::reader& in, unsigned code, std::uint64_t prev)
	{
		switch (code) {
		case 0: return read_le(in, 8);
		case 1: return prev + 1;
		case 2: return prev + read_le(in, 1);
		case 3: return prev - read_le(in, 1);
		case 4: return prev + read_le(in, 2);
		case 5: return prev - read_le(in, 2);
		case 6: return read_le(in, 2);
		// Code 7 alone ends here: the caller reports larger ID codes and masks offset codes to
		// three bits.
		default: return read_le(in, 4);
		}
	}

	inline bool unpack_records(REL::database::reader& in, const REL::database::header_t& header,
		std::span<REL::database::mapping_t> table, std::string_view filename)
	{
		const std::uint64_t pointer_size = header.pointer_size;
		std::uint64_t id = 0;
		std::uint64_t offset = 0;
		bool ascending = true;
		for (auto& entry : table) {
			const auto type = static_cast<unsigned>(read_le(in, 1));
			const bool scaled = (type & 0x80) != 0;
			if ((type & 0xF) > 7)
				report_fatal("unhandled type");
			const auto previous_id = id;
			id = decode(in, type & 0xF, id);
			// Strictly less, so a repeated ID counts as out of order, and so does a first ID of 0.
			ascending = ascending && previous_id < id;
			if (scaled && pointer_size == 0)
				report_fatal(fmt::format(
					"Address library pointer size is 0, but its records hold scaled offsets: \n{}", filename));
			// The division drops the remainder: from 0x1013 with pointer size 8, adding 2 gives
			// 0x202 + 2 = 0x204, then 0x1020.
			const auto value = decode(in, (type >> 4) & 7, scaled ? offset / pointer_size : offset);
			offset = scaled ? value * pointer_size : value;
			entry = { id, offset };
		}
		return ascending;
	}

	inline bool unpack_records(std::istream& in, const REL::database::header_t& header,
		std::span<REL::database::mapping_t> table, std::string_view filename)
	{
		REL::database::stream_reader reader(in);
		return oracle::unpack_records(reader, header, table, filename);
	}
}
