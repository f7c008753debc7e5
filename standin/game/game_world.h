#pragma once
// The game's side of the stand-in: the functions whose calls the plug-in redirects, the
// player and cell objects, and the checks a test runs after loading.

#include <functional>
#include <string>

namespace standin
{
	using OptionValue = std::function<std::string()>;

	void world_usage();
	// True when the option was the world's; `value` fetches the option's argument.
	bool world_option(const std::string& arg, const OptionValue& value);
	void world_init();
	void world_run();
}
