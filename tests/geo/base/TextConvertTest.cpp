/*
 * Checks the conversions between wide text and UTF-8, UTF-16, Windows-1252, URL escapes and
 * Base64. Most tests compare fixed pairs; others send large ranges through a conversion and back,
 * or compare with iconv. Broken Unicode is expected to become U+FFFD, while characters missing
 * from the code page become a question mark. The Base64 blob functions build on UTF-16: text is
 * stored as the little-endian bytes of its units.
 */
#include "geo/base/TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <memory>
#include <vector>

namespace {

// Input in a heap block of exactly its size, so the address sanitizer reports
// any read behind the last byte.
class ExactBuffer {
public:
    // No terminating NUL is copied, so a decoder that looks one byte too far leaves the block
    // instead of reading a harmless zero.
    explicit ExactBuffer(std::string_view text) : size_(text.size()), data_(new char[text.size()])
    {
        std::memcpy(data_.get(), text.data(), text.size());
    }
    std::string_view View() const { return {data_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<char[]> data_;
};

// Every Unicode scalar value, one character each.
std::wstring AllCodePoints()
{
    std::wstring text;
    text.reserve(0x110000);
    // Starts at 1, so U+0000 is not in the text. Surrogates are skipped because the encoders
    // replace a lone one with U+FFFD, and the round trips could then not compare equal.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            text += static_cast<wchar_t>(c);
    }
    return text;
}

} // namespace

TEST(Utf8, EncodesEachLengthClass)
{
    EXPECT_EQ(WideToUtf8(L"A"), "A");
    EXPECT_EQ(WideToUtf8(L"\u00E4"), "\xC3\xA4");
    EXPECT_EQ(WideToUtf8(L"\u20AC"), "\xE2\x82\xAC");
    EXPECT_EQ(WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf8(L"\U0010FFFF"), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80x"), L"\U0001F600x");
}

TEST(Utf8, EveryCodePointSurvivesTheRoundTrip)
{
    const std::wstring all = AllCodePoints();
    const std::string utf8 = WideToUtf8(all);
    EXPECT_EQ(Utf8ToWide(utf8), all);
}

TEST(Utf8, WideTextWithSurrogatesIsJoinedOrReplaced)
{
    // Text that came from UTF-16 may hold a pair; it is one character.
    const std::wstring pair{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)};
    // The pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as one four-byte sequence,
    // not as two three-byte ones.
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xD83D)}), fffd);
    EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xDE00), L'a'}), fffd + "a");
    // The unit after a lone high surrogate must not be swallowed: the 'a' still comes out.
    EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0xD83D), L'a'}), fffd + "a");
    EXPECT_EQ(WideToUtf8(std::wstring{static_cast<wchar_t>(0x110000)}), fffd);
}

// A cut-off sequence whose bytes were valid so far gives one U+FFFD: E2 82 becomes a single one. A
// byte that cannot continue the sequence ends it and is looked at afresh, so E0 80 AF gives three,
// as 80 may not follow E0, and C3 C3 A4 gives one and then the character E4.
TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    const wchar_t R = 0xFFFD;
    const struct {
        const char* what;
        // A view carries its own length, which lets one case hold a NUL in the middle.
        std::string_view input;
        std::wstring expected;
    } cases[] = {
        {"stray continuation", "\x80", {R}},
        {"truncated 2-byte at end", "a\xC3", {L'a', R}},
        {"truncated 3-byte at end", "\xE2\x82", {R}},
        {"truncated 4-byte at end", "\xF0\x9F\x98", {R}},
        {"truncated 4-byte before ASCII", "\xF0\x9F\x98" "A", {R, L'A'}},
        {"truncated 3-byte before ASCII", "\xE2\x82X", {R, L'X'}},
        {"overlong 2-byte", "\xC0\xAF", {R, R}},
        {"overlong 3-byte", "\xE0\x80\xAF", {R, R, R}},
        {"overlong 4-byte", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead bytes", "\xF5\xFF", {R, R}},
        {"lead followed by lead", "\xC3\xC3\xA4", {R, L'\u00E4'}},
        {"NUL is a character", std::string_view("a\0b", 3), {L'a', L'\0', L'b'}},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.input);
        EXPECT_EQ(Utf8ToWide(buffer.View()), c.expected) << c.what;
    }
}

