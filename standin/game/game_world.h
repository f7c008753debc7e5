#pragma once
// The game's side of the stand-in: the functions whose calls the plug-in redirects, the
// player and cell objects, the ship query, and the checks a test runs after loading.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin
{
	using OptionValue = std::function<std::string()>;

	void world_usage();
	// True when the option was the world's; `value` fetches the option's argument.
	bool world_option(const std::string& arg, const OptionValue& value);
	void world_init();
	// The plug-in's image is in the process; its load entry has not run yet.
	void world_plugin_loaded(HMODULE plugin);
	// After the plug-in has loaded, before the host sends its messages.
	void world_loaded();
	// After the host's messages.
	void world_run();

	// Runs one check written as for --check and prints its line.
	void run_check_text(const std::string& text);

	// Checks as the threaded run makes them, from any thread: the player present in an interior
	// cell, the game's answer in bit 0 of the first argument, the other three derived from it.
	void begin_thread_checks();
	bool thread_check(int site, std::uintptr_t first, bool aboard);
	// Ends them and prints what the game's side counted.
	void print_thread_checks();

	// The address-library entries the plug-in needs for this game: the two functions with the
	// redirected calls, the player variable and the ship query, as offsets from the image base.
	struct IdOffset
	{
		std::uint64_t id;
		std::uint64_t offset;
	};
	std::vector<IdOffset> world_ids();
}
