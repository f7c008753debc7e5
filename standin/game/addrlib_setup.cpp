// The game's address library: by default a good file for the game's version and platform,
// written only when none is there, so a test can bring its own.

#include "addrlib_setup.h"

#include "options.h"
#include "writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace standin
{
	namespace
	{
		namespace al = addrlib;

		// The version of game.rc.
		constexpr std::int32_t game_version[4] = { 1, 10, 32, 0 };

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
		std::size_t filler = 1000;
		std::set<std::uint64_t> omitted;  // IDs the file leaves out
		bool print_offsets = false;
		bool lock_file = false;
		HANDLE lock = INVALID_HANDLE_VALUE;  // held until the process ends

		// With `twice`, each game ID a second time, 0x1000 off: a badly merged file.
		std::vector<al::Entry> entries(bool twice)
		{
			std::vector<al::Entry> all;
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
			std::sort(all.begin(), all.end(), [](const al::Entry& a, const al::Entry& b) { return a.id < b.id; });
			return all;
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
				  "  --lock-addrlib       hold the library file open without sharing while the plug-in loads");
	}

	bool addrlib_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--addrlib") {
			kind = value();
			if (kind != "none" && !kinds.contains(kind)) {
				std::string form = "--addrlib none";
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
		} else {
			return false;
		}
		return true;
	}

	void addrlib_setup()
	{
		const bool store = ::GetModuleHandleW(L"steam_api64") == nullptr;
		const auto path = std::filesystem::path(L"Data\\SFSE\\Plugins") / al::file_name(game_version, store);

		if (print_offsets)
			for (const auto& [id, offset] : world_ids())
				std::printf("addrlib: id %llu offset 0x%llX\n", static_cast<unsigned long long>(id),
					static_cast<unsigned long long>(offset));

		if (kind == "none") {
			std::filesystem::remove(path);
		} else if (!kind.empty() || !std::filesystem::exists(path)) {
			al::Library library;
			std::copy(std::begin(game_version), std::end(game_version), library.version);
			library.entries = entries(kind.starts_with("duplicate-ids"));
			library.shuffled = kind.ends_with("shuffled");
			library.damage = kind.empty() ? al::Damage::none : kinds.at(kind);
			al::write_file(path, al::library_bytes(library));
			std::printf("game: wrote %s (%s, %zu records)\n", path.string().c_str(),
				kind.empty() ? "good" : kind.c_str(), library.entries.size());
		}

		if (lock_file) {
			lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
			std::printf(
				"game: %s %s\n", lock == INVALID_HANDLE_VALUE ? "cannot lock" : "locked", path.string().c_str());
		}
	}
}
