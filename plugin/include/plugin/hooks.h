#pragma once
// The game code the plug-in reaches, by address-library ID.

#include <array>
#include <cstdint>

namespace plugin
{
	// The two functions whose calls of the fast-travel check are redirected, the player
	// variable and the ship query; the installation check looks for the same four.
	inline constexpr std::array<std::uint64_t, 4> game_ids = { 153381, 153382, 865059, 173851 };
}
