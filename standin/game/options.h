#pragma once
// The forms of the stand-in's option values. A value it does not know ends the stand-in with the
// form the option takes and exit code 2, so that a mistyped argument fails its test at once
// instead of quietly running another case.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace standin
{
	[[noreturn]] void refuse_value(std::string_view option, std::string_view value, std::string_view form);

	// The place of `value` among `words`.
	std::size_t one_of(std::string_view option, std::string_view value, std::initializer_list<std::string_view> words);

	// A whole number from `least` to `most`, in decimal or, after 0x, hexadecimal.
	std::uint64_t whole_number(std::string_view option, std::string_view value, std::uint64_t least, std::uint64_t most,
		std::string_view form);
	// The number a text holds, nothing when it holds none (or more than a number).
	std::optional<std::uint64_t> unsigned_number(std::string_view text);
	std::optional<std::int64_t> signed_number(std::string_view text);
}
