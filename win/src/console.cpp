#include "win/console.h"

#include <windows.h>

namespace win
{
	unsigned long processes_on_console() noexcept
	{
		DWORD ids[2];
		return ::GetConsoleProcessList(ids, 2);
	}

	utf8_console::utf8_console() noexcept
	{
		const UINT previous = ::GetConsoleOutputCP();
		if (previous != 0 && previous != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
			_previous = previous;
	}

	utf8_console::~utf8_console()
	{
		if (_previous != 0)
			::SetConsoleOutputCP(_previous);
	}

}
