/*
 * Checks the conversion of column indices and plain integers to comma-separated text and back. The
 * join functions replace the caller's string, and the parse functions fill an array of a given
 * count and return whether that worked. Round trips tie each pair together, so a change to the
 * written format has to be made on both sides.
 */
#include "controls/core/ListText.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const wchar_t* const kNames[] = {L"Elevation", L"Speed", L"HeartRate", L"Cadence"};

} // namespace

TEST(ColumnNames, JoinSkipsIndicesOutsideTheTable)
{
    // Of the six indices, -1, 9 and 4 lie outside the table of four and leave no empty field
    // behind; the rest keep their given order.
    const int indices[] = {-1, 2, 0, 9, 1, 4};
    std::wstring out = L"old";
    JoinColumnNames(out, indices, 6, kNames, 4);
    EXPECT_EQ(out, L"HeartRate,Elevation,Speed");

    // A null name inside the table still takes its place as an empty field, unlike an index
    // outside it.
    const wchar_t* const withGap[] = {L"A", nullptr, L"C"};
    const int all[] = {0, 1, 2};
    JoinColumnNames(out, all, 3, withGap, 3);
    EXPECT_EQ(out, L"A,,C");

    // Without a table the output is not even cleared.
    out = L"kept";
    JoinColumnNames(out, all, 3, nullptr, 3);
    EXPECT_EQ(out, L"kept");
}

TEST(ColumnNames, ParseReadsWhatJoinWrites)
{
    const int written[] = {3, 1, 2, 0};
    std::wstring text;
    JoinColumnNames(text, written, 4, kNames, 4);
    int read[4] = {};
    ASSERT_TRUE(ParseColumnNames(text, read, 4, kNames, 4));
    EXPECT_EQ(std::vector<int>(read, read + 4), std::vector<int>(written, written + 4));
}

TEST(ColumnNames, ParseFailsAsAWhole)
{
    int read[3] = {};
    EXPECT_FALSE(ParseColumnNames(L"Speed,cadence", read, 2, kNames, 4)); // case matters
    EXPECT_FALSE(ParseColumnNames(L"Speed, Cadence", read, 2, kNames, 4)); // not trimmed
    EXPECT_FALSE(ParseColumnNames(L"Speed,Cadence", read, 3, kNames, 4)); // a field missing
    EXPECT_FALSE(ParseColumnNames(L"Speed,,Cadence", read, 3, kNames, 4));
    EXPECT_FALSE(ParseColumnNames(L"Speed", read, 1, nullptr, 4));
    EXPECT_TRUE(ParseColumnNames(L"", read, 0, kNames, 4));

    // Fields after the count do not matter; a name listed twice gives its later index.
    const wchar_t* const twice[] = {L"X", L"Y", L"X"};
    // X stands at 0 and 2, so 2 is read.
    ASSERT_TRUE(ParseColumnNames(L"Y,X,junk", read, 2, twice, 3));
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[1], 2);
}

TEST(IntList, JoinAndParse)
{
    const int values[] = {3, -1, 0, INT_MIN, INT_MAX};
    std::wstring text;
    JoinIntList(text, values, 5);
    EXPECT_EQ(text, L"3,-1,0,-2147483648,2147483647");
    int read[5] = {};
    ASSERT_TRUE(ParseIntList(text, read, 5));
    EXPECT_EQ(std::vector<int>(read, read + 5), std::vector<int>(values, values + 5));

    JoinIntList(text, values, 0);
    EXPECT_EQ(text, L"");
}

TEST(IntList, ParseReadsEachFieldAsScanfPercentI)
{
    // The prefix chooses the base: 0x1F is 31 and octal 010 is 8. The blank before 010 is skipped,
    // which column names do not allow.
    int read[3] = {};
    ASSERT_TRUE(ParseIntList(L"0x1F, 010,-7", read, 3));
    EXPECT_EQ(read[0], 31);
    EXPECT_EQ(read[1], 8);
    EXPECT_EQ(read[2], -7);
    ASSERT_TRUE(ParseIntList(L"5x,6,7,8", read, 2)); // what follows a number, and extra fields, are ignored
    EXPECT_EQ(read[0], 5);
    EXPECT_EQ(read[1], 6);

    // In turn: too few fields, no number, an empty field, a value too large for int, and no text
    // at all.
    for (const wchar_t* bad : {L"1,2", L"1,x,3", L"1,,3", L"1,2,99999999999", L""})
        EXPECT_FALSE(ParseIntList(bad, read, 3)) << std::wstring(bad).c_str();
}
