#pragma once
// One address library's sorted table, kept in a named shared mapping so that every plug-in of
// the process built this way unpacks the file once.

#include "REL/database.h"
#include "win/win.h"

#include <cstdint>
#include <istream>
#include <source_location>
#include <span>
#include <string_view>

namespace REL
{
	namespace detail
	{
		// A named mapping on the paging file and its read-write view of the whole size; both or
		// neither are held. The view goes before the handle.
		class SharedMapping
		{
		public:
			// A mapping of that name that another plug-in made, or nothing.
			static SharedMapping open(std::wstring_view name, std::uint64_t size);
			// The existing mapping, else a new one, or nothing.
			static SharedMapping open_or_create(std::wstring_view name, std::uint64_t size);

			[[nodiscard]] void* view() const noexcept { return _view.get(); }
			explicit operator bool() const noexcept { return static_cast<bool>(_view); }

		private:
			// Takes the handle over and maps all of it, or gives nothing.
			static SharedMapping with_view(win::unique_handle handle, std::uint64_t size);

			win::unique_handle _handle;
			win::unique_view _view;
		};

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

		// One library's sorted table in its shared mapping. The process's IDDatabase holds one;
		// a benchmark may load several.
		class table_t
		{
		public:
			// Opens the file, checks its header against the running version and fills the
			// table: from the mapping another plug-in made, else by unpacking into a new one.
			// Never returns on failure.
			void load(std::wstring_view filename, Version version, std::int32_t platform);

			// The offset of the ID; reports a missing one.
			[[nodiscard]] std::uint64_t offset(std::uint64_t id) const;

			[[nodiscard]] std::span<const mapping_t> entries() const noexcept { return _entries; }
			// Whether the last load found the mapping already filled.
			[[nodiscard]] bool reused() const noexcept { return _reused; }

			// Whether the IDs came out in ascending order.
			bool unpack(std::istream& in, const header_t& header, std::string_view filename);

		private:
			detail::SharedMapping _mapping;
			std::span<mapping_t> _entries;
			bool _reused = false;
		};
	}
}
