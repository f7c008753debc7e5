// Address-library load and lookup costs, in one run:
//   - the first load (open, header, decoding into a fresh mapping, sorting when out of order)
//     against the floor any loader has, measured here in the same rounds: the file streamed
//     through one reused 256 KB block, then a fresh named paging-file mapping filled with 16
//     bytes a record. Three files of 1,000,000 records: the real files' mix (about 80% scaled
//     offsets, in runs), every encoding mixed at random, and an ascending one of few scaled;
//   - the decoder alone, per record, from a file in the system's cache into a table already
//     in memory;
//   - a second plug-in's load, when the mapping is made already;
//   - the real DLL in the stand-in game after a first plug-in made the mapping: its load, and
//     the installation at the host's message after it;
//   - one lookup over random present IDs, and one ID looked up again and again.
// Prints its figures; it asserts nothing.
// Run: build/release/wine-run build/release/bin/addrlib_bench.exe (the shipped DLL's flags)

#include "REL/library_file.h"
#include "orvelline/names.h"
#include "REL/table.h"
#include "game_run.h"
#include "goal.h"
#include "writer.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace al = standin::addrlib;
using bench::median;
using clock_type = std::chrono::steady_clock;

namespace
{
	constexpr auto& parts = orvelline::names::game_version;
	constexpr REL::Version version{ parts[0], parts[1], parts[2], parts[3] };
	constexpr int rounds = 7;
	constexpr std::size_t records = 1000000;

	double ms_since(clock_type::time_point start)
	{
		return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
	}

	std::string header_for(std::size_t count)
	{
		al::Header header;
		header.address_count = static_cast<std::uint32_t>(count);
		return al::header_bytes(header);
	}

	// As the game's files run: IDs up by small gaps; offsets in runs of functions aligned to the
	// pointer size, whose scaled steps are shorter, between runs of unaligned steps and jumps.
	std::string real_mix()
	{
		std::mt19937_64 random(11);
		const auto roll = [&](std::uint64_t n) { return random() % n; };
		std::vector<al::Entry> entries;
		entries.reserve(records);
		std::uint64_t id = 0;
		std::uint64_t offset = 0x1000;
		while (entries.size() < records) {
			const auto kind = roll(100);
			const auto run = kind < 3 ? 1 : 1 + roll(40);
			for (std::uint64_t i = 0; i < run && entries.size() < records; ++i) {
				id += roll(4) == 0 ? 2 + roll(200) : 1;
				if (kind < 3)
					offset = 0x100000 + roll(0x7FFFFFF) * 8;
				else if (kind < 80)
					offset = (offset + 7) / 8 * 8 + 8 * (roll(8) == 0 ? 1 : 32 + roll(224));
				else
					offset += 1 + roll(kind < 95 ? 250 : 60000);
				entries.push_back({ id, offset });
			}
		}
		return header_for(records) + al::encode_records(entries);
	}

	// Every offset encoding, scaled or not, and every ID encoding that can go up, chosen at
	// random for each record: the IDs still ascend, as in any file the game ships.
	std::string random_mix()
	{
		std::mt19937_64 random(12);
		std::string bytes = header_for(records);
		std::uint64_t id = 0;
		for (std::size_t i = 0; i < records; ++i) {
			const auto step = random() % 4 == 0 ? 1 : 1 + random() % 255;
			const auto next = id + step;
			unsigned fitting[6];
			unsigned count = 0;
			fitting[count++] = 0;
			if (step == 1)
				fitting[count++] = 1;
			fitting[count++] = 2;
			fitting[count++] = 4;
			if (next <= 0xFFFF)
				fitting[count++] = 6;
			if (next <= 0xFFFFFFFF)
				fitting[count++] = 7;
			const auto id_code = fitting[random() % count];
			const auto id_operand = id_code == 0 || id_code >= 6 ? next : step;
			const auto type = static_cast<std::uint8_t>(id_code | (random() % 8) << 4 | (random() % 2) << 7);
			bytes += al::record_bytes(type, id_operand, random());
			id = next;
		}
		return bytes;
	}

