#pragma once
// What the configuration needs from the operating system, behind plain functions so that the
// parser and the settings file build without any system header.

#include <cstddef>
#include <string>
#include <string_view>

namespace DKUtil::Config::detail
{
	// folder joined with name by the platform's rule (an absolute name replaces the folder),
	// done on the wide forms in the file system's code page.
	std::string join_path(std::string_view folder, std::string_view name);

	// False only when the system says nothing is there (not found, a missing folder on the way, a
	// bad network path, an invalid name). Any other failure counts as present, so that reading
	// the file reports it.
	bool anything_exists_at(std::string_view path);

	// The C library's message for the current errno, cut to fit size - 1 characters.
	void describe_errno(char* buffer, std::size_t size);
}
