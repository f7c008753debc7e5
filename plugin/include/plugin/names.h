#pragma once
// The names of the files that the plug-in and the installation check both speak of: the game's,
// and Orvelline's own from the build (orvelline/names.h). The game version the plug-in is built
// for is orvelline::game_runtime (orvelline_version.h).

#include "orvelline/names.h"

#include <string_view>

namespace plugin::names
{
	using orvelline::names::plugin_file;
	using orvelline::names::plugins_folder;
	using orvelline::names::settings_file;
	inline constexpr std::string_view game_exe = "Starfield.exe";
	// The script extender's loader, which starts the game with the host.
	inline constexpr std::string_view loader_exe = "sfse_loader.exe";
	// The Steam client library beside the game, which tells Steam from the Microsoft Store.
	inline constexpr std::string_view steam_client = "steam_api64.dll";
}
