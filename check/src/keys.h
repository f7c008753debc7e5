#pragma once
// Keys in the settings file that the plug-in would pass over without a word: it reads a key only
// when it is written exactly as registered, letter case included.

#include <optional>
#include <span>
#include <string_view>

namespace check
{
	// The key the player most likely meant: one that differs from the written one only in letter
	// case, or by one typo besides (a letter added, dropped or changed, or two neighbours
	// swapped). None for a key written exactly right, or too far from every key.
	std::optional<std::string_view> meant_key(std::string_view written, std::span<const std::string_view> keys);
}
