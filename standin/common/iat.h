#pragma once
// Replaces one entry of a loaded module's import table, the way a debugging host answers a
// plug-in's message boxes without touching the plug-in itself.

#include <windows.h>

namespace standin
{
	// Returns the previous target, or null when the module does not import that function.
	void* patch_import(HMODULE module, const char* dll_name, const char* function, void* replacement);
}
