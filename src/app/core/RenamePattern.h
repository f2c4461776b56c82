#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class Waypoint;

// A compiled renaming pattern: literal text and placeholders (w is an
// optional decimal width, used by i, g, t, e and E, at most 32):
//   %wi  running number in the whole walk plus the start index, zero-padded
//   %wg  number within the route or track      %wt  number within its list
//   %G   the route's or track's name           %n   old name   %c  old comment
//   %p   the prefix of the point's kind        %%   a percent sign
//   %x(f) %y(f)  longitude, latitude through the coordinate template f
//   %we  %wE     elevation in metres, feet ("%g"); "-" without one
//   %d(f)  the run's local date and time       %D(f) the point's time in UTC
// (through wcsftime with f; empty when that fails or the point has no time).
// A placeholder that does not parse stays in the text as it is written.
class RenamePattern {
public:
    void Compile(const std::wstring& pattern);
    // The instant of %d, seconds since 1970; 0 = not set (Format takes now).
    void SetTime(std::int64_t seconds);
    std::wstring Format(std::int64_t overallNumber, std::size_t numberInWay, std::size_t numberInList,
                        const std::wstring& prefix, const std::wstring* groupName, const Waypoint& point);

private:
    struct Token {
        wchar_t letter = 0; // 0 = literal text
        std::wstring text;  // the literal, or the argument in parentheses
        int width = 0;
    };

    std::vector<Token> m_tokens;
    std::int64_t m_time = 0;
    std::tm m_localTime{};
};
