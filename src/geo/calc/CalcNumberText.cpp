/*
 * Turns typed text into doubles in two steps: a scanner first marks out the longest plain decimal
 * number, then only those characters go to ParseDoubleC. Since the scanner accepts just digits,
 * sign, point and exponent, words such as "nan" never reach the conversion. The two readers differ
 * in how they treat leftovers and failure.
 */
#include "geo/calc/CalcNumberText.h"

#include "geo/base/NumberText.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The longest decimal number (sign, digits, point, exponent) at the position;
// its length, 0 when none.
std::size_t ScanNumber(const std::wstring& text, std::size_t at, std::string& out)
{
    std::size_t i = at;
    auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= L'0' && text[k] <= L'9'; };
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    std::size_t digits = 0;
    while (digit(i)) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (digit(i)) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "-" and
    // "." are not.
    if (digits == 0)
        return 0;
    // The exponent is taken only when a digit follows it: "12e+" gives "12" and length 2, leaving
    // "e+" unread.
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        std::size_t k = i + 1;
        if (k < text.size() && (text[k] == L'+' || text[k] == L'-'))
            ++k;
        if (digit(k)) {
            while (digit(k))
                ++k;
            i = k;
        }
    }
    out.assign(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(i));
    return i - at;
}

// A failed conversion becomes NAN, so the callers' isfinite test covers it too.
double ToDouble(const std::string& number)
{
    double value = 0.0;
    if (!ParseDoubleC(std::wstring(number.begin(), number.end()), value))
        return NAN;
    return value;
}

} // namespace

bool ReadFieldNumber(const std::wstring& text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string number;
    const std::size_t length = ScanNumber(text, i, number);
    if (length == 0 || i + length != text.size())
        return false;
    const double v = ToDouble(number);
    if (!std::isfinite(v))
        return false;
    // Written only on success; a refused text leaves the caller's value unchanged.
    value = v;
    return true;
}

double ReadLeadingNumber(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string number;
    if (ScanNumber(text, i, number) == 0)
        return 0.0;
    const double v = ToDouble(number);
    return std::isfinite(v) ? v : 0.0;
}
