/*
 * Checks the conversions between ISO 8601 text, calendar fields and 64-bit seconds since 1970, and
 * the note lines for distances and durations. The calendar functions are held against known
 * values, extreme fields and the C library, the text reader and writer against fixed texts and
 * each other. Failure shows in different ways: MakeUtcTime, UtcTimeToTm and AppendIso8601Time
 * return false, FormatIso8601Time returns an empty text, and ParseIso8601Time returns 0. A read
 * result of 0 therefore stands both for the first second of 1970 and for no time.
 */
#include "filters/core/FilterTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

namespace {

// Takes the year and month as written and converts them to what std::tm holds, years since 1900
// and months from 0: June 2015 becomes 115 and 5. A refusal fails the test and yields 0.
std::int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    std::int64_t t = 0;
    EXPECT_TRUE(MakeUtcTime(&t, &fields));
    return t;
}

} // namespace

TEST(MakeUtcTime, KnownDates)
{
    EXPECT_EQ(Utc(1970, 1, 1), 0);
    EXPECT_EQ(Utc(2000, 1, 1), 946684800);
    // 60 days after 1 January, 31 + 29, as 2000 is a leap year: 946684800 + 60 * 86400.
    EXPECT_EQ(Utc(2000, 3, 1), 951868800);
    EXPECT_EQ(Utc(2015, 6, 1, 10, 0, 0), 1433152800);
    // -1 is a proper time here, the last second before 1970. Success must be read from the
    // returned bool, which Utc() checks.
    EXPECT_EQ(Utc(1969, 12, 31, 23, 59, 59), -1);
    EXPECT_EQ(Utc(1900, 3, 1), -2203891200);  // 1900 is no leap year
}

TEST(MakeUtcTime, RejectsNullAndMonthsOutsideTheTable)
{
    std::tm fields{};
    // A value that no call here may change, so that a refusal is seen to leave the output alone.
    std::int64_t t = 7;
    EXPECT_FALSE(MakeUtcTime(nullptr, &fields));
    EXPECT_FALSE(MakeUtcTime(&t, nullptr));
    // 2015, a year within range, so that the month is what gets refused.
    fields.tm_year = 115;
    for (int month : {-1, 12, 1000}) {
        fields.tm_mon = month;
        EXPECT_FALSE(MakeUtcTime(&t, &fields)) << month;
    }
    EXPECT_EQ(t, 7);
}

// Fields far out of their calendar range are summed in 64 bits: the result is
// exact where the time can be turned back into fields, and refused beyond.
TEST(MakeUtcTime, ExtremeFieldsGiveExactTimesOrARefusal)
{
    constexpr int Max = std::numeric_limits<int>::max();
    constexpr int Min = std::numeric_limits<int>::min();
    // In 64 bits, as are the casts in the table, because the products would overflow an int.
    const std::int64_t d = 86400;
    // The month stays 0, so a row counts from 1 January of its year, and tm_year 70 is 1970. Day 1
    // is second 0, so day n lies n - 1 days later, and day 32 gives 31 * 86400.
    const struct {
        int year; // tm_year
        int day;
        int hour;
        int minute;
        int second;
        bool accepted;
        std::int64_t expected;
    } cases[] = {
        {70, Max, 0, 0, 0, true, (static_cast<std::int64_t>(Max) - 1) * d},
        {70, Min, 0, 0, 0, true, (static_cast<std::int64_t>(Min) - 1) * d},
        {70, 1, Max, Max, Max, true,
         static_cast<std::int64_t>(Max) * 3600 + static_cast<std::int64_t>(Max) * 60 + Max},
        {70, 1, Min, Min, Min, true,
         static_cast<std::int64_t>(Min) * 3600 + static_cast<std::int64_t>(Min) * 60 + Min},
        {70, 32, 0, 0, 0, true, 31 * d},  // day 32 of January is 1 February
        {Max, 1, 0, 0, 0, false, 0},
        {Min, 1, 0, 0, 0, false, 0},
        {Max, Max, Max, Max, Max, false, 0},
        {Min, Min, Min, Min, Min, false, 0},
    };
    for (const auto& c : cases) {
        std::tm fields{};
        fields.tm_year = c.year;
        fields.tm_mday = c.day;
        fields.tm_hour = c.hour;
        fields.tm_min = c.minute;
        fields.tm_sec = c.second;
        std::int64_t t = 7;
        EXPECT_EQ(MakeUtcTime(&t, &fields), c.accepted) << c.year << " " << c.day << " " << c.hour;
        EXPECT_EQ(t, c.accepted ? c.expected : 7) << c.year << " " << c.day << " " << c.hour;
        if (c.accepted) {
            // A time that is accepted must also be one that UtcTimeToTm can turn back into fields.
            std::tm back{};
            EXPECT_TRUE(UtcTimeToTm(&back, &t));
        }
    }
}

