#pragma once
// Turns address-library IDs into offsets from the game module's base.

#include "REL/Platform.h"
#include "REL/Version.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace REL
{
	namespace database
	{
		struct header_t;
		class reader;
	}

	class IDDatabase
	{
	public:
		// Offset of the ID from the game module's base; the first call loads the library. Never
		// returns on failure.
		static std::uint64_t id2offset(std::uint64_t id);

		// Full path of the running version's library file, after checking that it exists. Also
		// settles the platform.
		static std::wstring addresslib_filename();

		// The first lookup's load into the process's table: true, or the process ends.
		static bool load_file(std::wstring_view filename, Version version);
		// The records of a reader whose header is read already, into the process's table; the
		// load itself reads the whole file through database::read_library.
		static void unpack_file(database::reader& in, const database::header_t& header, std::string_view filename);

		// Unknown until the library's file name is formed.
		static database::Platform platform();

		IDDatabase() = delete;
	};
}
