/*
 * Puts counts and the state of the settings list into sentence parts whose wording follows the
 * list's size; all_off takes its count word from number_word.
 */
#include "words.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace check
{
	std::string number_word(std::size_t count)
	{
		constexpr std::string_view words[]
			= { "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten" };
		// The count is the index: 10 gives "ten", and 11, past the last entry, gives "11".
		return count < std::size(words) ? std::string(words[count]) : std::to_string(count);
	}

	std::optional<std::string> all_off(std::span<const settings::Registered> settings, bool its)
	{
		// An empty list needs its own test: any_of is false for it, and the result would speak of
		// settings that do not exist.
		if (settings.empty()
			|| std::any_of(settings.begin(), settings.end(), [](const auto& entry) { return entry.setting.value(); }))
			return std::nullopt;
		switch (settings.size()) {
		case 1: return fmt::format("{} setting is false", its ? "its" : "the");
		case 2: return fmt::format("both {}settings are false", its ? "its " : "");
		default:
			return fmt::format("all {} of {} settings are false", number_word(settings.size()), its ? "its" : "the");
		}
	}
}
