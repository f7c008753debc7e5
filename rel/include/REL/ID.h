#pragma once
// Turns address-library IDs into offsets from the game module's base. The table lives in a
// named shared mapping, so every plug-in of the process built this way unpacks the file once.

#include "REL/Version.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <istream>
#include <mutex>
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
			void release() noexcept;

			void* _handle = nullptr;
			void* _view = nullptr;
		};

		// Whether the Steam client library is in the process.
		bool steam_client_loaded();
	}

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
			// Reads and checks the header; a read failure throws through the stream's exceptions.
			void read(std::istream& in);

			Version version{};
			char name[20]{};  // nothing reads it: a longer name keeps its first 19 bytes
			std::uint32_t pointer_size = 0;
			std::uint32_t address_count = 0;
		};

		// The library file, open for reading; reports when it cannot be opened.
		class istream_t : public std::ifstream
		{
		public:
			explicit istream_t(std::wstring_view filename);

		private:
			char _buffer[1 << 16];
		};

		// Decodes header.address_count records into the table, in file order. `filename` (UTF-8)
		// names the file in the report of a scaled record that has no pointer size.
		void unpack_records(std::istream& in, const header_t& header, std::span<mapping_t> table, std::string_view filename);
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

		[[nodiscard]] std::uint64_t lookup(std::uint64_t id) const;

		detail::SharedMapping _mapping;
		std::span<database::mapping_t> _table;
		std::int32_t _platform = -1;
		std::atomic<bool> _loaded{ false };
		std::mutex _lock;
	};
}
