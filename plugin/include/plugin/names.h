#pragma once
// The names of the files that the plug-in and the installation check both speak of. The game
// version the plug-in is built for is orvelline::game_runtime (orvelline_version.h).

#include <string_view>

namespace plugin::names
{
	inline constexpr std::string_view plugin_file = "Orvelline.dll";
	inline constexpr std::string_view settings_file = "Orvelline.ini";
	inline constexpr std::string_view game_exe = "Starfield.exe";
	// The script extender's loader, which starts the game with the host.
	inline constexpr std::string_view loader_exe = "sfse_loader.exe";
	// The Steam client library beside the game, which tells Steam from the Microsoft Store.
	inline constexpr std::string_view steam_client = "steam_api64.dll";
	// Below the game folder.
	inline constexpr std::string_view plugins_folder = "Data\\SFSE\\Plugins";
}
