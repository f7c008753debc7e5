// The Windows edge of the address library: the file, the shared mapping and the platform test.

#include "REL/library_file.h"
#include "REL/shared_mapping.h"

#include "diag/report.h"

#include <windows.h>

#include <string>
#include <utility>

namespace REL::database
{
	istream_t::istream_t(std::wstring_view filename, std::source_location where) : _file(filename)
	{
		if (!_file.is_open())
			report_fatal("failed to open address library file", where);
	}
}

namespace REL::detail
{
	SharedMapping SharedMapping::with_view(win::unique_handle handle, std::uint64_t size)
	{
		SharedMapping mapping;
		if (handle)
			mapping._view.reset(
				::MapViewOfFile(handle.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(size)));
		if (!mapping._view)
			return {};
		mapping._handle = std::move(handle);
		return mapping;
	}

	SharedMapping SharedMapping::open(std::wstring_view name, std::uint64_t size)
	{
		const std::wstring text(name);
		return with_view(
			win::unique_handle(::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, text.c_str())), size);
	}

	SharedMapping SharedMapping::create(std::wstring_view name, std::uint64_t size, bool& existed)
	{
		const std::wstring text(name);
		// On the paging file, so the table outlives this plug-in's handle for as long as any
		// other plug-in of the process holds one; ours is kept until unload.
		win::unique_handle handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
			static_cast<DWORD>(size >> 32), static_cast<DWORD>(size & 0xFFFFFFFF), text.c_str()));
		existed = handle && ::GetLastError() == ERROR_ALREADY_EXISTS;
		return with_view(std::move(handle), size);
	}

	bool steam_client_loaded() { return ::GetModuleHandleW(L"steam_api64") != nullptr; }
}
