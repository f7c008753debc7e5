/*
 * Checks the functions that turn a setting's text into values: cutting it into pieces, recognising
 * bool words, converting numbers and trimming blanks. Each test feeds text straight in and
 * compares the result or the exception, so no test depends on another.
 */
#include "DKUtil/Impl/Config/values.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace DKUtil::Config::detail;

// A delimiter cuts only when something follows it, and empty pieces are dropped. In "a,,", the
// first comma ends "a" and the second is the last character, so it stays as the piece ",".
TEST(Values, SplitRule)
{
	struct Case
	{
		const char* name;
		std::string text;
		std::vector<std::string> pieces;
	};
	const Case cases[] = {
		{ "empty text is one empty piece", "", { "" } },
		{ "no delimiter", "abc", { "abc" } },
		{ "comma and space both split", "1.5, 2.5", { "1.5", "2.5" } },
		{ "last delimiter does not split", "1.5,", { "1.5," } },
		{ "leading and doubled delimiters give no empty piece", ", ,a,,b", { "a", "b" } },
		{ "lone delimiter", ",", { "," } },
		{ "delimiter then one more", "a,,", { "a", "," } },
		{ "pieces keep other blanks", "\ta ,b", { "\ta", "b" } },
	};
	for (const auto& c : cases)
		EXPECT_EQ(split(c.text, ", "), c.pieces) << c.name;
}

// 0xC1 and 0xC5 are the ASCII letters A and E with the top bit set, so a comparison that ignored
// that bit would wrongly accept two of these words.
TEST(Values, BoolWordsWithBytesAboveAscii)
{
	// Only ASCII letters fold: no byte above 0x7F makes a bool word, in any code page.
	for (const char* text : { "\xE6rue", "f\xC1lse", "\xFF", "tru\xC5" })
		EXPECT_EQ(parse_bool(text), std::nullopt) << text;
}

TEST(Values, ConversionFailuresCarryTheirNames)
{
	struct Case
	{
		const char* name;
		std::string text;
		bool integer;
		// The exact text matters because it names the conversion that failed, stod or stoll, and
		// tells a missing number from one out of range.
		std::string message;
	};
	const Case cases[] = {
		{ .name = "no number", .text = "abc", .integer = false, .message = "invalid stod argument" },
		{ .name = "double too large", .text = "1e999", .integer = false, .message = "stod argument out of range" },
		{ .name = "no integer", .text = "x1", .integer = true, .message = "invalid stoll argument" },
		{ .name = "twenty nines",
			.text = "99999999999999999999",
			.integer = true,
			.message = "stoll argument out of range" },
		{ .name = "below int64",
			.text = "-9223372036854775809",
			.integer = true,
			.message = "stoll argument out of range" },
	};
	for (const auto& c : cases) {
		try {
			if (c.integer)
				(void)to_integer(c.text);
			else
				(void)to_double(c.text);
			// Reached only when the conversion returned a value instead of throwing.
			ADD_FAILURE() << c.name << ": no exception";
		} catch (const std::exception& e) {
			EXPECT_EQ(std::string(e.what()), c.message) << c.name;
		}
	}
	// The loop catches any standard exception and compares its text alone, so the two types are
	// checked here.
	EXPECT_THROW((void)to_double("abc"), std::invalid_argument);
	EXPECT_THROW((void)to_integer("99999999999999999999"), std::out_of_range);
}

TEST(Values, ConversionsTakeTheLongestPrefix)
{
	EXPECT_EQ(to_double("  2.5x"), 2.5);
	// This is the piece split leaves when a text ends in a comma, and it still converts.
	EXPECT_EQ(to_double("1.5,"), 1.5);
	// Reading stops at the dot, so the result is cut and not rounded to 3.
	EXPECT_EQ(to_integer("2.9"), 2);
	EXPECT_EQ(to_integer(" -7 apples"), -7);
	// The lowest 64-bit value is accepted; one less is among the failures above.
	EXPECT_EQ(to_integer("-9223372036854775808"), INT64_MIN);
}

TEST(Values, Trim)
{
	// All six ASCII blanks are removed at both ends, while the one between the letters stays.
	EXPECT_EQ(trim(" \t\n\r\f\va b\v\f\r\n\t "), "a b");
	EXPECT_EQ(trim(" \t "), "");
	EXPECT_EQ(trim(""), "");
}
