#pragma once

#include <cstdint>
#include <string>

// Durations, local times and day offsets as text. Times are seconds since
// 1970-01-01 UTC, converted with the system's local time zone.

// "hh:mm:ss" with the given number of decimals (at most 7) on the seconds,
// "-" in front of a negative value; the value is rounded before it is split,
// and the hours take as many digits as they need. A NaN or infinite value
// gives "--:--:--".
void FormatDuration(std::wstring& out, double seconds, int decimals);

// Reads "h:mm:ss" with an optional fraction after any one character, e.g.
// "1:02:03.25". False when the text does not match or the hours exceed the
// int range.
bool ParseDuration(double& seconds, const std::wstring& text);

// Local time as "yyyy-mm-dd hh:mm:ss"; out stays unchanged when the time
// cannot be converted.
void FormatLocalTime(std::wstring& out, std::int64_t time);

// Reads a local "yyyy-mm-dd hh:mm:ss" (year from 1900, hours 0-23). A date
// that does not exist in the calendar (31 April, 29 February of a common
// year) is refused; a time that falls in a daylight-saving gap is moved by
// the system's conversion.
bool ParseLocalDateTime(std::int64_t& time, const std::wstring& text);

// Reads "h:mm:ss" as that time of the current local day; hours of 24 and
// more run into the following days.
bool ParseTimeOfDayToday(std::int64_t& time, const std::wstring& text);

// Reads "[+|-] days h:mm:ss" as a number of seconds.
bool ParseDayTimeOffset(std::int64_t& seconds, const std::wstring& text);
