#pragma once
// Counts in words, and whether every setting is off, said in words that hold for any number of
// settings: the check goes over the settings list, so a new setting needs no change here.

#include "plugin/settings.h"

#include <optional>
#include <span>
#include <string>

namespace check
{
	// "three" for 3: a count in the check's sentences; digits past ten.
	std::string number_word(std::size_t count);

	// "both settings are false" for two ("both its settings are false" with `its`), "the setting
	// is false" for one, "all three settings are false" for three; nothing when one is true.
	std::optional<std::string> all_off(std::span<const settings::Registered> settings, bool its = false);
}
