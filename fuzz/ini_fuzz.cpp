// Feeds a settings file's bytes through every reader of them, as the plug-in and the
// installation check read Orvelline.ini: the encoding detection (byte-order marks, UTF-16, NUL
// bytes), the parser with a setting of every type registered, and the check's line account. The
// parser's reports go into a list, as the check takes them; a report is an expected answer to
// bad input.
//
// The agreement asserted, for each Boolean setting: of the lines that give its key, in any
// letter case (the document names a key by its first line and takes the last one's value), a
// value that converts, at most one is left unflagged by the line account, and the setting ends
// with that line's value; with none, it keeps its default. A text the detection refuses sets
// nothing.

#include "DKUtil/Impl/Config/data.h"
#include "DKUtil/Impl/Config/ini.h"
#include "DKUtil/Impl/Config/lines.h"
#include "DKUtil/Impl/Config/values.h"
#include "keys.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	namespace config = DKUtil::Config::detail;

	// Registered once: the table and its settings outlive every input, and each input starts
	// from the defaults.
	struct Settings
	{
		Boolean interiors{ "bNoFastTravelInInteriors", "General" };
		Boolean outside{ "bNoFastTravelOutsideShip", "General" };
		Double ratio{ "fRatio", "Numbers" };
		Integer count{ "iCount", "Numbers" };
		String names{ "sNames", "" };
		SettingsTable table;
		std::array<Boolean*, 2> booleans{ &interiors, &outside };
		std::array<std::string_view, 2> boolean_keys{ interiors.key(), outside.key() };

		Settings()
		{
			register_setting(table, interiors, false);
			register_setting(table, outside, true);
			register_setting(table, ratio, 0.5);
			register_setting(table, count, -7);
			register_setting(table, names, "");
		}

		void reset()
		{
			interiors.reset_to(false);
			outside.reset_to(true);
			ratio.reset_to(0.5);
			count.reset_to(-7);
			names.reset_to("");
		}

		[[nodiscard]] bool default_of(const Boolean* setting) const { return setting == &outside; }
	};

	void expect_agreement(const Settings& settings, const std::vector<config::IniLine>& lines,
		const std::vector<check::LineFinding>& findings)
	{
		std::set<std::size_t> flagged;
		for (const auto& finding : findings)
			flagged.insert(finding.line);
		for (const auto* setting : settings.booleans) {
			const config::IniLine* read = nullptr;
			for (const auto& line : lines) {
				if (line.kind != config::IniLine::Kind::key || !config::same_ini_name(line.key, setting->key())
					|| flagged.contains(line.number) || !config::parse_bool(line.value))
					continue;
				if (read)
					std::abort();
				read = &line;
			}
			if (setting->value() != (read ? *config::parse_bool(read->value) : settings.default_of(setting)))
				std::abort();
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	static Settings settings;
	settings.reset();

	const auto text = config::settings_text_of(std::string(reinterpret_cast<const char*>(data), size));
	std::vector<config::Problem> problems;
	config::Ini ini{ 0, "fuzz.ini", "fuzz.ini", "", settings.table };
	ini.report_into(&problems);
	ini.Parse(text);

	if (text.refused) {
		if (!ini.load_failed())
			std::abort();
		for (const auto* setting : settings.booleans)
			if (setting->value() != settings.default_of(setting))
				std::abort();
	} else {
		const auto lines = config::ini_lines(text.text);
		expect_agreement(
			settings, lines, check::account(lines, settings.boolean_keys, "Data\\SFSE\\Plugins\\Orvelline.ini"));
	}

	// What the values became must still write out.
	ini.Generate();
	return 0;
}
