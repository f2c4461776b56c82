/*
 * Checks wide-string number formatting and parsing against tables of inputs and exact results.
 * FormatFixed takes a count of decimals; FormatGeneral takes a count of significant digits and
 * switches to an exponent for large and small values. ParseDoubleC goes the other way and reports
 * success separately from the value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geo/NumberText.h"

// The whole suite also runs under a German locale; these must not change there.

TEST(NumberText, FormatFixed)
{
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    const Case cases[] = {
        {1.0, 2, L"1.00"},
        {1234.5678, 2, L"1234.57"},
        {0.125, 2, L"0.12"},  // ties of the binary value round to even, as printf does
        {1.005, 2, L"1.00"},  // 1.005 is stored as 1.00499...
        {2.5, 0, L"2"},
        {3.5, 0, L"4"},
        {-0.4, 0, L"-0"},
        {-12.25, 1, L"-12.2"},
        {1e21, 0, L"1000000000000000000000"},
        {47.5, -1, L"47.500000"}, // a negative precision means the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 2), L"inf");
    const std::wstring largest = FormatFixed(-1.7976931348623157e308, 1);
    EXPECT_EQ(largest.substr(0, 7), L"-179769");
    // One sign, 309 digits before the point, then the point and one decimal: 312 characters, none
    // of which may be cut.
    EXPECT_EQ(largest.size(), 1u + 309u + 2u);
}

TEST(NumberText, FormatGeneral)
{
    struct Case {
        double value;
        const wchar_t* text;
    };
    // With the default six digits, 0.0001 stays plain but 0.00001 becomes 1e-05; 123456 still
    // fits, while 1234567 needs a seventh digit and becomes 1.23457e+06.
    const Case cases[] = {
        {0.0, L"0"},         {-2.5, L"-2.5"},         {110.0, L"110"},
        {0.0001, L"0.0001"}, {0.00001, L"1e-05"},     {123456.0, L"123456"},
        {1234567.0, L"1.23457e+06"}, {-20.0, L"-20"}, {3.5, L"3.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
    // 0.25 is exact in binary, so one digit is a true tie and goes to the even 2.
    EXPECT_EQ(FormatGeneral(0.25, 1), L"0.2");
    EXPECT_EQ(FormatGeneral(3.14159, 3), L"3.14");
}

TEST(NumberText, ParseDoubleC)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {L"2.5", true, 2.5},
        {L"  -12", true, -12.0},
        {L"\t+3", true, 3.0},
        {L"1e3", true, 1000.0},
        {L"-2.5E-1", true, -0.25},
        {L".5", true, 0.5},
        {L"5.", true, 5.0},
        {L"0", true, 0.0},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"2.5 ", false, 0},   // nothing may follow the number
        {L"2,5", false, 0},    // never the locale's decimal comma
        {L"1 2", false, 0},
        {L"abc", false, 0},
        {L"--1", false, 0},
        {L"+-1", false, 0},
        {L"-", false, 0},
        {L"nan", false, 0},
        {L"1e999", false, 0},
        {L"1\u00A0", false, 0},
        {L"\u0662", false, 0}, // digits of other scripts are not digits here
    };
    for (const Case& c : cases) {
        // Preset to a number that no row contains: a refused text must leave the caller's value
        // alone.
        double value = 42.0;
        EXPECT_EQ(ParseDoubleC(c.text, value), c.ok) << '"' << testing::PrintToString(std::wstring(c.text)) << '"';
        EXPECT_EQ(value, c.ok ? c.value : 42.0) << testing::PrintToString(std::wstring(c.text));
    }
    double value = 0.0;
    // Infinity is accepted when spelled out, although nan and the overflowing 1e999 are refused.
    EXPECT_TRUE(ParseDoubleC(L"-inf", value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
}
