/*
 * Turns a rename pattern into tokens and builds a name from them for each point. Compile splits
 * the pattern into literal text and placeholders with an optional width or bracketed format, and
 * Format walks these tokens in order, adding the text each one stands for. With no tokens the name
 * is empty. The time behind %d is shared by the calls: it comes from SetTime or, failing that,
 * from the clock when Format first needs it.
 */
#include "app/core/RenamePattern.h"

#include "geo/calc/CoordinateText.h"
#include "geo/model/Waypoint.h"

#include <charconv>
#include <cwchar>
#include <iterator>
#include <time.h>

namespace {

constexpr int MaxWidth = 32;
constexpr double FeetPerMetre = 3.2808399;

// Zero padding after the sign up to the width, as "%0*" pads.
std::wstring PadZeros(std::string digits, int width)
{
    // The zeros go behind a sign: "-7" with width 4 becomes "-007". Text that is already long
    // enough is not cut.
    const std::size_t sign = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (static_cast<int>(digits.size()) < width)
        digits.insert(sign, static_cast<std::size_t>(width) - digits.size(), '0');
    return std::wstring(digits.begin(), digits.end());
}

std::wstring Integer(std::int64_t value, int width)
{
    return PadZeros(std::to_string(value), width);
}

// "%0*g": six significant digits, C number format whatever the locale.
std::wstring General(double value, int width)
{
    char buffer[64];
    // 1234567 gives "1.23457e+06" here, and 328.08399 gives "328.084".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return {};
    return PadZeros(std::string(buffer, result.ptr), width);
}

std::wstring FormatTime(const std::wstring& format, const std::tm& time)
{
    wchar_t buffer[256];
    // wcsftime returns 0 when the result does not fit the buffer, which makes the time an empty
    // string.
    const std::size_t length = std::wcsftime(buffer, std::size(buffer), format.c_str(), &time);
    return std::wstring(buffer, length);
}

} // namespace

void RenamePattern::Compile(const std::wstring& pattern)
{
    m_tokens.clear();
    const std::size_t n = pattern.size();
    std::size_t pos = 0;
    while (pos < n) {
        if (pattern[pos] == L'%') {
            std::size_t p = pos + 1;
            int width = 0;
            while (p < n && pattern[p] >= L'0' && pattern[p] <= L'9') {
                // Digits stop counting once the width exceeds MaxWidth, so it reaches 329 at most
                // and cannot overflow, while p still skips the remaining digits.
                if (width <= MaxWidth)
                    width = width * 10 + (pattern[p] - L'0');
                ++p;
            }
            if (width > MaxWidth)
                width = MaxWidth; // "%999999999i" would ask a gigabyte per point
            if (p < n && std::wcschr(L"igtGncpeE%", pattern[p]) != nullptr) {
                m_tokens.push_back({pattern[p], {}, width});
                pos = p + 1;
                continue;
            }
            if (p < n && std::wcschr(L"xydD", pattern[p]) != nullptr && p + 1 < n && pattern[p + 1] == L'(') {
                // The format ends at the first ")", so it cannot contain one itself. Without a ")"
                // the "%" falls through to literal text.
                const std::size_t close = pattern.find(L')', p + 2);
                if (close != std::wstring::npos) {
                    m_tokens.push_back({pattern[p], pattern.substr(p + 2, close - p - 2), width});
                    pos = close + 1;
                    continue;
                }
            }
        }
        // Literal text up to the next "%", always taking this first character.
        std::size_t end = pattern.find(L'%', pos + 1);
        if (end == std::wstring::npos)
            end = n;
        // An unknown placeholder stays visible: "%q%i" yields the text "%q" and then the number
        // token. Searching from pos + 1 guarantees progress even when the text begins with "%".
        m_tokens.push_back({0, pattern.substr(pos, end - pos), 0});
        pos = end;
    }
}

void RenamePattern::SetTime(std::int64_t seconds)
{
    m_time = seconds;
    m_localTime = std::tm{};
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (localtime_r(&t, &m_localTime) == nullptr)
        m_localTime = std::tm{};
}

std::wstring RenamePattern::Format(std::int64_t overallNumber, std::size_t numberInWay, std::size_t numberInList,
                                   const std::wstring& prefix, const std::wstring* groupName, const Waypoint& point)
{
    // A time of 0 counts as not set. The clock reading is stored, so the names of one run carry
    // the same time even if the run takes several seconds.
    if (m_time == 0)
        SetTime(static_cast<std::int64_t>(std::time(nullptr)));
    std::wstring out;
    for (const Token& token : m_tokens) {
        switch (token.letter) {
        case 0: out += token.text; break;
        case L'i': out += Integer(overallNumber, token.width); break;
        case L'g': out += Integer(static_cast<std::int64_t>(numberInWay), token.width); break;
        case L't': out += Integer(static_cast<std::int64_t>(numberInList), token.width); break;
        case L'G':
            if (groupName != nullptr)
                out += *groupName;
            break;
        case L'n': out += point.name; break;
        case L'c': out += point.comment; break;
        case L'p': out += prefix; break;
        case L'x': out += FormatLongitude(point.lat, point.lon, token.text); break;
        case L'y': out += FormatLatitude(point.lat, point.lon, token.text); break;
        // A missing elevation shows as "-", while a missing group name or point time adds nothing.
        case L'e': out += point.HasElevation() ? General(point.elevation, token.width) : L"-"; break;
        case L'E':
            out += point.HasElevation() ? General(point.elevation * FeetPerMetre, token.width) : L"-";
            break;
        case L'd': out += FormatTime(token.text, m_localTime); break;
        case L'D':
            if (point.HasTime()) {
                const std::time_t t = static_cast<std::time_t>(point.time);
                std::tm utc{};
                if (gmtime_r(&t, &utc) != nullptr)
                    out += FormatTime(token.text, utc);
            }
            break;
        case L'%': out += L'%'; break;
        default: break;
        }
    }
    return out;
}
