#pragma once
// The address library's file format and its decoding, free of the system: the plug-in's loader
// and a tool that checks an installation read a library file through them.

#include "REL/Platform.h"
#include "REL/Version.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <source_location>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace REL
{
	// The reports carry the caller's source location, so that the plug-in's boxes name the
	// loader's line in ID.cpp.
	namespace database
	{
		inline constexpr std::int32_t format = 2;

		struct mapping_t
		{
			std::uint64_t id;
			std::uint64_t offset;
		};
		static_assert(sizeof(mapping_t) == 16);

		// The bytes of a library file, in order: the plug-in's own file reader (istream_t), or a
		// standard stream's buffer for the installation check and the tests.
		class reader
		{
		public:
			virtual ~reader() = default;
			// Up to `count` bytes into `out`; fewer only at the end of the input.
			virtual std::size_t read(std::uint8_t* out, std::size_t count) = 0;
			// Whether back() works here: the records are read ahead only where it does.
			[[nodiscard]] virtual bool can_go_back() const = 0;
			// Moves back over the last `count` bytes read.
			virtual void back(std::size_t count) = 0;
		};

		// A file that ends within its header or its records: the one failure of a read that each
		// caller words its own way, where the other faults are reported where they are found.
		class short_read : public std::runtime_error
		{
		public:
			short_read();
		};

		struct header_t
		{
			// Reads and checks the header. A short read throws short_read.
			void read(reader& in, std::source_location where = std::source_location::current());
			// The same through a standard stream's buffer, which is left where the reading stopped.
			void read(std::istream& in, std::source_location where = std::source_location::current());

			Version version{};
			char name[20]{};  // nothing reads it: a longer name keeps its first 19 bytes
			std::uint32_t pointer_size = 0;
			std::uint32_t address_count = 0;
		};

		// Where read_library puts the records of a header it takes.
		struct records_place
		{
			std::span<mapping_t> table;  // address_count entries
			bool filled = false;         // already holds them in order: another plug-in read this file
		};

		// What read_library did with a file.
		struct library_read
		{
			enum class refusal
			{
				none,
				other_format,   // only the format was read
				other_version,  // the header was read, no record
			};
			refusal refused = refusal::none;
			std::uint32_t format = 0;
			header_t header;
			bool reused = false;  // the place was filled already, and no record was read
		};

		constexpr std::string_view refusal_name(library_read::refusal refused) noexcept
		{
			switch (refused) {
			case library_read::refusal::none: return "none";
			case library_read::refusal::other_format: return "other_format";
			case library_read::refusal::other_version: return "other_version";
			}
			return "unknown";
		}

		// By name on any stream, as GoogleTest shows a refusal it did not expect; a template for
		// the reason Version's is.
		template <class Stream>
		requires std::is_base_of_v<std::ostream, Stream> Stream& operator<<(Stream& out, library_read::refusal refused)
		{
			out << refusal_name(refused);
			return out;
		}

		// Reads a library file for the running version: the header, and for a header of this
		// format and version the records into the table that `place` gives for it, sorted by ID.
		// A damaged record or an ID held twice is reported, naming `filename` (UTF-8); a file that
		// ends early throws short_read.
		library_read read_library(reader& in, Version version, std::string_view filename,
			const std::function<records_place(const header_t&)>& place,
			std::source_location where = std::source_location::current());
		library_read read_library(std::istream& in, Version version, std::string_view filename,
			const std::function<records_place(const header_t&)>& place,
			std::source_location where = std::source_location::current());

		// The reports of a header that read_library refuses.
		std::string other_format_message(std::uint32_t format_read);
		std::string other_version_message(Version read_in);

		// Decodes table.size() records into the table, in file order, and answers whether each ID
		// came out greater than the one before: then the table is sorted and holds no ID twice.
		// `filename` (UTF-8) names the file in the report of a scaled record without a pointer
		// size. A short read throws short_read.
		bool unpack_records(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
			std::source_location where = std::source_location::current());
		bool unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table,
			std::string_view filename, std::source_location where = std::source_location::current());

		// Fills a table that another game process may wait for: unpack_records, then for a file
		// out of order a sort by ID and a report of an ID held twice. The last entry, which that
		// process waits for, is written only once the rest is complete and in order. `filename`
		// (UTF-8) names the file.
		void fill_table(reader& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
			std::source_location where = std::source_location::current());
		void fill_table(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename,
			std::source_location where = std::source_location::current());

		// The offset of the ID in a table sorted by ID; reports a missing one.
		std::uint64_t find(std::span<const mapping_t> table, std::uint64_t id,
			std::source_location where = std::source_location::current());

		// "versionlib-1-10-32-0.bin" on Steam, "versionlib-1-10-32-0-1.bin" on the Microsoft Store:
		// a platform other than Steam adds its number.
		std::string addresslib_name(Version version, Platform platform);

		// The version and platform that a library file's name gives, or nothing for a name that
		// addresslib_name does not make.
		struct library_name
		{
			Version version;
			Platform platform;
		};
		std::optional<library_name> parse_addresslib_name(std::string_view name);

		// The shared mapping's name for a version and platform.
		std::string mapping_name(Version version, Platform platform);
	}
}
