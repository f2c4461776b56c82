/*
 * Reads decimal numbers from text on two paths. ScanLeadingDouble skips white space, takes the
 * sign itself and tries ScanShortDecimal; when that declines, as for long digit runs or exponents,
 * std::from_chars reads the same characters. The caller's value is written only on success.
 */
#include "filters/core/FilterNumber.h"

#include "geo/base/NumberText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the eight characters (little-endian) are all digits.
bool AreEightDigits(std::uint64_t chunk)
{
    constexpr std::uint64_t High = 0xF0F0F0F0F0F0F0F0;
    // A digit byte has the high half 3 and keeps it after 6 is added: '9' (0x39) gives 0x3F, while
    // ':' (0x3A) gives 0x40. The two high halves side by side then make 0x33 in each byte.
    return ((chunk & High) | (((chunk + 0x0606060606060606) & High) >> 4)) == 0x3333333333333333;
}

// The number the eight digits (little-endian, first digit lowest) spell.
std::uint32_t EightDigitsValue(std::uint64_t chunk)
{
    chunk -= 0x3030303030303030;
    chunk = chunk * 10 + (chunk >> 8);  // pairs in every other byte
    // For "12345678" the bytes used here hold 12, 34, 56 and 78; the upper 32 bits collect
    // 12*1000000 + 56*100 + 34*10000 + 78 = 12345678.
    chunk = ((chunk & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32)) +
             ((chunk >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32))) >>
            32;
    return static_cast<std::uint32_t>(chunk);
}

} // namespace

bool ScanShortDecimal(const char* p, const char* end, double& value)
{
    return ScanShortDecimalEnd(p, end, value) != nullptr;
}

const char* ScanShortDecimalEnd(const char* p, const char* end, double& value)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    for (; p < end && IsDigit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p < end && *p == '.') {
        ++p;
        // Coordinates have their decimals eight at a time.
        if (end - p >= 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, p, 8);
            if constexpr (std::endian::native == std::endian::little) {
                if (AreEightDigits(chunk)) {
                    digits = digits * 100000000 + EightDigitsValue(chunk);
                    p += 8;
                    count += 8;
                    decimals += 8;
                }
            }
        }
        for (; p < end && IsDigit(*p); ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    // A long run may have wrapped digits; the count check discards it and also keeps decimals
    // within Powers. A lone "." has count 0.
    if (count == 0 || count > 15 || (p < end && (*p == 'e' || *p == 'E')))
        return nullptr;
    // "47.5" arrives as digits 475 with one decimal and gives 475 / 10.
    value = static_cast<double>(digits) / Powers[decimals];
    return p;
}

bool ScanLeadingDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Refuses "nan" and "inf", and also a second sign as in "+-5", whose minus from_chars would
    // accept.
    if (i >= text.size() || (!IsDigit(text[i]) && text[i] != '.'))
        return false;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    double parsed = 0.0;
    if (!ScanShortDecimal(first, last, parsed)) {
        const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
        if (result.ec != std::errc() || !std::isfinite(parsed))
            return false;
    }
    value = negative ? -parsed : parsed;
    return true;
}
