#include "win/presence.h"

#include <windows.h>

#include <string>

namespace win
{
	presence detail::presence_after(unsigned long error) noexcept
	{
		switch (error) {
		case ERROR_FILE_NOT_FOUND:
		case ERROR_PATH_NOT_FOUND:
		case ERROR_BAD_NETPATH:
		case ERROR_INVALID_NAME: return { presence::answer::absent };
		default: return { presence::answer::unknown, error };
		}
	}

	presence presence_at(std::wstring_view path)
	{
		if (::GetFileAttributesW(std::wstring(path).c_str()) != INVALID_FILE_ATTRIBUTES)
			return { presence::answer::present };
		return detail::presence_after(::GetLastError());
	}

}
