#include "filters/core/FilterTime.h"

#include "filters/core/DeviceTraits.h"
#include "geo/base/NumberText.h"

#include <boost/regex.hpp>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr std::array<int, 12> MonthStart = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The times that calendar fields stand for both ways: some two billion years
// either side of 1970.
constexpr std::int64_t TimeLimit = 365LL * 24 * 3600 * 2000000000LL;

bool IsLeapYear(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(long long year, int month)
{
    static constexpr std::array<int, 12> Days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : Days[static_cast<std::size_t>(month)];
}

// Date, time, optional fraction, optional zone: "Z", or a sign with hours and
// optional minutes, with or without a colon between them. Compiled on its
// first use (a thread-safe static): a time that starts its text is read by
// MatchAtStart, so most programs never need the pattern.
const boost::regex& TimePattern()
{
    static const boost::regex pattern(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]+)?"
        "(([+-])([0-9]{2})(?::?([0-9]{2}))?|(Z))?");
    return pattern;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int Digits(const char* first, const char* last)
{
    int value = 0;
    for (const char* p = first; p != last; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

// The fields of a time found in the text; zone minutes are 0 when absent.
struct TimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zoneSign = 0;  // '+', '-', or 0 for UTC
    int zoneHours = 0, zoneMinutes = 0;
};

// What the pattern matches when its match starts at the first character,
// which is then the first match of a search. False when the text does not
// start with a date and time; the search then decides.
bool MatchAtStart(std::string_view text, TimeFields& fields)
{
    static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < Shape.size())
        return false;
    for (std::size_t i = 0; i < Shape.size(); ++i) {
        if (Shape[i] == 'd' ? !IsDigit(text[i]) : text[i] != Shape[i])
            return false;
    }
    const char* p = text.data();
    const char* end = p + text.size();
    fields.year = Digits(p, p + 4);
    fields.month = Digits(p + 5, p + 7);
    fields.day = Digits(p + 8, p + 10);
    fields.hour = Digits(p + 11, p + 13);
    fields.minute = Digits(p + 14, p + 16);
    fields.second = Digits(p + 17, p + 19);
    p += Shape.size();
    if (end - p >= 2 && *p == '.' && IsDigit(p[1])) {
        p += 2;
        while (p < end && IsDigit(*p))
            ++p;
    }
    if (p < end && (*p == '+' || *p == '-') && end - p >= 3 && IsDigit(p[1]) && IsDigit(p[2])) {
        fields.zoneSign = *p;
        fields.zoneHours = Digits(p + 1, p + 3);
        p += 3;
        if (end - p >= 3 && *p == ':' && IsDigit(p[1]) && IsDigit(p[2]))
            fields.zoneMinutes = Digits(p + 1, p + 3);
        else if (end - p >= 2 && IsDigit(p[0]) && IsDigit(p[1]))
            fields.zoneMinutes = Digits(p, p + 2);
    }
    return true;
}

bool SearchTime(std::string_view text, TimeFields& fields)
{
    boost::cmatch match;
    if (!boost::regex_search(text.data(), text.data() + text.size(), match, TimePattern()))
        return false;
    auto group = [&match](int i) { return Digits(match[i].first, match[i].second); };
    fields.year = group(1);
    fields.month = group(2);
    fields.day = group(3);
    fields.hour = group(4);
    fields.minute = group(5);
    fields.second = group(6);
    if (match[8].matched && !match[12].matched) {
        fields.zoneSign = *match[9].first;
        fields.zoneHours = group(10);
        fields.zoneMinutes = match[11].matched ? group(11) : 0;
    }
    return true;
}

void StartNoteLine(std::wstring& note)
{
    if (!note.empty())
        note += L'\n';
}

} // namespace

bool UtcTimeToTm(std::tm* fields, const std::int64_t* seconds)
{
    if (!fields || !seconds)
        return false;
    // Days and seconds of the day, then the proleptic Gregorian calendar in
    // eras of 400 years (valid far beyond any year a tm can hold).
    if (*seconds > TimeLimit || *seconds < -TimeLimit)
        return false;
    std::int64_t days = *seconds / 86400;
    std::int64_t secondOfDay = *seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;  // days since 0000-03-01
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // from March
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;  // 1-12
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year - 1900 > INT_MAX || year - 1900 < INT_MIN)
        return false;

    *fields = std::tm{};
    fields->tm_year = static_cast<int>(year - 1900);
    fields->tm_mon = static_cast<int>(month - 1);
    fields->tm_mday = static_cast<int>(day);
    fields->tm_hour = static_cast<int>(secondOfDay / 3600);
    fields->tm_min = static_cast<int>(secondOfDay / 60 % 60);
    fields->tm_sec = static_cast<int>(secondOfDay % 60);
    fields->tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const bool leap = IsLeapYear(year);
    fields->tm_yday = static_cast<int>(month >= 3 ? dayOfYear - 306 + (leap ? 1 : 0) + 365 : dayOfYear - 306);
    return true;
}

bool MakeUtcTime(std::int64_t* seconds, const std::tm* fields)
{
    if (!seconds || !fields)
        return false;
    const int month = fields->tm_mon;
    if (month < 0 || month > 11)
        return false;
    // Every field is widened before any sum: with 32-bit fields no step can
    // overflow 64 bits (|days| < 2^40, |seconds| < 2^57).
    const std::int64_t year = static_cast<std::int64_t>(fields->tm_year) + 1900;
    std::int64_t days = static_cast<std::int64_t>(MonthStart[static_cast<std::size_t>(month)]) +
                        static_cast<std::int64_t>(fields->tm_mday) + 365 * year + year / 400 + year / 4 -
                        year / 100 - 719528;
    if (month < 2 && IsLeapYear(year))
        --days;
    const std::int64_t t = days * 86400 + static_cast<std::int64_t>(fields->tm_hour) * 3600 +
                           static_cast<std::int64_t>(fields->tm_min) * 60 + static_cast<std::int64_t>(fields->tm_sec);
    if (t > TimeLimit || t < -TimeLimit)
        return false;
    *seconds = t;
    return true;
}

