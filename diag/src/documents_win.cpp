#include "diag/documents.h"
#include "win/cold.h"

#include "win/win.h"

#include <windows.h>
#include <shlobj.h>

namespace diag
{
	ORV_COLD std::filesystem::path game_documents_folder()
	{
		wchar_t* raw = nullptr;
		const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
		const win::unique_co_task_text owned(raw);
		const auto documents = FAILED(hr) || !raw ? std::filesystem::path() : std::filesystem::path(raw);
		return documents / "My Games" / "Starfield";
	}
}
