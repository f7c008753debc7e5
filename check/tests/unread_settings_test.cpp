// The one account of lines that look like a setting but set nothing, which the check fails on
// and the plug-in logs: each kind of such line, and the lines that are read or look like no
// setting, which it leaves alone.

#include "DKUtil/Impl/Config/lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace
{
	using DKUtil::Config::detail::UnreadSetting;
	using Why = UnreadSetting::Why;

	constexpr std::array<std::string_view, 2> keys = { "bNoFastTravelInInteriors", "bNoFastTravelOutsideShip" };

	struct Found
	{
		std::size_t line;
		Why why;
		std::string key;
		std::size_t named_by = 0;
		std::string value = {};
		bool operator==(const Found&) const = default;
	};
}

TEST(UnreadSettings, NamesEachLineThatLooksLikeASettingAndSetsNothing)
{
	const struct
	{
		const char* name;
		std::string text;
		std::vector<Found> found;
	} rows[] = {
		{ "read lines, a duplicate, a key of no setting, a comment",
			"; bNoFastTravelOutsideship = true\n[General]\nbNoFastTravelInInteriors = true\n"
			"bNoFastTravelInInteriors = false\nsNote = bNoFastTravelOutsideship\nbNoFastTravelInInterirs2 = true\n",
			{} },
		{ "other letter case, a letter dropped, two swapped",
			"[General]\r\nBNOFASTTRAVELOUTSIDESHIP = true\r\nbNoFastTraveInInteriors = 1\r\n"
			"[Other]\r\nbNoFastTravelOutsideSihp = 0\r\n",
			{ { 2, Why::misspelt, "bNoFastTravelOutsideShip" }, { 3, Why::misspelt, "bNoFastTravelInInteriors" },
				{ 5, Why::misspelt, "bNoFastTravelOutsideShip" } } },
		{ "no \"=\": a value, a colon, nothing, a value that is none",
			"[General]\nbNoFastTravelOutsideShip true\nbnofasttravelininteriors: 1\nbNoFastTravelInInteriors\n"
			"bNoFastTravelOutsideShip yes\n",
			{ { 2, Why::no_equals, "bNoFastTravelOutsideShip", 0, "true" },
				{ 3, Why::no_equals, "bNoFastTravelInInteriors", 0, "1" },
				{ 4, Why::no_equals, "bNoFastTravelInInteriors" },
				{ 5, Why::no_equals, "bNoFastTravelOutsideShip" } } },
		// The document names a key as its first line in the section spells it, in any case.
		{ "the right key below its name in other letter case, in that section only",
			"[General]\nbnoFastTravelOutsideShip = 0\n[general]\nbNoFastTravelOutsideShip = 1\n"
			"[Other]\nbNoFastTravelOutsideShip = 1\n",
			{ { 2, Why::misspelt, "bNoFastTravelOutsideShip" },
				{ 4, Why::named_otherwise, "bNoFastTravelOutsideShip", 2 } } },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		const auto lines = DKUtil::Config::detail::ini_lines(row.text);
		std::vector<Found> found;
		for (const auto& unread : DKUtil::Config::detail::unread_settings(lines, keys))
			found.push_back({ unread.line->number, unread.why, std::string(unread.key),
				unread.named_by ? unread.named_by->number : 0, unread.value });
		EXPECT_EQ(found, row.found);
	}
}

// The one measure of a key that most likely means a setting, which both the check and the
// plug-in's log apply: near misses by letters, by wording, and keys that mean neither setting.
TEST(UnreadSettings, AKeyWordedOtherwiseMeansTheNearestSetting)
{
	const struct
	{
		const char* written;
		const char* meant;  // empty for none
	} rows[] = {
		{ "bNoFastTravelOutsideOfShip", "bNoFastTravelOutsideShip" },
		{ "NoFastTravelOutsideShip", "bNoFastTravelOutsideShip" },
		{ "b_No_Fast_Travel_In_Interiors", "bNoFastTravelInInteriors" },
		{ "bNoFastTravelInsideInteriors", "bNoFastTravelInInteriors" },
		{ "no fast travel outside ship", "bNoFastTravelOutsideShip" },
		{ "bFastTravelNoOutsideShip", "bNoFastTravelOutsideShip" },
		{ "bNoFastTravelInteriors", "bNoFastTravelInInteriors" },
		{ "bNoFastTravelInInteriorsAlways", "bNoFastTravelInInteriors" },
		{ "bNoFastTravelIndoors", "bNoFastTravelInInteriors" },
		{ "bNoFTOutsideTheShip", "bNoFastTravelOutsideShip" },
		{ "bDisableFastTravelOutsideShips", "bNoFastTravelOutsideShip" },
		{ "b_no_fasttravel_outside_ship", "bNoFastTravelOutsideShip" },
		{ "bNoFastTravelOutsideShp", "bNoFastTravelOutsideShip" },
		{ "bNoFastTravelOutsideOfShp", "bNoFastTravelOutsideShip" },
		{ "BNOFASTTRAVELOUTSIDESHIP", "bNoFastTravelOutsideShip" },
		// Written right, or plainly another key: another mod's, another wish, too far off.
		{ "bNoFastTravelOutsideShip", "" },
		{ "bNoFastTravel", "" },
		{ "bNoFastTravelInCombat", "" },
		{ "fFastTravelSpeedMult", "" },
		{ "bNoFastTravelInInterirs2", "" },
		{ "sLanguage", "" },
		{ "bThe", "" },
		{ "bNoFastTravelOutsideShipInInteriors", "" },
		{ "bNoFastTravelInShip", "" },
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.written);
		const auto meant = DKUtil::Config::detail::meant_key(row.written, keys);
		EXPECT_EQ(meant.value_or(""), row.meant);
	}
}
