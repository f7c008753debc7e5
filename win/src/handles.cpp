#include "win/handles.h"

#include <windows.h>

namespace win::detail
{
	void close_handle(void* handle) noexcept { ::CloseHandle(handle); }
	void unmap_view(void* view) noexcept { ::UnmapViewOfFile(view); }
	void free_virtual(void* block) noexcept { ::VirtualFree(block, 0, MEM_RELEASE); }
	void free_co_task(void* memory) noexcept { ::CoTaskMemFree(memory); }
	void free_local(void* memory) noexcept { ::LocalFree(memory); }
}
