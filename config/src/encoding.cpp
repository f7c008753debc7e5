/*
 * Recognises a UTF-16 byte-order mark and turns the bytes after it into UTF-8. The caller strips
 * the mark and passes on the order it named; malformed input gives no text at all, not a partial
 * one.
 */
#include "DKUtil/Impl/Config/encoding.h"
#include "win/cold.h"

#include <cstdint>

namespace DKUtil::Config::detail
{
	Utf16Mark utf16_mark(std::string_view bytes)
	{
		if (bytes.starts_with("\xFF\xFE"))
			return Utf16Mark::little_endian;
		if (bytes.starts_with("\xFE\xFF"))
			return Utf16Mark::big_endian;
		return Utf16Mark::none;
	}

	ORV_COLD std::optional<std::string> utf8_of_utf16(std::string_view bytes, Utf16Mark order)
	{
		if (bytes.size() % 2 != 0)
			return std::nullopt;
		const auto unit = [&](std::size_t i) {
			// Unsigned first: a signed char from 0x80 up would sign-extend and spoil the combined
			// unit.
			const auto first = static_cast<unsigned char>(bytes[2 * i]);
			const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
			// Any order but big_endian, none included, is read as little endian.
			return order == Utf16Mark::big_endian ? std::uint32_t(first << 8 | second)
												  : std::uint32_t(second << 8 | first);
		};
		const std::size_t units = bytes.size() / 2;
		std::string out;
		out.reserve(bytes.size());
		for (std::size_t i = 0; i < units; ++i) {
			std::uint32_t c = unit(i);
			if (c >= 0xDC00 && c <= 0xDFFF)
				return std::nullopt;
			if (c >= 0xD800 && c <= 0xDBFF) {
				// A high surrogate in last place gets 0, which fails the range test below.
				const std::uint32_t low = i + 1 < units ? unit(i + 1) : 0;
				if (low < 0xDC00 || low > 0xDFFF)
					return std::nullopt;
				// D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
				c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
				++i;
			}
			if (c < 0x80) {
				out += static_cast<char>(c);
			} else if (c < 0x800) {
				out += static_cast<char>(0xC0 | c >> 6);
				out += static_cast<char>(0x80 | (c & 0x3F));
			} else if (c < 0x10000) {
				out += static_cast<char>(0xE0 | c >> 12);
				out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
				out += static_cast<char>(0x80 | (c & 0x3F));
			} else {
				out += static_cast<char>(0xF0 | c >> 18);
				out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
				out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
				out += static_cast<char>(0x80 | (c & 0x3F));
			}
		}
		return out;
	}
}
