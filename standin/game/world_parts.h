#pragma once
// What the files of the stand-in game's world share among themselves: the game's functions in
// game_functions.S, the checks a test asks for, the options that drive the world, and the parts
// that run after the messages.

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
bool standin_fast_travel_1(void*, void*, void*, void*);
bool standin_fast_travel_2(void*, void*, void*, void*);
extern std::uint8_t standin_site_1[5];  // code the stand-in itself rewrites for some tests
extern std::uint8_t standin_site_2[5];
extern const std::uint8_t standin_check_1_entry[];
extern const std::uint8_t standin_check_2_entry[];
bool standin_check_1(void* a, void* b, void* c, void* d);
bool standin_check_2(void* a, void* b, void* c, void* d);
std::uintptr_t standin_ship_query(void* player, bool flag);
}

namespace standin
{
	enum class CellKind
	{
		none,
		interior,
		exterior
	};

	// A check as --check writes it, SITE:ANSWER:PLAYER:SHIP:CELL.
	struct Check
	{
		std::string text;
		int site = 1;
		bool answer = true;
		bool player = true;
		bool damaged = false;  // the player variable points at memory that is not there
		bool aboard = false;
		CellKind cell = CellKind::none;
	};
	// False when the text is no check.
	bool parse_check(const std::string& text, Check& check);
	// The form of a check, for a refusal.
	extern const char* const check_form;

	struct WorldOptions
	{
		std::vector<Check> checks;
		int refused_site = 0;  // the site whose protection the system will not change for the plug-in
		bool show_patches = false;
		int thread_count = 0;
		long calls_per_thread = 100000;
		long bench_calls = 0;
		bool bench_answer = true;
		bool bench_minimal_redirect = false;
	};
	extern WorldOptions world_options;

	// Runs one check and prints its line; `index` makes its arguments differ from the others'.
	void run_check(const Check& check, std::size_t index);

	// The calls the timer makes reach a check that answers `answer` and counts nothing, with the
	// player ashore in an exterior cell.
	void begin_timed_calls(bool answer);
	void end_timed_calls();
	// Nanoseconds per call of the first game function, the best of several rounds.
	double time_calls(long calls, bool answer);

	// Both call sites before the plug-in loads, and after the messages the sites, their stubs
	// and the trampoline block.
	void print_sites_before();
	void print_patches();

	// The threads of --threads, each calling both game functions, and their tally.
	void run_threads(int thread_count, long calls_per_thread);
}
