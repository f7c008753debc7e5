#pragma once
// Turns address-library IDs into offsets from the game module's base. The table lives in a
// named shared mapping, so every plug-in of the process built this way unpacks the file once.

#include "REL/Version.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <mutex>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

namespace REL
{
	namespace detail
	{
		// A named mapping on the paging file and its read-write view of the whole size; both or
		// neither are held. Releasing unmaps the view first, then closes the handle.
		class SharedMapping
		{
		public:
			SharedMapping() noexcept = default;
			SharedMapping(SharedMapping&& other) noexcept;
			SharedMapping& operator=(SharedMapping&& other) noexcept;
			~SharedMapping();

			// A mapping of that name that another plug-in made, or nothing.
			static SharedMapping open(std::wstring_view name, std::uint64_t size);
			// The existing mapping, else a new one, or nothing.
			static SharedMapping open_or_create(std::wstring_view name, std::uint64_t size);

			[[nodiscard]] void* view() const noexcept { return _view; }
			explicit operator bool() const noexcept { return _view != nullptr; }

		private:
			// Takes the handle over, maps all of it, or gives nothing (closing the handle).
			static SharedMapping with_view(void* handle, std::uint64_t size);
			void release() noexcept;

			void* _handle = nullptr;
			void* _view = nullptr;
		};

		// Whether the Steam client library is in the process.
		bool steam_client_loaded();
	}

	// The file's format and its decoding are platform-free (database.cpp): a tool that checks an
	// installation reads a library file by path through them, without being the game. The table
	// and its mapping need Windows (ID.cpp). Their reports carry the caller's source location, so
	// that the plug-in's boxes name the loader's line in ID.cpp.
	namespace database
	{
		inline constexpr std::int32_t format = 2;

		struct mapping_t
		{
			std::uint64_t id;
			std::uint64_t offset;
		};
		static_assert(sizeof(mapping_t) == 16);

		struct header_t
		{
			// Reads and checks the header. A short read throws std::ios_base::failure.
			void read(std::istream& in, std::source_location where = std::source_location::current());

			Version version{};
			char name[20]{};  // nothing reads it: a longer name keeps its first 19 bytes
			std::uint32_t pointer_size = 0;
			std::uint32_t address_count = 0;
		};

		// The library file, open for reading in binary mode; reports when it cannot be opened.
		class istream_t : public std::ifstream
		{
		public:
			explicit istream_t(
				std::wstring_view filename, std::source_location where = std::source_location::current());
		};

		// Decodes table.size() records into the table, in file order, and answers whether their
		// IDs came out in ascending order. `filename` (UTF-8) names the file in the report of a
		// scaled record without a pointer size. A short read throws std::ios_base::failure.
		bool unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table,
			std::string_view filename, std::source_location where = std::source_location::current());

		void sort_by_id(std::span<mapping_t> table);

		// The offset of the ID in a table sorted by ID; reports a missing one.
		std::uint64_t find(std::span<const mapping_t> table, std::uint64_t id,
			std::source_location where = std::source_location::current());

		// "versionlib-1-10-32-0.bin" on Steam (platform 0), "versionlib-1-10-32-0-1.bin" on the
		// Microsoft Store (1).
		std::string addresslib_name(Version version, std::int32_t platform);

		// The shared mapping's name for a version and platform.
		std::string mapping_name(Version version, std::int32_t platform);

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

	class IDDatabase
	{
	public:
		// Offset of the ID from the game module's base; the first call loads the library. Never
		// returns on failure.
		static std::uint64_t id2offset(std::uint64_t id);

		// Full path of the running version's library file, after checking that it exists. Also
		// settles the platform.
		static std::wstring addresslib_filename();

		static bool load_file(std::wstring_view filename, Version version);
		static void unpack_file(std::istream& in, const database::header_t& header, std::string_view filename);

		// -1 before the platform test, 0 Steam, 1 Microsoft Store.
		static std::int32_t platform();

		IDDatabase(const IDDatabase&) = delete;
		IDDatabase& operator=(const IDDatabase&) = delete;

	private:
		IDDatabase() = default;
		static IDDatabase& get();

		database::table_t _table;
		std::int32_t _platform = -1;
		// Read without the lock by every lookup, so atomic; see id2offset.
		std::atomic<bool> _loaded{ false };
		std::mutex _lock;
	};
}
