/*
 * Builds the full texts of the address-library errors from the few values that vary, such as an
 * ID, a path or a version. Tests compare them with message boxes and log entries, so wording,
 * spaces and line breaks count character by character. The functions keep no state and can be
 * called in any order; a caller that puts a text into a regular expression quotes it first if it
 * holds special characters.
 */
#pragma once
// The plug-in's address-library messages as the tests expect them, in one place.

#include "game_versions.h"
#include "orvelline/names.h"

#include <cstdint>
#include <string>

namespace e2e
{
	inline std::string locate_message(const std::string& path, const std::string& platform = "Steam")
	{
		// The space before the line break after "platform." is part of the text; trimming it would
		// break an exact comparison.
		return "Failed to locate an appropriate address library with the path: " + path
			+ "\nThis means you are either missing the address library for this specific version of the game or "
			  "running on unsupported platform.\nPlease continue to the mod page for address library to download an "
			  "appropriate version or platform. \nIf one is not available, then it is likely that address library "
			  "has not yet added support for this version of the game or this platform.\nCurrent version: "
			+ std::string(orvelline::names::game_version_text) + "\nCurrent platform: " + platform;
	}

	inline std::string format_message(std::uint32_t format)
	{
		// The version 2 here is fixed text, also found in missing_id_message; only the format the
		// file claims varies.
		return "Unsupported address library format: " + std::to_string(format)
			+ "\nCompiled IDDatabase version: 2\nThis means this script extender plugin is incompatible with the "
			  "address library available for this version of the game, and thus does not support it.";
	}

	// By default for the file the library writer's version-mismatch damage writes.
	inline std::string mismatch_message(const std::string& read_in = game_versions::text(game_versions::next_build))
	{
		return "Address library version mismatch.\nRead-in: " + read_in;
	}

	// `path` may be a pattern: nothing here needs quoting in a regular expression.
	inline std::string pointer_size_message(const std::string& path)
	{
		return "Address library pointer size is 0, but its records hold scaled offsets: \n" + path;
	}

	inline std::string duplicate_message(std::uint64_t id, const std::string& path)
	{
		// For ID 7 the first line ends in "it holds the id 7 more than once: " and the path stands
		// alone on the second.
		return "Address library file is damaged: it holds the id " + std::to_string(id) + " more than once: \n" + path
			+ "\nPlease install the address library again.";
	}

	inline std::string missing_id_message(std::uint64_t id)
	{
		// Close to the end of format_message but not the same: "for this version" here, "available
		// for this version" there, so the two can't share one string.
		return "Failed to find the id within the address library: " + std::to_string(id)
			+ "\nCompiled IDDatabase version: 2\nThis means this script extender plugin is incompatible with the "
			  "address library for this version of the game, and thus does not support it.";
	}
}
