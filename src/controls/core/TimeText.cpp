/*
 * Turns durations, local times and day offsets into text and back. Each parser matches the whole
 * text against a pattern, which settles the form and keeps minutes and seconds within 0 to 59; the
 * size of the hours or the calendar date is checked afterwards where the pattern leaves it open.
 * Local times pass through localtime_r and mktime, so they depend on the system's time zone. The
 * parsers write their result only on success.
 */
#include "controls/core/TimeText.h"

#include "geo/base/TextHelpers.h"
#include "geo/base/NumberText.h"

#include <boost/regex.hpp>
#include <climits>
#include <cmath>
#include <ctime>

static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "times are 64-bit");

namespace {

// printf's "%0*d" for a value that is not negative.
std::wstring ZeroPadded(std::wstring digits, std::size_t width)
{
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), L'0');
    return digits;
}

std::wstring Padded(long long value, std::size_t width)
{
    // The sign takes one place of the width, as in printf: -5 in width 4 gives -005.
    if (value < 0)
        return L'-' + ZeroPadded(std::to_wstring(-value), width > 0 ? width - 1 : 0);
    return ZeroPadded(std::to_wstring(value), width);
}

// The decimal value of a group of digits in 64 bits; false when it exceeds limit.
bool GroupToInt64(const boost::wsmatch& match, int group, std::int64_t limit, std::int64_t& value)
{
    // A group that took no part in the match counts as 0 and succeeds.
    value = 0;
    if (!match[group].matched)
        return true;
    for (auto it = match[group].first; it != match[group].second; ++it) {
        value = value * 10 + (*it - L'0');
        // Checked after every digit, so the value never exceeds ten times the limit plus 9 and
        // cannot overflow, however many digits the text has.
        if (value > limit)
            return false;
    }
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ToTime(std::tm& local, std::int64_t& time)
{
    // mktime carries fields beyond their range into the next larger ones, which
    // ParseTimeOfDayToday relies on: hour 25 becomes 1 o'clock of the following day.
    const std::time_t result = std::mktime(&local);
    if (result == static_cast<std::time_t>(-1))
        return false;
    time = static_cast<std::int64_t>(result);
    return true;
}

} // namespace

void FormatDuration(std::wstring& out, double seconds, int decimals)
{
    if (!std::isfinite(seconds)) {
        out = L"--:--:--";
        return;
    }
    const int places = decimals < 0 ? 0 : (decimals > 7 ? 7 : decimals);
    const double scale = std::pow(10.0, places);
    // Rounding the whole value first lets the carry reach the minutes and hours: 59.96 with one
    // decimal becomes 60.0 and prints as 00:01:00.0, where rounding the seconds alone would print
    // 60.0 in their place.
    double total = std::floor(std::fabs(seconds) * scale + 0.5) / scale;
    if (!std::isfinite(total))
        total = std::fabs(seconds); // too large to scale; such values have no fraction anyway
    const double rest = std::fmod(total, 3600.0);
    // The quotient should be whole already; adding 0.5 before floor keeps a result just below a
    // whole number from losing an hour.
    const double hours = std::floor((total - rest) / 3600.0 + 0.5);
    const double minutes = std::floor(rest / 60.0);
    const double secs = rest - minutes * 60.0;

    out.clear();
    if (seconds < 0)
        out += L'-';
    out += ZeroPadded(FormatFixed(hours, 0), 2);
    out += L':';
    out += ZeroPadded(FormatFixed(minutes, 0), 2);
    out += L':';
    // The width covers two digits, the point and the decimals: 5 for two decimals, so 3.25 becomes
    // 03.25.
    out += ZeroPadded(FormatFixed(secs, places), decimals > 0 ? static_cast<std::size_t>(places) + 3 : 2);
}

