#pragma once
// The address library file on disk, and the platform test that picks its name.

#include "REL/database.h"
#include "win/file.h"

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
		// The file reader's buffer is small: the records are read in blocks past it, and a larger
		// one would cost every plug-in that only checks the header a long read.
		class istream_t final : public reader
		{
		public:
			explicit istream_t(
				std::wstring_view filename, std::source_location where = std::source_location::current());

			std::size_t read(std::uint8_t* out, std::size_t count) override { return _file.read(out, count); }
			[[nodiscard]] bool can_go_back() const override { return true; }
			void back(std::size_t count) override { _file.back(count); }

		private:
			win::file_reader _file;
		};
	}
}
