#pragma once
// The product version in a file's version resource.

#include "REL/Version.h"

#include <optional>
#include <string>

namespace REL
{
	// The product version under "\StringFileInfo\040904B0\ProductVersion" of any file, or
	// nothing when it has none. Throws as parse_version does.
	std::optional<Version> read_product_version(const std::wstring& filename);
}