	// The share of records with a scaled offset, by walking the type bytes.
	double scaled_share(const std::string& bytes)
	{
		constexpr unsigned widths[8] = { 8, 0, 1, 1, 2, 2, 2, 4 };
		std::size_t at = header_for(0).size();
		std::size_t scaled = 0;
		for (std::size_t i = 0; i < records; ++i) {
			const auto type = static_cast<unsigned char>(bytes[at]);
			scaled += type >> 7;
			at += 1 + widths[type & 7] + widths[(type >> 4) & 7];
		}
		return 100.0 * static_cast<double>(scaled) / records;
	}

	// Each load names a platform of its own, so that it makes a fresh mapping; the table goes
	// with the mapping when it ends.
	double first_load(const std::filesystem::path& path, std::int32_t platform)
	{
		REL::database::table_t table;
		const auto start = clock_type::now();
		table.load(path.wstring(), version, REL::database::Platform{ platform });
		const auto elapsed = ms_since(start);
		if (table.reused())
			std::printf("the mapping of platform %d was there already\n", platform);
		return elapsed;
	}

	// What any loader must do with the file: read it once, and write its table into fresh
	// shared memory.
	double floor_ms(const std::filesystem::path& path, int round)
	{
		const auto start = clock_type::now();
		{
			const win::unique_file file(::CreateFileW(
				path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
			std::vector<char> block(256 * 1024);
			DWORD got = 0;
			while (::ReadFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &got, nullptr) && got > 0) { }
		}
		const auto size = records * sizeof(REL::database::mapping_t);
		const auto name = L"orvelline-bench-floor-" + std::to_wstring(round);
		const win::unique_handle mapping(::CreateFileMappingW(
			INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name.c_str()));
		const win::unique_view view(::MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size));
		// Entry by entry, as a loader writes them.
		auto* table = static_cast<REL::database::mapping_t*>(view.get());
		for (std::size_t i = 0; i < records; ++i)
			table[i] = { i, i };
		return ms_since(start);
	}

	// The decoder's own time, without the page faults of a fresh table.
	double decode_ns_per_record(const std::filesystem::path& path)
	{
		std::vector<REL::database::mapping_t> table(records);
		std::vector<double> times;
		for (int round = 0; round < rounds; ++round) {
			REL::database::istream_t in(path.wstring());
			REL::database::header_t header;
			header.read(in);
			const auto start = clock_type::now();
			REL::database::unpack_records(in, header, table, "bench.bin");
			times.push_back(ms_since(start));
		}
		return median(times) * 1e6 / records;
	}

	struct File
	{
		const char* label;
		std::filesystem::path path;
		bool has_goal;
	};

