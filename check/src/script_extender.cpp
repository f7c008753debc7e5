/*
 * Translates between a game version with its platform and the name of the script extender's DLL
 * for it, and looks up releases by game version. The name carries three of the version's four
 * parts, so parsing sets the fourth to 0 and the release lookup ignores it. The lookup and the
 * text of the loading range read the same table.
 */
#include "script_extender.h"

#include "plugin/record.h"
#include "win/ascii.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace check
{
	namespace
	{
		// The host's release tags; 1.13.61 has two.
		constexpr ScriptExtenderRelease releases[] = {
			{ { 1, 8, 86, 0 }, "0.2.0" },
			{ { 1, 8, 88, 0 }, "0.2.1" },
			{ { 1, 9, 51, 0 }, "0.2.2" },
			{ { 1, 9, 67, 0 }, "0.2.3" },
			{ { 1, 9, 71, 0 }, "0.2.4" },
			{ { 1, 10, 31, 0 }, "0.2.5" },
			{ { 1, 10, 32, 0 }, "0.2.6" },
			{ { 1, 11, 36, 0 }, "0.2.7" },
			{ { 1, 12, 30, 0 }, "0.2.8" },
			{ { 1, 12, 32, 0 }, "0.2.9" },
			{ { 1, 12, 36, 0 }, "0.2.10" },
			{ { 1, 13, 61, 0 }, "0.2.11 or 0.2.12" },
		};

		constexpr std::string_view winstore = "_winstore";
	}

	std::string runtime_dll_name(REL::Version game, REL::database::Platform platform)
	{
		return fmt::format("sfse_{}_{}_{}{}.dll", game.major, game.minor, game.patch,
			platform == REL::database::Platform::microsoft_store ? winstore : std::string_view());
	}

	std::optional<RuntimeDll> parse_runtime_dll_name(std::string_view name)
	{
		const auto text = win::ascii_lowered(name);
		std::string_view rest = text;
		if (!rest.starts_with("sfse_") || !rest.ends_with(".dll"))
			return std::nullopt;
		// Drops the 5 characters of "sfse_" and the 4 of ".dll": "sfse_1_13_61.dll" has 16, which
		// leaves the 7 of "1_13_61".
		rest = rest.substr(5, rest.size() - 9);
		auto platform = REL::database::Platform::steam;
		// The suffix has to go before the numbers are read, or it would count as part of the third
		// one.
		if (rest.ends_with(winstore)) {
			platform = REL::database::Platform::microsoft_store;
			rest.remove_suffix(winstore.size());
		}
		std::uint16_t parts[3]{};
		for (std::size_t i = 0; i < 3; ++i) {
			// The last part takes all that remains, so a fourth number, as in "1_13_61_0", fails
			// below at its underscore.
			const auto end = i < 2 ? rest.find('_') : rest.size();
			if (end == std::string_view::npos || end == 0)
				return std::nullopt;
			const auto [stop, error] = std::from_chars(rest.data(), rest.data() + end, parts[i]);
			// Refuses a number above 65535 as well as one with other characters after its digits.
			if (error != std::errc() || stop != rest.data() + end)
				return std::nullopt;
			// After the last part no underscore follows, so end + 1 would pass the end by one.
			rest.remove_prefix(std::min(end + 1, rest.size()));
		}
		return RuntimeDll{ { parts[0], parts[1], parts[2], 0 }, platform };
	}

	std::span<const ScriptExtenderRelease> script_extender_releases() { return releases; }

	std::optional<std::string_view> script_extender_release(REL::Version game)
	{
		for (const auto& entry : releases)
			if (entry.game.major == game.major && entry.game.minor == game.minor && entry.game.patch == game.patch)
				return entry.release;
		return std::nullopt;
	}

	std::string loading_range_text()
	{
		// Takes the highest version whatever the table's order; if no later entry loads, both ends
		// of the range are the same.
		auto last = plugin::first_loading_game;
		for (const auto& entry : releases)
			if (plugin::host_loads_on(entry.game) && last < entry.game)
				last = entry.game;
		return fmt::format("{} to {}", plugin::first_loading_game.to_string("."), last.to_string("."));
	}
}
