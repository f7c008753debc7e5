// The check's one look past the names of files: whether two paths lead to one file.

#include "places.h"

#include "win/handles.h"

#include <windows.h>

#include <tuple>

namespace fs = std::filesystem;

namespace check
{
	namespace
	{
		using Identity = std::tuple<DWORD, DWORD, DWORD>;

		std::optional<Identity> identity(const fs::path& path)
		{
			// Backup semantics open a folder too; no access beyond its attributes is asked for.
			const win::unique_file file(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
				FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
				FILE_FLAG_BACKUP_SEMANTICS, nullptr));
			BY_HANDLE_FILE_INFORMATION info{};
			if (!file || !::GetFileInformationByHandle(file.get(), &info))
				return std::nullopt;
			return Identity{ info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow };
		}
	}

	bool same_file(const fs::path& a, const fs::path& b)
	{
		const auto first = identity(a);
		return first && first == identity(b);
	}
}
