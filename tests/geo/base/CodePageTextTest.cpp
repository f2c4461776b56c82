#include "geo/base/CodePageText.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

TEST(CodePageTextTest, NumberedCodePages)
{
    struct Case {
        std::string bytes;
        unsigned codePage;
        bool ok;
        std::wstring text;
    };
    const Case cases[] = {
        {"Caf\xE9 \x80", 0, true, L"Caf\u00E9 \u20AC"},             // 0: the ANSI code page
        {"Caf\xE9 \x80", 1252, true, L"Caf\u00E9 \u20AC"},
        {"a\x81" "b", 1252, true, L"a\u0081b"},                     // left open: kept as in AnsiToWide
        {"Caf\xC3\xA9", 65001, true, L"Caf\u00E9"},
        {"\xC3", 65001, true, L"\uFFFD"},                           // cut UTF-8
        {"\xCC\xEE\xF1\xEA\xE2\xE0", 1251, true, L"\u041C\u043E\u0441\u043A\u0432\u0430"},
        {"a\x98" "b", 1251, true, L"a\uFFFDb"},                     // undefined in Windows-1251
        {"\x93\xFA\x96\x7B", 932, true, L"\u65E5\u672C"},           // two bytes per character
        {"\x93", 932, true, L"\uFFFD"},                             // cut in the middle
        {"", 1250, true, L""},
        {"abc", 99999, false, L""},
    };
    // Twice: the second round reuses the kept converters in another order.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            std::wstring text = L"old";
            EXPECT_EQ(CodePageToWide(c.bytes, c.codePage, text), c.ok) << c.codePage << " " << c.bytes;
            EXPECT_EQ(text, c.text) << c.codePage << " " << c.bytes;
        }
    }
}

TEST(CodePageTextTest, Windows1252ConvertsEveryByteAsTheConverter)
{
    // Each byte alone and all 256 in one text give what the converter
    // gives; the bytes it leaves open keep their value.
    const iconv_t cd = iconv_open("WCHAR_T", "WINDOWS-1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string all;
    std::wstring expected;
    int open = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        wchar_t out[1] = {};
        char* inPtr = in;
        std::size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
        open += converted ? 0 : 1;
        const wchar_t character = converted ? out[0] : static_cast<wchar_t>(byte);
        std::wstring text;
        EXPECT_TRUE(CodePageToWide(std::string(1, static_cast<char>(byte)), 1252, text));
        EXPECT_EQ(text, std::wstring(1, character)) << byte;
        all.push_back(static_cast<char>(byte));
        expected.push_back(character);
    }
    iconv_close(cd);
    EXPECT_EQ(open, 5);
    for (unsigned codePage : {0u, 1252u}) {
        std::wstring text = L"old";
        EXPECT_TRUE(CodePageToWide(all, codePage, text));
        EXPECT_EQ(text, expected) << codePage;
    }
}
