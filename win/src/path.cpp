#include "win/path.h"

#include <windows.h>

namespace win
{
	std::optional<std::wstring> current_folder()
	{
		// Another thread may change the folder between the calls: the size is asked again until
		// the text fits.
		std::wstring folder;
		for (DWORD size = ::GetCurrentDirectoryW(0, nullptr); size != 0;) {
			folder.resize(size);
			const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
			if (length < size) {
				folder.resize(length);
				return length == 0 ? std::nullopt : std::optional(folder);
			}
			size = length;
		}
		return std::nullopt;
	}
}
