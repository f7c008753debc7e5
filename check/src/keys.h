#pragma once
// Lines of the settings file that the plug-in would pass over, or read otherwise than they seem:
// it reads a key only when it is written exactly as registered, letter case included, from a
// line with "=", and of a key that stands more than once only one value counts.

#include "DKUtil/Impl/Config/lines.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace check
{
	// What the check says of one line: a failure or a warning with its fix, or a note.
	struct LineFinding
	{
		enum class Mark
		{
			info,  // a line that is no setting and looks like none
			warn,  // read, but not all of it: one of the values that stand for a key counts
			fail,  // it looks like a setting and sets nothing: the rule written there is not applied
		};
		std::size_t line;
		Mark mark;
		std::string text;
		std::string fix = {};  // empty for a note
	};

	// Every line that the plug-in does not read as the setting it seems to be, in the order of
	// the lines. `keys` are the settings' keys, all of Boolean settings; `copy` names the file
	// the player edits.
	std::vector<LineFinding> account(std::span<const DKUtil::Config::detail::IniLine> lines,
		std::span<const std::string_view> keys, const std::string& copy);
}
