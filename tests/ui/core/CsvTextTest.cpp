// The pieces of the CSV copy: the separator setting, the quoting that keeps
// the columns of a spreadsheet in place, the user's decimal separator and
// the line structure of both lists.
#include "ui/core/CsvText.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvTextTest, SeparatorSettingExpandsEscapes)
{
    struct Case {
        std::wstring setting, separator;
    } cases[] = {
        {L"\\t", L"\t"},       {L";", L";"},           {L"\\r\\n", L"\r\n"},
        {L"a\\tb", L"a\tb"},   {L"\\\\t", L"\\\t"},    {L"\\x", L"\\x"},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandCsvSeparator(c.setting), c.separator);
}

TEST(CsvTextTest, FieldsThatWouldShiftColumnsAreQuoted)
{
    struct Case {
        std::wstring text, separator, written;
    } cases[] = {
        {L"plain", L"\t", L"plain"},
        {L"a;b", L"\t", L"a;b"},                   // not this separator
        {L"a\tb", L"\t", L"\"a\tb\""},
        {L"12,5", L",", L"\"12,5\""},
        {L"say \"hi\"", L";", L"\"say \"\"hi\"\"\""},
        {L"two\r\nlines", L";", L"\"two\r\nlines\""},
        {L"x\ny", L";", L"\"x\ny\""},
        {L"", L";", L""},
        {L"a;b", L"", L"a;b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCsvField(c.text, c.separator), c.written);
}

TEST(CsvTextTest, LinesOfBothShapes)
{
    CsvWriter between(L"\t");
    for (int line = 0; line < 2; ++line) {
        between.BeginLine();
        between.AddField(L"a");
        between.AddField(L"b\tc");
    }
    EXPECT_EQ(between.GetText(), L"a\t\"b\tc\"\t\r\na\t\"b\tc\"\t");

    CsvWriter ending(L";");
    ending.AddField(L"x");
    ending.EndLine();
    ending.AddField(L"");
    ending.EndLine();
    EXPECT_EQ(ending.GetText(), L"x;\r\n;\r\n");

    EXPECT_EQ(LocaliseDecimalPoint(L"12.345", L','), L"12,345");
    EXPECT_EQ(LocaliseDecimalPoint(L"1:02:03.5", L','), L"1:02:03,5");
    EXPECT_EQ(LocaliseDecimalPoint(L"12.345", L'.'), L"12.345");
}

} // namespace
