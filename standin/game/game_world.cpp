// The game world a test drives: the two fast-travel functions (game_functions.S) and their
// check functions, the player variable, the player and cell objects, and the ship query. Each
// check a test asks for prints the answer the game got and what the plug-in consulted on the way.

#include "game_world.h"

#include "call_sites.h"
#include "host.h"
#include "iat.h"
#include "play.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using GameFunction = bool (*)(void*, void*, void*, void*);

extern "C" {
bool standin_fast_travel_1(void*, void*, void*, void*);
bool standin_fast_travel_2(void*, void*, void*, void*);
extern const std::uint8_t standin_site_1[5];
extern const std::uint8_t standin_site_2[5];
extern const std::uint8_t standin_check_1_entry[];
extern const std::uint8_t standin_check_2_entry[];
bool standin_check_1(void* a, void* b, void* c, void* d);
bool standin_check_2(void* a, void* b, void* c, void* d);
std::uintptr_t standin_ship_query(void* player, bool flag);
}

namespace standin
{
	namespace
	{
		// The IDs under which the game's address library lists these things.
		constexpr std::uint64_t id_fast_travel_1 = 153381;
		constexpr std::uint64_t id_fast_travel_2 = 153382;
		constexpr std::uint64_t id_player = 865059;
		constexpr std::uint64_t id_ship_query = 173851;

		constexpr std::size_t parent_cell_at = 0xA8;
		constexpr std::size_t cell_flags_at = 0x40;

		// Aboard a ship the query answers with a bit above the low 32 only, so a plug-in that
		// tests less than the whole pointer-sized result takes the player for ashore.
		constexpr std::uintptr_t aboard_value = 0x100000000;

		// Objects laid out as far as the plug-in reads them. The other bytes hold noise.
		struct alignas(16) GameObject
		{
			std::uint8_t bytes[0x100];
		};
		GameObject player, interior_cell, exterior_cell;

		// The player variable alone on its page: a guard page on it tells whether a check read it.
		struct alignas(4096) PlayerPage
		{
			void* volatile player;
			std::uint8_t rest[4096 - sizeof(void*)];
		};
		PlayerPage player_page{};

		enum class CellKind
		{
			none,
			interior,
			exterior
		};

		struct Check
		{
			std::string text;
			int site = 1;
			bool answer = true;
			bool player = true;
			bool aboard = false;
			CellKind cell = CellKind::none;
		};

		std::vector<Check> checks;
		int refused_site = 0;  // the site whose protection the system will not change for the plug-in
		bool show_patches = false;
		int thread_count = 0;
		long calls_per_thread = 100000;
		long bench_calls = 0;
		bool bench_answer = true;
		double bench_unhooked = 0;

		std::atomic<long> check_calls[3];
		std::atomic<long> ship_queries{ 0 };
		std::atomic<long> bad_arguments{ 0 };
		std::atomic<bool> player_read{ false };

		bool scripted_answer = false;
		bool scripted_aboard = false;
		void* expected_arguments[4] = {};
		// In the threaded run each call carries its own answer in its arguments, and each thread
		// says whether its player is aboard.
		bool threaded = false;
		bool timing = false;
		thread_local bool thread_aboard = false;
		constexpr std::uintptr_t argument_keys[3] = { 0x5555555555555555, 0x3333333333333333, 0x0F0F0F0F0F0F0F0F };

		bool answer_check(int which, void* a, void* b, void* c, void* d)
		{
			// A timed call costs the check as little as it can, so the plug-in's share shows.
			if (timing)
				return scripted_answer;
			check_calls[which].fetch_add(1, std::memory_order_relaxed);
			if (threaded) {
				const auto first = reinterpret_cast<std::uintptr_t>(a);
				if (reinterpret_cast<std::uintptr_t>(b) != (first ^ argument_keys[0])
					|| reinterpret_cast<std::uintptr_t>(c) != (first ^ argument_keys[1])
					|| reinterpret_cast<std::uintptr_t>(d) != (first ^ argument_keys[2]))
					bad_arguments.fetch_add(1, std::memory_order_relaxed);
				return (first & 1) != 0;
			}
			if (a != expected_arguments[0] || b != expected_arguments[1] || c != expected_arguments[2]
				|| d != expected_arguments[3])
				bad_arguments.fetch_add(1, std::memory_order_relaxed);
			return scripted_answer;
		}

