#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Numbers as text, always with a decimal point: these never look at the C
// locale, so "%.2f"-style output reads the same under every LC_NUMERIC.

// White space as the C locale knows it (blank, tab, LF, VT, FF, CR), under
// every locale: what the readers of numbers and keyed texts skip.
constexpr bool IsSpace(wchar_t c) noexcept
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
constexpr bool IsSpace(char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value as printf's "%.*f" in the C locale would write it. A negative
// number of decimals means 6, as in printf.
std::wstring FormatFixed(double value, int decimals);

// The most characters FormatFixed writes with that many decimals: a sign,
// 309 digits before the point, the point and the decimals.
constexpr std::size_t MaxFixedLength(int decimals)
{
    return 311 + static_cast<std::size_t>(decimals < 0 ? 6 : decimals);
}

// The same text written to out, which has room for MaxFixedLength(decimals)
// characters (for writers of files); returns the end of the text. Room past
// the end of the text may be overwritten.
char* WriteFixed(char* out, double value, int decimals);

// The value as printf's "%.*g" in the C locale would write it (default "%g").
std::wstring FormatGeneral(double value, int precision = 6);

// The most characters WriteGeneral writes: "-1.23457e+308".
inline constexpr std::size_t MaxGeneralLength = 16;

// The text of FormatGeneral with six digits ("%g") written to out, which has
// room for MaxGeneralLength characters (for writers of files); returns the
// end of the text.
char* WriteGeneral(char* out, double value);

// Reads the whole text as one decimal number: leading white space is skipped,
// then an optional sign, digits with an optional decimal point and exponent
// (or "inf"/"infinity"). Fails on an empty text, on anything after the number
// (a trailing blank included), on "nan" and on values out of the double range;
// the value is stored only on success.
bool ParseDoubleC(std::wstring_view text, double& value);
