// Address-library load and lookup costs, in one run:
//   - the first load (open, header, decoding into a fresh mapping, sorting when out of order)
//     against its floor, the file read whole plus 16 bytes a record written into a fresh
//     paging-file mapping, both measured here, for an ascending and a shuffled file of
//     1,000,000 records and an ascending one of 1,900,000;
//   - a second plug-in's load, when the mapping is made already;
//   - the real DLL in the stand-in game after a first plug-in made the mapping: its load, and
//     what the installation at the host's message adds to it;
//   - one lookup over random present IDs, and one ID looked up again and again.
// Prints its figures; it asserts nothing.
// Run: build/mingw/wine-run build/mingw/bin/addrlib_bench.exe

#include "REL/table.h"
#include "game_run.h"
#include "goal.h"
#include "writer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace al = standin::addrlib;
using clock_type = std::chrono::steady_clock;

namespace
{
	constexpr REL::Version version{ 1, 10, 32, 0 };
	constexpr int rounds = 5;

	double ms_since(clock_type::time_point start)
	{
		return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
	}

	double median(std::vector<double> values)
	{
		std::sort(values.begin(), values.end());
		return values[values.size() / 2];
	}

	std::filesystem::path write(const std::filesystem::path& path, const std::vector<al::Entry>& entries, bool shuffled)
	{
		al::Library library;
		library.entries = entries;
		library.shuffled = shuffled;
		al::write_file(path, al::library_bytes(library));
		return path;
	}

	// Each load names a platform of its own, so that it makes a fresh mapping; the table goes
	// with the mapping when it ends.
	double first_load(const std::filesystem::path& path, std::int32_t platform)
	{
		REL::database::table_t table;
		const auto start = clock_type::now();
		table.load(path.wstring(), version, platform);
		const auto elapsed = ms_since(start);
		if (table.reused())
			std::printf("the mapping of platform %d was there already\n", platform);
		return elapsed;
	}

	double floor_ms(const std::filesystem::path& path, std::size_t records)
	{
		const auto start = clock_type::now();
		std::ifstream in(path, std::ios::binary);
		std::vector<char> bytes(std::filesystem::file_size(path));
		in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		const auto size = records * sizeof(REL::database::mapping_t);
		HANDLE mapping
			= ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr);
		void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
		std::memset(view, 0x5A, size);
		const auto elapsed = ms_since(start);
		::UnmapViewOfFile(view);
		::CloseHandle(mapping);
		return elapsed;
	}

	// The ratio of the load to its floor.
	double first_loads(
		const char* label, const std::filesystem::path& path, std::size_t records, std::int32_t& platform)
	{
		std::vector<double> loads, floors;
		for (int round = 0; round < rounds; ++round) {
			loads.push_back(first_load(path, platform++));
			floors.push_back(floor_ms(path, records));
		}
		const double load = median(loads);
		const double floor = median(floors);
		std::printf("first load, %-22s %8.2f ms, floor %8.2f ms, ratio %.2f\n", label, load, floor, load / floor);
		return load / floor;
	}

	double median_lookup_ns(const REL::database::table_t& table, const std::vector<al::Entry>& entries)
	{
		std::mt19937_64 random(3);
		std::vector<std::uint64_t> ids(1000);
		std::vector<double> batches;
		std::uint64_t sink = 0;
		for (int batch = 0; batch < 2000; ++batch) {
			for (auto& id : ids)
				id = entries[random() % entries.size()].id;
			const auto start = clock_type::now();
			for (const auto id : ids)
				sink += table.offset(id);
			batches.push_back(std::chrono::duration<double, std::nano>(clock_type::now() - start).count() / ids.size());
		}
		if (sink == 1)
			std::puts("");  // keeps the lookups from being optimised away
		return median(batches);
	}

	// The stand-in game's figures of one run, in milliseconds: the plug-in's load and the messages.
	bool game_times(const e2e::GameFolder& game, bool install, double& load, double& messages)
	{
		std::vector<std::string> args = { "--first-plugin", "rel_second_plugin.dll", "--time" };
		if (install)
			args.insert(args.end(), { "--send", "0" });
		const auto run = game.run(args);
		const auto lines = run.lines_starting("game: time");
		if (run.exit_code != 0 || lines.empty()
			|| std::sscanf(lines[0].c_str(), "game: time load %lf ms, messages %lf ms", &load, &messages) != 2) {
			std::printf("the stand-in game failed (exit code %u):\n%s\n", run.exit_code, run.out.c_str());
			return false;
		}
		return true;
	}
}

