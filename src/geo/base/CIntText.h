#pragma once

#include <cstddef>
#include <string_view>

// Integers read the way the C library reads them, without its locale and
// without undefined results on overflow. Shared by the list, settings and
// version texts.

// Like scanf's "%i" (base 0) or "%d"/"%u" (base 10) at text[pos]: skips
// leading white space, takes a sign and the longest run of digits; with base
// 0 a "0x"/"0X" prefix reads hexadecimal and a leading 0 octal. On success
// pos stands after the number. False (pos unchanged) when no digit follows,
// or when the value does not fit an int.
bool ScanCInt(std::wstring_view text, std::size_t& pos, int base, int& value);

// Like _wtoi: white space, sign, decimal digits up to the first other
// character; no digits give 0 and values beyond the int range are clamped.
int WideToIntClamped(std::wstring_view text);

// The white space of the C locale: blank, tab, LF, VT, FF and CR.
inline bool IsCSpace(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
