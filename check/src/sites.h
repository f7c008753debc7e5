#pragma once
// The call sites of the game executable on disk, tested as the plug-in tests them in memory.

#include "report.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace check
{
	// What is wrong with an executable shorter than its own headers say, as a download or copy
	// cut short leaves it; nothing when it holds all they describe or cannot be read.
	std::optional<std::string> incomplete(const std::filesystem::path& exe);

	// One line per site: whether its bytes in the file hold a call the plug-in can redirect.
	// `offset_of` gives an address-library ID's offset from the image base.
	void check_call_sites(const std::filesystem::path& exe,
		const std::function<std::uint64_t(std::uint64_t id)>& offset_of, Report& report);
}
