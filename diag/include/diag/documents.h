#pragma once

#include <string>

namespace diag
{
	// Documents\My Games\Starfield, the game's folder below the user's documents, where the
	// script extender keeps its logs; only "My Games\Starfield" when Windows cannot name the
	// documents folder.
	std::wstring game_documents_folder();

	// Where the plug-in's log goes: SFSE\Logs in that folder.
	std::wstring log_folder();
}
