/*
 * Pins the built-in tables of Garmin type names through two routes: lookup by kind and code, and
 * reading entries by index. In the lookup, kind 0 selects points, 1 areas and 2 ways, while an
 * unlisted code or a kind such as 3 or -1 yields the name Unknown. The counts and last valid
 * indexes are fixed numbers, so adding or dropping an entry means changing them here too.
 */
#include "garmin/typ/StandardTypeNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(StandardTypeNamesTest, Lookups)
{
    struct Case {
        int kind;
        std::uint64_t code;
        const wchar_t* name;
    };
    const Case cases[] = {
        {0, 0x2A00, L"Food - Dining"},
        {0, 0x1200, L"Marine - Marina with facilities"},
        {0, 0x1600, L"Marine - Navaid"},
        {0, 0x1B16, L"Marine - Navaid, multi colored"},
        {0, 0x4B00, L"Emerg./Gov.- First aid station"},
        {0, 0x5D00, L"Others - Daymark), green square"},
        {0, 0x6618, L"Land - Wooded area"},
        {0, 0x2A17, L"Unknown"},
        {1, 0x4B, L"Map background"},
        {1, 0x53, L"Sand/Tidal/Mud flat"},
        {2, 0x2B, L"Water - Marine hazard (no line) "},
        {2, 0x00, L"Roads - Road"},
        {2, 0x17, L"Unknown"},
        {3, 0x01, L"Unknown"},
        {-1, 0x01, L"Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStandardTypeName(c.kind, c.code), c.name) << c.kind << " " << c.code;
}

TEST(StandardTypeNamesTest, TablesAndEntries)
{
    EXPECT_EQ(GetStandardPointCount(), 396u);
    EXPECT_EQ(GetStandardAreaCount(), 53u);
    EXPECT_EQ(GetStandardWayCount(), 43u);
    EXPECT_EQ(GetMaxTypeNameLength(), 43u);

    std::wstring name;
    std::uint64_t code = 0;
    // Indexes start at 0, so with 396 points entry 395 is the last. The loop further down relies
    // on the false result past the end to stop.
    ASSERT_TRUE(GetStandardPointEntry(395, name, code));
    EXPECT_EQ(code, 0x6618u);
    EXPECT_FALSE(GetStandardPointEntry(396, name, code));
    EXPECT_TRUE(GetStandardAreaEntry(52, name, code));
    EXPECT_FALSE(GetStandardAreaEntry(53, name, code));
    EXPECT_TRUE(GetStandardWayEntry(42, name, code));
    EXPECT_FALSE(GetStandardWayEntry(43, name, code));

    // Points have no duplicate codes, and the marine aids sit between
    // 0x1500 and 0x1C00 in type order.
    std::set<std::uint64_t> codes;
    std::uint64_t previous = 0;
    for (std::size_t i = 0; GetStandardPointEntry(i, name, code); ++i) {
        EXPECT_TRUE(codes.insert(code).second) << code;
        // previous is the entry just before, in or out of this range, so the first code in the
        // range must exceed its predecessor as well.
        if (code >= 0x1500 && code <= 0x1C00) {
            EXPECT_GT(code, previous);
        }
        previous = code;
    }
}
