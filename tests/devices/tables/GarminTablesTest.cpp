/*
 * Pins the contents and the miss behaviour of the Garmin colour and symbol tables. A colour is
 * looked up in two steps: a finder turns an RGB value or device code into an index, and
 * GetGarminColor turns the index into an entry; a miss gives index 0, the default entry, so the
 * chain still ends in a valid colour. Symbol lookups report a miss as -1 or nullptr instead. Fixed
 * rows catch a shifted table, and the loops check that index, number and name lead back to one
 * another.
 */
#include "devices/tables/GarminTables.h"

#include <gtest/gtest.h>

#include <string>

TEST(GarminColor, LookupsFallBackToTheDefaultColour)
{
    EXPECT_EQ(GetGarminColorCount(), 17);
    EXPECT_EQ(FindGarminColorByRgb(0x000080), 2);
    EXPECT_EQ(FindGarminColorByRgb(0x0000FF), 10);
    EXPECT_EQ(FindGarminColorByRgb(0x123456), 0);
    // Codes run one behind the indices, so code 16 would need index 17, one past the last; it
    // falls back to 0, as -1 does.
    EXPECT_EQ(FindGarminColorByCode(16), 0);
    EXPECT_EQ(FindGarminColorByCode(-1), 0);
    EXPECT_EQ(FindGarminColorByCode(0), 1);

    for (int index : {-1, 17, 1000}) {
        const GarminColor& c = GetGarminColor(index);
        EXPECT_EQ(c.code, 255) << index;
        EXPECT_EQ(c.color, 0xFF000000u) << index;
        EXPECT_EQ(std::wstring(c.name), L"Default Color") << index;
    }
    // Upload of a colour the device does not know sends the default code.
    EXPECT_EQ(GetGarminColor(FindGarminColorByRgb(0x010203)).code, 255);
    // Download of device code 1.
    EXPECT_EQ(GetGarminColor(FindGarminColorByCode(1)).color, 0x000080u);
    EXPECT_EQ(std::wstring(GetGarminColor(4).name), L"Dark Yello");
}

TEST(GarminColor, EveryDeviceColourMapsBothWays)
{
    // Starts at 1 because entry 0 is the default, whose code 255 breaks the code = index - 1 rule.
    for (int i = 1; i < GetGarminColorCount(); ++i) {
        const GarminColor& c = GetGarminColor(i);
        EXPECT_EQ(c.code, i - 1);
        EXPECT_EQ(FindGarminColorByCode(c.code), i);
        EXPECT_EQ(FindGarminColorByRgb(c.color), i);
    }
}

TEST(GarminSymbolTable, PinnedLookups)
{
    const GarminSymbolTable table;
    EXPECT_EQ(table.FindByName("Flag"), 64);
    EXPECT_EQ(table.FindByName("flag"), -1);
    EXPECT_EQ(table.FindByName("Flag "), -1);
    EXPECT_EQ(table.FindByName(""), -1);
    // Number 20 belongs to no symbol although index 20 exists: that row carries number 21.
    EXPECT_EQ(table.FindByNumber(20), -1);
    EXPECT_EQ(table.FindByNumber(-1), -1);
    EXPECT_EQ(table.FindByNumber(8203), 72);

    EXPECT_EQ(GarminSymbolTable::GetNumber(221), -1);
    EXPECT_EQ(GarminSymbolTable::GetNumber(-1), -1);
    EXPECT_EQ(GarminSymbolTable::GetName(-1), nullptr);
    EXPECT_EQ(GarminSymbolTable::GetName(221), nullptr);
    EXPECT_EQ(GarminSymbolTable::GetDisplayName(221), nullptr);

    // Spot checks where the order is not the order of the numbers.
    const struct {
        int index;
        int number;
        const char* name;
    } rows[] = {
        {0, 0, "Anchor"},
        {20, 21, "Man Overboard"},
        {72, 8203, "City (Capitol)"},
        {107, 16384, "Airport"},
        {117, 8255, "Geocache"},
        {150, 181, "Fishing Hot Spot Facility"},
        {178, 8317, "Letter A, Blue"},
        {179, 8310, "Letter B, Red"},
        {220, 8353, "Triangle, Red"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(GarminSymbolTable::GetNumber(r.index), r.number) << r.index;
        EXPECT_STREQ(GarminSymbolTable::GetName(r.index), r.name) << r.index;
    }
    EXPECT_EQ(std::wstring(GarminSymbolTable::GetDisplayName(72)), L"City (Capitol)");
}

TEST(GarminSymbolTable, EveryEntryIsFoundByItsNumberAndName)
{
    // Finding each entry at its own index also proves numbers and names unique.
    const GarminSymbolTable table;
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        const char* name = GarminSymbolTable::GetName(i);
        const wchar_t* display = GarminSymbolTable::GetDisplayName(i);
        // Asserts, since a null name would be dereferenced by the length call below.
        ASSERT_NE(name, nullptr) << i;
        ASSERT_NE(display, nullptr) << i;
        EXPECT_EQ(table.FindByNumber(GarminSymbolTable::GetNumber(i)), i) << i;
        EXPECT_EQ(table.FindByName(name), i) << name;
        EXPECT_EQ(std::wstring(display), std::wstring(name, name + std::char_traits<char>::length(name)))
            << i;
    }
}
