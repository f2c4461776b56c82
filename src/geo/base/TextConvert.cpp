/*
 * Converts text between wide strings, UTF-8, UTF-16 and Windows-1252, and builds the Base64,
 * percent and hexadecimal forms on top of that. Wide text on its way to UTF-8 or UTF-16 passes
 * through NextWide, which yields valid code points, so the code that writes them needs no checks
 * of its own. The Base64 blob functions go through UTF-16 and split each unit into two bytes, low
 * byte first. Windows-1252 is written through iconv but read through a fixed table. No state is
 * kept between calls.
 */
#include "geo/base/TextConvert.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace {

constexpr char32_t Replacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at text[i] (joining a surrogate pair that wide text may carry
// when it came from UTF-16); advances i. Invalid values give U+FFFD.
char32_t NextWide(std::wstring_view text, std::size_t& i)
{
    // The step through a 32-bit unsigned type matters where wchar_t is signed: a negative value
    // becomes a huge one and is caught by the range test below.
    const char32_t c = static_cast<char32_t>(static_cast<std::uint32_t>(text[i++]));
    if (IsHighSurrogate(c) && i < text.size()) {
        const char32_t low = static_cast<char32_t>(static_cast<std::uint32_t>(text[i]));
        if (IsLowSurrogate(low)) {
            ++i;
            // Each half carries ten bits. For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    // A high surrogate with no low one after it also ends here. The character that followed it has
    // not been consumed, so the next call reads it on its own.
    if (IsSurrogate(c) || c > 0x10FFFF)
        return Replacement;
    return c;
}

// One iconv descriptor, closed on scope exit.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        // A failed iconv_open gives the value -1 instead of a descriptor, and that must not be
        // passed to iconv_close.
        if (IsOpen())
            iconv_close(cd_);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

// Windows-1252 leaves five byte values undefined; the platform maps them to the
// C1 control characters of the same value, in both directions.
bool IsUndefinedAnsiByte(unsigned v)
{
    return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D;
}

const char* const AnsiCharset = "WINDOWS-1252";

} // namespace

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    // Exact for ASCII text; longer sequences make the string grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf8(out, NextWide(text, i));
    return out;
}

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        char32_t value = 0;
        std::size_t invalid = 0;
        // A length of zero marks an invalid sequence. The loop then moves on by the count in
        // invalid, so that count has to be at least 1 for the loop to end.
        if (const std::size_t length = DecodeUtf8(p, n, i, value, invalid)) {
            out += static_cast<wchar_t>(value);
            i += length;
        } else {
            out += static_cast<wchar_t>(Replacement); // the maximal invalid subpart
            i += invalid;
        }
    }
    return out;
}

