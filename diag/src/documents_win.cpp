#include "diag/documents.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

namespace
{
	struct co_task_deleter
	{
		void operator()(wchar_t* p) const noexcept { ::CoTaskMemFree(p); }
	};
}

namespace diag
{
	std::filesystem::path game_documents_folder()
	{
		wchar_t* raw = nullptr;
		const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
		const std::unique_ptr<wchar_t, co_task_deleter> owned(raw);
		const auto documents = FAILED(hr) || !raw ? std::filesystem::path() : std::filesystem::path(raw);
		return documents / "My Games" / "Starfield";
	}
}
