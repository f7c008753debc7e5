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
		template <class Char> constexpr bool is_separator(Char c) { return c == Char('\\') || c == Char('/'); }

		// The length of the drive ("C:") or network server ("\\server") that starts a path; 0 for none.
		template <class Char> std::size_t root_name_length(std::basic_string_view<Char> path)
		{
			if (path.size() >= 2 && path[1] == Char(':'))
				return 2;
			if (path.size() < 3 || !is_separator(path[0]) || !is_separator(path[1]) || is_separator(path[2]))
				return 0;
			for (std::size_t i = 2; i < path.size(); ++i)
				if (is_separator(path[i]))
					return i;
			return path.size();
		}

		// Windows' rule: a name with a drive or a server replaces the folder, one that starts at a
		// root keeps only the folder's drive or server, and any other goes below the folder.
		template <class Char>
		std::basic_string<Char> join_path(std::basic_string_view<Char> folder, std::basic_string_view<Char> name)
		{
			if (root_name_length(name) > 0)
				return std::basic_string<Char>(name);
			if (!name.empty() && is_separator(name.front()))
				return std::basic_string<Char>(folder.substr(0, root_name_length(folder)))
					+ std::basic_string<Char>(name);
			std::basic_string<Char> path(folder);
			if (!path.empty() && !is_separator(path.back()) && path.size() != root_name_length(folder))
				path += Char('\\');
			return path + std::basic_string<Char>(name);
		}
	}

	// `name` below `folder`, with one backslash between them unless the folder ends in a
	// separator already or is a bare drive. Below an empty folder, `name` stays as it is: a
	// relative path.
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
