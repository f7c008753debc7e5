// The configuration's Windows edge: paths in the file system's code page, the presence test, the
// working folder and the C library's error text.

#include "DKUtil/Impl/Config/platform.h"
#include "win/path.h"
#include "win/text.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace DKUtil::Config::detail
{
	namespace
	{
		// The code page the narrow file functions (fopen among them) use for paths.
		UINT file_system_code_page() { return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }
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
			if (auto path = win::narrow(win::join_path(*wide_folder, *wide_name), page))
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

	std::string working_folder() { return win::to_utf8(win::current_folder().value_or(std::wstring())); }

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
