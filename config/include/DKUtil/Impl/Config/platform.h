#pragma once
// What the configuration needs from the operating system, behind plain functions so that the
// parser and the settings file build without any system header.

#include "win/presence.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DKUtil::Config::detail
{
	// folder joined with name by the platform's rule (an absolute name replaces the folder),
	// done on the wide forms in the file system's code page.
	std::string join_path(std::string_view folder, std::string_view name);

	// What stands at a path in the file system's code page. A name the code page cannot read is
	// unknown.
	win::presence presence_at(std::string_view path);

	// The path made absolute against the current directory, when the file system's code page
	// can name the result; nothing when it cannot.
	std::optional<std::string> absolute_path(std::string_view path);

	// The current directory, in a form that tells one folder from another even where the file
	// system's code page cannot name it (UTF-8 on Windows); empty when the system cannot tell.
	std::string working_folder();

	// What tells one saved state of a file from another without opening it.
	struct FileStamp
	{
		std::uint64_t last_write;  // in the system's own units
		std::uint64_t size;
		bool operator==(const FileStamp&) const = default;
	};

	// Nothing when the system cannot tell, mostly because nothing is there. Opens nothing: a
	// handle would keep the user's editor from saving, and a file held open without sharing
	// still answers.
	std::optional<FileStamp> file_stamp(std::string_view path);

	// The C library's message for the current errno, cut to fit size - 1 characters.
	void describe_errno(char* buffer, std::size_t size);
}
