#pragma once
// Paths as plain text, joined one way for the plug-in, the installation check and the
// settings. Free of system headers, so that platform-free code may join paths too.

#include <optional>
#include <string>
#include <string_view>

namespace win
{
	namespace detail
	{
		template <class Char>
		std::basic_string<Char> join_path(std::basic_string_view<Char> folder, std::basic_string_view<Char> name)
		{
			std::basic_string<Char> path(folder);
			if (!path.empty() && path.back() != Char('\\') && path.back() != Char('/'))
				path += Char('\\');
			path += name;
			return path;
		}
	}

	// `name` below `folder`, with one backslash between them unless the folder ends in a
	// separator already. Below an empty folder, `name` stays as it is: a relative path.
	inline std::wstring join_path(std::wstring_view folder, std::wstring_view name)
	{
		return detail::join_path(folder, name);
	}
	inline std::string join_path(std::string_view folder, std::string_view name)
	{
		return detail::join_path(folder, name);
	}

	// The process's current folder, however long, as the system spells it; nothing when the
	// system cannot tell.
	std::optional<std::wstring> current_folder();
}
