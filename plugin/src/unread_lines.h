#pragma once
// The log's word on lines of the settings file that look like a setting but set nothing.

#include <span>
#include <string_view>

namespace settings
{
	// One warning for each line of the settings file's text that the parser reads as no setting
	// though it looks like one, with the key that is read instead; nothing for a file without such
	// lines. Given each text the settings file reads, at start and at each change: a change too
	// large to read is never read, so it draws no warning either.
	void warn_of_unread_lines(std::string_view text, std::span<const std::string_view> keys);
}
