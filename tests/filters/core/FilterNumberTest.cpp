#include "filters/core/FilterNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>

// The short decimal reader takes what from_chars takes and gives the same
// double, or leaves the text to from_chars; whatever follows the number
// stops it. Decimals are read eight at a time where there are eight.
TEST(FilterNumber, ShortDecimalsReadAsFromCharsReadsThem)
{
    const struct {
        std::string_view text;
        bool taken;
        std::size_t numberLength;  // of the number from_chars reads at the start
    } cases[] = {
        {"47.37690321", true, 11},
        {"8.54185300", true, 10},
        {"0.00000001", true, 10},
        {"179.99999999", true, 12},
        {"420.25", true, 6},
        {"420", true, 3},
        {".5", true, 2},
        {"5.", true, 2},
        {"1.123456789012", true, 14},       // eight decimals, then four more
        {"1234567.12345678", true, 16},     // fifteen digits
        {"12345678.12345678", false, 17},   // sixteen: left to from_chars
        {"1.12345678\"/>", true, 10},       // the attribute's end stops it
        {"1.1234567\"/>", true, 9},         // seven decimals, then markup
        {"1.1234567x9", true, 9},           // a letter among the eight
        {"1.12345/78", true, 7},            // '/' lies just below '0'
        {"1.12345:78", true, 7},            // ':' just above '9'
        {"1.123456789e5", false, 13},       // an exponent: from_chars
        {"2.5E-3", false, 6},
        {"1.5 and more", true, 3},
        {"99999999.99999999", false, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        double scanned = -1.0;
        const bool taken = ScanShortDecimal(c.text.data(), c.text.data() + c.text.size(), scanned);
        EXPECT_EQ(taken, c.taken);
        double expected = 0.0;
        const auto result = std::from_chars(c.text.data(), c.text.data() + c.text.size(), expected);
        ASSERT_EQ(static_cast<std::size_t>(result.ptr - c.text.data()), c.numberLength);
        if (taken) {
            EXPECT_EQ(scanned, expected);
        }
        // The form that goes on after the number stops where the number does.
        double ended = -1.0;
        const char* stop = ScanShortDecimalEnd(c.text.data(), c.text.data() + c.text.size(), ended);
        EXPECT_EQ(stop, taken ? result.ptr : nullptr);
        if (taken) {
            EXPECT_EQ(ended, expected);
        }
    }

    // Every count of decimals up to fourteen, with and without text after.
    for (int decimals = 0; decimals <= 14; ++decimals) {
        for (const std::string_view after : {"", "<", "9"}) {
            std::string text = "7.";
            for (int i = 0; i < decimals; ++i)
                text += static_cast<char>('0' + (i * 7 + 3) % 10);
            text += after;
            SCOPED_TRACE(text);
            double scanned = 0.0;
            double expected = 0.0;
            std::from_chars(text.data(), text.data() + text.size(), expected);
            const bool taken = ScanShortDecimal(text.data(), text.data() + text.size(), scanned);
            EXPECT_EQ(taken, 1 + decimals + (after == "9" ? 1 : 0) <= 15);
            if (taken) {
                EXPECT_EQ(scanned, expected);
            }
        }
    }
}
