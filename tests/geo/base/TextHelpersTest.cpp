/*
 * Checks helpers that build captions, flatten text to one line, group digits and read numbers
 * strictly. FlattenLines and FormatThousands write into a string passed by the caller, while
 * ParseDoubleStrict returns success and hands the number back through a reference.
 */
#include "geo/base/ProgramInfo.h"
#include "geo/base/TextHelpers.h"

#include <boost/regex.hpp>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

TEST(ComposeCaption, PartsAndTheApplicationName)
{
    EXPECT_EQ(GetApplicationName(), L"Korvalinde");
    EXPECT_EQ(ComposeCaption(L"", L""), L"Korvalinde");
    EXPECT_EQ(ComposeCaption(L"", L"Export"), L"Export");
    EXPECT_EQ(ComposeCaption(L"Export", L""), L"Export");
    EXPECT_EQ(ComposeCaption(L"Korvalinde", L"Options"), L"Korvalinde - Options");
}

TEST(FlattenLines, JoinsLinesWithAMiddleDot)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* flat;
    };
    // "\n" turns into the dot with a blank on both sides, "\r" simply vanishes, and the ends are
    // trimmed. Two breaks in a row therefore give two dots with two blanks between them.
    const Case cases[] = {
        {L"a\r\nb", L"a \u00B7 b"},
        {L"  plain text \t", L"plain text"},
        {L"\r\n first\nsecond\n\n", L"first \u00B7 second"},
        {L"a\n\nb", L"a \u00B7  \u00B7 b"},
        {L"x\ry", L"xy"},
        {L" \r\n ", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // The old content shows that the result replaces the string instead of being appended.
        std::wstring out = L"old";
        FlattenLines(out, c.text);
        EXPECT_EQ(out, c.flat);
    }
}

TEST(FormatThousands, GroupsOfThreeFromTheRight)
{
    struct Case {
        std::uint64_t number;
        wchar_t separator;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L' ', L"0"},
        {999, L' ', L"999"},
        {1000, L' ', L"1 000"},
        {123456, L' ', L"123 456"},
        {1234567, L' ', L"1 234 567"},
        {1234567, L'.', L"1.234.567"},
        {UINT64_MAX, L' ', L"18 446 744 073 709 551 615"},
    };
    for (const Case& c : cases) {
        std::wstring out;
        FormatThousands(out, c.number, c.separator);
        EXPECT_EQ(out, c.text);
    }
}

TEST(ParseDoubleStrict, WholeTextOnlyAndNoLocale)
{
    double value = 0.0;
    EXPECT_TRUE(ParseDoubleStrict(L"47.5", value));
    EXPECT_DOUBLE_EQ(value, 47.5);
    EXPECT_TRUE(ParseDoubleStrict(L"  -3e2", value));
    EXPECT_DOUBLE_EQ(value, -300.0);
    // A marker value: a refused text must leave the caller's number as it was.
    value = 9.0;
    // Blanks are accepted in front, as in "  -3e2" above, but not behind.
    for (const wchar_t* bad : {L"", L"47,5", L"2.5 ", L"1.5x", L"abc", L"nan"})
        EXPECT_FALSE(ParseDoubleStrict(bad, value)) << std::wstring(bad).c_str();
    EXPECT_DOUBLE_EQ(value, 9.0);
}

TEST(RegexGroupToInt, GroupsThatTookNoPartAndLongRuns)
{
    // The first group is optional, so "-0042" matches without it and the group reads as 0. Leading
    // zeros do not mean octal: "0042" is 42.
    const boost::wregex pattern(L"([0-9]+)?-([0-9]+)");
    boost::wsmatch match;
    const std::wstring text = L"-0042";
    ASSERT_TRUE(boost::regex_match(text, match, pattern));
    EXPECT_EQ(RegexGroupToInt(match, 1), 0);
    EXPECT_EQ(RegexGroupToInt(match, 2), 42);

    // Twenty digits exceed an int, and the result stops at INT_MAX instead of wrapping.
    const std::wstring big = L"7-99999999999999999999";
    ASSERT_TRUE(boost::regex_match(big, match, pattern));
    EXPECT_EQ(RegexGroupToInt(match, 1), 7);
    EXPECT_EQ(RegexGroupToInt(match, 2), INT_MAX);
}
