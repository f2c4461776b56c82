/*
 * Checks the text form of settings, a run of fields each closed by a semicolon, by writing values
 * with the Append functions and reading them back in the same order. The Read functions share a
 * cursor that they move forward, so one call begins where the previous one ended. Inside string
 * fields semicolons and backslashes are escaped; a fixed-length field is taken as raw characters,
 * its length being stored in an integer field before it.
 */
#include "controls/core/SettingsFields.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

// Owns a copy of the text and the cursor pair into it. The member text must stay declared before
// cursor and end, which are initialised from its buffer; a copied Reader would still point into
// the first one's text.
struct Reader {
    explicit Reader(const std::wstring& text) : text(text), cursor(this->text.data()), end(cursor + this->text.size()) {}
    std::size_t Offset() const { return static_cast<std::size_t>(cursor - text.data()); }

    std::wstring text;
    const wchar_t* cursor;
    const wchar_t* end;
};

} // namespace

TEST(SettingsFields, EscapesSeparatorsAndBackslashes)
{
    std::wstring text;
    AppendStringField(text, L"a;b\\");
    AppendIntField(text, -12);
    AppendStringField(text, L"");
    EXPECT_EQ(text, L"a\\;b\\\\;-12;;");
}

TEST(SettingsFields, EveryValueReadsBack)
{
    // The strings ending in a backslash are the hard ones: unescaped, that backslash would swallow
    // the separator behind it.
    const std::wstring strings[] = {L"plain", L"", L"semi;colon", L"ends with\\", L"\\;\\\\;", L"C:\\tmp\\", L";"};
    const int ints[] = {0, -12, INT_MAX};
    std::wstring text;
    for (const std::wstring& s : strings)
        AppendStringField(text, s);
    for (int i : ints)
        AppendIntField(text, i);

    Reader r(text);
    for (const std::wstring& s : strings) {
        std::wstring field = L"x";
        ASSERT_TRUE(ReadStringField(field, r.cursor, r.end));
        EXPECT_EQ(field, s);
    }
    for (int i : ints) {
        int value = 1;
        ASSERT_TRUE(ReadIntField(value, r.cursor, r.end));
        EXPECT_EQ(value, i);
    }
    EXPECT_EQ(r.cursor, r.end);
    std::wstring field = L"kept";
    EXPECT_FALSE(ReadField(field, r.cursor, r.end));
    EXPECT_EQ(field, L"kept");
}

TEST(SettingsFields, OlderTextsReadAsBefore)
{
    // Written before backslashes were escaped: a lone backslash stays as it is.
    Reader r(L"C:\\tmp\\file;a\\;b;42;");
    std::wstring field;
    ASSERT_TRUE(ReadField(field, r.cursor, r.end));
    EXPECT_EQ(field, L"C:\\tmp\\file");
    ASSERT_TRUE(ReadField(field, r.cursor, r.end));
    EXPECT_EQ(field, L"a;b");
    int value = 0;
    ASSERT_TRUE(ReadIntField(value, r.cursor, r.end));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(UnescapeFieldSeparators(L"x\\y\\;z\\"), L"x\\y;z\\");
}

TEST(SettingsFields, EmptyAndUnterminatedFields)
{
    Reader r(L";last");
    std::wstring field = L"x";
    ASSERT_TRUE(ReadField(field, r.cursor, r.end));
    EXPECT_EQ(field, L"");
    EXPECT_EQ(r.Offset(), 1u);
    field = L"kept";
    EXPECT_FALSE(ReadField(field, r.cursor, r.end)); // no ";" after the last field
    EXPECT_EQ(field, L"kept");
    // The failed read has still moved the cursor to the end, though the target is untouched.
    EXPECT_EQ(r.cursor, r.end);
}

TEST(SettingsFields, IntFieldsReadLikeAtoi)
{
    // The leading blank is skipped, reading stops at the first letter, no digits give 0, and too
    // large a number is held at INT_MAX.
    Reader r(L" -12abc;abc;99999999999;+7;");
    const int expected[] = {-12, 0, INT_MAX, 7};
    for (int e : expected) {
        int value = 1;
        ASSERT_TRUE(ReadIntField(value, r.cursor, r.end));
        EXPECT_EQ(value, e);
    }
    int value = 5;
    EXPECT_FALSE(ReadIntField(value, r.cursor, r.end));
    EXPECT_EQ(value, 5);
}

TEST(SettingsFields, FixedLengthFields)
{
    std::wstring text;
    const std::wstring raw = L"a;b\\";
    AppendIntField(text, static_cast<int>(raw.size()));
    text += raw;
    AppendStringField(text, L"next");

    Reader r(text);
    int length = 0;
    ASSERT_TRUE(ReadIntField(length, r.cursor, r.end));
    std::wstring field;
    ASSERT_TRUE(ReadFixedLengthField(field, length, r.cursor, r.end));
    EXPECT_EQ(field, raw); // exactly as it stands, separator and backslash included
    ASSERT_TRUE(ReadStringField(field, r.cursor, r.end));
    EXPECT_EQ(field, L"next");

    Reader s(L"abc");
    field = L"kept";
    // Three characters are left, so 4 is refused like -1, and here the cursor does not move.
    EXPECT_FALSE(ReadFixedLengthField(field, 4, s.cursor, s.end));
    EXPECT_FALSE(ReadFixedLengthField(field, -1, s.cursor, s.end));
    EXPECT_EQ(field, L"kept");
    EXPECT_EQ(s.Offset(), 0u);
    ASSERT_TRUE(ReadFixedLengthField(field, 0, s.cursor, s.end));
    EXPECT_EQ(field, L"");
    ASSERT_TRUE(ReadFixedLengthField(field, 3, s.cursor, s.end));
    EXPECT_EQ(field, L"abc");
    EXPECT_EQ(s.cursor, s.end);
}
