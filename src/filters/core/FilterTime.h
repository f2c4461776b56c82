#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Time conversions and notes shared by the filters. Times are seconds since
// 1970-01-01 UTC; 0 stands for "no time".

// The UTC calendar fields of a time (times before 1970 included; no leap
// seconds, as everywhere in POSIX time). False for a null pointer or a time
// the calendar fields cannot hold.
bool UtcTimeToTm(std::tm* fields, const std::int64_t* seconds);

// The time of UTC calendar fields (tm_year counts from 1900, tm_mon 0-11).
// The day and time fields are taken as they are, without normalising (day 32
// of January is 1 February). False for a null pointer, a month outside 0-11,
// or fields whose time lies beyond what UtcTimeToTm turns back into fields
// (some two billion years either side of 1970).
bool MakeUtcTime(std::int64_t* seconds, const std::tm* fields);

// The first and last second of the years 0000 to 9999, which the text form
// holds: the range of times the readers take, so that every time read can
// be written again.
constexpr std::int64_t FirstIso8601Time = -62167219200;  // 0000-01-01T00:00:00Z
constexpr std::int64_t LastIso8601Time = 253402300799;   // 9999-12-31T23:59:59Z

// "YYYY-MM-DDThh:mm:ssZ"; the empty string when the year lies outside 0-9999.
std::string FormatIso8601Time(std::int64_t seconds);
// The same text appended to text; false (nothing appended) where the above is empty.
bool AppendIso8601Time(std::string& text, std::int64_t seconds);

// The first ISO 8601 date and time found in the text ("2015-06-01T10:00:00"
// with optional fraction and zone "Z", "+hh:mm", "+hhmm" or "+hh"; no zone
// means UTC). The fraction is ignored. 0 when there is none, when a field is
// out of range (month 13, day 31 of April, hour 24, minute 60, ...) or when
// the time in UTC lies outside the years 0000-9999 that FormatIso8601Time
// writes (a zone can move it there), so every time read can be written.
std::int64_t ParseIso8601Time(std::string_view text);

// The day of the last "yyyy-mm-ddThh:mm:ssZ" time read through it, for
// readers of many times in a row (the points of a track share their day).
struct Iso8601Day {
    char date[10] = {};         // "yyyy-mm-dd", a valid date
    std::int64_t start = 0;     // its 00:00:00 in UTC
    bool known = false;
};
// ParseIso8601Time, with the date taken from day when the text is a time
// of that day in the plain form; day then remembers the text's date.
std::int64_t ParseIso8601Time(std::string_view text, Iso8601Day& day);

// Appends "Distance: <m>m" (no decimals), after a line feed when the note is not empty.
void AppendDistanceNote(std::wstring& note, double metres);

// Appends "<label>: <s>s = hh:mm:ss.mmm" (seconds with three decimals), after
// a line feed when the note is not empty.
void AppendDurationNote(std::wstring& note, double seconds, std::wstring_view label);
