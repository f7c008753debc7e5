// The address library: locating the file, loading its table into the shared mapping, and the
// lookup. The mapping and the platform test sit in ID_win.cpp.

#include "REL/ID.h"

#include "DKUtil/Logger.h"
#include "REL/Module.h"
#include "REL/library_file.h"
#include "REL/table.h"
#include "diag/report.h"
#include "orvelline/names.h"
#include "win/cold.h"
#include "win/path.h"
#include "win/presence.h"
#include "win/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <span>
#include <thread>

namespace REL
{
	namespace
	{
		// Another game process of the session may have made the mapping and still be filling it.
		// Its maker sets the last entry last, whole, in one locked exchange (a release and more),
		// once the rest is complete and in order, and it is not zero once set. The mapping carries
		// no mark of its own: other plug-ins share it. After two seconds an unfinished table is
		// used as it is, and the lookup reports the ID it lacks.
		void wait_until_filled(std::span<database::mapping_t> table)
		{
			if (table.empty())
				return;
			// Acquire, so that a load that sees the last entry set sees the entries before it too.
			// The words are lock-free atomics, which hold across processes in one mapping.
			static_assert(std::atomic_ref<std::uint64_t>::is_always_lock_free);
			const std::atomic_ref<std::uint64_t> id(table.back().id), offset(table.back().offset);
			const auto filled = [&] {
				return id.load(std::memory_order_acquire) != 0 || offset.load(std::memory_order_acquire) != 0;
			};
			using namespace std::chrono;
			constexpr auto longest = milliseconds(2000);
			const auto started = steady_clock::now();
			while (!filled()) {
				if (steady_clock::now() - started >= longest) {
					logs::error("waited {} ms for another game process to fill the shared address-library table; it "
								"is still incomplete",
						longest.count());
					return;
				}
				std::this_thread::sleep_for(milliseconds(5));
			}
		}
	}

	namespace database
	{
		void table_t::load(std::wstring_view filename, Version version, Platform platform)
		{
			// The reports name the path exactly or not at all, never with a character replaced.
			const auto path = win::narrow(filename, win::utf8).value_or("");
			istream_t in(filename);
			try {
				const auto place = [&](const header_t& header) {
					const auto name = win::widen(mapping_name(version, platform), win::utf8).value_or(std::wstring());
					if (name.empty())
						report_fatal("Failed to generate memory map name.");
					const std::uint64_t size = std::uint64_t{ header.address_count } * sizeof(mapping_t);
					const auto take = [&](detail::SharedMapping mapping) {
						_mapping = std::move(mapping);
						_entries = { static_cast<mapping_t*>(_mapping.view()), header.address_count };
					};

					// Another plug-in of the process, or another game process, has made the table: once filled,
					// it is final.
					_mapping = {};
					if (auto existing = detail::SharedMapping::open(name, size)) {
						take(std::move(existing));
						wait_until_filled(_entries);
						return records_place{ _entries, true };
					}
					// Two games started at once may both find none: the one whose create comes second
					// gets the first one's table, which it must wait for rather than fill again while
					// the first sorts it.
					bool existed = false;
					auto created = detail::SharedMapping::create(name, size, existed);
					if (!created)
						report_fatal("failed to create shared mapping");
					take(std::move(created));
					if (existed)
						wait_until_filled(_entries);
					return records_place{ _entries, existed };
				};
				const auto read = read_library(in, version, path, place);
				using refusal = library_read::refusal;
				if (read.refused == refusal::other_format)
					report_fatal(other_format_message(read.format));
				if (read.refused == refusal::other_version)
					report_fatal(other_version_message(read.header.version));
				_reused = read.reused;
			} catch (const short_read&) {
				report_fatal(fmt::format(
					"Failed to locate an appropriate address library with the path: {}\nThis means you are either "
					"missing the address library for this specific version of the game or running on unsupported "
					"platform.\nPlease continue to the mod page for address library to download an appropriate version "
					"or platform. \nIf one is not available, then it is likely that address library has not yet added "
					"support for this version of the game or this platform.\nCurrent version: {}\nCurrent platform: {}",
					path.empty() ? "<unknown filename>" : path, version.to_string("."), platform_name(platform)));
			}
		}

		bool table_t::unpack(reader& in, const header_t& header, std::string_view filename)
		{
			return unpack_records(in, header, _entries, filename);
		}

		std::uint64_t table_t::offset(std::uint64_t id) const { return find(_entries, id); }
	}

	namespace
	{
		struct Database
		{
			database::table_t _table;
			database::Platform _platform = database::Platform::unknown;
			// Read without the lock by every lookup, so atomic; see id2offset.
			std::atomic<bool> _loaded{ false };
			std::mutex _lock;
		};

		Database& get()
		{
			// Lives until the plug-in unloads: the hooks read the table until the process ends.
			static Database instance;
			return instance;
		}
	}

	database::Platform IDDatabase::platform() { return get()._platform; }

	std::uint64_t IDDatabase::id2offset(std::uint64_t id)
	{
		auto& db = get();
		// Acquire pairs with the release below: a reader that sees the flag sees the whole table.
		if (!db._loaded.load(std::memory_order_acquire)) {
			const std::lock_guard guard(db._lock);
			if (!db._loaded.load(std::memory_order_relaxed)) {
				const auto version = Module::get().version();
				load_file(addresslib_filename(), version);
				db._loaded.store(true, std::memory_order_release);
			}
		}
		return db._table.offset(id);
	}

	ORV_COLD std::wstring IDDatabase::addresslib_filename()
	{
		auto& db = get();

		db._platform = detail::steam_client_loaded() ? database::Platform::steam : database::Platform::microsoft_store;
		const auto name = win::join_path(
			orvelline::names::plugins_folder, database::addresslib_name(Module::get().version(), db._platform));
		const auto path
			= win::join_path(win::current_folder().value_or(std::wstring()), std::wstring(name.begin(), name.end()));

		// The box reads its text as UTF-8: in the code page, a folder name outside it would be lost.
		// A path the system cannot answer for cannot be read either.
		if (!win::presence_at(path).present())
			report_fatal(
				fmt::format("Failed to find address library file: \n{}", win::narrow(path, win::utf8).value_or("")));
		return path;
	}

	bool IDDatabase::load_file(std::wstring_view filename, Version version)
	{
		auto& db = get();
		db._table.load(filename, version, db._platform);
		return true;
	}

	void IDDatabase::unpack_file(database::reader& in, const database::header_t& header, std::string_view filename)
	{
		get()._table.unpack(in, header, filename);
	}
}