TEST(UtcTimeToTm, AgreesWithTheCLibraryBeforeAndAfter1970)
{
    // Many samples lie at the edge of a day. -86400 is the start of 31 December 1969 and -86401
    // the last second of the 30th, where a division that rounds towards zero would pick the wrong
    // day. 951782400 and 951868799 are the first and last second of 29 February 2000.
    const std::int64_t samples[] = {0,          -1,          1,           59,          86399,       86400,
                                    -86400,     -86401,      951782400,   951868799,   946684800,
                                    1433152800, -2203891200, -2208988800, 4102444800,  253402300799,
                                    -62167219200, 1709164800 /* 2024-02-29 */, -14182940 /* 1969-07-20 */};
    for (const std::int64_t t : samples) {
        std::tm ours{};
        ASSERT_TRUE(UtcTimeToTm(&ours, &t)) << t;
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm theirs{};
        // gmtime_r takes the time first and the fields second, the reverse of UtcTimeToTm.
        ASSERT_NE(gmtime_r(&tt, &theirs), nullptr);
        EXPECT_EQ(ours.tm_year, theirs.tm_year) << t;
        EXPECT_EQ(ours.tm_mon, theirs.tm_mon) << t;
        EXPECT_EQ(ours.tm_mday, theirs.tm_mday) << t;
        EXPECT_EQ(ours.tm_hour, theirs.tm_hour) << t;
        EXPECT_EQ(ours.tm_min, theirs.tm_min) << t;
        EXPECT_EQ(ours.tm_sec, theirs.tm_sec) << t;
        // Weekdays count from Sunday as 0 and days of the year from 0, so time 0, a Thursday,
        // gives 4 and 0.
        EXPECT_EQ(ours.tm_wday, theirs.tm_wday) << t;
        EXPECT_EQ(ours.tm_yday, theirs.tm_yday) << t;
    }
    const std::int64_t t = 0;
    std::tm fields{};
    EXPECT_FALSE(UtcTimeToTm(nullptr, &t));
    EXPECT_FALSE(UtcTimeToTm(&fields, nullptr));
}

