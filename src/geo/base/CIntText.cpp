/*
 * Reads integers by gathering the digits in 64 bits and letting the number grow only until it
 * passes the int range, so a digit run of any length cannot overflow. ScanCInt refuses a value out
 * of range, while WideToIntClamped replaces it with the nearest limit.
 */
#include "geo/base/CIntText.h"

#include <climits>
#include <cstdint>

namespace {

int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    // Above every base up to 36, so the test digit >= base ends the number here.
    return 99;
}

std::size_t SkipSpace(std::wstring_view text, std::size_t pos)
{
    while (pos < text.size() && IsCSpace(text[pos]))
        ++pos;
    return pos;
}

} // namespace

bool ScanCInt(std::wstring_view text, std::size_t& pos, int base, int& value)
{
    std::size_t p = SkipSpace(text, pos);
    bool negative = false;
    if (p < text.size() && (text[p] == L'+' || text[p] == L'-')) {
        negative = text[p] == L'-';
        ++p;
    }
    if (base == 0) {
        base = 10;
        // The 0 of an octal number is not skipped: it counts as a digit, so "0" alone succeeds,
        // and "08" gives 0 with pos left on the 8.
        if (p < text.size() && text[p] == L'0') {
            base = 8;
            // "0x" counts as a prefix only when a hex digit follows; else the 0 alone is read.
            if (p + 2 < text.size() && (text[p + 1] == L'x' || text[p + 1] == L'X') && DigitValue(text[p + 2]) < 16) {
                base = 16;
                p += 2;
            }
        }
    }
    std::int64_t magnitude = 0;
    bool tooBig = false;
    const std::size_t first = p;
    for (; p < text.size(); ++p) {
        const int digit = DigitValue(text[p]);
        if (digit >= base)
            break;
        if (!tooBig) {
            magnitude = magnitude * base + digit;
            // The limit is one above INT_MAX because the sign is applied later: 2147483648 is
            // valid after a minus.
            tooBig = magnitude > static_cast<std::int64_t>(INT_MAX) + 1;
        }
    }
    // A sign without digits ends here, before pos or value is changed.
    if (p == first)
        return false;
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (tooBig || signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = static_cast<int>(signedValue);
    pos = p;
    return true;
}

int WideToIntClamped(std::wstring_view text)
{
    std::size_t p = SkipSpace(text, 0);
    bool negative = false;
    if (p < text.size() && (text[p] == L'+' || text[p] == L'-')) {
        negative = text[p] == L'-';
        ++p;
    }
    std::int64_t magnitude = 0;
    for (; p < text.size() && text[p] >= L'0' && text[p] <= L'9'; ++p) {
        // The last step starts from 2147483648 at most, so magnitude ends no higher than
        // 21474836489.
        if (magnitude <= static_cast<std::int64_t>(INT_MAX) + 1)
            magnitude = magnitude * 10 + (text[p] - L'0');
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        return INT_MAX;
    if (signedValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(signedValue);
}
