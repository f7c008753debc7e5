#pragma once
// A named mapping on the paging file, which every plug-in of the process finds by its name.

#include "win/handles.h"

#include <cstdint>
#include <string_view>

namespace REL::detail
{
	// A named mapping on the paging file and its read-write view of the whole size; both or
	// neither are held. The view goes before the handle.
	class SharedMapping
	{
	public:
		// A mapping of that name that another plug-in made, or nothing.
		static SharedMapping open(std::wstring_view name, std::uint64_t size);
		// A new mapping, or nothing; `existed` says whether another process made it first, between
		// this process's open and its create, so that it is another's table to wait for.
		static SharedMapping create(std::wstring_view name, std::uint64_t size, bool& existed);

		[[nodiscard]] void* view() const noexcept { return _view.get(); }
		explicit operator bool() const noexcept { return static_cast<bool>(_view); }

	private:
		// Takes the handle over and maps all of it, or gives nothing.
		static SharedMapping with_view(win::unique_handle handle, std::uint64_t size);

		win::unique_handle _handle;
		win::unique_view _view;
	};
}
