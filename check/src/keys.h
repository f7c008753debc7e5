#pragma once
// Lines of the settings file that the plug-in would pass over, or read otherwise than they seem,
// without a word: it reads a key only when it is written exactly as registered, letter case
// included, from a line with "=", and of a key that stands more than once only one value counts.

#include "DKUtil/Impl/Config/lines.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace check
{
	// The key the player most likely meant: one that differs from the written one only in letter
	// case, or by one typo besides (a letter added, dropped or changed, or two neighbours
	// swapped). None for a key written exactly right, or too far from every key.
	std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys);

	// What the check says of one line: a warning with its fix, or, with no fix, a note.
	struct LineFinding
	{
		std::size_t line;
		std::string text;
		std::string fix = {};  // empty for a note
	};

	// Every line that the plug-in does not read as the setting it seems to be, in the order of
	// the lines. `keys` are the settings' keys, all of Boolean settings; `copy` names the file
	// the player edits.
	std::vector<LineFinding> account(std::span<const DKUtil::Config::detail::IniLine> lines,
		std::span<const std::string_view> keys, const std::string& copy);
}
