/*
 * Checks the two comma-separated texts of a window placement: the complete one with ten numbers
 * and the shorter window state with six. The complete text of a sample must parse back to that
 * sample, while a text with too few numbers is refused and leaves the caller's placement
 * untouched.
 */
#include "controls/core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

WindowPlacement Sample()
{
    WindowPlacement p;
    p.flags = 2;
    p.showCmd = 3;
    p.minPosition = { -1, -1 };
    p.maxPosition = { -8, -31 };
    p.normalPosition = { 120, 80, 1144, 780 };
    return p;
}

} // namespace

TEST(WindowPlacement, CompletePlacementTextRoundTrips)
{
    std::wstring text;
    FormatWindowPlacement(text, Sample());
    EXPECT_EQ(text, L"2,3,-1,-1,-8,-31,120,80,1144,780");
    WindowPlacement read;
    ASSERT_TRUE(ParseWindowPlacement(text, read));
    EXPECT_EQ(read, Sample());
}

TEST(WindowPlacement, CompletePlacementNeedsTenNumbers)
{
    const WindowPlacement before = Sample();
    for (const wchar_t* text : { L"", L"0,1,-1,-1,-1,-1,10,20,300", L"0,1,-1,-1,-1,-1,10,20,300,",
             L"0;1;2;3;4;5;6;7;8;9", L"0,1,-1,-1,-1,-1,10,20,300,x", L"junk" }) {
        // Set anew for each text, so numbers stored before a text breaks off would show up in the
        // comparison.
        WindowPlacement p = before;
        EXPECT_FALSE(ParseWindowPlacement(text, p)) << "'" << text << "'";
        EXPECT_EQ(p, before);
    }
}

TEST(WindowPlacement, CompletePlacementReadsLikeScanf)
{
    WindowPlacement p;
    // Blanks before a number are skipped and text after the tenth is ignored.
    ASSERT_TRUE(ParseWindowPlacement(L" 0, 1, -1,-1,-1,-1, 10,20,300,400 trailing", p));
    EXPECT_EQ(p.showCmd, 1u);
    EXPECT_EQ(p.normalPosition, (Rect { 10, 20, 300, 400 }));
    // A blank before a comma is not a comma.
    EXPECT_FALSE(ParseWindowPlacement(L"0 ,1,-1,-1,-1,-1,10,20,300,400", p));
}

TEST(WindowPlacement, WindowStateTextHasSixNumbers)
{
    WindowPlacement p = Sample();
    std::wstring text;
    FormatWindowState(text, p);
    // Here the rectangle comes first and flags last, whereas the complete text begins with flags
    // and showCmd.
    EXPECT_EQ(text, L"120,80,1144,780,3,2");

    WindowPlacement read;
    // Set beforehand to show that parsing changes just the fields the text carries.
    read.maxPosition = { 5, 6 };
    ASSERT_TRUE(ParseWindowState(L"10,20,330,240,1,0", read));
    EXPECT_EQ(read.normalPosition, (Rect { 10, 20, 330, 240 }));
    EXPECT_EQ(read.showCmd, 1u);
    EXPECT_EQ(read.flags, 0u);
    EXPECT_EQ(read.maxPosition, (Point { 5, 6 })); // not part of the text

    // Five numbers are not a placement.
    const WindowPlacement before = read;
    EXPECT_FALSE(ParseWindowState(L"10,20,330,240,1", read));
    EXPECT_FALSE(ParseWindowState(L"", read));
    EXPECT_EQ(read, before);
}
