// The configuration's Windows edge: paths in the file system's code page, the presence test, the
// working folder and the C library's error text.

#include "DKUtil/Impl/Config/platform.h"
#include "win/text.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace DKUtil::Config::detail
{
	namespace
	{
		// The code page the narrow file functions (fopen among them) use for paths.
		UINT file_system_code_page() { return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

		bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

		// The length of the drive ("C:") or network server ("\\server") that starts a path; 0 for none.
		std::size_t root_name_length(std::wstring_view path)
		{
			if (path.size() >= 2 && path[1] == L':')
				return 2;
			if (path.size() < 3 || !is_separator(path[0]) || !is_separator(path[1]) || is_separator(path[2]))
				return 0;
			return std::min(path.find_first_of(L"\\/", 2), path.size());
		}

		// Windows' rule: a name with a drive or a server replaces the folder, one that starts at a
		// root keeps only the folder's drive or server, and any other goes below the folder.
		std::wstring joined(std::wstring_view folder, std::wstring_view name)
		{
			if (root_name_length(name) > 0)
				return std::wstring(name);
			if (!name.empty() && is_separator(name.front()))
				return std::wstring(folder.substr(0, root_name_length(folder))) + std::wstring(name);
			std::wstring path(folder);
			if (!path.empty() && !is_separator(path.back()) && path.size() != root_name_length(path))
				path += L'\\';
			return path + std::wstring(name);
		}
	}

	// Joined on the wide forms: in a code page of two-byte characters, such as 932, a character's
	// second byte may be that of a backslash. Bytes the code page cannot read are joined as they
	// came, so that the read reports the name it was given.
	std::string join_path(std::string_view folder, std::string_view name)
	{
		const auto page = file_system_code_page();
		const auto wide_folder = win::widen(folder, page);
		const auto wide_name = win::widen(name, page);
		if (wide_folder && wide_name)
			if (auto path = win::narrow(joined(*wide_folder, *wide_name), page))
				return *std::move(path);
		return std::string(folder) + std::string(name);
	}

	win::presence presence_at(std::string_view path)
	{
		const auto wide = win::widen(path, file_system_code_page());
		if (!wide)
			return { win::presence::answer::unknown, ERROR_NO_UNICODE_TRANSLATION };
		return win::presence_at(*wide);
	}

	std::optional<std::string> absolute_path(std::string_view path)
	{
		const auto page = file_system_code_page();
		const auto wide = win::widen(path, page);
		if (!wide)
			return std::nullopt;
		std::wstring full(::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr), L'\0');
		const auto length = full.empty()
			? 0
			: ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
		if (length == 0 || length >= full.size())
			return std::nullopt;
		full.resize(length);
		return win::narrow(full, page);
	}

	std::string working_folder()
	{
		std::wstring folder(::GetCurrentDirectoryW(0, nullptr), L'\0');
		const auto length
			= folder.empty() ? 0 : ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
		if (length == 0 || length >= folder.size())
			return {};
		folder.resize(length);
		return win::to_utf8(folder);
	}

	std::optional<FileStamp> file_stamp(std::string_view path)
	{
		const auto wide = win::widen(path, file_system_code_page());
		WIN32_FILE_ATTRIBUTE_DATA data{};
		if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data))
			return std::nullopt;
		const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{ high } << 32) | low; };
		return FileStamp{ join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime),
			join(data.nFileSizeHigh, data.nFileSizeLow) };
	}

	void describe_errno(char* buffer, std::size_t size) { ::strerror_s(buffer, size, errno); }
}