std::u16string WideToUtf16(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextWide(text, i);
        if (c >= 0x10000) {
            // The 20 bits above 0x10000 are split in two halves of ten. U+1F600 leaves 0xF600,
            // which gives D83D (0xD800 + 0x3D) and DE00 (0xDC00 + 0x200).
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16)
{
    std::wstring out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char32_t c = utf16[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end falls through to the replacement below.
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // Skips the low half; the loop's own step skips the high one.
            ++i;
        } else if (IsSurrogate(c)) {
            out += static_cast<wchar_t>(Replacement);
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

bool WideToAnsi(std::wstring_view text, std::string& ansi)
{
    // Cleared first, so the caller finds an empty string, not old content, when the conversion
    // fails.
    ansi.clear();
    // Empty text succeeds even where no converter can be opened.
    if (text.empty())
        return true;
    Converter cv(AnsiCharset, "WCHAR_T");
    if (!cv.IsOpen())
        return false;
    // A single-byte code page: one output byte per input character at most.
    std::string out(text.size(), '\0');
    // iconv takes a non-const input pointer although it does not write to the input.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
    std::size_t inLeft = text.size() * sizeof(wchar_t);
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves both pointers and both counts forward as it converts. On an error it stops
        // with in at the offending character, so everything before that is already written and the
        // loop needs to deal with just this one character.
        if (iconv(cv.Get(), &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || outLeft == 0)
            return false;  // cannot happen for a single-byte target
        // Unrepresentable or invalid character: substitute it and go on.
        wchar_t c;
        // Copied byte by byte because in is a char pointer; reading a wchar_t directly through it
        // would depend on alignment and aliasing.
        std::copy_n(in, sizeof(wchar_t), reinterpret_cast<char*>(&c));
        const auto v = static_cast<std::uint32_t>(c);
        *outPtr++ = IsUndefinedAnsiByte(v) ? static_cast<char>(v) : '?';
        // The pointer and the count must move together, since the final length is worked out from
        // outLeft.
        --outLeft;
        in += sizeof(wchar_t);
        inLeft -= sizeof(wchar_t);
        // Puts the descriptor back into its initial state before the next run starts after the
        // skipped character.
        iconv(cv.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    // outLeft is the unused tail. For a, a Cyrillic letter and b, the first call writes a, the
    // loop writes a question mark, the second call writes b, and nothing is left to cut.
    out.resize(out.size() - outLeft);
    ansi = std::move(out);
    return true;
}

std::string WideToAnsiString(std::wstring_view text)
{
    std::string ansi;
    // The result is dropped, so a missing converter gives an empty string, just as empty text
    // does.
    WideToAnsi(text, ansi);
    return ansi;
}

namespace {

wchar_t Windows1252ToWide(unsigned char byte)
{
    // A table rather than iconv: opening a converter for a name or two costs
    // far more than converting them, and the first one loads the code page's
    // module.
    static constexpr std::array<char16_t, 32> From80 = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Latin-1, so the table needs 32 entries. Byte 0x80 reads entry
    // 0, the euro sign U+20AC, while 0xE9 is returned as it is.
    return static_cast<wchar_t>(byte >= 0x80 && byte < 0xA0 ? From80[byte - 0x80] : byte);
}

} // namespace

bool AnsiToWide(std::string_view ansi, std::wstring& text)
{
    // One byte gives exactly one character, so the final size is known before the loop.
    text.resize(ansi.size());
    for (std::size_t i = 0; i < ansi.size(); ++i)
        text[i] = Windows1252ToWide(static_cast<unsigned char>(ansi[i]));
    return true;
}

std::wstring AnsiToWideString(std::string_view ansi)
{
    std::wstring text;
    AnsiToWide(ansi, text);
    return text;
}

std::string UrlEncode(std::wstring_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const std::string utf8 = WideToUtf8(text);
    std::string out;
    // The worst case, in which every byte is escaped to three characters.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        // char may be signed, and a negative value would give a negative index into Hex. The
        // letter U+00E9 has the bytes C3 A9 and becomes %c3%a9.
        const auto b = static_cast<unsigned char>(ch);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '_' || b == '.' ||
                                b == '~';
        if (unreserved) {
            out += ch;
        } else {
            out += '%';
            out += Hex[b >> 4];
            out += Hex[b & 0x0F];
        }
    }
    return out;
}

namespace {

// The position of a character is its six-bit value. Base64Value holds the same order as ranges, so
// the two must be changed together.
constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::size_t Base64GroupsPerLine = 19;  // 76 characters

// Works out the exact output size first, then writes full groups of three bytes as four
// characters, and last the one or two bytes left over.
std::wstring EncodeBytes(const unsigned char* data, std::size_t length, unsigned flags)
{
    const std::size_t fullGroups = length / 3;
    const std::size_t rest = length % 3;
    const std::size_t groups = fullGroups + (rest ? 1 : 0);
    std::size_t size = fullGroups * 4;
    // Without padding, one left-over byte takes two characters and two bytes take three. Four
    // bytes of input thus give 4 + 2 = 6 characters, or 8 with padding.
    if (rest)
        size += (flags & Base64NoPadding) ? rest + 1 : 4;
    // Breaks stand between lines, not after the last. 57 bytes make 19 groups and no break; 58
    // bytes make 20 groups and one break of two characters.
    if (!(flags & Base64NoLineBreaks) && groups > 0)
        size += 2 * ((groups - 1) / Base64GroupsPerLine);
    std::wstring out;
    out.reserve(size);

    std::size_t group = 0;
    auto lineBreak = [&] {
        ++group;
        // The test against groups keeps a break from being written after the final group. This
        // must agree with the size worked out above.
        if (!(flags & Base64NoLineBreaks) && group % Base64GroupsPerLine == 0 && group < groups)
            out += L"\r\n";
    };
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) |
                                data[i + 2];
        out += static_cast<wchar_t>(Base64Alphabet[(v >> 18) & 0x3F]);
        out += static_cast<wchar_t>(Base64Alphabet[(v >> 12) & 0x3F]);
        out += static_cast<wchar_t>(Base64Alphabet[(v >> 6) & 0x3F]);
        out += static_cast<wchar_t>(Base64Alphabet[v & 0x3F]);
        lineBreak();
    }
    // i now stands at the first left-over byte. No lineBreak call is needed here, because this
    // group is the last one.
    if (rest) {
        std::uint32_t v = std::uint32_t(data[i]) << 16;
        if (rest == 2)
            v |= std::uint32_t(data[i + 1]) << 8;
        // Missing bytes count as zero bits. A single byte 0x41 gives v = 0x410000, whose top two
        // six-bit values are both 16, so the output is QQ, followed by two padding signs unless
        // they are turned off.
        out += static_cast<wchar_t>(Base64Alphabet[(v >> 18) & 0x3F]);
        out += static_cast<wchar_t>(Base64Alphabet[(v >> 12) & 0x3F]);
        if (rest == 2)
            out += static_cast<wchar_t>(Base64Alphabet[(v >> 6) & 0x3F]);
        if (!(flags & Base64NoPadding))
            out.append(rest == 2 ? 1 : 2, L'=');
    }
    return out;
}

int Base64Value(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return c - L'A';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 26;
    if (c >= L'0' && c <= L'9')
        return c - L'0' + 52;
    if (c == L'+')
        return 62;
    if (c == L'/')
        return 63;
    return -1;
}

// Decodes Base64 text, skipping every character outside the alphabet.
std::string DecodeBytes(std::wstring_view text)
{
    std::string out;
    // An upper bound: three bytes for each full group of four and room for a partial one.
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const wchar_t c : text) {
        const int v = Base64Value(c);
        // Line breaks and the padding sign are dropped here as well, so text with or without
        // padding decodes alike.
        if (v < 0)
            continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            // Cleared so that bits never holds more than the current group, at most 24 bits.
            bits = 0;
            count = 0;
        }
    }
    // A final group of 2 or 3 characters holds 1 or 2 whole bytes; 1 holds none.
    if (count == 2) {
        // Two characters carry 12 bits, of which the low four are filler. QQ gives 0x410, and
        // shifting by four leaves 0x41.
        out += static_cast<char>((bits >> 4) & 0xFF);
    } else if (count == 3) {
        // Three characters carry 18 bits, of which the low two are filler.
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

} // namespace

std::wstring EncodeBase64(const void* data, std::size_t length, unsigned flags)
{
    if (!data || length == 0)
        return {};
    return EncodeBytes(static_cast<const unsigned char*>(data), length, flags);
}

std::wstring EncodeBase64Blob(std::wstring_view text, unsigned flags)
{
    // Lone surrogates are already U+FFFD after this step, so decoding the blob does not bring them
    // back.
    const std::u16string units = WideToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        // The order is fixed by shifts and does not follow the machine's byte order. The letter A
        // gives the bytes 41 00 and the text QQA= when padding is on.
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return EncodeBase64(bytes.data(), bytes.size(), flags);
}

std::wstring DecodeBase64Blob(std::wstring_view base64)
{
    const std::string bytes = DecodeBytes(base64);
    std::u16string units;
    // Rounded up, because an odd last byte still makes a unit.
    units.reserve((bytes.size() + 1) / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // The casts to unsigned char stop bytes from 0x80 up from being sign-extended into the
        // other half of the unit.
        const unsigned lo = static_cast<unsigned char>(bytes[i]);
        const unsigned hi = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        units += static_cast<char16_t>(lo | (hi << 8));
    }
    return Utf16ToWide(units);
}

int HexNibble(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}
