#pragma once
// What the host's plug-in version record carries, and what the host makes of it.

#include "REL/Version.h"

#include <cstdint>

namespace plugin
{
	struct PluginVersion
	{
		// major * 10000 + minor * 100 + patch: the number the log shows.
		std::uint32_t number;
		// The record's packed form, which the host shows as a four-part version.
		std::uint32_t packed;
	};

	// 1.0.0 went out packing the number 10000 as a major part, of which only the low 8 bits fit:
	// 0x10000000. It keeps that, so the record of a published release never changes. Every later
	// release packs its own version, which the number would overflow.
	constexpr PluginVersion plugin_version(std::uint16_t major, std::uint16_t minor, std::uint16_t patch)
	{
		const std::uint32_t number = major * 10000u + minor * 100u + patch;
		const bool first_release = major == 1 && minor == 0 && patch == 0;
		const REL::Version packed_as = first_release ? REL::Version{ static_cast<std::uint16_t>(number), 0, 0, 0 }
													 : REL::Version{ major, minor, patch, 0 };
		return { number, packed_as.pack() };
	}

	// The record declares that every address comes from the address library and that the game
	// structures it reads are laid out as in 1.8.86.0. The host takes that from 1.8.86.0 on, up to
	// 1.14.70.0, which changed the layout again; its builds for 1.15.216.0 and later also want a
	// newer address library. On any other version the host skips the plug-in unrun.
	inline constexpr REL::Version first_loading_game{ 1, 8, 86, 0 };
	inline constexpr REL::Version first_refusing_game{ 1, 14, 70, 0 };

	constexpr bool host_loads_on(const REL::Version& game)
	{
		return first_loading_game <= game && game < first_refusing_game;
	}
}
