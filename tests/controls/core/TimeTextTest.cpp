/*
 * Checks the conversions between times and text: durations, day and time offsets, local date-times
 * and a time of day for today. Each parser returns whether it took the text and leaves its output
 * alone when it did not, so the loops preset the output with a value that must survive. Formatting
 * and parsing are also run back to back to show that they agree. Local-time results depend on the
 * process-wide TZ setting, which a ScopedTimeZone object fixes for its block.
 */
#include "controls/core/TimeText.h"

#include "TimeZone.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

struct DurationCase {
    double seconds;
    int decimals;
    const wchar_t* text;
};

} // namespace

TEST(FormatDuration, TextsOfTheTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 3599.95 with one decimal rounds to 3600.0 first and is then split into 1 hour, 0 minutes and
    // 0 seconds. A negative count of decimals acts as zero, and values that are not finite give
    // dashes.
    const DurationCase cases[] = {
        {-3725.5, 1, L"-01:02:05.5"},
        {90000.0, 0, L"25:00:00"},
        {0.0, 0, L"00:00:00"},
        {0.0, 2, L"00:00:00.00"},
        {45296.25, 2, L"12:34:56.25"},
        {59.96, 1, L"00:01:00.0"},      // rounded before splitting, never "00:00:60.0"
        {3599.95, 1, L"01:00:00.0"},
        {0.5, 0, L"00:00:01"},
        {1.23456789, 9, L"00:00:01.2345679"}, // at most seven decimals
        {61.0, -3, L"00:01:01"},
        {3.6e15, 0, L"1000000000000:00:00"}, // hours beyond the int range
        {nan, 1, L"--:--:--"},
        {inf, 0, L"--:--:--"},
        {-inf, 3, L"--:--:--"},
    };
    for (const DurationCase& c : cases) {
        std::wstring out = L"old";
        FormatDuration(out, c.seconds, c.decimals);
        EXPECT_EQ(out, c.text) << c.seconds << " with " << c.decimals << " decimals";
    }
}

TEST(FormatDuration, HugeValuesStayWellFormed)
{
    for (double value : {1e300, -1e300, std::numeric_limits<double>::max()}) {
        std::wstring out;
        FormatDuration(out, value, 7);
        // The digits before the first colon vary with the value, so the check covers the part from
        // there on: two minute digits, a colon, two second digits, a point and seven decimals, 14
        // characters with the first colon.
        const std::size_t colon = out.find(L':');
        ASSERT_NE(colon, std::wstring::npos);
        EXPECT_EQ(out.substr(colon + 3, 1), L":") << value;
        EXPECT_EQ(out.size() - colon, std::wstring(L":00:00.0000000").size()) << value;
    }
}

TEST(ParseDuration, AcceptsAndRefuses)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double seconds;
    };
    // Minutes and seconds need two digits below 60, while hours may run up to 2147483647.
    // 1:02:03.25 gives 3600 + 120 + 3.25 = 3723.25.
    const Case cases[] = {
        {L"1:02:03.25", true, 3723.25},
        {L"1:02:03", true, 3723.0},
        {L"01:02:03,5", true, 3723.5}, // any one character before the fraction
        {L"0:00:01.000000000000000000000000000000001", true, 1.0},
        {L"2147483647:00:00", true, 2147483647.0 * 3600.0},
        {L"1:60:00", false, 0},
        {L"1:02:60", false, 0},
        {L"1:2:03", false, 0},
        {L" 1:02:03", false, 0},
        {L"1:02:03.", false, 0},
        {L"", false, 0},
        {L"2147483648:00:00", false, 0},
        {L"99999999999999999999999:00:00", false, 0},
    };
    for (const Case& c : cases) {
        double seconds = -1.0;
        EXPECT_EQ(ParseDuration(seconds, c.text), c.ok) << std::wstring(c.text).c_str();
        EXPECT_DOUBLE_EQ(seconds, c.ok ? c.seconds : -1.0);
    }
}

TEST(ParseDuration, ReadsWhatFormatDurationWrites)
{
    std::wstring text;
    // Written as 34:17:36.75; the fraction is exact in binary, so two decimals lose nothing.
    FormatDuration(text, 123456.75, 2);
    double seconds = 0.0;
    ASSERT_TRUE(ParseDuration(seconds, text));
    EXPECT_DOUBLE_EQ(seconds, 123456.75);
}

TEST(ParseDayTimeOffset, SignDaysAndTime)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        std::int64_t seconds;
    };
    // A sign covers the time as well as the days: minus 2 days 3:04:05 is -(172800 + 11045) =
    // -183845. Days take up to nine digits, and hours may exceed 24.
    const Case cases[] = {
        {L"- 2 3:04:05", true, -(2 * 86400 + 3 * 3600 + 4 * 60 + 5)},
        {L"+1 0:00:00", true, 86400},
        {L"0  25:00:00", true, 90000},
        {L"999999999 999999999:59:59", true, 999999999LL * 86400 + 999999999LL * 3600 + 59 * 60 + 59},
        {L"1 1:00", false, 0},
        {L"--1 0:00:00", false, 0},
        {L"1 0:00:00 ", false, 0},
        {L"1234567890 0:00:00", false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t seconds = 7;
        EXPECT_EQ(ParseDayTimeOffset(seconds, c.text), c.ok) << std::wstring(c.text).c_str();
        EXPECT_EQ(seconds, c.ok ? c.seconds : 7);
    }
}

