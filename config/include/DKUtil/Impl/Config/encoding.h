#pragma once
// The encodings a settings file may come in besides UTF-8: Notepad's "Unicode" saves UTF-16
// with a byte-order mark, little or big endian.

#include <optional>
#include <string>
#include <string_view>

namespace DKUtil::Config::detail
{
	enum class Utf16Mark
	{
		none,
		little_endian,
		big_endian
	};

	// Which UTF-16 byte-order mark the file's first bytes hold.
	Utf16Mark utf16_mark(std::string_view bytes);

	// The UTF-8 text of UTF-16 bytes that follow a mark (the mark itself left out), or nothing
	// when they are not UTF-16: an odd byte count or an unpaired surrogate.
	std::optional<std::string> utf8_of_utf16(std::string_view bytes, Utf16Mark order);
}
