// Names made plain ASCII for devices and comparisons.
#include "geo/calc/AsciiTable.h"
#include "geo/calc/AsciiTransliteration.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiTable, KnownRows)
{
    const struct {
        char32_t code;
        const char* text;
    } rows[] = {{0x0080, ""},  {0x00A0, " "},  {0x00E9, "e"},      {0x00C4, "A"},  {0x00DF, "ss"},
                {0x00E4, "a"}, {0x0152, "OE"}, {0x0416, "Zh"},     {0x03B1, "a"},  {0x20AC, "EUR"},
                {0x4E2D, "Zhong "}, {0xAC00, "ga"}, {0xFB01, "fi"}, {0xFFFF, ""},
                // Surrogate halves alone, below and above the table.
                {0xD800, ""}, {0xDFFF, ""}, {0x7F, ""}, {0x41, ""}, {0x10000, ""}, {0x1F600, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(AsciiReplacement(row.code), row.text) << std::hex << static_cast<unsigned>(row.code);
}

// Every row is printable ASCII of at most 13 characters; most of the range
// has a text, ideographs a syllable and a blank.
TEST(AsciiTable, EveryRowIsShortPrintableAscii)
{
    int withText = 0;
    int syllables = 0;
    for (char32_t code = 0x80; code <= 0xFFFF; ++code) {
        const std::string_view text = AsciiReplacement(code);
        ASSERT_LE(text.size(), 13u) << std::hex << static_cast<unsigned>(code);
        for (const char c : text)
            ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << std::hex << static_cast<unsigned>(code);
        withText += text.empty() ? 0 : 1;
        syllables += !text.empty() && text.back() == ' ' ? 1 : 0;
    }
    EXPECT_GT(withText, 35000);
    EXPECT_GT(syllables, 20000);
}

struct Case {
    const wchar_t* in;
    bool lower;
    const wchar_t* out;
};

TEST(AsciiTransliteration, Texts)
{
    const Case cases[] = {
        // Plain ASCII unchanged, or folded.
        {L"Hello, World 42!", false, L"Hello, World 42!"},
        {L"Hello, World 42!", true, L"hello, world 42!"},
        {L"", false, L""},
        {L"Z\u00fcrich Stra\u00dfe", false, L"Zurich Strasse"},
        {L"\u00c4RGER", true, L"arger"},
        {L"\u0416\u0443\u043a", false, L"Zhuk"},
        {L"5 \u20ac", false, L"5 EUR"},
        // Ideographs: separate words, no double and no trailing blank.
        {L"\u4e2d\u4e2d", false, L"Zhong Zhong"},
        {L"\u4e2d x", false, L"Zhong x"},
        {L"\u4e2dx", false, L"Zhong x"},
        {L"\u4e2d\tx", false, L"Zhong x"},
        {L"\u4e2d", true, L"zhong"},
        {L"a \u4e2d", false, L"a Zhong"},
        // An empty row drops the character and leaves no blank.
        {L"a\u0080b", false, L"ab"},
        {L"\u0080", false, L""},
        // Above U+FFFF: dropped, never looked up.
        {L"a\U0001F600b", false, L"ab"},
        {L"\U0010FFFF", false, L""},
    };
    for (const Case& c : cases) {
        std::wstring out = L"previous content";
        EXPECT_TRUE(TransliterateToAscii(out, c.in, c.lower));
        EXPECT_EQ(out, c.out) << std::string(out.begin(), out.end());
    }
}

} // namespace
