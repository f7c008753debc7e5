#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace REL
{
	struct Version
	{
		std::uint16_t major = 0;
		std::uint16_t minor = 0;
		std::uint16_t patch = 0;
		std::uint16_t build = 0;

		friend constexpr bool operator==(const Version&, const Version&) = default;
		// Part by part, major first: the order of releases.
		friend constexpr auto operator<=>(const Version&, const Version&) = default;

		[[nodiscard]] std::string to_string(std::string_view separator = ".") const;

		// "1.10.32.0" on any stream, GoogleTest's failure messages among them. A template, so that
		// the plug-in, which writes to no stream, links none.
		template <class Stream>
		requires std::is_base_of_v<std::ostream, Stream>
		friend Stream& operator<<(Stream& out, const Version& version)
		{
			out << version.to_string(".");
			return out;
		}

		// 8/8/12/4 bits; the host's records hold versions in this form.
		[[nodiscard]] constexpr std::uint32_t pack() const noexcept
		{
			return (std::uint32_t{ major } & 0xFF) << 24 | (std::uint32_t{ minor } & 0xFF) << 16
				| (std::uint32_t{ patch } & 0xFFF) << 4 | (std::uint32_t{ build } & 0xF);
		}
	};

	// Reads "a.b.c.d" as wcstol reads each part: leading white space and a sign are taken,
	// reading stops at the first non-digit, only the low 16 bits are kept, parts after the
	// fourth are ignored. Throws std::invalid_argument for a part without digits and
	// std::out_of_range for one beyond 32 bits.
	Version parse_version(std::u16string_view text);

	// The product version from its value in a version resource, as the system answers for the
	// key: the length counts the terminating zero when there is one, and the text ends at the
	// first zero. Throws as parse_version does.
	Version parse_product_version(std::u16string_view value);
}