		LONG CALLBACK note_player_read(EXCEPTION_POINTERS* info)
		{
			const auto* record = info->ExceptionRecord;
			const auto page = reinterpret_cast<ULONG_PTR>(&player_page);
			if (record->ExceptionCode == STATUS_GUARD_PAGE_VIOLATION && record->NumberParameters >= 2
				&& record->ExceptionInformation[1] - page < sizeof player_page) {
				player_read = true;
				return EXCEPTION_CONTINUE_EXECUTION;  // the guard is gone, so the read goes through now
			}
			return EXCEPTION_CONTINUE_SEARCH;
		}

		void watch_player_variable(bool on)
		{
			DWORD previous = 0;
			::VirtualProtect(
				&player_page, sizeof player_page, on ? PAGE_READWRITE | PAGE_GUARD : PAGE_READWRITE, &previous);
		}

		void set_parent_cell(CellKind kind)
		{
			const GameObject* cell = kind == CellKind::interior ? &interior_cell
				: kind == CellKind::exterior                    ? &exterior_cell
																: nullptr;
			std::memcpy(player.bytes + parent_cell_at, &cell, sizeof cell);
		}

		GameFunction game_function(int site) { return site == 1 ? standin_fast_travel_1 : standin_fast_travel_2; }

		bool parse_check(const std::string& text, Check& check)
		{
			std::vector<std::string> fields;
			std::size_t start = 0;
			for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
				fields.push_back(text.substr(start, colon - start));
			fields.push_back(text.substr(start));
			if (fields.size() != 5)
				return false;
			check.text = text;
			check.site = fields[0] == "1" ? 1 : fields[0] == "2" ? 2 : 0;
			check.answer = fields[1] == "true";
			check.player = fields[2] == "present";
			check.aboard = fields[3] == "aboard";
			check.cell = fields[4] == "interior" ? CellKind::interior
				: fields[4] == "exterior"        ? CellKind::exterior
												 : CellKind::none;
			return check.site != 0 && (check.answer || fields[1] == "false") && (check.player || fields[2] == "none")
				&& (check.aboard || fields[3] == "ashore") && (check.cell != CellKind::none || fields[4] == "none");
		}

		void reset_counters()
		{
			for (auto& count : check_calls)
				count = 0;
			ship_queries = 0;
			bad_arguments = 0;
			player_read = false;
		}

		void run_check(const Check& check, std::size_t index)
		{
			player_page.player = check.player ? &player : nullptr;
			set_parent_cell(check.cell);
			scripted_answer = check.answer;
			scripted_aboard = check.aboard;
			for (std::size_t k = 0; k < 4; ++k)
				expected_arguments[k] = reinterpret_cast<void*>(0xA1B2C3D4E5F60000 + 0x100 * k + index);
			reset_counters();
			watch_player_variable(true);
			const bool result = game_function(check.site)(
				expected_arguments[0], expected_arguments[1], expected_arguments[2], expected_arguments[3]);
			watch_player_variable(false);
			std::printf("check %s -> %s (check 1 called %ld, check 2 called %ld, ship queries %ld, player read %s, "
						"arguments %s)\n",
				check.text.c_str(), result ? "true" : "false", check_calls[1].load(), check_calls[2].load(),
				ship_queries.load(), player_read ? "yes" : "no", bad_arguments ? "wrong" : "ok");
		}

		void run_threads()
		{
			begin_thread_checks();
			// [answer + 2 * aboard][result]
			std::atomic<long> tally[4][2]{};
			std::vector<std::thread> pool;
			for (int t = 0; t < thread_count; ++t) {
				pool.emplace_back([t, &tally] {
					long local[4][2]{};
					for (long i = 0; i < calls_per_thread; ++i) {
						const unsigned kind = static_cast<unsigned>(i % 4);
						const std::uintptr_t a = (static_cast<std::uintptr_t>(t + 1) << 48)
							| (static_cast<std::uintptr_t>(i) << 1) | (kind & 1);
						for (const int site : { 1, 2 })
							++local[kind][thread_check(site, a, (kind & 2) != 0)];
					}
					for (int k = 0; k < 4; ++k)
						for (int r = 0; r < 2; ++r)
							tally[k][r] += local[k][r];
				});
			}
			for (auto& thread : pool)
				thread.join();
			for (int kind = 0; kind < 4; ++kind)
				std::printf("threads %d x %ld answer=%s ship=%s: true %ld false %ld\n", thread_count, calls_per_thread,
					kind & 1 ? "true" : "false", kind & 2 ? "aboard" : "ashore", tally[kind][1].load(),
					tally[kind][0].load());
			print_thread_checks();
		}