TEST(FormatIso8601Time, WritesEveryTimeFourDigitYearsCanHold)
{
    EXPECT_EQ(FormatIso8601Time(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(FormatIso8601Time(1433152800), "2015-06-01T10:00:00Z");
    EXPECT_EQ(FormatIso8601Time(951868799), "2000-02-29T23:59:59Z");
    // Before 1970 too: these are valid times, not "no time".
    EXPECT_EQ(FormatIso8601Time(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(FormatIso8601Time(-14182940), "1969-07-20T20:17:40Z");
    EXPECT_EQ(FormatIso8601Time(-62167219200), "0000-01-01T00:00:00Z");
    // The last second with a four-digit year. One more would be the year 10000 and gives an empty
    // text below.
    EXPECT_EQ(FormatIso8601Time(253402300799), "9999-12-31T23:59:59Z");
    // Beyond what the text form holds.
    EXPECT_EQ(FormatIso8601Time(253402300800), "");
    // One second before the year 0000 begins, which four digits without a sign cannot express.
    EXPECT_EQ(FormatIso8601Time(-62167219201), "");
    EXPECT_EQ(FormatIso8601Time(INT64_MAX), "");
    EXPECT_EQ(FormatIso8601Time(INT64_MIN), "");

    std::string text = "x";
    EXPECT_TRUE(AppendIso8601Time(text, 1433152800));
    EXPECT_EQ(text, "x2015-06-01T10:00:00Z");
    // On a refusal the text stays as it was, with no half-written time at its end.
    EXPECT_FALSE(AppendIso8601Time(text, INT64_MAX));
    EXPECT_EQ(text, "x2015-06-01T10:00:00Z");
}

TEST(ParseIso8601Time, ReadsZonesFractionsAndSurroundingText)
{
    const std::int64_t ten = 1433152800;  // 2015-06-01T10:00:00Z
    // The zone is subtracted to get UTC: 12:00 at +02:00 and 08:00 at -02:00 are both 10:00.
    // Without a zone the time is taken as UTC. Fractions are cut off, so .750 adds nothing. An
    // incomplete zone is ignored as far as it is incomplete: "+02:3" counts as two hours, "+2" as
    // none. Second 60 runs on into the next day, 14 hours after 10:00.
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"2015-06-01T10:00:00Z", ten},
        {"2015-06-01T10:00:00", ten},
        {"2015-06-01T10:00:00.750Z", ten},
        {"2015-06-01T10:00:00.", ten},
        {"2015-06-01T12:00:00+02:00", ten},
        {"2015-06-01T08:00:00-02:00", ten},
        {"2015-06-01T12:00:00+0200", ten},
        {"2015-06-01T12:00:00+02", ten},
        {"2015-06-01T08:00:00-0200", ten},
        {"2015-06-01T12:30:00+02:30", ten},
        {"2015-06-01T12:00:00.5+02:00", ten},
        {"2015-06-01T12:00:00+02:3", ten},   // the minutes need two digits
        {"2015-06-01T10:00:00+2", ten},      // so do the hours: no zone
        {"  2015-06-01T10:00:00Z", ten},
        {"at 2015-06-01T12:00:00+0200 sharp", ten},
        {"2015-06-01T10:00:00Z and more", ten},
        {"1969-07-20T20:17:40Z", -14182940},
        {"2016-02-29T00:00:00Z", 1456704000},
        {"2015-06-01T23:59:60Z", ten + 14 * 3600},  // a leap second
        {"", 0},
        {"1.6.2015", 0},
        {"2015-06-01 10:00:00Z", 0},
        {"2015-6-01T10:00:00Z", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIso8601Time(c.text), c.expected) << c.text;
        // The same with text in front, which takes the other path of the reader.
        const std::string prefixed = std::string("x ") + c.text;
        EXPECT_EQ(ParseIso8601Time(prefixed), c.expected) << prefixed;
    }
}

TEST(ParseIso8601Time, FieldsOutOfRangeGiveNoTime)
{
    // Each text has one field out of range. Second 61 is refused though 60 is read, and 29
    // February depends on the year. A zone with complete digits but too large a value refuses the
    // whole time, while an incomplete one is merely ignored.
    for (const char* text : {"2015-13-01T10:00:00Z", "2015-00-01T10:00:00Z", "2015-99-01T10:00:00Z",
                             "2015-06-00T10:00:00Z", "2015-06-31T10:00:00Z", "2015-02-29T10:00:00Z",
                             "1900-02-29T10:00:00Z", "2015-06-01T24:00:00Z", "2015-06-01T10:60:00Z",
                             "2015-06-01T10:00:61Z", "2015-06-01T10:00:00+24:00", "2015-06-01T10:00:00+02:60"}) {
        EXPECT_EQ(ParseIso8601Time(text), 0) << text;
        EXPECT_EQ(ParseIso8601Time(std::string("x") + text), 0) << text;
    }
}

// "0000-01-01T00:30:00+01:00" used to read as a time in year -1, which the
// writer cannot write: it was dropped on the next save without a word. A
// time is read only where it can be written again.
TEST(ParseIso8601Time, TakesOnlyTimesTheTextFormHolds)
{
    // The limits apply after the zone: 00:30 at +01:00 on the first day of year 0 is 23:30 of the
    // year before and is refused, while 01:00 at +01:00 is exactly the first second and is taken.
    // At the other end, second 60 would already be in the year 10000.
    const struct {
        const char* text;
        const char* written;  // null: no time
    } cases[] = {
        {"0000-01-01T00:30:00+01:00", nullptr},
        {"0000-01-01T00:00:00+00:01", nullptr},
        {"9999-12-31T23:30:00-01:00", nullptr},
        {"9999-12-31T23:59:60Z", nullptr},
        {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
        {"0000-01-01T01:00:00+01:00", "0000-01-01T00:00:00Z"},
        {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
        {"9999-12-31T22:59:59-01:00", "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) {
        for (const std::string& text : {std::string(c.text), std::string("x ") + c.text}) {
            const std::int64_t t = ParseIso8601Time(text);
            // A result of 0 is turned into an empty text first, as the writer would give
            // 1970-01-01T00:00:00Z for it.
            EXPECT_EQ(t == 0 ? std::string() : FormatIso8601Time(t), c.written ? c.written : "") << text;
        }
    }
}

TEST(ParseIso8601Time, ReadsWhatFormatWrites)
{
    // 0 is not among the values, since it would compare equal even if nothing had been read.
    for (const std::int64_t t : {std::int64_t{1}, std::int64_t{-1}, std::int64_t{1433152800},
                                 std::int64_t{-2203891200}, std::int64_t{253402300799}}) {
        EXPECT_EQ(ParseIso8601Time(FormatIso8601Time(t)), t) << t;
    }
}

// Reading with the day of the last time gives what reading alone gives, in
// any order of days, also for fields out of range and the last second.
TEST(ParseIso8601Time, WithTheDayOfTheLastTimeReadsAlike)
{
    // Several texts share a day, with times both good and out of range, so the remembered day gets
    // used. The impossible 2015-02-29 comes twice in a row: a refused day must not count as known
    // the second time.
    const char* const texts[] = {
        "2015-06-01T10:00:00Z", "2015-06-01T23:59:59Z", "2015-06-01T24:00:00Z", "2015-06-01T10:60:00Z",
        "2015-06-01T10:00:60Z", "2015-06-01T10:00:61Z", "2015-06-02T00:00:00Z", "2015-06-01T00:00:00Z",
        "2015-02-29T10:00:00Z", "2015-02-29T11:00:00Z", "2016-02-29T10:00:00Z", "2015-13-01T10:00:00Z",
        "2015-06-01T10:00:00+01:00", "2015-06-01T10:00:00.5Z", "2015-06-01T1a:00:00Z", "2015-06-01 10:00:00Z",
        "x2015-06-01T10:00:00Z", "2015-06-01T10:00:00", "9999-12-31T23:59:59Z", "9999-12-31T23:59:60Z",
        "0000-01-01T00:00:00Z", "1970-01-01T00:00:00Z", "1970-01-01T00:00:01Z", "1969-12-31T23:59:59Z",
        "2015-06-01T10:00:00z", "2015-06-01T10:00:00Z", "",
    };
    Iso8601Day day;
    // The same day object runs through both passes, so the second starts with what the first left
    // behind.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* text : texts)
            EXPECT_EQ(ParseIso8601Time(text, day), ParseIso8601Time(text)) << text;
    }
}

TEST(LapNotes, DistanceAndDurationLines)
{
    std::wstring note;
    AppendDistanceNote(note, 1234.4);
    EXPECT_EQ(note, L"Distance: 1234m");
    // The half metre is not rounded up to 1. A line break comes only between notes, so the first
    // has none before it.
    AppendDistanceNote(note, 0.5);
    EXPECT_EQ(note, L"Distance: 1234m\nDistance: 0m");

    std::wstring duration;
    // 3725.5 s are 3600 + 2 * 60 + 5.5, hence 01:02:05.500.
    AppendDurationNote(duration, 3725.5, L"TotalTime");
    EXPECT_EQ(duration, L"TotalTime: 3725.500s = 01:02:05.500");
    AppendDurationNote(duration, 59.999, L"Lap");
    EXPECT_EQ(duration, L"TotalTime: 3725.500s = 01:02:05.500\nLap: 59.999s = 00:00:59.999");
    std::wstring longOne;
    // 360000 s are 100 hours. The hours grow to three digits and do not turn into days.
    AppendDurationNote(longOne, 360000.25, L"T");
    EXPECT_EQ(longOne, L"T: 360000.250s = 100:00:00.250");
}
