#pragma once
// The records decoded the plain way, one byte at a time through the stream buffer: what the
// block decoder must match in every outcome. Test support only.

#include "REL/database.h"

#include "diag/report.h"

#include <fmt/format.h>

#include <ios>
#include <istream>
#include <span>
#include <string_view>

namespace oracle
{
	inline std::uint64_t read_le(std::istream& in, unsigned bytes)
	{
		std::uint64_t value = 0;
		for (unsigned i = 0; i < bytes; ++i) {
			const auto c = in.rdbuf()->sbumpc();
			if (c == std::istream::traits_type::eof())
				throw std::ios_base::failure("the address library file ends early");
			value |= std::uint64_t{ static_cast<unsigned char>(c) } << (8 * i);
		}
		return value;
	}

	inline std::uint64_t decode(std::istream& in, unsigned code, std::uint64_t prev)
	{
		switch (code) {
		case 0: return read_le(in, 8);
		case 1: return prev + 1;
		case 2: return prev + read_le(in, 1);
		case 3: return prev - read_le(in, 1);
		case 4: return prev + read_le(in, 2);
		case 5: return prev - read_le(in, 2);
		case 6: return read_le(in, 2);
		default: return read_le(in, 4);
		}
	}

	inline bool unpack_records(std::istream& in, const REL::database::header_t& header,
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
			ascending = ascending && previous_id < id;
			if (scaled && pointer_size == 0)
				report_fatal(fmt::format(
					"Address library pointer size is 0, but its records hold scaled offsets: \n{}", filename));
			const auto value = decode(in, (type >> 4) & 7, scaled ? offset / pointer_size : offset);
			offset = scaled ? value * pointer_size : value;
			entry = { id, offset };
		}
		return ascending;
	}
}
