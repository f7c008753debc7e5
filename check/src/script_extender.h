#pragma once
// What the check knows of the script extender's files: the runtime DLL its loader starts for a
// game version, and which of its releases is built for which game version.

#include "REL/Version.h"
#include "REL/database.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace check
{
	// The runtime DLL that sfse_loader.exe starts from the game folder for a game version:
	// sfse_1_10_32.dll, with _winstore added on the Microsoft Store.
	std::string runtime_dll_name(REL::Version game, REL::database::Platform platform);

	// The game version (its fourth part 0) and platform that a runtime DLL's name is for, or nothing
	// for a name that is none. Letter case does not matter, as on Windows.
	struct RuntimeDll
	{
		REL::Version game;
		REL::database::Platform platform;
	};
	std::optional<RuntimeDll> parse_runtime_dll_name(std::string_view name);

	// The script extender's release built for a game version, from its release tags ("0.2.6" for
	// 1.10.32), or nothing for a version no release names.
	std::optional<std::string_view> script_extender_release(REL::Version game);

	// The game versions the script extender loads Orvelline on, as players read them: from the
	// first to the last that a release of it is built for ("1.8.86.0 to 1.13.61.0").
	std::string loading_range_text();

	// Every release, oldest first: the game version it is built for (the first three parts) and
	// its tags.
	struct ScriptExtenderRelease
	{
		REL::Version game;
		std::string_view release;
	};
	std::span<const ScriptExtenderRelease> script_extender_releases();
}
