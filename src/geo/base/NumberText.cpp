#include "geo/base/NumberText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

namespace {

// Room for what WriteSmallFixed writes: sign, 7 digits, point, 9 decimals.
constexpr std::size_t SmallFixedSize = 32;

// "00" to "99", two characters each.
constexpr auto DigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Puts the last two digits of value in front of first.
char* PutPair(char* first, std::uint64_t value)
{
    first -= 2;
    std::memcpy(first, DigitPairs.data() + 2 * (value % 100), 2);
    return first;
}

// Writes scaled / 10^8 with its eight decimals, straight into out: the
// form of the coordinates and elevations of the GPX writer. scaled is below
// 2^50, so the whole part has at most eight digits.
char* WriteEightDecimals(char* out, std::uint64_t scaled, bool negative)
{
    if (negative)
        *out++ = '-';
    const std::uint64_t whole = scaled / 100000000;
    const auto fraction = static_cast<std::uint32_t>(scaled % 100000000);
    if (whole < 10) {  // coordinates and elevations mostly have three digits or fewer
        *out++ = static_cast<char>('0' + whole);
    } else if (whole < 100) {
        std::memcpy(out, DigitPairs.data() + 2 * whole, 2);
        out += 2;
    } else if (whole < 1000) {
        *out = static_cast<char>('0' + whole / 100);
        std::memcpy(out + 1, DigitPairs.data() + 2 * (whole % 100), 2);
        out += 3;
    } else {
        int digits = 1;
        for (std::uint64_t rest = whole; rest >= 10; rest /= 10)
            ++digits;
        char* p = out + digits;
        std::uint64_t rest = whole;
        for (; rest >= 100; rest /= 100)
            p = PutPair(p, rest);
        if (rest >= 10)
            p = PutPair(p, rest);
        else
            *--p = static_cast<char>('0' + rest);
        out += digits;
    }
    *out++ = '.';
    const std::uint32_t high = fraction / 10000;
    const std::uint32_t low = fraction % 10000;
    if constexpr (std::endian::native == std::endian::little) {
        // The eight digits in one word, the first in the lowest byte: the
        // halves in 32-bit lanes, each split into two 16-bit lanes of two
        // digits and those into bytes. No lane's product reaches the next.
        std::uint64_t lanes = high | (std::uint64_t{low} << 32);
        const std::uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007F;  // /100 below 43,699
        lanes = ((lanes - hundreds * 100) << 16) | hundreds;
        const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000F;  // /10 below 179
        lanes = ((lanes - tens * 10) << 8) | tens;
        lanes |= 0x3030303030303030;
        std::memcpy(out, &lanes, 8);
    } else {
        std::memcpy(out, DigitPairs.data() + 2 * (high / 100), 2);
        std::memcpy(out + 2, DigitPairs.data() + 2 * (high % 100), 2);
        std::memcpy(out + 4, DigitPairs.data() + 2 * (low / 100), 2);
        std::memcpy(out + 6, DigitPairs.data() + 2 * (low % 100), 2);
    }
    return out + 8;
}

// Writes the value with that many decimals when it is small enough for
// integer arithmetic (|value| < 2^20, at most 9 decimals): the value is
// m / 2^shift exactly, so m * 10^decimals, below 2^83, is the scaled value
// and its remainder decides the rounding, to even on a tie, as printf and
// to_chars round. The fast path of the file writers; the caller falls back
// to to_chars when this returns null. out needs SmallFixedSize chars, all of
// which may be overwritten.
char* WriteSmallFixed(char* out, double value, int decimals)
{
    static constexpr std::uint64_t Powers[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals < 0 || decimals > 9)
        return nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 53;  // for zero, whose mantissa is 0
    if (biasedExponent != 0) {
        mantissa |= std::uint64_t{1} << 52;
        shift = 1075 - biasedExponent;
    } else if (mantissa != 0) {
        return nullptr;  // subnormal: left to to_chars
    }
    // At least 2^20 (also infinity and NaN), or far below the last decimal.
    if (shift <= 32 || shift > 120)
        return nullptr;

    using Wide = unsigned __int128;
    if (decimals == 8 && shift < 64) {
        // The usual case of the writers (|value| at least 2^-11), in 64-bit
        // parts: the product is below 2^80 and the remainder lies in its
        // low word.
        const Wide product = static_cast<Wide>(mantissa) * 100000000;
        const auto low = static_cast<std::uint64_t>(product);
        const auto high = static_cast<std::uint64_t>(product >> 64);
        std::uint64_t scaled = (high << (64 - shift)) | (low >> shift);  // below 2^48
        const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (scaled & 1) != 0))
            ++scaled;
        return WriteEightDecimals(out, scaled, (bits >> 63) != 0);
    }
    const Wide scaled = static_cast<Wide>(mantissa) * Powers[decimals];
    auto rounded = static_cast<std::uint64_t>(scaled >> shift);  // below 2^50
    const Wide rest = scaled & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0))
        ++rounded;

    if (decimals == 8)
        return WriteEightDecimals(out, rounded, (bits >> 63) != 0);

    // The digits from the last decimal on, leftwards, two at a time; at least
    // one before the point. They end in the middle of the buffer, so that a
    // copy of a fixed size from their start stays inside it.
    char digits[2 * SmallFixedSize] = {};
    char* first = digits + SmallFixedSize;
    int left = decimals;
    for (; left >= 2; left -= 2) {
        first = PutPair(first, rounded);
        rounded /= 100;
    }
    if (left == 1) {
        *--first = static_cast<char>('0' + rounded % 10);
        rounded /= 10;
    }
    if (decimals > 0)
        *--first = '.';
    for (; rounded >= 100; rounded /= 100)
        first = PutPair(first, rounded);
    if (rounded >= 10)
        first = PutPair(first, rounded);
    else
        *--first = static_cast<char>('0' + rounded);
    if (bits >> 63)
        *--first = '-';
    std::memcpy(out, first, SmallFixedSize);
    return out + (digits + SmallFixedSize - first);
}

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

} // namespace

std::wstring FormatFixed(double value, int decimals)
{
    char digits[SmallFixedSize];
    if (const char* end = WriteSmallFixed(digits, value, decimals < 0 ? 6 : decimals))
        return Widen(digits, end);
    return ToChars(value, std::chars_format::fixed, decimals);
}

char* WriteFixed(char* out, double value, int decimals)
{
    if (decimals < 0)
        decimals = 6;
    if (char* end = WriteSmallFixed(out, value, decimals))
        return end;
    const auto result = std::to_chars(out, out + MaxFixedLength(decimals), value, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? result.ptr : out;
}

std::wstring FormatGeneral(double value, int precision)
{
    if (precision == 0)
        precision = 1; // printf treats a precision of 0 as 1 for %g
    return ToChars(value, std::chars_format::general, precision);
}

char* WriteGeneral(char* out, double value)
{
    // Whole numbers of up to six digits, the usual values (temperatures of
    // track points), are written as integers, which "%g" writes them as;
    // negative zero keeps its sign in the general way below.
    constexpr double Limit = 1e6;
    if (value > -Limit && value < Limit && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
        (value != 0 || !std::signbit(value)))
        return std::to_chars(out, out + MaxGeneralLength, static_cast<std::int32_t>(value)).ptr;
    const auto result = std::to_chars(out, out + MaxGeneralLength, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? result.ptr : out;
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
