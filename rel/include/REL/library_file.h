#pragma once
// The address library file on disk, and the platform test that picks its name.

#include "win/win.h"

#include <istream>
#include <source_location>
#include <string_view>

namespace REL
{
	namespace detail
	{
		// Whether the Steam client library is in the process.
		bool steam_client_loaded();
	}

	namespace database
	{
		// The library file, open for reading; reports when it is not there or cannot be opened.
		// Its buffer is small: the records are read in blocks past it, and a larger one would
		// cost every plug-in that only checks the header a long read.
		class istream_t : public std::istream
		{
		public:
			explicit istream_t(
				std::wstring_view filename, std::source_location where = std::source_location::current());
			// Out of line, so that one object holds the class's virtual tables.
			~istream_t() override;

		private:
			win::file_reader _file;
		};
	}
}
