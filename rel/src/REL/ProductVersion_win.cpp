// The Windows edge of the version: the version resource of a file.

#include "REL/ProductVersion.h"

#include <windows.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace REL
{
	std::optional<Version> read_product_version(const std::wstring& filename)
	{
		const DWORD size = ::GetFileVersionInfoSizeW(filename.c_str(), nullptr);
		if (size == 0)
			return std::nullopt;
		std::vector<std::byte> buffer(size);
		if (!::GetFileVersionInfoW(filename.c_str(), 0, size, buffer.data()))
			return std::nullopt;
		void* value = nullptr;
		UINT length = 0;
		// Only the string table of this one language and code page is asked for; a file whose
		// strings lie under another gives no version.
		if (!::VerQueryValueW(buffer.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", &value, &length) || !value)
			return std::nullopt;
		// The text lies inside buffer, so it is parsed into numbers before buffer goes.
		return parse_product_version(std::u16string_view(static_cast<const char16_t*>(value), length));
	}
}
