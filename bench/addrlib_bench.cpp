// Address-library load and lookup costs on a library of the real files' size. Prints:
//   (a) the first load: open, header, unpack, sort, mapping, ascending and shuffled files;
//   (b) the floor for that work: the file read whole plus 16 MB written into a fresh
//       paging-file mapping;
//   (c) a second plug-in's load, when the mapping already exists;
//   (d) the median cost of one lookup over random present IDs, and of one ID looked up again
//       and again.
// Run: build/mingw/wine-run build/mingw/bin/addrlib_bench.exe [records, default 1000000]

#include "REL/table.h"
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
	double ms_since(clock_type::time_point start)
	{
		return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
	}

	// Each load gets a version of its own, so that it makes a fresh mapping.
	std::filesystem::path write(
		const std::filesystem::path& folder, const std::vector<al::Entry>& entries, bool shuffled, std::int32_t build)
	{
		al::Library library;
		library.entries = entries;
		library.shuffled = shuffled;
		library.version[3] = build;
		const auto path = folder / ("bench-" + std::to_string(build) + ".bin");
		al::write_file(path, al::library_bytes(library));
		return path;
	}

	double first_load(REL::database::table_t& table, const std::filesystem::path& path, std::uint16_t build)
	{
		const auto start = clock_type::now();
		table.load(path.wstring(), REL::Version{ 1, 10, 32, build }, 0);
		return ms_since(start);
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
		std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
		if (sink == 1)
			std::puts("");  // keeps the lookups from being optimised away
		return batches[batches.size() / 2];
	}
}

int main(int argc, char** argv)
{
	const std::size_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
	const auto folder = std::filesystem::temp_directory_path() / "orvelline-addrlib-bench";
	std::filesystem::create_directories(folder);
	const auto entries = al::filler_entries(records);
	const auto ascending = write(folder, entries, false, 100);
	const auto shuffled = write(folder, entries, true, 101);
	std::printf("library: %zu records, %ju bytes ascending, %ju bytes shuffled\n", records,
		static_cast<std::uintmax_t>(std::filesystem::file_size(ascending)),
		static_cast<std::uintmax_t>(std::filesystem::file_size(shuffled)));

	REL::database::table_t first, first_shuffled, second;
	const double a = first_load(first, ascending, 100);
	const double a_shuffled = first_load(first_shuffled, shuffled, 101);
	const double b = floor_ms(ascending, records);
	// The median of several, each a plug-in of its own finding the mapping made.
	std::vector<double> seconds;
	for (int i = 0; i < 7; ++i) {
		REL::database::table_t other;
		seconds.push_back(first_load(other, ascending, 100));
	}
	std::sort(seconds.begin(), seconds.end());
	const double c = seconds[seconds.size() / 2];
	first_load(second, ascending, 100);
	const double d = median_lookup_ns(first, entries);
	const double d_one = median_lookup_ns(first, { entries[entries.size() / 3] });

	std::printf("(a) first load, ascending:  %8.2f ms\n", a);
	std::printf("(a) first load, shuffled:   %8.2f ms\n", a_shuffled);
	std::printf("(b) floor (read + 16 MB):   %8.2f ms\n", b);
	std::printf("    ratio (a)/(b) ascending: %.2f (target at most 2)\n", a / b);
	std::printf("    ratio (a)/(b) shuffled:  %.2f\n", a_shuffled / b);
	std::printf("(c) second plug-in's load:  %8.3f ms median of 7 (target under 1 ms), mapping reused: %s\n", c,
		second.reused() ? "yes" : "NO");
	std::printf("(d) median lookup:          %8.1f ns (target under 100 ns)\n", d);
	std::printf("    one ID again and again: %8.1f ns (what the hooks' ship query does)\n", d_one);

	std::filesystem::remove_all(folder);
	return second.reused() ? 0 : 1;
}
