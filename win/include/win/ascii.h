#pragma once
// The one letter-case fold: ASCII letters only. Names the game, the host and the INI document
// compare (keys, sections, file names) are ASCII; folding by the locale would make the answer
// depend on the player's code page, and bytes of UTF-8 text must never change.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace win
{
	// A table rather than a test of the range: names are folded char by char in every
	// comparison of keys and sections, and a lookup has no branch to take.
	inline constexpr auto ascii_lower_table = [] {
		std::array<char, 256> table{};
		for (int i = 0; i < 256; ++i)
			table[static_cast<std::size_t>(i)] = static_cast<char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
		return table;
	}();

	[[nodiscard]] constexpr char ascii_lower(char c) noexcept
	{
		return ascii_lower_table[static_cast<unsigned char>(c)];
	}

	[[nodiscard]] constexpr bool ascii_iequal(std::string_view a, std::string_view b) noexcept
	{
		if (a.size() != b.size())
			return false;
		for (std::size_t i = 0; i < a.size(); ++i)
			if (ascii_lower(a[i]) != ascii_lower(b[i]))
				return false;
		return true;
	}

	[[nodiscard]] inline std::string ascii_lowered(std::string_view text)
	{
		std::string out(text);
		for (auto& c : out)
			c = ascii_lower(c);
		return out;
	}
}
