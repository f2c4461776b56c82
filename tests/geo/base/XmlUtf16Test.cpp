/*
 * Checks that XML bytes in UTF-16 of either byte order, with or without a leading mark, come out
 * as UTF-8. The return value tells whether the input was taken as UTF-16, and the output string is
 * written only in that case.
 */
#include "geo/base/XmlUtf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The 16-bit units as bytes in the given order.
std::string Bytes(std::u16string_view units, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : units) {
        // Shifting and masking the value, not copying its memory, gives the same bytes on any
        // host: U+20AC splits into 20 and AC.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

TEST(XmlUtf16, ReadsBothByteOrdersWithAndWithoutTheMark)
{
    // The three characters take two, three and four bytes in UTF-8; U+1D11E is a surrogate pair in
    // the input and must come out as one character.
    const std::u16string doc = u"<a n='Caf\u00e9 \u20ac \U0001D11E'/>";
    const std::string expected = "<a n='Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E'/>";
    for (const bool bigEndian : {false, true}) {
        for (const bool mark : {true, false}) {
            const std::string bytes = Bytes(mark ? u"\uFEFF" + doc : doc, bigEndian);
            std::string utf8 = "stale";
            ASSERT_TRUE(XmlUtf16ToUtf8(bytes.data(), bytes.data() + bytes.size(), utf8))
                << "big-endian " << bigEndian << ", mark " << mark;
            EXPECT_EQ(utf8, expected) << "big-endian " << bigEndian << ", mark " << mark;
        }
    }
}

TEST(XmlUtf16, BrokenUnitsBecomeReplacementCharacters)
{
    // Literals holding a zero byte need the explicit length 2, or the string would end at the
    // zero. The unit after the lone high surrogate is '<', which must survive the replacement.
    const struct {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"lone high surrogate", Bytes(u"<a>", false) + std::string("\x00\xD8", 2) + Bytes(u"</a>", false),
         "<a>\xEF\xBF\xBD</a>"},
        {"lone low surrogate", Bytes(u"<a>", true) + std::string("\xDC\x00", 2), "<a>\xEF\xBF\xBD"},
        {"odd last byte", Bytes(u"<a/>", false) + "x", "<a/>\xEF\xBF\xBD"},
        {"mark only", "\xFF\xFE", ""},
    };
    for (const auto& c : cases) {
        std::string utf8;
        ASSERT_TRUE(XmlUtf16ToUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size(), utf8)) << c.name;
        EXPECT_EQ(utf8, c.expected) << c.name;
    }
}

TEST(XmlUtf16, LeavesOtherBytesAlone)
{
    for (const std::string& bytes : {std::string("<a/>"), std::string("\xEF\xBB\xBF<a/>"), std::string(" <"),
                                    std::string("<"), std::string(), std::string("\0\0", 2)}) {
        std::string utf8 = "kept";
        EXPECT_FALSE(XmlUtf16ToUtf8(bytes.data(), bytes.data() + bytes.size(), utf8)) << bytes;
        EXPECT_EQ(utf8, "kept");
    }
    // An empty range given as two null pointers is refused like the empty string above.
    std::string utf8;
    EXPECT_FALSE(XmlUtf16ToUtf8(nullptr, nullptr, utf8));
}
