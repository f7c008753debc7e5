// The game's address library: by default a good file for the game's version and platform,
// written only when none is there, so a test can bring its own.

#include "addrlib_setup.h"
#include "orvelline/names.h"

#include "iat.h"
#include "options.h"
#include "writer.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace standin
{
	namespace
	{
		namespace al = addrlib;

		// The version of game.rc.
		constexpr std::int32_t game_version[4]
			= { al::game_version[0], al::game_version[1], al::game_version[2], al::game_version[3] };

		// As the plug-in tells it: Steam where the Steam client library is loaded.
		al::Platform platform()
		{
			// Asks for a module already in the process and loads nothing, so the answer, and the
			// file and table names formed from it, depend on what is loaded at the time of the
			// call.
			return ::GetModuleHandleW(L"steam_api64") ? al::Platform::steam : al::Platform::microsoft_store;
		}

		// The four kinds without damage differ in their entries and the order of these, which
		// addrlib_setup reads from the start and end of the name. "none" is absent because it
		// removes the file instead of writing one.
		const std::map<std::string, al::Damage> kinds = {
			{ "good", al::Damage::none },
			{ "shuffled", al::Damage::none },
			{ "duplicate-ids", al::Damage::none },
			{ "duplicate-ids-shuffled", al::Damage::none },
			{ "wrong-format", al::Damage::wrong_format },
			{ "version-mismatch", al::Damage::version_mismatch },
			{ "short-header", al::Damage::short_header },
			{ "short-record", al::Damage::short_record },
			{ "id-encoding-8", al::Damage::id_encoding_8 },
			{ "long-name", al::Damage::long_name },
			{ "huge-name-length", al::Damage::huge_name_length },
			{ "pointer-size-0", al::Damage::pointer_size_0 },
			{ "address-count-0", al::Damage::address_count_0 },
		};

		std::string kind;  // empty: write a good file when none exists
		// The number asked for; entries drops those whose ID is already taken, so the file may
		// hold fewer.
		std::size_t filler = 1000;
		std::set<std::uint64_t> omitted;  // IDs the file leaves out
		bool print_offsets = false;
		bool lock_file = false;
		HANDLE lock = INVALID_HANDLE_VALUE;  // held until the process ends
		DWORD slow_reads_ms = 0;
		long fill_late_ms = -1;  // -1: the plug-in makes the shared table
		bool probe_table = false;

		// With `twice`, each game ID a second time, 0x1000 off: a badly merged file.
		std::vector<al::Entry> entries(bool twice)
		{
			std::vector<al::Entry> all;
			// Starts with the omitted IDs, so that a filler entry cannot bring one of them back.
			// The game's own IDs join in the loop, so that no filler entry gives one of them
			// another offset.
			std::set<std::uint64_t> taken = omitted;
			for (const auto& [id, offset] : world_ids()) {
				if (omitted.contains(id))
					continue;
				all.push_back({ id, offset });
				if (twice)
					all.push_back({ id, offset + 0x1000 });
				taken.insert(id);
			}
			for (const auto& entry : al::filler_entries(filler))
				if (!taken.contains(entry.id))
					all.push_back(entry);
			// The list is in ID order for the shuffled kinds too; for those, library.shuffled
			// tells the writer to put the records out of order.
			std::sort(all.begin(), all.end(), [](const al::Entry& a, const al::Entry& b) { return a.id < b.id; });
			return all;
		}
	}

	namespace
	{
		// The table's name as every plug-in built on the same address-library code forms it.
		std::wstring table_name()
		{
			wchar_t name[64];
			std::swprintf(name, std::size(name), L"CommonLibSF-Offsets-v2-%d-%d-%d-%d-%d", game_version[0],
				game_version[1], game_version[2], game_version[3], REL::database::number(platform()));
			return name;
		}

		using ReadFileFn = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
		ReadFileFn real_read = nullptr;
		std::atomic<int> reads{ 0 };

		// The plug-in reads only its address library: the first read brings the header, after
		// which it makes the shared table, and the later ones the records that fill it.
		BOOL WINAPI slow_read(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
		{
			// fetch_add returns the count before this call: 0 for the first read, 1 for the
			// second. So the second read sleeps, and the later ones pass straight through.
			if (reads.fetch_add(1) == 1)
				::Sleep(slow_reads_ms);
			return real_read(file, buffer, size, read, overlapped);
		}

		// The shared table as another game process makes it and fills it, in ID order, late.
		void make_table_filled_late()
		{
			const auto all = entries(false);
			// A record is two 64-bit numbers, 16 bytes, so 1000 records need 16000. The call below
			// takes the size as its high and low 32-bit halves.
			const auto size = static_cast<std::uint64_t>(all.size()) * sizeof(al::Entry);
			// Backed by the page file instead of a file on disk, so a new table starts as zeros,
			// which is how an unfilled record can be told from a filled one.
			const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
				static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), table_name().c_str());
			auto* view = mapping ? static_cast<volatile std::uint64_t*>(
							 ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size))
								 : nullptr;
			if (!view) {
				std::printf("game: cannot make the shared address table (error %lu)\n", ::GetLastError());
				std::exit(3);
			}
			std::printf("game: made the shared address table, filled in %ld ms\n", fill_late_ms);
			// Kept with the mapping until the process ends, as the other process's would be.
			std::thread([view, all] {
				::Sleep(static_cast<DWORD>(fill_late_ms));
				// Record i takes words 2i and 2i+1, ID first. The last record is written last, and
				// addrlib_before_messages takes it as the sign of a filled table. The view is
				// volatile so that the compiler keeps these stores.
				for (std::size_t i = 0; i < all.size(); ++i) {
					view[2 * i] = all[i].id;
					view[2 * i + 1] = all[i].offset;
				}
			}).detach();
		}
	}

	void addrlib_usage()
	{
		std::puts("  --addrlib KIND       write the address library before loading; KIND: none (remove it), good,\n"
				  "                       shuffled, duplicate-ids, duplicate-ids-shuffled, wrong-format,\n"
				  "                       version-mismatch, short-header, short-record, id-encoding-8, long-name,\n"
				  "                       huge-name-length, pointer-size-0, address-count-0\n"
				  "                       (default: a good file, only when none exists)\n"
				  "  --filler N           filler entries beside the game's own (default 1000)\n"
				  "  --omit-id ID         leave the ID out of the written file (repeatable)\n"
				  "  --offsets            print the game's address-library IDs and offsets\n"
				  "  --lock-addrlib       hold the library file open without sharing while the plug-in loads\n"
				  "  --slow-addrlib MS    the plug-in's second read of the library, the first of its records, takes\n"
				  "                       MS ms more, so the shared table it makes stays unfilled that long\n"
				  "  --fill-table-late MS before the plug-in loads, make the shared table as another game process\n"
				  "                       would, and fill it MS ms later\n"
				  "  --probe-table        before the messages, print whether the shared table is there and filled");
	}

	bool addrlib_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--addrlib") {
			kind = value();
			if (kind != "none" && !kinds.contains(kind)) {
				std::string form = "--addrlib none";
				// Built from the map, so that a new kind appears in the message by itself, in
				// alphabetical order: "--addrlib none|address-count-0|duplicate-ids" and so on.
				for (const auto& [name, damage] : kinds)
					form += "|" + name;
				refuse_value(arg, kind, form);
			}
		} else if (arg == "--filler") {
			filler = whole_number(arg, value(), 0, 100000000, "--filler N (0 to 100000000)");
		} else if (arg == "--omit-id") {
			omitted.insert(whole_number(arg, value(), 0, UINT64_MAX, "--omit-id ID (a whole number)"));
		} else if (arg == "--offsets") {
			print_offsets = true;
		} else if (arg == "--lock-addrlib") {
			lock_file = true;
		} else if (arg == "--slow-addrlib") {
			slow_reads_ms
				= static_cast<DWORD>(standin::whole_number(arg, value(), 0, 60000, "--slow-addrlib MS (0 to 60000)"));
		} else if (arg == "--fill-table-late") {
			// 0 is a valid delay, which is why -1 marks the option as not given.
			fill_late_ms
				= static_cast<long>(standin::whole_number(arg, value(), 0, 60000, "--fill-table-late MS (0 to 60000)"));
		} else if (arg == "--probe-table") {
			probe_table = true;
		} else {
			// Tells the caller that the argument is not one of this group's options.
			return false;
		}
		return true;
	}

	void addrlib_setup()
	{
		const auto path
			= std::filesystem::path(orvelline::names::plugins_folder) / al::file_name(game_version, platform());

		if (print_offsets)
			for (const auto& [id, offset] : world_ids())
				std::printf("addrlib: id %llu offset 0x%llX\n", static_cast<unsigned long long>(id),
					static_cast<unsigned long long>(offset));

		// Tested first because "none" is not in the map and kinds.at would throw on it. Removing a
		// file that is not there is no error.
		if (kind == "none") {
			std::filesystem::remove(path);
		} else if (!kind.empty() || !std::filesystem::exists(path)) {
			al::Library library;
			std::copy(std::begin(game_version), std::end(game_version), library.version);
			// "duplicate-ids-shuffled" passes this test and the next one and gets both effects; an
			// empty kind passes neither and gives a plain good file.
			library.entries = entries(kind.starts_with("duplicate-ids"));
			library.shuffled = kind.ends_with("shuffled");
			library.damage = kind.empty() ? al::Damage::none : kinds.at(kind);
			al::write_file(path, al::library_bytes(library));
			std::printf("game: wrote %s (%s, %zu records)\n", path.string().c_str(),
				kind.empty() ? "good" : kind.c_str(), library.entries.size());
		}

		if (fill_late_ms >= 0)
			make_table_filled_late();

		if (lock_file) {
			// With a share mode of 0, other attempts to open the file fail while this handle is
			// open, so the lock has to come after the file is written.
			lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
			std::printf(
				"game: %s %s\n", lock == INVALID_HANDLE_VALUE ? "cannot lock" : "locked", path.string().c_str());
		}
	}

	void addrlib_plugin_loaded(HMODULE plugin)
	{
		// Patched before the plug-in's load entry runs, so that slow_read counts its reads from
		// the very first.
		if (slow_reads_ms > 0)
			real_read = reinterpret_cast<ReadFileFn>(
				patch_import(plugin, "kernel32.dll", "ReadFile", reinterpret_cast<void*>(slow_read)));
	}

	void addrlib_before_messages()
	{
		if (!probe_table)
			return;
		// Opens an existing table and never creates one, so that the probe does not itself make
		// the table it looks for.
		const HANDLE mapping = ::OpenFileMappingW(FILE_MAP_READ, FALSE, table_name().c_str());
		// The same call as in make_table_filled_late, so the count matches the records of the
		// table made there.
		const auto count = entries(false).size();
		const auto* view = mapping ? static_cast<const volatile std::uint64_t*>(
							   ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, count * sizeof(al::Entry)))
								   : nullptr;
		// The last record stands for the whole table, as it is filled in order: with 1000 records
		// these are words 1998 and 1999, both zero until the end is reached.
		const bool filled = view && (view[2 * count - 2] != 0 || view[2 * count - 1] != 0);
		std::printf("game: the shared address table before the first lookup: %s\n",
			!view        ? "none"
				: filled ? "filled"
						 : "being filled");
		// UnmapViewOfFile takes no pointer to volatile, hence the cast.
		if (view)
			::UnmapViewOfFile(const_cast<const std::uint64_t*>(view));
		if (mapping)
			::CloseHandle(mapping);
	}
}
