#pragma once
// The game versions the tests speak of, worked out from the one the build targets, so that a
// build retargeted in CMakeLists.txt retargets its tests too. The versions around it that the
// script extender releases are built for come from the check's table of them
// (check_fixture.h).

#include "REL/Version.h"
#include "orvelline/names.h"

#include <cstdint>
#include <string>

namespace e2e::game_versions
{
	inline constexpr REL::Version target{ orvelline::names::game_version[0], orvelline::names::game_version[1],
		orvelline::names::game_version[2], orvelline::names::game_version[3] };

	// The target with its build part one higher, as the library writer's version-mismatch damage
	// writes it: a version no game release has, so no other fact of the tests names it.
	inline constexpr REL::Version next_build{ target.major, target.minor, target.patch,
		static_cast<std::uint16_t>(target.build + 1) };

	inline std::string text(const REL::Version& version) { return version.to_string("."); }
	// As the address library's file and the shared mapping spell it.
	inline std::string dashed(const REL::Version& version) { return version.to_string("-"); }
	// The address library's file for a version on Steam.
	inline std::string library_file(const REL::Version& version) { return "versionlib-" + dashed(version) + ".bin"; }
}