		constexpr int bench_rounds = 11;

		// Nanoseconds per call of the first game function, the best of several rounds.
		double time_calls()
		{
			player_page.player = &player;
			set_parent_cell(CellKind::exterior);
			scripted_answer = bench_answer;
			scripted_aboard = false;
			for (auto& argument : expected_arguments)
				argument = nullptr;
			LARGE_INTEGER frequency, start, stop;
			::QueryPerformanceFrequency(&frequency);
			double best = 1e300;
			volatile bool sink = false;
			timing = true;
			// Round 0 warms the caches up and is not counted.
			for (int round = 0; round <= bench_rounds; ++round) {
				::QueryPerformanceCounter(&start);
				for (long i = 0; i < bench_calls; ++i)
					sink = standin_fast_travel_1(nullptr, nullptr, nullptr, nullptr);
				::QueryPerformanceCounter(&stop);
				const double ns = static_cast<double>(stop.QuadPart - start.QuadPart) * 1e9
					/ static_cast<double>(frequency.QuadPart) / static_cast<double>(bench_calls);
				if (round > 0)
					best = ns < best ? ns : best;
			}
			timing = false;
			(void)sink;
			return best;
		}

		std::string hex(const void* at, std::size_t count)
		{
			std::string out;
			char byte[4];
			for (std::size_t i = 0; i < count; ++i) {
				std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", static_cast<const std::uint8_t*>(at)[i]);
				out += byte;
			}
			return out;
		}

		std::uint64_t call_target(const std::uint8_t* site)
		{
			std::int32_t displacement = 0;
			std::memcpy(&displacement, site + 1, sizeof displacement);
			return reinterpret_cast<std::uint64_t>(site) + 5 + static_cast<std::int64_t>(displacement);
		}

