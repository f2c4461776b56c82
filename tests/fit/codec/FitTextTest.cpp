/*
 * Checks the two text conversions between UTF-8 and UTF-16 and the exception type. Malformed input
 * is dropped without an error while the text around it survives, and valid text has to come back
 * unchanged from a round trip.
 */
#include "fit/codec/FitException.h"
#include "fit/codec/FitText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using fit::Utf16ToUtf8;
using fit::Utf8ToUtf16;

namespace {

struct Utf8Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

TEST(FitText, Utf8ToUtf16DropsWhatItCannotConvert)
{
    // Literals are split where a hex digit follows an escape: "\xC3A" would be one escape, not a
    // byte and a letter. The overlong case E0 80 AF would decode to '/', which has a one-byte
    // form, and F4 90 80 80 to 0x110000, one past the last code point.
    const Utf8Case cases[] = {
        {"two-byte sequence", "H\xC3\xA9", u"H\u00E9"},
        {"cut by a plain byte: both dropped", "H\xC3" "A", u"H"},
        {"overlong lead C0", "\xC0\x80", u""},
        {"encoded surrogate", "\xED\xA0\x80", u""},
        {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"stray continuation byte", "a\x80" "b", u"ab"},
        {"lead above F4", "a\xF5\x80\x80\x80" "b", u"ab"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80" "b", u"b"},
        {"overlong three bytes", "\xE0\x80\xAF" "b", u"b"},
        {"cut at the end", "ab\xE2\x82", u"ab"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(FitText, Utf16ToUtf8DropsLoneSurrogates)
{
    // The boundaries are the largest code points that take one, two and three bytes.
    const Utf8Case cases[] = {
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"lone low surrogate", "ab", u"a\xDC00" "b"},
        {"lone high surrogate at the end", "a", u"a\xD800"},
        {"high followed by a letter", "ab", u"a\xD800" "b"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"boundaries", "\x7F\xDF\xBF\xEF\xBF\xBF", u"\u007F\u07FF\uFFFF"},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

TEST(FitText, EveryCodePointSurvivesTheRoundTrip)
{
    // Tries each code point from 1 to 0x7FF, those of one or two bytes, and from 0x800 on each
    // 97th.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
        // Surrogates are no characters on their own, and Utf16ToUtf8 would drop them.
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        std::u16string wide;
        if (cp <= 0xFFFF) {
            wide.push_back(static_cast<char16_t>(cp));
        } else {
            // For example 0x1F600 - 0x10000 = 0xF600: its upper bits 0x3D give 0xD83D, its lower
            // ten bits 0x200 give 0xDE00.
            wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(wide)), wide) << std::hex << static_cast<unsigned>(cp);
    }
}

TEST(FitException, IsARuntimeErrorWithItsMessage)
{
    // Caught through the standard base class, so callers need not know the fit type. An exception
    // not derived from it would leave the test body and fail the test.
    try {
        throw fit::RuntimeException("File CRC failed.");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File CRC failed.");
    }
}

} // namespace
