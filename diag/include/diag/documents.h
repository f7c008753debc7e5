#pragma once

#include <filesystem>

namespace diag
{
	// Documents\My Games\Starfield, the game's folder below the user's documents, where the
	// script extender keeps its logs; only "My Games\Starfield" when Windows cannot name the
	// documents folder.
	std::filesystem::path game_documents_folder();

	// Where the plug-in's log goes: SFSE\Logs in that folder.
	inline std::filesystem::path log_folder() { return game_documents_folder() / "SFSE" / "Logs"; }
}
