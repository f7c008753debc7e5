/*
 * Words the clause saying that all the given settings are false, or returns nothing when one is
 * true.
 */
#include "all_off.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

namespace check
{
	std::optional<std::string> all_off(std::span<const settings::Registered> settings, bool its)
	{
		// any_of is false on an empty list, which would otherwise read "all no of the settings are
		// false".
		if (settings.empty()
			|| std::any_of(settings.begin(), settings.end(), [](const auto& entry) { return entry.setting.value(); }))
			return std::nullopt;
		constexpr std::string_view counts[]
			= { "no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten" };
		const std::string_view owner = its ? "its " : "";
		switch (settings.size()) {
		case 1: return fmt::format("{} setting is false", its ? "its" : "the");
		case 2: return fmt::format("both {}settings are false", owner);
		default: break;
		}
		// The count is the index: 4 gives "four", while 11 lies past the table's end and becomes
		// digits.
		const auto count = settings.size() < std::size(counts) ? std::string(counts[settings.size()])
															   : std::to_string(settings.size());
		return fmt::format("all {} of {}settings are false", count, its ? "its " : "the ");
	}
}
