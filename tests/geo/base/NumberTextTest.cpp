#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"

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
    EXPECT_EQ(largest.size(), 1u + 309u + 2u);
}

// The file writers format through a shortcut for small values; it must write
// exactly what to_chars writes (itself locale-independent): ties of the
// binary value, values next to a rounding boundary, signs of zero, the edge
// of the shortcut's range and every number of decimals it takes.
TEST(NumberText, WriteFixedWritesWhatToCharsWrites)
{
    auto reference = [](double value, int decimals) {
        char text[400];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        return std::string(text, result.ptr);
    };
    auto check = [&](double value, int decimals) {
        std::string text(MaxFixedLength(decimals), '#');
        text.resize(static_cast<std::size_t>(WriteFixed(text.data(), value, decimals) - text.data()));
        EXPECT_EQ(text, reference(value, decimals)) << std::hexfloat << value << " " << decimals;
        EXPECT_EQ(FormatFixed(value, decimals), Utf8ToWide(reference(value, decimals)));
    };
    const double values[] = {
        0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1.005, 47.37701234, -8.54185678, 420.07,
        0.000000005, 0.000000015, 0.0000000049999999, -0.000000001, 1e-12, -1e-12, 9.999999995,
        1048575.999999999, 1048576.0, -1048576.5, 1e21, 5e-324, 1e-300,
        std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), std::nextafter(1048576.0, 0.0),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (const double value : values) {
        for (int decimals = 0; decimals <= 12; ++decimals)
            check(value, decimals);
    }
    // Values of the shape the writers see most: n / 10^k and its neighbours,
    // and binary fractions, which hold the exact ties.
    std::uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        return seed >> 17;
    };
    static constexpr double Powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(next() % 11);
        const double decimal = static_cast<double>(next() % 20000000000) / Powers[next() % 11] - 1e5;
        check(decimal, decimals);
        check(std::nextafter(decimal, 2e6), decimals);
        check(std::ldexp(static_cast<double>(next() % 100000), -static_cast<int>(next() % 24)), decimals);
    }
    char text[MaxFixedLength(-1)];
    EXPECT_EQ(std::string(text, WriteFixed(text, 47.5, -1)), "47.500000");
    const std::string largest(text, WriteFixed(text, -1.7976931348623157e308, -1));
    EXPECT_EQ(largest.size(), MaxFixedLength(-1)) << "the longest text fills the room";
}

TEST(NumberText, FormatGeneral)
{
    struct Case {
        double value;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0.0, L"0"},         {-2.5, L"-2.5"},         {110.0, L"110"},
        {0.0001, L"0.0001"}, {0.00001, L"1e-05"},     {123456.0, L"123456"},
        {1234567.0, L"1.23457e+06"}, {-20.0, L"-20"}, {3.5, L"3.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
    EXPECT_EQ(FormatGeneral(0.25, 1), L"0.2");
    EXPECT_EQ(FormatGeneral(3.14159, 3), L"3.14");
}

// The writers take whole numbers a short way; the text must be what
// to_chars writes with six digits: signs of zero, the edge of a million,
// fractions next to whole numbers, the longest text, the odd values.
TEST(NumberText, WriteGeneralWritesWhatToCharsWrites)
{
    const double values[] = {
        0.0, -0.0, 15.0, -5.0, 1.0, -1.0, 100.0, 999999.0, -999999.0, 1e6, -1e6, 999999.5, 1234567.0,
        0.5, -0.5, 15.000001, std::nextafter(15.0, 16.0), std::nextafter(15.0, 14.0), 0.0001, 0.00001,
        2147483648.0, -2147483649.0, 1e300, -1.7976931348623157e308, 5e-324, -1.2345678e-300,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    };
    for (double value : values) {
        char reference[64];
        const auto result = std::to_chars(reference, reference + sizeof reference, value, std::chars_format::general, 6);
        std::string text(MaxGeneralLength, '#');
        text.resize(static_cast<std::size_t>(WriteGeneral(text.data(), value) - text.data()));
        EXPECT_EQ(text, std::string(reference, result.ptr)) << std::hexfloat << value;
        EXPECT_EQ(Utf8ToWide(text), FormatGeneral(value)) << std::hexfloat << value;
    }
    for (int whole = -200; whole <= 200; ++whole) {
        char text[MaxGeneralLength];
        EXPECT_EQ(std::string(text, WriteGeneral(text, whole)), std::to_string(whole));
    }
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
        double value = 42.0;
        EXPECT_EQ(ParseDoubleC(c.text, value), c.ok) << '"' << testing::PrintToString(std::wstring(c.text)) << '"';
        EXPECT_EQ(value, c.ok ? c.value : 42.0) << testing::PrintToString(std::wstring(c.text));
    }
    double value = 0.0;
    EXPECT_TRUE(ParseDoubleC(L"-inf", value));
    EXPECT_TRUE(std::isinf(value) && value < 0);
}
