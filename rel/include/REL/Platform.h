#pragma once
// The platform the game was installed from: it picks the address library's file and the shared
// mapping's name. Apart from the library's format, so that the library writer of the tests
// names its files with it too.

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <type_traits>

namespace REL::database
{
	// Its number goes into the library's file name and the mapping's name.
	enum class Platform : std::int32_t
	{
		unknown = -1,  // before the platform test
		steam = 0,
		microsoft_store = 1,
	};

	constexpr std::int32_t number(Platform platform) noexcept { return static_cast<std::int32_t>(platform); }

	constexpr std::string_view platform_name(Platform platform) noexcept
	{
		switch (platform) {
		case Platform::steam: return "Steam";
		case Platform::microsoft_store: return "Microsoft Store";
		default: return "unknown";
		}
	}

	// By name on any stream, as GoogleTest shows a platform it did not expect; a template, so that
	// the plug-in, which writes to no stream, links none.
	template <class Stream>
	requires std::is_base_of_v<std::ostream, Stream> Stream& operator<<(Stream& out, Platform platform)
	{
		out << platform_name(platform);
		return out;
	}
}
