#include "geo/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace {

std::wstring Widen(const char* first, const char* last)
{
    return std::wstring(first, last); // the output of to_chars is plain ASCII
}

std::wstring ToChars(double value, std::chars_format format, int precision)
{
    if (precision < 0)
        precision = 6;
    // Enough for the longest fixed form (309 integer digits), sign, point and the decimals.
    std::string buffer(static_cast<std::size_t>(precision) + 330, '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc())
        return std::wstring();
    return Widen(buffer.data(), result.ptr);
}

bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

} // namespace

std::wstring FormatFixed(double value, int decimals)
{
    return ToChars(value, std::chars_format::fixed, decimals);
}

std::wstring FormatGeneral(double value, int precision)
{
    if (precision == 0)
        precision = 1; // printf treats a precision of 0 as 1 for %g
    return ToChars(value, std::chars_format::general, precision);
}

bool ParseDoubleC(std::wstring_view text, double& value)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    std::string narrow;
    narrow.reserve(text.size() - pos);
    for (; pos < text.size(); ++pos) {
        const wchar_t c = text[pos];
        if (c <= 0 || c >= 0x80)
            return false;
        narrow.push_back(static_cast<char>(c));
    }
    const char* first = narrow.data();
    const char* last = narrow.data() + narrow.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // from_chars takes no sign of its own here, so "+-1" and "--1" stay invalid.
    if (first == last || *first == '+' || *first == '-')
        return false;
    double parsed = 0.0;
    const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != last || std::isnan(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}
