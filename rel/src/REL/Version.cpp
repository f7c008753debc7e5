/*
 * Turns dotted version text into four 16-bit parts and back. Parsing skips leading spaces in a
 * part and ignores what follows its digits, but a part without digits throws.
 */
#include "REL/Version.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace REL
{
	std::string Version::to_string(std::string_view separator) const
	{
		return fmt::format("{}{}{}{}{}{}{}", major, separator, minor, separator, patch, separator, build);
	}

	namespace
	{
		bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

		// One part, as wcstol reads it in base 10.
		std::uint16_t parse_part(std::u16string_view part)
		{
			std::size_t i = 0;
			while (i < part.size() && is_space(part[i]))
				++i;
			bool negative = false;
			if (i < part.size() && (part[i] == u'+' || part[i] == u'-'))
				negative = part[i++] == u'-';
			if (i == part.size() || part[i] < u'0' || part[i] > u'9')
				throw std::invalid_argument("a part of the version has no digits");
			std::int64_t value = 0;
			for (; i < part.size() && part[i] >= u'0' && part[i] <= u'9'; ++i) {
				value = value * 10 + (part[i] - u'0');
				// One above the maximum is let through so that -2147483648 can still be negated
				// below; checking at each digit also keeps value from overflowing.
				if (value > std::int64_t{ std::numeric_limits<std::int32_t>::max() } + 1)
					throw std::out_of_range("a part of the version is out of range");
			}
			if (negative)
				value = -value;
			if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
				throw std::out_of_range("a part of the version is out of range");
			// Only the low 16 bits stay: 65537 becomes 1, and -1 becomes 65535.
			return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
		}
	}

	Version parse_version(std::u16string_view text)
	{
		std::uint16_t parts[4]{};
		std::size_t start = 0;
		for (auto& field : parts) {
			const auto dot = text.find(u'.', start);
			field = parse_part(
				text.substr(start, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - start));
			if (dot == std::u16string_view::npos)
				break;
			start = dot + 1;
		}
		return { parts[0], parts[1], parts[2], parts[3] };
	}

	Version parse_product_version(std::u16string_view value)
	{
		// Cuts at the first null; without one, find gives npos and the whole text is parsed.
		return parse_version(value.substr(0, value.find(u'\0')));
	}
}