		// "host block+N" inside the host's block, else the address.
		std::string place(std::uint64_t address)
		{
			const auto block = reinterpret_cast<std::uint64_t>(host_block());
			char text[64];
			if (block && address - block < host_block_size)
				std::snprintf(text, sizeof text, "host block+%llu", static_cast<unsigned long long>(address - block));
			else
				std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address));
			return text;
		}

		// "<module file name>+0x<offset>" for an address inside a loaded module.
		std::string module_place(std::uint64_t address)
		{
			HMODULE module = nullptr;
			wchar_t path[MAX_PATH]{};
			if (!::GetModuleHandleExW(
					GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
					reinterpret_cast<LPCWSTR>(address), &module)
				|| !::GetModuleFileNameW(module, path, MAX_PATH))
				return "no module";
			std::wstring name(path);
			name = name.substr(name.find_last_of(L"\\/") + 1);
			char text[MAX_PATH + 32];
			std::snprintf(text, sizeof text, "%ls+0x%llX", name.c_str(),
				static_cast<unsigned long long>(address - reinterpret_cast<std::uint64_t>(module)));
			return text;
		}

		// The bytes at each site as the plug-in will find them, or empty where no memory is committed.
		std::string site_bytes_before[3];

		bool committed(std::uint64_t address)
		{
			MEMORY_BASIC_INFORMATION info{};
			return ::VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof info) != 0 && info.State == MEM_COMMIT
				&& (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) == 0;
		}

		void print_sites_before()
		{
			for (int n = 1; n <= 2; ++n) {
				const auto address = site_address(n);
				if (!committed(address)) {
					std::printf("game: site %d at 0x%llX: no memory\n", n, static_cast<unsigned long long>(address));
					continue;
				}
				const auto* site = reinterpret_cast<const std::uint8_t*>(address);
				site_bytes_before[n] = hex(site, 5);
				std::int32_t displacement = 0;
				std::memcpy(&displacement, site + 1, sizeof displacement);
				std::printf("game: site %d at 0x%llX calls 0x%llX (displacement %ld)\n", n,
					static_cast<unsigned long long>(address), static_cast<unsigned long long>(call_target(site)),
					static_cast<long>(displacement));
			}
		}

		void print_patches()
		{
			const std::uint8_t* callees[] = { standin_check_1_entry, standin_check_2_entry };
			std::uint64_t first_stub = 0;
			for (int n = 1; n <= 2; ++n) {
				const auto address = site_address(n);
				if (!committed(address)) {
					std::printf("game: site %d at 0x%llX: no memory\n", n, static_cast<unsigned long long>(address));
					continue;
				}
				const auto* site = reinterpret_cast<const std::uint8_t*>(address);
				const auto bytes = hex(site, 5);
				const auto target = call_target(site);
				if (site[0] == 0xE8 && target == reinterpret_cast<std::uint64_t>(callees[n - 1])) {
					std::printf("game: site %d bytes %s leads to the game's check %d\n", n, bytes.c_str(), n);
					continue;
				}
				if (bytes == site_bytes_before[n]) {
					std::printf("game: site %d bytes %s unchanged\n", n, bytes.c_str());
					continue;
				}
				std::uint64_t destination = 0;
				const auto* stub = reinterpret_cast<const std::uint8_t*>(target);
				std::memcpy(&destination, stub + 6, sizeof destination);
				std::printf("game: site %d bytes %s leads to %s: %s, on to %s\n", n, bytes.c_str(),
					place(target).c_str(), hex(stub, 14).c_str(), module_place(destination).c_str());
				if (!first_stub)
					first_stub = target;
			}
			if (first_stub) {
				MEMORY_BASIC_INFORMATION info{};
				::VirtualQuery(reinterpret_cast<void*>(first_stub), &info, sizeof info);
				const auto* block = reinterpret_cast<const std::uint8_t*>(first_stub);
				std::printf("game: block at %s (protection 0x%lX): %s | %s\n", place(first_stub).c_str(), info.Protect,
					hex(block, 64).c_str(), hex(block + 64, 8).c_str());
			}
		}

		// The plug-in's VirtualProtect, refusing any span that touches the chosen site.
		BOOL WINAPI refusing_protect(LPVOID address, SIZE_T size, DWORD protection, PDWORD previous)
		{
			const auto site = reinterpret_cast<std::uint64_t>(refused_site == 1 ? standin_site_1 : standin_site_2);
			const auto start = reinterpret_cast<std::uint64_t>(address);
			if (start < site + 5 && site < start + size) {
				::SetLastError(ERROR_ACCESS_DENIED);
				return FALSE;
			}
			return ::VirtualProtect(address, size, protection, previous);
		}

		void fill_objects()
		{
			std::memset(player.bytes, 0xEE, sizeof player.bytes);
			std::memset(interior_cell.bytes, 0xEE, sizeof interior_cell.bytes);
			std::memset(exterior_cell.bytes, 0xEE, sizeof exterior_cell.bytes);
			// Only bit 0 tells an interior; every other bit is set the other way round.
			interior_cell.bytes[cell_flags_at] = 0x01;
			exterior_cell.bytes[cell_flags_at] = 0xFE;
			set_parent_cell(CellKind::none);
		}
	}

	void begin_thread_checks()
	{
		player_page.player = &player;
		set_parent_cell(CellKind::interior);
		reset_counters();
		threaded = true;
	}

	bool thread_check(int site, std::uintptr_t first, bool aboard)
	{
		thread_aboard = aboard;
		return game_function(site)(reinterpret_cast<void*>(first), reinterpret_cast<void*>(first ^ argument_keys[0]),
			reinterpret_cast<void*>(first ^ argument_keys[1]), reinterpret_cast<void*>(first ^ argument_keys[2]));
	}

	void print_thread_checks()
	{
		threaded = false;
		std::printf("threads: check 1 called %ld, check 2 called %ld, ship queries %ld, arguments %s\n",
			check_calls[1].load(), check_calls[2].load(), ship_queries.load(), bad_arguments ? "wrong" : "ok");
	}

	void run_check_text(const std::string& text)
	{
		Check check;
		if (!parse_check(text, check)) {
			std::printf("game: bad check %s\n", text.c_str());
			return;
		}
		run_check(check, checks.size());
	}

	void world_usage()
	{
		std::puts("  --check S:A:P:SHIP:CELL  after the messages, call game function S (1 or 2) whose check answers A\n"
				  "                       (true|false), with the player P (present|none) aboard a ship or not\n"
				  "                       (aboard|ashore) in a parent cell CELL (interior|exterior|none); repeatable\n"
				  "  --show-patches       print both call sites before loading, and after the messages the sites,\n"
				  "                       their stubs and the trampoline block\n"
				  "  --threads T          after the messages, T threads call both game functions (see --calls)\n"
				  "  --calls N            calls of each function per thread (default 100000)\n"
				  "  --bench N            time N calls of game function 1 before and after the messages\n"
				  "  --bench-answer A     the game's answer in the timed calls (true, the default, or false)\n"
				  "  --refuse-protect S   the system refuses the plug-in a protection change at call site S (1 or 2)");
		sites_usage();
		play_usage();
	}

	bool world_option(const std::string& arg, const OptionValue& value)
	{
		if (arg == "--check") {
			Check check;
			const auto text = value();
			if (!parse_check(text, check)) {
				std::fprintf(stderr, "bad check %s\n", text.c_str());
				std::exit(2);
			}
			checks.push_back(check);
		} else if (arg == "--show-patches") {
			show_patches = true;
		} else if (arg == "--threads") {
			thread_count = std::atoi(value().c_str());
		} else if (arg == "--calls") {
			calls_per_thread = std::atol(value().c_str());
		} else if (arg == "--refuse-protect") {
			refused_site = std::atoi(value().c_str());
		} else if (arg == "--bench") {
			bench_calls = std::atol(value().c_str());
		} else if (arg == "--bench-answer") {
			bench_answer = value() != "false";
		} else {
			return sites_option(arg, value) || play_option(arg, value);
		}
		return true;
	}

	void world_init()
	{
		fill_objects();
		::AddVectoredExceptionHandler(1, note_player_read);
		damage_sites();
		if (show_patches)
			print_sites_before();
	}

	void world_plugin_loaded(HMODULE plugin)
	{
		if (refused_site == 1 || refused_site == 2)
			patch_import(plugin, "kernel32.dll", "VirtualProtect", reinterpret_cast<void*>(refusing_protect));
		play_plugin_loaded(plugin);
	}

	void world_loaded()
	{
		if (bench_calls > 0)
			bench_unhooked = time_calls();
	}

	void world_run()
	{
		if (show_patches)
			print_patches();
		for (std::size_t i = 0; i < checks.size(); ++i)
			run_check(checks[i], i);
		print_other_block();
		if (thread_count > 0)
			run_threads();
		run_play();
		if (bench_calls > 0) {
			const double hooked = time_calls();
			std::printf("bench calls %ld: unhooked %.2f ns, after the messages %.2f ns, added %.2f ns\n", bench_calls,
				bench_unhooked, hooked, hooked - bench_unhooked);
		}
	}

	std::vector<IdOffset> world_ids()
	{
		const auto base = reinterpret_cast<std::uint64_t>(::GetModuleHandleW(nullptr));
		const auto offset = [base](const void* at) { return reinterpret_cast<std::uint64_t>(at) - base; };
		// A moved site moves its function's offset with it.
		const auto function_offset = [&](const void* function, const std::uint8_t* site, int n) {
			return offset(function) + (site_address(n) - reinterpret_cast<std::uint64_t>(site));
		};
		return {
			{ id_fast_travel_1,
				function_offset(reinterpret_cast<const void*>(standin_fast_travel_1), standin_site_1, 1) },
			{ id_fast_travel_2,
				function_offset(reinterpret_cast<const void*>(standin_fast_travel_2), standin_site_2, 2) },
			{ id_player, offset(const_cast<void**>(&player_page.player)) },
			{ id_ship_query, offset(reinterpret_cast<const void*>(standin_ship_query)) },
		};
	}
}

extern "C" {
bool standin_check_1(void* a, void* b, void* c, void* d) { return standin::answer_check(1, a, b, c, d); }
bool standin_check_2(void* a, void* b, void* c, void* d) { return standin::answer_check(2, a, b, c, d); }

std::uintptr_t standin_ship_query(void* who, bool flag)
{
	using namespace standin;
	if (timing)
		return scripted_aboard ? aboard_value : 0;
	ship_queries.fetch_add(1, std::memory_order_relaxed);
	if (who != &player || !flag)
		bad_arguments.fetch_add(1, std::memory_order_relaxed);
	return (threaded ? thread_aboard : scripted_aboard) ? aboard_value : 0;
}
}
