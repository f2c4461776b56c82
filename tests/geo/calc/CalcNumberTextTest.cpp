/*
 * Checks two ways of reading a number from text: ReadFieldNumber takes the whole text or refuses
 * it, while ReadLeadingNumber returns the value of the longest usable start and 0 if there is
 * none.
 */
#include "geo/calc/CalcNumberText.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CalcNumberTextTest, FieldNumbersAreWholeFiniteDecimals)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    // Blanks may lead but not trail, and a value too large for a double, such as 1e999, is
    // refused.
    const std::vector<Case> cases = {
        {L"6378137", true, 6378137},   {L"  -12.5", true, -12.5}, {L"1e3", true, 1000}, {L".5", true, 0.5},
        {L"0", true, 0},               {L"", false, 0},           {L"   ", false, 0},  {L"12 ", false, 0},
        {L"12m", false, 0},            {L"nan", false, 0},        {L"inf", false, 0}, {L"-infinity", false, 0},
        {L"1e999", false, 0},          {L"1,5", false, 0},        {L"+", false, 0},   {L"abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // No case expects -7, so finding it afterwards shows that a refused text left the caller's
        // value untouched.
        double value = -7;
        EXPECT_EQ(ReadFieldNumber(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7);
    }
}

TEST(CalcNumberTextTest, LeadingNumbersReadAsFarAsTheyGo)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    // An exponent without digits is left out, so "7e" reads as 7.
    const std::vector<Case> cases = {
        {L"abc", 0},    {L"", 0},         {L" 12.5km", 12.5}, {L"-3e2x", -300}, {L"nan", 0},
        {L"inf", 0},    {L"1e999", 0},    {L"7e", 7},         {L"45,5", 45},    {L"1.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(ReadLeadingNumber(c.text), c.value);
    }
}
