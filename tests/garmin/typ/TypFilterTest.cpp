/*
 * Checks the small filter language that decides for which levels a type passes. SetExpression
 * parses a text into entries and reports a position; GetLevelMask then works out a 16-bit mask for
 * a code and kind, with bit n standing for level n. PLN, PGN and POI open the lists for lines,
 * polygons and points. A kind without a list gets the default mask handed to the constructor.
 */
#include "garmin/typ/TypFilter.h"

#include <gtest/gtest.h>

#include <string>

TEST(TypFilterTest, SyntaxAndErrorPositions)
{
    struct Case {
        std::wstring text;
        bool ok;
        std::size_t position;  // of the offending token, or the text's length
    };
    // Positions count characters from 0. In "PLN: 1 (5-20)" the 20 starts at 10 and is refused
    // because levels end at 15. Where a needed token is missing at the end, the position is the
    // text's length, as with 8 for "PLN: NOT".
    const Case cases[] = {
        {L"", true, 0},
        {L"  \t// only a comment", true, 20},
        {L"/* block */ ", true, 12},
        {L"/* open", false, 0},
        {L"poi: 1", false, 0},                    // keywords are upper case
        {L"1, POI: 2", false, 0},
        {L"POI: 0x2a001", true, 12},              // five hex digits
        {L"POI: 0x2a0010000", false, 5},          // nine
        {L"POI: 0x", false, 5},
        {L"POI: 123456789012", true, 17},         // twelve decimal digits
        {L"POI: 1234567890123", false, 5},
        {L"PLN: 1 (3-)", true, 11},
        {L"PLN: 1 (16)", false, 8},
        {L"PLN: 1 (5-20)", false, 10},
        {L"PLN: 1 (-4, 7, 9-)", true, 18},
        {L"PLN: 1 ()", false, 8},
        {L"PLN: 1 (2", false, 9},
        {L"PLN: 1,\n2", false, 7},                // a line feed is no blank
        {L"PLN: 1 // c\n", false, 11},
        {L"PLN 1", false, 4},
        {L"PLN: NOT", false, 8},
        {L"PLN: 1, FOO: 2", false, 8},
        {L"PLN: 1 $", false, 7},
        {L"PGN: -0x10, 0x20-, POI: NOT 0x2a00-0x2aff (0-3)", true, 47},
        // A range that ends below its start is an error at its end, or at
        // its start when the end is the open 0xFFFF.
        {L"PLN: 2-1", false, 7},
        {L"PGN: NOT 5-2", false, 11},
        {L"PLN: 0x10001-", false, 5},
        {L"PLN: 0x10001- (3)", false, 5},
        {L"PLN: 1, 0x20-0x1f (1)", false, 13},
        {L"PLN: 1 (5-2)", false, 10},
        {L"PLN: 1 (5-3)", false, 10},
        {L"POI: NOT 1 (0, 15-14)", false, 18},
        {L"PLN: 2-2 (7-7), 0xFFFF-, 0x10001-0x10001 (15-)", true, 46},
    };
    for (const Case& c : cases) {
        TypFilter filter;
        // No case expects 99, so a position left unwritten would show up, on success as well as on
        // failure.
        std::size_t position = 99;
        EXPECT_EQ(filter.SetExpression(c.text, &position), c.ok) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(position, c.position) << std::string(c.text.begin(), c.text.end());
        if (!c.ok) {
            EXPECT_TRUE(filter.GetEntries().empty());
        }
    }
}

TEST(TypFilterTest, LevelMasks)
{
    struct Case {
        std::wstring text;
        TypKind kind;
        std::uint64_t code;
        std::uint16_t mask;
    };
    // Level lists pick bits: 3- covers 3 to 15 and gives 0xFFF8, while -2 and 14- give 0x0007 +
    // 0xC000 = 0xC007. NOT with levels takes bits away, so 0xFFFF without bit 0 is 0xFFFE; NOT
    // without levels takes them all. In a list of NOT entries alone, an unmatched code such as
    // 0x4c keeps 0xFFFF, but where a list asks for 0x01, the code 0x02 gets 0.
    const Case cases[] = {
        {L"", TypKind::Line, 1, 0x7FFF},                          // the default mask
        {L"PLN: 1 (3-)", TypKind::Line, 1, 0xFFF8},
        {L"PLN: 1 (3-)", TypKind::Line, 2, 0},
        {L"PLN: 1 (-2, 14-)", TypKind::Line, 1, 0xC007},
        {L"PLN: 0x01, NOT 0x01 (0)", TypKind::Line, 0x01, 0xFFFE},
        {L"PLN: 0x01, NOT 0x01 (0)", TypKind::Line, 0x02, 0},
        {L"PGN: 1, POI: 2", TypKind::Line, 1, 0x7FFF},
        {L"PGN: 1, POI: 2", TypKind::Polygon, 2, 0},
        {L"PGN: 1, POI: 2", TypKind::Point, 2, 0xFFFF},
        {L"PGN: NOT 0x4a-0x4b, NOT 0x50 (0-1)", TypKind::Polygon, 0x4a, 0},
        {L"PGN: NOT 0x4a-0x4b, NOT 0x50 (0-1)", TypKind::Polygon, 0x4b, 0},
        {L"PGN: NOT 0x4a-0x4b, NOT 0x50 (0-1)", TypKind::Polygon, 0x50, 0xFFFC},
        {L"PGN: NOT 0x4a-0x4b, NOT 0x50 (0-1)", TypKind::Polygon, 0x4c, 0xFFFF},
        {L"POI: 0x2a00-0x2aff", TypKind::Point, 0x2a1f, 0xFFFF},
        {L"POI: 0x2a00-0x2aff", TypKind::Point, 0x2b00, 0},
        {L"POI: 0x2a00-", TypKind::Point, 0xFFFF, 0xFFFF},
        {L"POI: 0x2a00-", TypKind::Point, 0x10000, 0},            // an open end stops at 0xFFFF
        {L"POI: -0x10 (1)", TypKind::Point, 0, 0x0002},
        {L"PLN: 0x10101 (2), 3 (4)", TypKind::Line, 0x10101, 0x0004},
        {L"PLN: 0x10101 (2), 3 (4)", TypKind::Line, 3, 0x0010},
    };
    for (const Case& c : cases) {
        // 0x7FFF differs from the full mask 0xFFFF, so the default can be told from an entry that
        // allows all levels.
        TypFilter filter(0x7FFF);
        ASSERT_TRUE(filter.SetExpression(c.text)) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(filter.GetLevelMask(c.code, c.kind), c.mask) << std::string(c.text.begin(), c.text.end()) << " " << c.code;
    }
}

TEST(TypFilterTest, ErrorForgetsThePreviousEntries)
{
    TypFilter filter;
    ASSERT_TRUE(filter.SetExpression(L"PLN: 1 (0)"));
    // Code 2 gets 0 while the list is in force. After the failed parse it gets the default 0xFFFF,
    // which shows that the old entry is gone.
    EXPECT_EQ(filter.GetLevelMask(2, TypKind::Line), 0);
    EXPECT_FALSE(filter.SetExpression(L"PLN: 1 (0"));
    EXPECT_EQ(filter.GetLevelMask(2, TypKind::Line), 0xFFFF);
}