int main()
{
	std::setvbuf(stdout, nullptr, _IONBF, 0);  // each figure as soon as it is measured
	const auto folder = std::filesystem::temp_directory_path() / "orvelline-addrlib-bench";
	std::filesystem::create_directories(folder);
	const auto entries = al::filler_entries(1000000);
	const auto ascending = write(folder / "ascending.bin", entries, false);
	const auto shuffled = write(folder / "shuffled.bin", entries, true);
	const auto large_entries = al::filler_entries(1900000, 2);
	const auto large = write(folder / "large.bin", large_entries, false);
	std::printf("libraries: 1,000,000 records in %ju bytes ascending and %ju bytes shuffled; 1,900,000 records "
				"in %ju bytes\n",
		static_cast<std::uintmax_t>(std::filesystem::file_size(ascending)),
		static_cast<std::uintmax_t>(std::filesystem::file_size(shuffled)),
		static_cast<std::uintmax_t>(std::filesystem::file_size(large)));
	std::printf("medians of %d rounds\n", rounds);

	std::int32_t platform = 100;
	const double ascending_ratio = first_loads("1,000,000 ascending:", ascending, entries.size(), platform);
	first_loads("1,000,000 shuffled:", shuffled, entries.size(), platform);
	first_loads("1,900,000 ascending:", large, large_entries.size(), platform);
	bench::goal("the ascending 1,000,000's first load", ascending_ratio, 1.2, "times its floor");

	// Not platform 0 or 1: mapping names are shared by every process of the session, and the
	// stand-in game below makes the real ones.
	REL::database::table_t first;
	first.load(ascending.wstring(), version, 99);
	std::vector<double> seconds;
	bool reused = true;
	for (int i = 0; i < 21; ++i) {
		REL::database::table_t other;
		const auto start = clock_type::now();
		other.load(ascending.wstring(), version, 99);
		seconds.push_back(ms_since(start));
		reused = reused && other.reused();
	}
	std::printf("second plug-in's table load:   %8.3f ms, median of 21, mapping reused: %s\n", median(seconds),
		reused ? "yes" : "NO");

	// The real DLL, 1,000,000 records: the game's four and the filler.
	const e2e::GameFolder game("addrlib_bench");
	if (!game.run({ "--addrlib", "good", "--filler", "999996" }).lines_starting("game: wrote").empty()) {
		std::vector<double> bare_loads, loads, installs;
		for (int i = 0; i < 7; ++i) {
			double load = 0, messages = 0;
			if (!game_times(game, false, load, messages))
				return 1;
			bare_loads.push_back(load);
			if (!game_times(game, true, load, messages))
				return 1;
			loads.push_back(load);
			installs.push_back(messages);
		}
		std::printf("Orvelline.dll after a first plug-in made the mapping, medians of 7 runs:\n");
		std::printf("  load without installing:     %8.3f ms\n", median(bare_loads));
		std::printf("  load, then installation:     %8.3f ms + %.3f ms\n", median(loads), median(installs));
		bench::goal("the installation", median(installs), 0.3, "ms", 3);
	}

	std::printf("lookup, random present IDs:    %8.1f ns median\n", median_lookup_ns(first, entries));
	std::printf("lookup, one ID again and again: %7.1f ns median (what the hooks' ship query does)\n",
		median_lookup_ns(first, { entries[entries.size() / 3] }));

	std::filesystem::remove_all(folder);
	return reused ? 0 : 1;
}
