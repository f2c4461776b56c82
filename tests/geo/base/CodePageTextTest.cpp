#include "geo/base/CodePageText.h"

#include <gtest/gtest.h>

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
