// The configuration's Windows edge: code-page conversions, the existence test and the C
// library's error text.

#include "DKUtil/Impl/Config/platform.h"
#include "platform_win.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace DKUtil::Config::detail
{
	namespace
	{
		// The code page the narrow file functions (fopen among them) use for paths.
		UINT file_system_code_page() { return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

		std::wstring to_wide(std::string_view text)
		{
			if (text.empty())
				return {};
			const auto size = static_cast<int>(text.size());
			const int count = ::MultiByteToWideChar(file_system_code_page(), 0, text.data(), size, nullptr, 0);
			std::wstring wide(static_cast<std::size_t>(count), L'\0');
			if (count > 0)
				::MultiByteToWideChar(file_system_code_page(), 0, text.data(), size, wide.data(), count);
			return wide;
		}

		std::string to_narrow(std::wstring_view text)
		{
			if (text.empty())
				return {};
			const auto size = static_cast<int>(text.size());
			const int count
				= ::WideCharToMultiByte(file_system_code_page(), 0, text.data(), size, nullptr, 0, nullptr, nullptr);
			std::string narrow(static_cast<std::size_t>(count), '\0');
			if (count > 0)
				::WideCharToMultiByte(
					file_system_code_page(), 0, text.data(), size, narrow.data(), count, nullptr, nullptr);
			return narrow;
		}
	}

	// libstdc++ would read a narrow path as the C locale's text and give UTF-8 back, so both
	// conversions are done here, and only the join itself is the library's.
	std::string join_path(std::string_view folder, std::string_view name)
	{
		const auto joined = std::filesystem::path(to_wide(folder)) / std::filesystem::path(to_wide(name));
		return to_narrow(joined.native());
	}

	bool means_absent(unsigned long error)
	{
		switch (error) {
		case ERROR_FILE_NOT_FOUND:
		case ERROR_PATH_NOT_FOUND:
		case ERROR_BAD_NETPATH:
		case ERROR_INVALID_NAME: return true;
		default: return false;
		}
	}

	bool anything_exists_at(std::string_view path)
	{
		const auto wide = to_wide(path);
		if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
			return true;
		// Any other failure, a denied folder say, counts as present: the parse then reports
		// the failed load, where writing defaults could replace a file we cannot see.
		return !means_absent(::GetLastError());
	}

	void describe_errno(char* buffer, std::size_t size) { ::strerror_s(buffer, size, errno); }
}