bool ParseDuration(double& seconds, const std::wstring& text)
{
    static const boost::wregex pattern(L"([0-9]+):([0-5][0-9]):([0-5][0-9])(.([0-9]+))?");
    boost::wsmatch match;
    if (!boost::regex_match(text, match, pattern))
        return false;
    std::int64_t hours = 0;
    if (!GroupToInt64(match, 1, INT_MAX, hours))
        return false;
    // The hours are 64-bit, so even INT_MAX of them times 3600 does not overflow.
    double value = static_cast<double>(hours * 3600 + RegexGroupToInt(match, 2) * 60 + RegexGroupToInt(match, 3));
    if (match[5].matched) {
        // The digits are read behind a fresh "0.", so the character that stood before them does
        // not matter: 1:02:03,25 gives 3600 + 120 + 3 + 0.25 = 3723.25.
        double fraction = 0.0;
        if (!ParseDoubleC(L"0." + match.str(5), fraction))
            return false;
        value += fraction;
    }
    seconds = value;
    return true;
}

void FormatLocalTime(std::wstring& out, std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return;
    // tm_year counts from 1900 and tm_mon from 0. The year is widened before the addition because
    // a very distant time can bring tm_year close to the int limit.
    out = Padded(static_cast<long long>(local.tm_year) + 1900, 4) + L'-' + Padded(local.tm_mon + 1, 2) + L'-' +
          Padded(local.tm_mday, 2) + L' ' + Padded(local.tm_hour, 2) + L':' + Padded(local.tm_min, 2) + L':' +
          Padded(local.tm_sec, 2);
}

bool ParseLocalDateTime(std::int64_t& time, const std::wstring& text)
{
    static const boost::wregex pattern(
        L"([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]+):([0-5][0-9]):([0-5][0-9])");
    boost::wsmatch match;
    if (!boost::regex_match(text, match, pattern))
        return false;
    const int year = RegexGroupToInt(match, 1);
    const int month = RegexGroupToInt(match, 2);
    const int day = RegexGroupToInt(match, 3);
    const int hour = RegexGroupToInt(match, 4);
    // The month has to be checked before the day, since DaysInMonth uses it as a table index.
    if (year < 1900 || month < 1 || month > 12 || hour > 23)
        return false;
    // mktime would turn 31 April into 1 May; such a date is not what the user typed.
    if (day < 1 || day > DaysInMonth(year, month))
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = RegexGroupToInt(match, 5);
    local.tm_sec = RegexGroupToInt(match, 6);
    // A negative value lets mktime work out whether daylight-saving time applies on that date.
    local.tm_isdst = -1;
    return ToTime(local, time);
}

bool ParseTimeOfDayToday(std::int64_t& time, const std::wstring& text)
{
    static const boost::wregex pattern(L"([0-9]+):([0-5][0-9]):([0-5][0-9])");
    boost::wsmatch match;
    if (!boost::regex_match(text, match, pattern))
        return false;
    std::int64_t hours = 0;
    if (!GroupToInt64(match, 1, INT_MAX, hours))
        return false;
    // The current local time supplies the year, month and day; only the time fields are replaced
    // below.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return false;
    local.tm_hour = static_cast<int>(hours);
    local.tm_min = RegexGroupToInt(match, 2);
    local.tm_sec = RegexGroupToInt(match, 3);
    local.tm_isdst = -1; // the offset of that time, not of now
    return ToTime(local, time);
}

bool ParseDayTimeOffset(std::int64_t& seconds, const std::wstring& text)
{
    static const boost::wregex pattern(
        L"([+-]?) *([0-9]{1,9}) +([0-9]{1,9}):([0-5][0-9]):([0-5][0-9])");
    boost::wsmatch match;
    if (!boost::regex_match(text, match, pattern))
        return false;
    // Nine digits at most keep each number within an int, and the large products are taken in 64
    // bits. The sign covers the whole offset, not the days alone: -1 2:00:00 gives -(86400 + 7200)
    // = -93600.
    const std::int64_t value = static_cast<std::int64_t>(RegexGroupToInt(match, 2)) * 86400 +
                               static_cast<std::int64_t>(RegexGroupToInt(match, 3)) * 3600 +
                               RegexGroupToInt(match, 4) * 60 + RegexGroupToInt(match, 5);
    seconds = match.str(1) == L"-" ? -value : value;
    return true;
}
