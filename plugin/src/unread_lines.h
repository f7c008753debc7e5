#pragma once
// The log's word on lines of the settings file that look like a setting but set nothing.

#include <string>
#include <string_view>

namespace settings
{
	// One warning for each line of the file at `path` that the parser reads as no setting though
	// it looks like one, with the key that is read instead; nothing for a file without such lines.
	// Called where the file has just been read: at start, and at each change that applies (a
	// refused one may be too large to read on a game thread).
	void warn_of_unread_lines(std::string_view file_name, const std::string& path);
}
