// The library's reading through a standard stream, for the installation check and the tests.
// Apart from database.cpp, so that the plug-in, which reads through its own file reader, links
// none of the C++ library's streams.

#include "REL/database.h"
#include "REL/stream_reader.h"

namespace REL::database
{
	void header_t::read(std::istream& in, std::source_location where)
	{
		stream_reader reader(in);
		read(reader, where);
	}

	library_read read_library(std::istream& in, Version version, std::string_view filename,
		const std::function<records_place(const header_t&)>& place, std::source_location where)
	{
		stream_reader reader(in);
		return read_library(reader, version, filename, place, where);
	}

	bool unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
		std::source_location where)
	{
		stream_reader reader(in);
		return unpack_records(reader, header, table, filename, where);
	}

	void fill_table(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
		std::source_location where)
	{
		stream_reader reader(in);
		fill_table(reader, header, table, filename, where);
	}
}
