// What the check says of the plug-in's settings, over its list of them: a test of a file that sets
// two of them passes unchanged when a setting is added.

#include "check_fixture.h"
#include "plugin/settings.h"
#include "words.h"

#include <fmt/format.h>

namespace check_fixture
{
	std::string setting_lines(const std::map<std::string, bool>& values)
	{
		std::string lines;
		for (const auto& entry : settings::registered) {
			const std::string key(entry.setting.key());
			const auto given = values.find(key);
			const bool value = given != values.end() ? given->second : entry.default_value;
			lines
				+= fmt::format("[OK]   Setting: {} = {}: {}\n", key, value, value ? entry.when_true : entry.when_false);
		}
		for (const auto& [key, value] : values)
			if (lines.find("Setting: " + key + " = ") == std::string::npos)
				lines += "(no setting " + key + " in settings::registered)\n";
		return lines;
	}

	std::string all_false(bool its) { return check::all_off(settings::registered, its).value_or(""); }

	std::string default_file(const std::string& indent)
	{
		std::string lines = indent + "[General]\n";
		for (const auto& entry : settings::registered)
			lines += fmt::format("{}{} = {}\n", indent, entry.setting.key(), entry.default_value);
		return lines;
	}

	std::string default_file_line_count() { return check::number_word(settings::registered.size() + 1); }
}
