#include "win/error.h"

#include "win/handles.h"
#include "win/text.h"

#include <windows.h>

#include <fmt/format.h>

namespace win
{
	std::string failed_with_code(std::string_view call, error_code error)
	{
		auto text = fmt::format("{} failed with code: 0x{:08X}", call, error);
		unique_local_text owned;
		// With ALLOCATE_BUFFER the buffer argument is where the system puts its allocation.
		const DWORD length = ::FormatMessageW(
			FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
			0, reinterpret_cast<wchar_t*>(owned.put()), 0, nullptr);
		std::wstring_view message(owned.get(), owned ? length : 0);
		// The system's texts end with a line break, which would split a log entry.
		while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
			message.remove_suffix(1);
		if (!message.empty())
			text += fmt::format(" ({})", to_utf8(message));
		return text;
	}

}