TEST(Utf16, SurrogatePairsAndLoneSurrogates)
{
    EXPECT_EQ(WideToUtf16(L"a\U0001F600"), u"a\xD83D\xDE00");
    EXPECT_EQ(Utf16ToWide(u"a\xD83D\xDE00"), L"a\U0001F600");
    EXPECT_EQ(Utf16ToWide(std::u16string{0xD83D}), L"\uFFFD");
    EXPECT_EQ(Utf16ToWide(std::u16string{0xDE00, u'x'}), L"\uFFFDx");
    // The first high surrogate is replaced alone; the second must still find its partner.
    EXPECT_EQ(Utf16ToWide(std::u16string{0xD83D, 0xD83D, 0xDE00}), L"\uFFFD\U0001F600");
    EXPECT_EQ(WideToUtf16(std::wstring{static_cast<wchar_t>(0x110000)}), u"\uFFFD");

    const std::wstring all = AllCodePoints();
    const std::u16string units = WideToUtf16(all);
    // Each of the 0x100000 characters above U+FFFF takes two units instead of one.
    EXPECT_EQ(units.size(), all.size() + (0x110000 - 0x10000));
    EXPECT_EQ(Utf16ToWide(units), all);
}

TEST(Ansi, ConvertsWindows1252)
{
    // The old content shows that the output is replaced, not appended to.
    std::string ansi = "left over";
    ASSERT_TRUE(WideToAnsi(L"Gr\u00FC\u00DFe \u20AC\u2019", ansi));
    // The literal is split because 'e' is a hex digit and would otherwise become part of the \xDF
    // escape.
    EXPECT_EQ(ansi, "Gr\xFC\xDF" "e \x80\x92");

    // Characters the code page lacks become the default character, one each.
    EXPECT_EQ(WideToAnsiString(L"a\u0142\u4E2D\U0001F600b"), "a???b");
    EXPECT_EQ(WideToAnsiString(std::wstring{L'x', static_cast<wchar_t>(0xD800), L'y'}), "x?y");

    std::wstring wide = L"left over";
    ASSERT_TRUE(AnsiToWide("\x80 caf\xE9", wide));
    EXPECT_EQ(wide, L"\u20AC caf\u00E9");

    // Empty input counts as success and must still clear the output.
    ASSERT_TRUE(WideToAnsi(L"", ansi));
    EXPECT_EQ(ansi, "");
    ASSERT_TRUE(AnsiToWide("", wide));
    EXPECT_EQ(wide, L"");
}

TEST(Ansi, EveryByteRoundTrips)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes += static_cast<char>(b);
    const std::wstring wide = AnsiToWideString(bytes);
    // One character per byte; as the bytes start at 1, byte b is found at index b - 1 below.
    ASSERT_EQ(wide.size(), bytes.size());
    // The five bytes the code page leaves undefined keep their value.
    EXPECT_EQ(wide[0x81 - 1], L'\u0081');
    EXPECT_EQ(wide[0x9D - 1], L'\u009D');
    EXPECT_EQ(WideToAnsiString(wide), bytes);
}

