#pragma once
// Where things lie on disk, beyond their names: the same folder under two names, an archive
// unpacked too deep, and the copy of the settings that the game reads.

#include <filesystem>
#include <optional>
#include <string>

namespace check
{
	// The printed lines are UTF-8; a name that does not convert still shows, marked.
	std::string utf8(const std::filesystem::path& path);

	// Whether anything stands at the path; a path that cannot be asked about counts as nothing.
	bool present(const std::filesystem::path& path);

	// Whether both paths lead to one file or folder: a junction, a symbolic link or a mount
	// gives a second name to the same volume and file index. False when either cannot be opened.
	bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

	// The check's own copy of the archive's Data folder, found one or two folders below where it
	// belongs in the game folder.
	struct DeepUnpack
	{
		std::filesystem::path data;  // the archive's Data folder, which holds SFSE\Plugins
		std::filesystem::path game;  // the game folder above it
		std::filesystem::path made;  // the folder the unpack made inside the game folder or its Data folder
		int too_deep = 0;            // how many folders
	};

	// From the check's own path: the game folder two or three folders above its Data folder.
	std::optional<DeepUnpack> find_deep_unpack(const std::filesystem::path& program);

	// How to move the files of a deep unpack to where the game reads them.
	std::string move_up_fix(const DeepUnpack& deep);

	// The copy of Orvelline.ini that the game reads, as the player finds it: below the game folder,
	// or with Mod Organizer 2 (the check run from a mod's folder) in its overwrite folder or the
	// mod's own; both when the check runs from neither.
	std::string settings_copy(const std::filesystem::path& program, const std::filesystem::path& game);
}
