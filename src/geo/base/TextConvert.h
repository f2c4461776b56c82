#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions at the system's text boundaries. Wide text holds one code point
// per character; UTF-16 appears only where a format counts 16-bit units.
// Every conversion accepts any input: malformed sequences become U+FFFD (or
// the ANSI default character) and nothing is read past the end of the input.

// UTF-8 <-> wide text. A surrogate pair found in wide text is joined; a lone
// surrogate or a value beyond U+10FFFF is written as U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Every maximal invalid subsequence (stray continuation byte, truncated or
// overlong sequence, encoded surrogate, value beyond U+10FFFF) becomes one U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);

// UTF-16 <-> wide text. Characters beyond U+FFFF become surrogate pairs and
// back; lone surrogates and invalid values become U+FFFD.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view utf16);

// AppendUtf8 and DecodeUtf8, the steps shared with the path conversions.
#include "platform/core/Utf8.h"

// The ANSI code page (Windows-1252). Characters it cannot represent become '?'.
// WideToAnsi fails only when its converter is unavailable; AnsiToWide never fails.
bool WideToAnsi(std::wstring_view text, std::string& ansi);
std::string WideToAnsiString(std::wstring_view text);
// AnsiToWide needs no converter: bytes below 0x80 and from 0xA0 are
// Latin-1, the five bytes the code page leaves open keep their value. The
// text is built in place.
bool AnsiToWide(std::string_view ansi, std::wstring& text);
std::wstring AnsiToWideString(std::string_view ansi);

// The value of a hexadecimal digit (either case); -1 for any other character.
int HexNibble(wchar_t c);

// Percent-encodes the UTF-8 bytes of the text; only A-Z a-z 0-9 - _ . ~ stay
// as they are, every other byte becomes "%xx" with lower-case hex digits.
std::string UrlEncode(std::wstring_view text);

// Option flags of the Base64 encoder.
enum Base64Flags : unsigned {
    Base64Default = 0,
    Base64NoPadding = 1,     // leave out the "=" padding
    Base64NoLineBreaks = 2,  // no CR LF after every 76 characters
};

// Base64 of a byte buffer.
std::wstring EncodeBase64(const void* data, std::size_t length, unsigned flags);
// Base64 of the UTF-16LE bytes of the text (the stored form of secrets).
std::wstring EncodeBase64Blob(std::wstring_view text, unsigned flags);
// The inverse of EncodeBase64Blob. Characters outside the Base64 alphabet are
// skipped; an odd byte count gives a last unit whose high byte is zero.
std::wstring DecodeBase64Blob(std::wstring_view base64);
