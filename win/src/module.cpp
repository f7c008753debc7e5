#include "win/module.h"

#include <windows.h>

namespace win
{
	std::optional<std::wstring> module_file_name(void* module)
	{
		std::wstring buffer(MAX_PATH, L'\0');
		for (;;) {
			const DWORD length
				= ::GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
			if (length == 0)
				return std::nullopt;
			// A cut name fills the whole buffer: try again with a larger one.
			if (length < buffer.size()) {
				buffer.resize(length);
				return buffer;
			}
			buffer.resize(buffer.size() * 2);
		}
	}

	void* module_handle(const std::wstring& name) { return ::GetModuleHandleW(name.c_str()); }

}
