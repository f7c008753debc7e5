#pragma once
// The one letter-case fold: ASCII letters only. Names the game, the host and the INI document
// compare (keys, sections, file names) are ASCII; folding by the locale would make the answer
// depend on the player's code page, and bytes of UTF-8 text must never change.

#include <string>
#include <string_view>

namespace win
{
	[[nodiscard]] constexpr char ascii_lower(char c) noexcept
	{
		return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
