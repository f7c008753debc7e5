#pragma once
// Text conversion between UTF-16 and the code pages. Free of system headers.

#include <optional>
#include <string>
#include <string_view>

namespace win
{
	// The code pages the plug-in converts with.
	inline constexpr unsigned utf8 = 65001;
	inline constexpr unsigned ansi = 0;  // the active code page, CP_ACP

	// Strict conversions: a byte sequence or a character the code page cannot hold fails the
	// whole text instead of turning into '?' or a look-alike. Only flags that the code page
	// accepts are passed, since Windows rejects the strict flags outright for some of them
	// (UTF-8 takes no best-fit flag, ISO-2022 and GB18030 take none).
	std::optional<std::wstring> widen(std::string_view text, unsigned code_page);
	std::optional<std::string> narrow(std::wstring_view text, unsigned code_page);

	// UTF-8 of a UTF-16 text, with the UTF-8 replacement for what cannot convert, for texts
	// that are shown.
	std::string to_utf8(std::wstring_view text);

	// A UTF-8 text in the active code page, for one shown through an A function: a character the
	// code page cannot hold, and an invalid byte, become '?'.
	std::string utf8_to_ansi(std::string_view text);
}
