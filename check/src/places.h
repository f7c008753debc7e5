#pragma once
// Where things lie on disk, beyond their names: the same folder under two names, an archive
// unpacked in the wrong place, and the copy of the settings that the game reads.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace check
{
	// The printed lines are UTF-8; a name that does not convert still shows, marked.
	std::string utf8(const std::filesystem::path& path);

	// Whether something stands at the path; a path the system cannot answer for counts as
	// nothing, since the check could not read it either.
	bool present(const std::filesystem::path& path);

	// Whether both paths lead to one file or folder: a junction, a symbolic link or a mount
	// gives a second name to the same volume and file index. False when either cannot be opened.
	bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

	// A copy of the archive's Data folder (which holds SFSE\Plugins\Orvelline.dll) that is not
	// the game folder's own, and where it belongs.
	struct Misplaced
	{
		enum class Kind
		{
			too_deep,     // one or two folders below the game folder or its Data folder
			second_data,  // inside the game's plug-in folder
			above_game,   // in the folder that holds the game folder
			// Documents\My Games\Starfield\Data, where the game finds loose files and the script
			// extender loads no plug-in; it holds other mods' files, so only Orvelline's move.
			documents,
			no_game,  // with no game folder near it
		};
		Kind kind;
		std::filesystem::path data;       // the archive's Data folder
		std::filesystem::path game = {};  // the game folder it belongs in; empty for no_game
		// For too_deep and second_data: the folder the unpack made inside the game folder, left
		// empty by the move.
		std::filesystem::path made = {};
		int too_deep = 0;  // for too_deep: how many folders
	};

	// From the check's own path: the archive's Data folder that holds the check, else one with
	// the plug-in in it a few folders up, and the game folder a few folders above or below it.
	// Nothing when the check sits in the game's own plug-in folder, or no copy is near.
	std::optional<Misplaced> find_misplaced(const std::filesystem::path& program);

	// What the player sees wrong with a misplaced copy, after "Data\SFSE\Plugins\Orvelline.dll
	// is missing".
	std::string misplaced_text(const Misplaced& misplaced);
	// Which files to move where; never to delete a copy the game reads, nor a folder that may hold
	// other mods' files.
	std::string move_fix(const Misplaced& misplaced);

	// The copy of Orvelline.ini that the game reads, as the player finds it: below the game folder,
	// or with Mod Organizer 2 (the check run from a mod's folder) in its overwrite folder or the
	// mod's own.
	std::string settings_copy(const std::filesystem::path& program, const std::filesystem::path& game);

	// With Mod Organizer 2 (the check run from a mod's folder of an instance that has its
	// overwrite folder): where the mod's own Orvelline.ini and the overwrite folder's lie, whether
	// or not they are there.
	struct ModCopies
	{
		std::filesystem::path mod;
		std::filesystem::path overwrite;
	};
	std::optional<ModCopies> mod_copies(const std::filesystem::path& program);

	// The mod's own Orvelline.ini, when one in the overwrite folder hides it from the game; and
	// that one.
	std::optional<ModCopies> hidden_mod_copy(const std::filesystem::path& program);

	// A file where Orvelline.ini belongs whose name misses it, which the plug-in never reads: an
	// extension added or in place of .ini (Notepad's Save with extensions hidden makes
	// Orvelline.ini.txt), or the name in other letter case in a folder that tells case apart.
	struct Misnamed
	{
		std::filesystem::path path;
		bool letter_case;
	};
	// In the order of their names.
	std::vector<Misnamed> misnamed_settings(const std::filesystem::path& folder);
}
