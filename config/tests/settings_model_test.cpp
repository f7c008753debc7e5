/*
 * Checks the settings as objects in memory, without any file: how numbers are held within a range,
 * how a setting switches between a single value and a list, and how a table finds settings by key.
 * Values go in through set_value, set_collection or register_setting and are read back through
 * value and collection. A range has to be set before the values it is to clamp, which is the order
 * these tests follow.
 */
#include "DKUtil/Impl/Config/data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DKUtil::Config::detail;

namespace
{
	struct ClampCase
	{
		const char* name;
		std::int64_t minimum;
		std::int64_t maximum;
		std::vector<std::int64_t> stored;  // one item through set_value, more through set_collection
		// Expected from value(): for a list, its first item after clamping, so { 20, 5 } within 0
		// to 10 gives 10 and not 20.
		std::int64_t value;
		std::vector<std::int64_t> list;  // empty: no list expected
	};

	// Works for any setting whose item type matches the vector's. An empty vector would go to
	// set_collection, which refuses it.
	template <class Setting, class T> void store(Setting& s, const std::vector<T>& items)
	{
		if (items.size() == 1)
			s.set_value(items.front());
		else
			s.set_collection(items);
	}
}

TEST(SettingsModel, IntegerClamp)
{
	const ClampCase cases[] = {
		{ "above the range", 0, 10, { 42 }, 10, {} },
		{ "below the range", 0, 10, { -3 }, 0, {} },
		{ "inside the range", 0, 10, { 7 }, 7, {} },
		{ "minimum above maximum switches off", 10, 0, { 42 }, 42, {} },
		{ "one-number range", 5, 5, { -100 }, 5, {} },
		{ "list clamped item by item", 0, 10, { 5, 20, -3 }, 5, { 5, 10, 0 } },
		{ "first item clamped becomes the value", 0, 10, { 20, 5 }, 10, { 10, 5 } },
		{ "list with range off", 10, 0, { 20, -3 }, 20, { 20, -3 } },
	};
	for (const auto& c : cases) {
		Integer setting{ "iValue", "General" };
		// A minimum above the maximum turns clamping off instead of being an error: with 10 and 0,
		// a stored 42 stays 42. Equal bounds are a real range, so 5 and 5 turn -100 into 5.
		setting.set_range(c.minimum, c.maximum);
		store(setting, c.stored);
		EXPECT_EQ(setting.value(), c.value) << c.name;
		EXPECT_EQ(setting.is_collection(), !c.list.empty()) << c.name;
		if (!c.list.empty()) {
			ASSERT_NE(setting.collection(), nullptr) << c.name;
			EXPECT_EQ(*setting.collection(), c.list) << c.name;
		}
	}
}

TEST(SettingsModel, DoubleClampAndFreshRange)
{
	Double ranged{ "fValue", "General" };
	ranged.set_range(0.5, 1.5);
	// Each item is clamped by itself and keeps its place: 0.1 rises to 0.5, 2.0 falls to 1.5, and
	// 1.0 stays.
	ranged.set_collection({ 0.1, 2.0, 1.0 });
	EXPECT_EQ(*ranged.collection(), (std::vector<double>{ 0.5, 1.5, 1.0 }));
	EXPECT_EQ(ranged.value(), 0.5);

	// A number setting nobody gave a range keeps what it is given.
	Double fresh_double{ "fFresh", "General" };
	// A large negative number also catches a default lower bound taken from the smallest positive
	// double, which would replace it.
	fresh_double.set_value(-1e300);
	EXPECT_EQ(fresh_double.value(), -1e300);
	Integer fresh_integer{ "iFresh", "General" };
	fresh_integer.set_collection({ INT64_MIN, INT64_MAX });
	EXPECT_EQ(*fresh_integer.collection(), (std::vector<std::int64_t>{ INT64_MIN, INT64_MAX }));
}

TEST(SettingsModel, ListsAndSingleValues)
{
	String s{ "sValue", "General" };
	s.set_collection({ "a", "b" });
	EXPECT_TRUE(s.is_collection());
	EXPECT_EQ(s.value(), "a");

	s.set_value("c");  // a single value ends the list form, whatever is left of the list
	EXPECT_FALSE(s.is_collection());
	EXPECT_EQ(s.value(), "c");

	s.set_collection({ "only" });  // one item is no list
	EXPECT_FALSE(s.is_collection());
	EXPECT_EQ(s.value(), "only");

	// An empty list has no first item to become the value. The call throws, and the value set
	// before it survives.
	EXPECT_THROW(s.set_collection({}), std::invalid_argument);
	EXPECT_EQ(s.value(), "only");
}

TEST(SettingsModel, RegistrationFirstKeyWinsInOrder)
{
	SettingsTable table;
	Boolean first{ "bShared", "General" };
	// The same key in another section. The section does not make it a separate entry, so this one
	// loses to the first.
	Boolean second{ "bShared", "Other" };
	Boolean upper{ "BSHARED", "General" };
	Boolean empty_section{ "bLoose", "" };
	Integer number{ "iCount", "General" };
	// Gives the setting a list before it is registered, so the end of the test can show that the
	// default 5 replaces it.
	number.set_collection({ 1, 2 });

	register_setting(table, first, true);
	register_setting(table, second, true);
	register_setting(table, upper, false);
	register_setting(table, empty_section, true);
	register_setting(table, number, 5);

	EXPECT_EQ(table.keys(), (std::vector<std::string_view>{ "bShared", "BSHARED", "bLoose", "iCount" }));
	ASSERT_NE(table.find("bShared"), nullptr);
	// The table refers to the setting object itself and not to a copy, so the object has to live
	// as long as the table is used to reach it.
	EXPECT_EQ(table.find("bShared")->setting, &first);
	EXPECT_EQ(table.find("bShared")->section, "General");
	EXPECT_EQ(table.find("BSHARED")->setting, &upper);  // letter case makes another key
	EXPECT_EQ(table.find("bshared"), nullptr);
	EXPECT_EQ(table.find("bLoose")->section, "");
	EXPECT_TRUE(second.value());  // the loser still gets its default

	EXPECT_FALSE(number.is_collection());  // registration drops the list
	EXPECT_EQ(number.value(), 5);
}

TEST(SettingsModel, FreshSettings)
{
	// Even without registration the value is defined: false, with no list and no bounds, and the
	// type is already known from the class.
	const Boolean never_registered{ "bNever", "General" };
	EXPECT_FALSE(never_registered.value());
	EXPECT_FALSE(never_registered.minimum());
	EXPECT_FALSE(never_registered.maximum());
	EXPECT_FALSE(never_registered.is_collection());
	EXPECT_EQ(never_registered.collection(), nullptr);
	EXPECT_EQ(never_registered.type(), DataType::kBoolean);
	EXPECT_EQ(String("s", "").type(), DataType::kString);
}
