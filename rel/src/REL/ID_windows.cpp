// The Windows edge of the address library: the shared mapping and the platform test.

#include "REL/ID.h"

#include <windows.h>

#include <string>
#include <utility>

namespace REL::detail
{
	SharedMapping::SharedMapping(SharedMapping&& other) noexcept
		: _handle(std::exchange(other._handle, nullptr)), _view(std::exchange(other._view, nullptr))
	{ }

	SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept
	{
		if (this != &other) {
			release();
			_handle = std::exchange(other._handle, nullptr);
			_view = std::exchange(other._view, nullptr);
		}
		return *this;
	}

	SharedMapping::~SharedMapping() { release(); }

	void SharedMapping::release() noexcept
	{
		if (_view)
			::UnmapViewOfFile(_view);
		if (_handle)
			::CloseHandle(_handle);
		_view = nullptr;
		_handle = nullptr;
	}

	SharedMapping SharedMapping::with_view(void* handle, std::uint64_t size)
	{
		SharedMapping mapping;
		mapping._handle = handle;
		if (handle)
			mapping._view = ::MapViewOfFile(handle, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(size));
		if (!mapping._view)
			return {};
		return mapping;
	}

	SharedMapping SharedMapping::open(std::wstring_view name, std::uint64_t size)
	{
		const std::wstring text(name);
		return with_view(::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, text.c_str()), size);
	}

	SharedMapping SharedMapping::open_or_create(std::wstring_view name, std::uint64_t size)
	{
		const std::wstring text(name);
		HANDLE handle = ::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, text.c_str());
		// On the paging file, so the table outlives this plug-in's handle for as long as any
		// other plug-in of the process holds one; ours is kept until unload.
		if (!handle)
			handle = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
				static_cast<DWORD>(size & 0xFFFFFFFF), text.c_str());
		return with_view(handle, size);
	}

	bool steam_client_loaded() { return ::GetModuleHandleW(L"steam_api64") != nullptr; }
}
