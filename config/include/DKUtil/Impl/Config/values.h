#pragma once
// How a value text from the INI file becomes a setting's value. Plain functions of text, so
// they can be checked (and fuzzed) without a document or a file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DKUtil::Config::detail
{
	// "0" and "1", or "false" and "true" in any letter case; nothing else.
	std::optional<bool> parse_bool(std::string_view text);

	// Pieces between delimiters; a delimiter in the last position does not split, and neither
	// leading nor doubled delimiters give empty pieces. An empty text is one empty piece.
	std::vector<std::string> split(std::string_view text, std::string_view delimiters);

	// Drops space, tab, line feed, carriage return, form feed and vertical tab at both ends.
	std::string trim(std::string_view text);

	// std::stod and std::stoll: the longest number at the start, after white space. Failures throw
	// std::invalid_argument or std::out_of_range whose what() is "invalid stod argument",
	// "stod argument out of range", "invalid stoll argument" or "stoll argument out of range",
	// whatever the standard library would call them.
	double to_double(const std::string& text);
	std::int64_t to_integer(const std::string& text);

	// The numbers of a Double or Integer value text: one for a single piece (the whole text
	// converted), else one per piece. Throws as the conversions do.
	std::vector<double> doubles_of(std::string_view text);
	std::vector<std::int64_t> integers_of(std::string_view text);

	// The texts of a String value text: quotes dropped, "\," keeps a comma inside an item.
	std::vector<std::string> strings_of(std::string_view text);
}