// AnsiToWide reads through its own table: every byte as the system's
// converter reads it, an undefined byte (one the converter refuses) as its value.
TEST(Ansi, ReadsEveryByteAsTheSystemConverter)
{
    const iconv_t cd = iconv_open("WCHAR_T", "WINDOWS-1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string all;
    std::wstring expected;
    for (int b = 0; b < 256; ++b) {
        // A fresh copy and fresh pointers for each byte, since iconv moves the pointers and counts
        // it is given.
        char byte = static_cast<char>(b);
        wchar_t c = 0;
        char* in = &byte;
        std::size_t inLeft = 1;
        char* out = reinterpret_cast<char*>(&c);
        std::size_t outLeft = sizeof c;
        // Puts the descriptor back in its initial state, so a byte refused earlier cannot affect
        // this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
            c = static_cast<wchar_t>(b);
        EXPECT_EQ(AnsiToWideString(std::string(1, byte)), std::wstring(1, c)) << b;
        all += byte;
        expected += c;
    }
    iconv_close(cd);
    // The joined string starts with a NUL byte, so this also shows that the length, not a
    // terminator, ends the input.
    EXPECT_EQ(AnsiToWideString(all), expected);
}

// Escapes work on UTF-8 bytes with lowercase hex digits: U+00E4 becomes %c3%a4, and a space
// becomes %20, not a plus sign.
TEST(UrlEncode, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(UrlEncode(L"a b/\u00E4~"), "a%20b%2f%c3%a4~");
    EXPECT_EQ(UrlEncode(L""), "");
    EXPECT_EQ(UrlEncode(L"AZaz09-_.~"), "AZaz09-_.~");
    EXPECT_EQ(UrlEncode(L"+&=?#%"), "%2b%26%3d%3f%23%25");
    EXPECT_EQ(UrlEncode(L"\U0001F600"), "%f0%9f%98%80");
}

TEST(Base64, EncodesByteBuffers)
{
    const struct {
        const char* input;
        const wchar_t* padded;
        const wchar_t* unpadded;
    } cases[] = {
        {"", L"", L""},
        {"f", L"Zg==", L"Zg"},
        {"fo", L"Zm8=", L"Zm8"},
        {"foo", L"Zm9v", L"Zm9v"},
        {"foob", L"Zm9vYg==", L"Zm9vYg"},
        {"fooba", L"Zm9vYmE=", L"Zm9vYmE"},
        {"foobar", L"Zm9vYmFy", L"Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        const std::size_t n = std::strlen(c.input);
        EXPECT_EQ(EncodeBase64(c.input, n, Base64NoLineBreaks), c.padded) << c.input;
        EXPECT_EQ(EncodeBase64(c.input, n, Base64NoLineBreaks | Base64NoPadding), c.unpadded)
            << c.input;
    }
    // The 24 bits split into 62, 63, 62, 63, the two last characters of the alphabet. Bytes above
    // 0x7F would also show up a sign extension.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(EncodeBase64(high, sizeof high, Base64NoLineBreaks), L"+/+/");
}

TEST(Base64, BreaksLinesAfter76CharactersButNotAtTheEnd)
{
    const std::vector<unsigned char> bytes(171, 0);  // 57 bytes make one 76-character line
    const std::wstring line(76, L'A');
    EXPECT_EQ(EncodeBase64(bytes.data(), 57, Base64Default), line);
    // The break is written only once more output follows: the 58th byte, a zero, opens the second
    // line as AA==.
    EXPECT_EQ(EncodeBase64(bytes.data(), 58, Base64Default), line + L"\r\nAA==");
    EXPECT_EQ(EncodeBase64(bytes.data(), 114, Base64Default), line + L"\r\n" + line);
    EXPECT_EQ(EncodeBase64(bytes.data(), 171, Base64Default), line + L"\r\n" + line + L"\r\n" + line);
    EXPECT_EQ(EncodeBase64(bytes.data(), 114, Base64NoLineBreaks), line + line);
}

TEST(Base64, BlobRoundTripsAndIgnoresLayout)
{
    // The unit 0x0041 is stored low byte first, as 41 00, which encodes to QQA=.
    EXPECT_EQ(EncodeBase64Blob(L"A", Base64NoLineBreaks), L"QQA=");
    EXPECT_EQ(EncodeBase64Blob(L"", Base64NoLineBreaks), L"");
    EXPECT_EQ(DecodeBase64Blob(L""), L"");
    // Characters beyond U+FFFF are stored as their UTF-16 pair.
    EXPECT_EQ(EncodeBase64Blob(L"\U0001F600", Base64NoLineBreaks), L"PdgA3g==");

    // The 60 extra letters bring the text to 73 UTF-16 units, 146 bytes or 196 Base64 characters,
    // enough to wrap in the forms with line breaks.
    const std::wstring secret = L"p\u00E4ss w\u20ACrd \U0001F600 " + std::wstring(60, L'x');
    const std::wstring forms[] = {
        EncodeBase64Blob(secret, Base64NoLineBreaks),
        EncodeBase64Blob(secret, Base64NoLineBreaks | Base64NoPadding),
        EncodeBase64Blob(secret, Base64Default),
        EncodeBase64Blob(secret, Base64NoPadding),
    };
    // Makes sure the default form really has a break, or the loop would not test decoding across
    // one.
    EXPECT_NE(forms[2].find(L"\r\n"), std::wstring::npos);
    for (const auto& form : forms)
        EXPECT_EQ(DecodeBase64Blob(form), secret) << WideToUtf8(form);
    // Blanks and line ends are skipped wherever they stand, even between the padding signs.
    EXPECT_EQ(DecodeBase64Blob(L" Q Q\r\nA = ="), L"A");
}

// Decoded bytes pair up low byte first, and an odd last byte gets a zero high byte. QUJD gives 41
// 42 43, thus the units 0x4241 and 0x0043; the fifth character holds only 6 bits, too few for a
// byte, and is dropped.
TEST(Base64, ShortAndOddInputDecodesSafely)
{
    EXPECT_EQ(DecodeBase64Blob(L"QQ=="), L"A");    // one byte: the high byte is zero
    EXPECT_EQ(DecodeBase64Blob(L"QUI"), L"\u4241");  // two bytes from three characters
    EXPECT_EQ(DecodeBase64Blob(L"QUJDQ"), L"\u4241C");  // a lone trailing character gives nothing
    EXPECT_EQ(DecodeBase64Blob(L"==\u00E4!"), L"");
    // A lone surrogate in the stored units does not leak into the text.
    EXPECT_EQ(DecodeBase64Blob(L"Pdg="), L"\uFFFD");
}