TEST(LocalTime, FormatsInTheLocalZone)
{
    ScopedTimeZone zone("Europe/Berlin");
    std::wstring out;
    // Berlin is one hour ahead of UTC in winter and two in summer, hence 01:00 here and 14:00
    // below.
    FormatLocalTime(out, 0);
    EXPECT_EQ(out, L"1970-01-01 01:00:00");
    FormatLocalTime(out, 1719835200); // 2024-07-01 12:00:00 UTC, summer time
    EXPECT_EQ(out, L"2024-07-01 14:00:00");
    FormatLocalTime(out, -2208988800LL); // 1900-01-01 00:00:00 UTC
    EXPECT_EQ(out.substr(0, 11), L"1900-01-01 ");

    out = L"unchanged";
    // The year of this time does not fit the calendar fields, so the output keeps its old text.
    FormatLocalTime(out, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(out, L"unchanged");
}

TEST(LocalTime, ParseReadsWhatFormatWrites)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The times include a summer date, the last second of 2023 in UTC, which is already 2024 in
    // Berlin, and 29 February 2000. None falls in the repeated autumn hour, whose text would fit
    // two times.
    for (std::int64_t time : {0LL, 1719835200LL, 1704067199LL, 951782400LL, 4102444800LL}) {
        std::wstring text;
        FormatLocalTime(text, time);
        std::int64_t parsed = 0;
        ASSERT_TRUE(ParseLocalDateTime(parsed, text)) << time;
        EXPECT_EQ(parsed, time);
    }
}

TEST(LocalTime, ParseRefusesDatesTheCalendarDoesNotHave)
{
    ScopedTimeZone zone("Europe/Berlin");
    // 2100 is divisible by 100 but not by 400 and so has no 29 February, unlike 2000 below.
    const wchar_t* refused[] = {
        L"2023-04-31 12:00:00", L"2023-02-29 00:00:00", L"2100-02-29 00:00:00", L"2024-06-31 08:00:00",
        L"2024-01-00 00:00:00", L"2024-01-32 00:00:00", L"2024-13-01 00:00:00", L"2024-00-10 00:00:00",
        L"1899-12-31 23:59:59", L"2024-01-01 24:00:00", L"2024-01-01 12:60:00", L"2024-1-01 12:00:00",
        L" 2024-01-01 12:00:00", L"2024-01-01T12:00:00", L"2024-01-01 99999999999999999999:00:00",
    };
    for (const wchar_t* text : refused) {
        std::int64_t time = 5;
        EXPECT_FALSE(ParseLocalDateTime(time, text)) << std::wstring(text).c_str();
        EXPECT_EQ(time, 5);
    }
    std::int64_t time = 0;
    EXPECT_TRUE(ParseLocalDateTime(time, L"2024-02-29 00:00:00"));
    EXPECT_TRUE(ParseLocalDateTime(time, L"2000-02-29 00:00:00"));
    EXPECT_TRUE(ParseLocalDateTime(time, L"2023-04-30 23:59:59"));
    // A one-digit hour is taken, unlike a one-digit month, and is written back with two digits.
    EXPECT_TRUE(ParseLocalDateTime(time, L"2024-01-01 7:05:09"));
    std::wstring text;
    FormatLocalTime(text, time);
    EXPECT_EQ(text, L"2024-01-01 07:05:09");
}

TEST(LocalTime, ParseKeepsTimesInTheDaylightSavingGap)
{
    ScopedTimeZone zone("Europe/Berlin");
    // 02:30 does not exist on that day; the conversion moves it, but the date stays valid.
    std::int64_t time = 0;
    ASSERT_TRUE(ParseLocalDateTime(time, L"2024-03-31 02:30:00"));
    std::wstring text;
    FormatLocalTime(text, time);
    EXPECT_EQ(text.substr(0, 11), L"2024-03-31 ");
    // Taken with the winter offset the text means 01:30 UTC, with the summer offset 00:30 UTC;
    // both are within 3600 seconds.
    EXPECT_LE(std::abs(time - 1711848600LL), 3600); // 01:30 UTC, give or take the hour
    // The repeated hour in autumn is accepted too.
    EXPECT_TRUE(ParseLocalDateTime(time, L"2024-10-27 02:30:00"));
}

TEST(LocalTime, TimeOfDayToday)
{
    {
        ScopedTimeZone zone("Europe/Berlin");
        // The clock is read before and after the parse, so a midnight passing in between does not
        // fail the test.
        std::wstring before;
        FormatLocalTime(before, std::time(nullptr));
        std::int64_t time = 0;
        ASSERT_TRUE(ParseTimeOfDayToday(time, L"12:34:56"));
        std::wstring text;
        FormatLocalTime(text, time);
        std::wstring after;
        FormatLocalTime(after, std::time(nullptr));
        EXPECT_EQ(text.substr(11), L"12:34:56");
        const std::wstring day = text.substr(0, 10);
        EXPECT_TRUE(day == before.substr(0, 10) || day == after.substr(0, 10)) << "not today";
    }
    {
        // UTC has no clock changes, so a day is 86400 seconds here on any date.
        ScopedTimeZone zone("UTC");
        std::int64_t one = 0;
        std::int64_t twentyFive = 0;
        ASSERT_TRUE(ParseTimeOfDayToday(one, L"1:00:00"));
        ASSERT_TRUE(ParseTimeOfDayToday(twentyFive, L"25:00:00"));
        EXPECT_EQ(twentyFive - one, 86400); // runs into the next day
    }
    std::int64_t time = 3;
    EXPECT_FALSE(ParseTimeOfDayToday(time, L"12:60:00"));
    EXPECT_FALSE(ParseTimeOfDayToday(time, L"12:00"));
    EXPECT_FALSE(ParseTimeOfDayToday(time, L"99999999999999999999:00:00"));
    EXPECT_EQ(time, 3);
}