	void first_loads(const File& file, std::int32_t& platform, int& floor_round)
	{
		std::vector<double> loads, floors, ratios;
		for (int round = 0; round < rounds; ++round) {
			loads.push_back(first_load(file.path, platform++));
			floors.push_back(floor_ms(file.path, floor_round++));
			ratios.push_back(loads.back() / floors.back());
		}
		const double load = median(loads);
		const double floor = median(floors);
		std::printf("first load, %-12s %8.2f ms, floor %8.2f ms, ratio %.2f; decoder %.2f ns a record\n",
			(std::string(file.label) + ":").c_str(), load, floor, median(ratios), decode_ns_per_record(file.path));
		if (file.has_goal) {
			const auto what = std::string("the first load of the ") + file.label;
			bench::goal(what.c_str(), ratios, 1.2, "times its floor", 2,
				"the decoder's own time, which the floor leaves out, is some 3 ms of a load of 1,000,000 records");
			// The line past which a change has made the load slower, whether or not the goal is met.
			bench::goal((what + ", its guard,").c_str(), ratios, 1.35, "times its floor");
		}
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
	const auto entries = al::filler_entries(records);
	al::Library ascending_library;
	ascending_library.entries = entries;
	const File files[] = {
		{ "real mix", folder / "real-mix.bin", true },
		{ "random mix", folder / "random-mix.bin", true },
		{ "ascending", folder / "ascending.bin", false },
	};
	const std::string contents[] = { real_mix(), random_mix(), al::library_bytes(ascending_library) };
	for (std::size_t i = 0; i < std::size(files); ++i) {
		al::write_file(files[i].path, contents[i]);
		std::printf("%-12s 1,000,000 records in %zu bytes, %.1f%% scaled\n",
			(std::string(files[i].label) + ":").c_str(), contents[i].size(), scaled_share(contents[i]));
	}
	std::printf("scaled: records whose offset is stored divided by the pointer size, as the game's files store "
				"aligned offsets\n");
	std::printf("first load: the table's load from the file into a fresh shared mapping; floor: the least any "
				"loader spends, the file read once and 16 bytes a record written into a fresh mapping; ratio: first "
				"load / floor, round by round; decoder: the decoding alone, from a file in the system's cache into a "
				"table in memory\n");
	std::printf("medians of %d rounds\n", rounds);

	std::int32_t platform = 100;
	int floor_round = 0;
	// A round that counts for nothing: the first mapping and the first reads of a process cost more.
	first_load(files[0].path, platform++);
	floor_ms(files[0].path, floor_round++);
	for (const auto& file : files)
		first_loads(file, platform, floor_round);

	// Not platform 0 or 1: mapping names are shared by every process of the session, and the
	// stand-in game below makes the real ones.
	const auto& ascending = files[2].path;
	REL::database::table_t first;
	first.load(ascending.wstring(), version, REL::database::Platform{ 99 });
	std::vector<double> seconds;
	bool reused = true;
	for (int i = 0; i < 21; ++i) {
		REL::database::table_t other;
		const auto start = clock_type::now();
		other.load(ascending.wstring(), version, REL::database::Platform{ 99 });
		seconds.push_back(ms_since(start));
		reused = reused && other.reused();
	}
	std::printf("second plug-in's table load:   %8.3f ms, median of 21, mapping reused: %s\n", median(seconds),
		reused ? "yes" : "NO");

	// The real DLL, 1,000,000 records: the game's four and the filler.
	const e2e::GameFolder game("addrlib_bench");
	if (!game.run({ "--addrlib", "good", "--filler", "999996" }).lines_starting("game: wrote").empty()) {
		// The installation comes after the load, at the host's message: the load is the same work
		// in the runs that install and in those that do not, and its figure takes both. Its spread
		// is wider than the whole installation, so two loads' medians never tell what installing
		// costs: the installation's own figure does.
		std::vector<double> loads, installs;
		for (int i = 0; i < 7; ++i) {
			for (const bool install : { false, true }) {
				double load = 0, messages = 0;
				if (!game_times(game, install, load, messages))
					return 1;
				loads.push_back(load);
				if (install)
					installs.push_back(messages);
			}
		}
		const auto [least, most] = std::minmax_element(loads.begin(), loads.end());
		std::printf("Orvelline.dll after a first plug-in made the mapping, in the stand-in game:\n");
		std::printf("  load (LoadLibrary and SFSEPlugin_Load):  %8.3f ms, from %.3f to %.3f ms over %zu runs\n",
			median(loads), *least, *most, loads.size());
		std::printf("  then the installation at the host's message of type 0, in %zu of them: %.3f ms\n",
			installs.size(), median(installs));
		char reason[160];
		std::snprintf(reason, sizeof reason,
			"opening the shared mapping that the first plug-in made is %.3f ms of it (the second plug-in's table "
			"load above)",
			median(seconds));
		bench::goal("the installation", installs, 0.3, "ms", 3, reason);
	}

	std::printf("lookup, random present IDs:    %8.1f ns median\n", median_lookup_ns(first, entries));
	std::printf("lookup, one ID again and again: %7.1f ns median (what the hooks' ship query does)\n",
		median_lookup_ns(first, { entries[entries.size() / 3] }));

	std::filesystem::remove_all(folder);
	return reused ? 0 : 1;
}
