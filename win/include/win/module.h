#pragma once
// The modules of the process, by name. Free of system headers.

#include <optional>
#include <string>

namespace win
{
	// The full path of a loaded module (null: the process's executable), however long.
	std::optional<std::wstring> module_file_name(void* module);

	// The handle of a module of the process, found by its name or path, or null.
	void* module_handle(const std::wstring& name);
}
