// The check's words for every setting off come from the settings list, whatever its length: a
// third setting changes them without an edit in the check.

#include "words.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace
{
	Boolean first{ "bFirst", "General" };
	Boolean second{ "bSecond", "General" };
	Boolean third{ "bThird", "General" };

	const std::array<settings::Registered, 3> three{ {
		{ first, false, "on", "off" },
		{ second, false, "on", "off" },
		{ third, false, "on", "off" },
	} };
}

TEST(CheckAllOff, SaysEverySettingIsOffForTheListItIsGiven)
{
	const struct
	{
		const char* name;
		std::span<const settings::Registered> list;
		std::optional<std::string> said, said_its;
	} rows[] = {
		{ "two", std::span(three).first(2), "both settings are false", "both its settings are false" },
		{ "three", three, "all three of the settings are false", "all three of its settings are false" },
		{ "one", std::span(three).first(1), "the setting is false", "its setting is false" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(check::all_off(row.list), row.said);
		EXPECT_EQ(check::all_off(row.list, true), row.said_its);
	}
	// Only the third one on: nothing is said of the list.
	third.set_value(true);
	EXPECT_EQ(check::all_off(three), std::nullopt);
	third.set_value(false);
}
