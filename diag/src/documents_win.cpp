#include "diag/documents.h"

#include "win/cold.h"
#include "win/handles.h"
#include "win/path.h"

#include <windows.h>
#include <shlobj.h>

namespace diag
{
	ORV_COLD std::wstring game_documents_folder()
	{
		win::unique_co_task_text documents;
		// The shell hands out a buffer even when it fails, and it is given back all the same.
		const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, documents.put());
		return win::join_path(FAILED(hr) || !documents ? L"" : documents.get(), L"My Games\\Starfield");
	}

	ORV_COLD std::wstring log_folder() { return win::join_path(game_documents_folder(), L"SFSE\\Logs"); }
}