std::string FormatIso8601Time(std::int64_t seconds)
{
    std::string text;
    AppendIso8601Time(text, seconds);
    return text;
}

bool AppendIso8601Time(std::string& text, std::int64_t seconds)
{
    std::tm fields{};
    if (!UtcTimeToTm(&fields, &seconds))
        return false;
    if (seconds < FirstIso8601Time || seconds > LastIso8601Time)
        return false;
    const long long year = static_cast<long long>(fields.tm_year) + 1900;
    char buffer[20];
    char* p = buffer;
    auto put = [&p](int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        p += width;
    };
    put(static_cast<int>(year), 4);
    *p++ = '-';
    put(fields.tm_mon + 1, 2);
    *p++ = '-';
    put(fields.tm_mday, 2);
    *p++ = 'T';
    put(fields.tm_hour, 2);
    *p++ = ':';
    put(fields.tm_min, 2);
    *p++ = ':';
    put(fields.tm_sec, 2);
    *p++ = 'Z';
    text.append(buffer, p);
    return true;
}

std::int64_t ParseIso8601Time(std::string_view text)
{
    TimeFields f;
    if (!MatchAtStart(text, f) && !SearchTime(text, f))
        return 0;
    // 60 seconds: a leap second.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > DaysInMonth(f.year, f.month - 1) || f.hour > 23 ||
        f.minute > 59 || f.second > 60 || f.zoneHours > 23 || f.zoneMinutes > 59)
        return 0;

    std::tm fields{};
    fields.tm_year = f.year - 1900;
    fields.tm_mon = f.month - 1;
    fields.tm_mday = f.day;
    fields.tm_hour = f.hour;
    fields.tm_min = f.minute;
    fields.tm_sec = f.second;
    std::int64_t t = 0;
    if (!MakeUtcTime(&t, &fields))
        return 0;
    const std::int64_t offset = (static_cast<std::int64_t>(f.zoneHours) * 60 + f.zoneMinutes) * 60;
    if (f.zoneSign == '+')
        t -= offset;
    else if (f.zoneSign == '-')
        t += offset;
    // A zone can move a time of the first or last year out of the years
    // the text form holds: "0000-01-01T00:30:00+01:00" lies in year -1.
    if (t < FirstIso8601Time || t > LastIso8601Time)
        return 0;
    return t;
}

std::int64_t ParseIso8601Time(std::string_view text, Iso8601Day& day)
{
    // "yyyy-mm-ddThh:mm:ssZ": the date, then fields whose range alone
    // decides; the zone is UTC.
    static constexpr std::string_view Shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != Shape.size())
        return ParseIso8601Time(text);
    for (std::size_t i = 10; i < Shape.size(); ++i) {
        if (Shape[i] == 'd' ? !IsDigit(text[i]) : text[i] != Shape[i])
            return ParseIso8601Time(text);
    }
    const char* p = text.data();
    if (!day.known || std::memcmp(p, day.date, sizeof day.date) != 0) {
        TimeFields f;
        if (!MatchAtStart(text, f) || f.month < 1 || f.month > 12 || f.day < 1 ||
            f.day > DaysInMonth(f.year, f.month - 1))
            return ParseIso8601Time(text);
        std::tm fields{};
        fields.tm_year = f.year - 1900;
        fields.tm_mon = f.month - 1;
        fields.tm_mday = f.day;
        std::int64_t start = 0;
        if (!MakeUtcTime(&start, &fields))
            return ParseIso8601Time(text);
        std::memcpy(day.date, p, sizeof day.date);
        day.start = start;
        day.known = true;
    }
    const int hour = Digits(p + 11, p + 13);
    const int minute = Digits(p + 14, p + 16);
    const int second = Digits(p + 17, p + 19);
    // 60 seconds: a leap second.
    if (hour > 23 || minute > 59 || second > 60)
        return 0;
    const std::int64_t t = day.start + hour * 3600 + minute * 60 + second;
    return t > LastIso8601Time ? 0 : t;
}

void AppendDistanceNote(std::wstring& note, double metres)
{
    StartNoteLine(note);
    note += L"Distance: ";
    note += FormatFixed(metres, 0);
    note += L'm';
}

void AppendDurationNote(std::wstring& note, double seconds, std::wstring_view label)
{
    StartNoteLine(note);
    // Clock fields of a duration no lap can have (or of no number) read 0.
    const double clock = std::isfinite(seconds) && std::fabs(seconds) < 1e15 ? seconds : 0.0;
    const double h = std::trunc(clock / 3600);
    const double m = std::trunc((clock - 3600 * h) / 60);
    const double s = std::trunc(clock - 3600 * h - 60 * m);
    const double ms = std::trunc((clock - std::trunc(clock)) * 1000);
    note += label;
    note += L": ";
    note += FormatFixed(seconds, 3);
    note += L"s = ";
    note += FormatZeroPadded(static_cast<long long>(h), 2);
    note += L':';
    note += FormatZeroPadded(static_cast<long long>(m), 2);
    note += L':';
    note += FormatZeroPadded(static_cast<long long>(s), 2);
    note += L'.';
    note += FormatZeroPadded(static_cast<long long>(ms), 3);
}
