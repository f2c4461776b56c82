/*
 * Builds small NMEA logs in a scratch folder, has FilterNmea probe, import or export them, and
 * compares the resulting points, error numbers and files. Framed turns a sentence body into a
 * whole sentence; Rmc, Gga and Zda build on it, so a case reads as a sum of sentences in logging
 * order. Points flattens imported content into comparable values, and ExpectPoints runs a table of
 * logs through a fresh filter each and checks those values. The cases about dates depend on
 * sentence order, since a GGA carries a time of day but no date.
 */
#include "support/filters/core/FilterFiles.h"
#include "support/filters/core/PointsOffGlobe.h"

#include "filters/core/FilterTime.h"
#include "filters/nmea/FilterNmea.h"
#include "geo/model/ProjectContent.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// The checksum is the XOR of the characters between "$" and "*", both excluded, written as two
// hexadecimal digits. The body must therefore come without its "$", and an empty body gives 00.
std::string Framed(std::string_view body)
{
    unsigned checksum = 0;
    // The cast keeps a character above 0x7F from being sign-extended, so the checksum stays within
    // 0 to FF and fits two digits.
    for (const char c : body)
        checksum ^= static_cast<unsigned char>(c);
    // Two digits and the terminating zero that snprintf writes; a smaller array would cut off the
    // second digit.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", checksum);
    return "$" + std::string(body) + "*" + digits + "\r\n";
}

// An RMC has a date but no altitude, so a point made from it alone is expected with NoValue as
// elevation. The date is ddmmyy, and the default 010615 is the day of T0: Rmc("100000",
// "4700.000") stands for T0 itself. Status is A, and the longitude is fixed at 8 degrees east. An
// empty latitude makes a sentence without a position.
std::string Rmc(std::string_view time, std::string_view lat, std::string_view date = "010615")
{
    return Framed("GPRMC," + std::string(time) + ",A," + std::string(lat) + ",N,00800.000,E,0.0,0.0," +
                  std::string(date) + ",,");
}

// A GGA has an altitude but no date, so its point needs an RMC of the same second or a ZDA to get
// a full time. The arguments are text, so a case can leave a field empty or give a fraction of a
// second.
std::string Gga(std::string_view time, std::string_view lat, std::string_view altitude)
{
    return Framed("GPGGA," + std::string(time) + "," + std::string(lat) + ",N,00800.000,E,1,08,0.9," +
                  std::string(altitude) + ",M,46.9,M,,");
}

// Day, month and the four-digit year are separate fields, unlike the ddmmyy of an RMC. That lets
// the cases reach the year 9999, which a two-digit year could not name.
std::string Zda(std::string_view time, std::string_view day, std::string_view month, std::string_view year)
{
    return Framed("GPZDA," + std::string(time) + "," + std::string(day) + "," + std::string(month) + "," +
                  std::string(year) + ",00,00");
}

// The text as UTF-16 with a byte-order mark, little-endian.
std::string Utf16(const std::string& text)
{
    std::string bytes = "\xFF\xFE";
    // The low byte comes first and the high byte is zero, which is right for the ASCII text of the
    // sentences only. The braces make a string of two characters; parentheses would ask for a
    // string of c zero bytes.
    for (const char c : text)
        bytes += std::string{c, '\0'};
    return bytes;
}

std::string WithoutLineEnd(const std::string& line)
{
    // Takes off the CR and LF that Framed appends, so it must be given a line that ends with both.
    return line.substr(0, line.size() - 2);
}

// What a case compares of a track point. The longitude is left out because the sentence builders
// write the same one everywhere. Equality is exact for the doubles too, so latitudes have to be
// rounded before they get here, and elevations must be numbers that are read back exactly, such as
// 400.5.
struct Point {
    double lat;
    std::int64_t time;
    double elevation;
    bool operator==(const Point&) const = default;
};

// Lets a failed EXPECT_EQ print the points as numbers; googletest would otherwise show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "{" << p.lat << ", " << p.time << ", " << p.elevation << "}";
}

// Joins the points of the tracks and segments in their order, so the result says nothing about how
// they were divided. A test that cares about that has to count tracks and segments itself.
std::vector<Point> Points(const ProjectContent& content)
{
    std::vector<Point> points;
    for (const Track* track : content.tracks) {
        for (const TrkSeg* segment : *track) {
            // Minutes rarely give a round number of degrees: 4704.000 is 47 + 4/60 = 47.0666...,
            // which becomes 47.066667. Dividing a whole number by 1e6 yields the double nearest to
            // that decimal, the same one the literal in a case stands for, so the exact comparison
            // works.
            for (const Waypoint* p : *segment)
                points.push_back({std::round(p->lat * 1e6) / 1e6, p->time, p->elevation});
        }
    }
    return points;
}

constexpr std::int64_t T0 = 1433152800;  // 2015-06-01T10:00:00Z
// A multiple of 86400, so what is added to it reads directly as a time of day: NewYear + 86399 is
// 23:59:59 of the same day, and NewYear - 1 is the last second of 2019.
constexpr std::int64_t NewYear = 1577836800;  // 2020-01-01T00:00:00Z

// A log and the points of its track.
struct DatedLog {
    const char* what;
    std::string log;
    std::vector<Point> points;
};

// The function returns void because ASSERT_TRUE needs that. A failed import leaves this function,
// so the remaining cases of the table are not run, while wrong points only mark the case as failed
// and the loop goes on.
void ExpectPoints(const std::vector<DatedLog>& cases)
{
    kvtest::FilterDir dir;
    for (const DatedLog& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("dated.log", c.log);
        // A new filter and new content per case keep dates and points of one log out of the next,
        // though the file name is reused.
        FilterNmea filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile("dated.log").c_str(), &content));
        EXPECT_EQ(Points(content), c.points);
    }
}

} // namespace

// An RMC and a GGA with the same time of day make one point, in either order: the RMC gives the
// date and the GGA the elevation. Times are compared with their fraction but stored in whole
// seconds, so 100000.0 and 100000.5 are two points that both have time T0. A point without a date
// gets time 0. In the case with LF only, the GGA at 000000 stays at 0, as the RMC one second
// earlier does not lend it its date.
TEST(NmeaLog, OnePointPerTimeOfDay)
{
    // Carries a fixed 00 as checksum. Were it accepted, a point at 47.016667 would appear between
    // the first and the second expected one.
    const std::string bad = "$GPRMC,100001,A,4701.000,N,00800.000,E,0.0,0.0,010615,,*00\r\n";
    struct Case {
        const char* what;
        std::string log;
        std::vector<Point> points;
    } cases[] = {
        {"RMC then GGA of the same second", Rmc("100000", "4700.000") + Gga("100000", "4700.000", "400.5"),
         {{47, T0, 400.5}}},
        {"GGA then RMC of the same second", Gga("100000", "4700.000", "400.5") + Rmc("100000", "4700.000"),
         {{47, T0, 400.5}}},
        {"fractions of a second are times of their own",
         Rmc("100000.0", "4700.000") + Rmc("100000.5", "4700.600") + Gga("100000.5", "4700.600", "3"),
         {{47, T0, NoValue}, {47.01, T0, 3}}},
        {"no time: a point per sentence", Gga("", "4700.000", "1") + Gga("", "4700.000", "2"),
         {{47, 0, 1}, {47, 0, 2}}},
        {"a damaged sentence in the middle is passed over",
         Rmc("100000", "4700.000") + bad + "$GPRMC,100002,A,47" + Rmc("100003", "4703.000") + "\x01\x02garbage\n" +
             Rmc("100004", "4704.000"),
         {{47, T0, NoValue}, {47.05, T0 + 3, NoValue}, {47.066667, T0 + 4, NoValue}}},
        {"a sentence without position adds nothing", Rmc("100000", "") + Gga("100000", "4700.000", "5"),
         {{47, 0, 5}}},
        {"LF only and a last line without its end", "\n" + WithoutLineEnd(Rmc("235959", "4700.000", "311299")) + "\n" +
                                                        WithoutLineEnd(Gga("000000", "4700.000", "7")),
         {{47, 946684799, NoValue}, {47, 0, 7}}},
        {"midnight of the last day of a year",
         Rmc("235959", "4700.000", "311299") + Rmc("000000", "4700.600", "010100") +
             Gga("000000", "4700.600", "12.5"),
         {{47, 946684799, NoValue}, {47.01, 946684800, 12.5}}},
        {"nothing usable", "$GPGSV,1*00\r\n" + Framed("GPGSV,1,1,00"), {}},
    };
    kvtest::FilterDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = dir.WideFile("case.log");
        dir.Write("case.log", c.log);
        FilterNmea filter;
        ProjectContent content;
        // A log without a usable sentence still imports with success; it just brings no points.
        ASSERT_TRUE(filter.Import(path.c_str(), &content));
        EXPECT_EQ(Points(content), c.points);
        // No points must mean no track at all, not an empty one.
        EXPECT_EQ(content.tracks.size(), c.points.empty() ? 0u : 1u);
        if (!content.tracks.empty()) {
            // Neither damage in the middle nor a change of the year splits the track into
            // segments.
            EXPECT_EQ(content.tracks[0]->size(), 1u);
            EXPECT_EQ(content.tracks[0]->name.substr(0, 3), L"LOG");
        }
    }
}

// A log of GGA sentences has its date in ZDA sentences only: every point
// takes the day of the ZDA before it, the points before the first ZDA that
// of the first, counted backwards; a time of day that goes back by more than
// a few minutes has passed midnight. Where an RMC gives the date, that date
// stays. No point is dated beyond 9999-12-31, the last day a time is written
// for.
TEST(NmeaLog, GgaPointsTakeTheDateOfTheZdaSentences)
{
    // In the first case 23:59:59 is followed by 00:00:00, a step back of almost a day, so the day
    // after the ZDA's 31 December begins and the point is at NewYear. In the case where the date
    // of an RMC stays, the ZDA says 2 June while the RMC said 1 June: the first point keeps T0,
    // and only the next one moves to T0 + 86401. In the last two cases the second point would fall
    // just past LastIso8601Time, and so it gets 0, as if it had no date.
    ExpectPoints({
        {"over midnight, the points before the first ZDA included",
         Gga("235958", "4700.000", "1") + Gga("235959", "4700.600", "2") + Zda("235959.5", "31", "12", "2019") +
             Gga("000000", "4701.200", "3") + Gga("000001", "4701.800", "4") + Zda("000002", "01", "01", "2020") +
             Gga("000002", "4702.400", "5"),
         {{47, NewYear - 2, 1}, {47.01, NewYear - 1, 2}, {47.02, NewYear, 3}, {47.03, NewYear + 1, 4},
          {47.04, NewYear + 2, 5}}},
        {"midnight passed before the first ZDA",
         Gga("235959", "4700.000", "1") + Gga("000000.5", "4700.600", "2") + Zda("000001", "02", "01", "2020") +
             Gga("000001", "4701.200", "3"),
         {{47, NewYear + 86399, 1}, {47.01, NewYear + 86400, 2}, {47.02, NewYear + 86401, 3}}},
        {"a ZDA whose checksum is wrong dates nothing",
         Gga("100000", "4700.000", "1") + "$GPZDA,100001,01,06,2015,00,00*00\r\n" + Gga("100002", "4700.600", "2"),
         {{47, 0, 1}, {47.01, 0, 2}}},
        {"a ZDA without a date dates nothing",
         Gga("100000", "4700.000", "1") + Framed("GPZDA,100001,,,,,"), {{47, 0, 1}}},
        {"the date of an RMC stays",
         Rmc("100000", "4700.000") + Gga("100000", "4700.000", "400.5") + Zda("100001", "02", "06", "2015") +
             Gga("100001", "4700.600", "3"),
         {{47, T0, 400.5}, {47.01, T0 + 86400 + 1, 3}}},
        {"the RMC of a point's second gives its date",
         Zda("100000", "02", "06", "2015") + Gga("100001", "4700.000", "3") + Rmc("100001", "4700.000"),
         {{47, T0 + 1, 3}}},
        {"a GGA dated by the RMC of its second, then one waiting for the ZDA",
         Gga("100000", "4700.000", "1") + Rmc("100000", "4700.000") + Gga("100001", "4700.600", "2") +
             Zda("100002", "02", "06", "2015"),
         {{47, T0, 1}, {47.01, T0 + 86400 + 1, 2}}},
        {"midnight after the last day of the year 9999",
         Zda("235959", "31", "12", "9999") + Gga("235959", "4700.000", "1") + Gga("000000", "4700.600", "2"),
         {{47, LastIso8601Time, 1}, {47.01, 0, 2}}},
        {"a leap second at the end of the year 9999",
         Gga("235959", "4700.000", "1") + Zda("235960", "31", "12", "9999") + Gga("235960", "4700.600", "2"),
         {{47, LastIso8601Time, 1}, {47.01, 0, 2}}},
    });
}

// Receivers write sentences out of order: a ZDA with the next second before
// the GGA of its own, or a GGA a second late. A step back of a few seconds
// keeps the day, before the first ZDA and after it, and a step forward
// across midnight goes back to the day before; only a step back of more
// than ten minutes is a midnight.
TEST(NmeaLog, SentencesOutOfOrderKeepTheirDay)
{
    // The cases pin both limits of the rule. Take the step on the clock from one point to the next
    // in seconds: below -600 it is the next day, from 85800 (a day less ten minutes) upwards it is
    // the day before, and in between the day stays. 23:59:59 after 00:00:00 is a step of +86399,
    // read as one second back. 00:05:00 to 23:55:00 is exactly 85800 and gives NewYear - 300,
    // whereas 23:54:59 is 85799 and gives NewYear + 86099.
    ExpectPoints({
        {"each ZDA a second ahead of its GGA",
         Zda("100001", "01", "06", "2015") + Gga("100000", "4700.000", "1") + Zda("100002", "01", "06", "2015") +
             Gga("100001", "4700.600", "2") + Zda("100003", "01", "06", "2015") + Gga("100002", "4701.200", "3"),
         {{47, T0, 1}, {47.01, T0 + 1, 2}, {47.02, T0 + 2, 3}}},
        {"one GGA out of order",
         Zda("100000", "01", "06", "2015") + Gga("100000", "4700.000", "1") + Gga("100002", "4700.600", "2") +
             Gga("100001", "4701.200", "3") + Gga("100003", "4701.800", "4"),
         {{47, T0, 1}, {47.01, T0 + 2, 2}, {47.02, T0 + 1, 3}, {47.03, T0 + 3, 4}}},
        {"one GGA out of order before the first ZDA",
         Gga("100000", "4700.000", "1") + Gga("100002", "4700.600", "2") + Gga("100001", "4701.200", "3") +
             Zda("100003", "01", "06", "2015") + Gga("100003", "4701.800", "4"),
         {{47, T0, 1}, {47.01, T0 + 2, 2}, {47.02, T0 + 1, 3}, {47.03, T0 + 3, 4}}},
        {"a GGA a second ahead of the first ZDA",
         Gga("100001", "4700.000", "1") + Zda("100000", "01", "06", "2015") + Gga("100002", "4700.600", "2"),
         {{47, T0 + 1, 1}, {47.01, T0 + 2, 2}}},
        {"out of order behind a midnight before the first ZDA",
         Gga("235959", "4700.000", "1") + Gga("000001", "4700.600", "2") + Gga("000000", "4701.200", "3") +
             Zda("000002", "01", "01", "2020") + Gga("000002", "4701.800", "4"),
         {{47, NewYear - 1, 1}, {47.01, NewYear + 1, 2}, {47.02, NewYear, 3}, {47.03, NewYear + 2, 4}}},
        {"out of order behind a midnight after a ZDA",
         Zda("235958", "31", "12", "2019") + Gga("235958", "4700.000", "1") + Gga("000001", "4700.600", "2") +
             Gga("000000", "4701.200", "3") + Gga("000002", "4701.800", "4"),
         {{47, NewYear - 2, 1}, {47.01, NewYear + 1, 2}, {47.02, NewYear, 3}, {47.03, NewYear + 2, 4}}},
        {"a ZDA a second ahead at midnight",
         Zda("000000", "01", "01", "2020") + Gga("235959", "4700.000", "1") + Zda("000001", "01", "01", "2020") +
             Gga("000000", "4700.600", "2"),
         {{47, NewYear - 1, 1}, {47.01, NewYear, 2}}},
        {"one GGA out of order across midnight after a ZDA",
         Zda("235958", "31", "12", "2019") + Gga("235958", "4700.000", "1") + Gga("000000", "4700.600", "2") +
             Gga("235959", "4701.200", "3") + Gga("000001", "4701.800", "4"),
         {{47, NewYear - 2, 1}, {47.01, NewYear, 2}, {47.02, NewYear - 1, 3}, {47.03, NewYear + 1, 4}}},
        {"one GGA out of order across midnight before the first ZDA",
         Gga("235958", "4700.000", "1") + Gga("000000", "4700.600", "2") + Gga("235959", "4701.200", "3") +
             Gga("000001", "4701.800", "4") + Zda("000002", "01", "01", "2020"),
         {{47, NewYear - 2, 1}, {47.01, NewYear, 2}, {47.02, NewYear - 1, 3}, {47.03, NewYear + 1, 4}}},
        // 12:10:00 back to 12:00:00 is ten minutes, to 11:59:59 more.
        {"ten minutes back is no midnight, a second more is",
         Zda("120000", "31", "12", "2019") + Gga("121000", "4700.000", "1") + Gga("120000", "4700.600", "2") +
             Gga("121000", "4701.200", "3") + Gga("115959", "4701.800", "4"),
         {{47, NewYear - 42600, 1}, {47.01, NewYear - 43200, 2}, {47.02, NewYear - 42600, 3},
          {47.03, NewYear + 43199, 4}}},
        {"the same before the first ZDA",
         Gga("121000", "4700.000", "1") + Gga("120000", "4700.600", "2") + Gga("121000", "4701.200", "3") +
             Gga("115959", "4701.800", "4") + Zda("115959", "01", "01", "2020"),
         {{47, NewYear - 42600, 1}, {47.01, NewYear - 43200, 2}, {47.02, NewYear - 42600, 3},
          {47.03, NewYear + 43199, 4}}},
        // 00:05:00 back to 23:55:00 across midnight is ten minutes; forward
        // to 23:54:59 it is a gap of the same day.
        {"ten minutes back across midnight is the day before, a second more is a gap",
         Zda("000500", "01", "01", "2020") + Gga("000500", "4700.000", "1") + Gga("235500", "4700.600", "2") +
             Zda("000500", "01", "01", "2020") + Gga("000500", "4701.200", "3") + Gga("235459", "4701.800", "4"),
         {{47, NewYear + 300, 1}, {47.01, NewYear - 300, 2}, {47.02, NewYear + 300, 3},
          {47.03, NewYear + 86099, 4}}},
        {"the same before the first ZDA",
         Gga("000500", "4700.000", "1") + Gga("235500", "4700.600", "2") + Gga("000500", "4701.200", "3") +
             Gga("235459", "4701.800", "4") + Zda("235459", "01", "01", "2020"),
         {{47, NewYear + 300, 1}, {47.01, NewYear - 300, 2}, {47.02, NewYear + 300, 3},
          {47.03, NewYear + 86099, 4}}},
    });
}

// Loggers are switched off overnight and on again in the same file, and one
// file holds a morning and an evening walk: a gap of hours forward keeps the
// day, and a step back of more than a few minutes is the next day, however
// close to half a day either is. Before the first ZDA the days are counted
// back from it alike.
TEST(NmeaLog, GapsOfHoursChangeTheDayOnlyWhereTheClockWentRound)
{
    constexpr std::int64_t H = 3600;
    constexpr std::int64_t Day = 24 * H;
    // Choosing the nearest day would fail here: 10:00 to 23:00 is 13 hours forward, but only 11
    // hours back from the day before. The expected day stays for the forward step, and 19:00:01 to
    // 08:00:00 moves on to the next day. In the last case the RMC's 5 January holds for its own
    // second only; the GGA at 210001 is dated from the ZDA again and so lies on 1 January, before
    // the point ahead of it.
    ExpectPoints({
        {"switched off overnight, the ZDA of the morning after its GGA",
         Zda("190000", "01", "01", "2020") + Gga("190000", "4700.000", "1") + Gga("190001", "4700.600", "2") +
             Gga("080000", "4701.200", "3") + Zda("080000", "02", "01", "2020"),
         {{47, NewYear + 19 * H, 1}, {47.01, NewYear + 19 * H + 1, 2}, {47.02, NewYear + Day + 8 * H, 3}}},
        {"a morning and an evening walk, the evening's ZDA after its GGA",
         Gga("060000", "4700.000", "1") + Zda("060000", "01", "01", "2020") + Gga("190000", "4700.600", "2") +
             Zda("190000", "01", "01", "2020"),
         {{47, NewYear + 6 * H, 1}, {47.01, NewYear + 19 * H, 2}}},
        {"a morning and an evening walk before the first ZDA",
         Gga("060000", "4700.000", "1") + Gga("190000", "4700.600", "2") + Zda("190001", "01", "01", "2020"),
         {{47, NewYear + 6 * H, 1}, {47.01, NewYear + 19 * H, 2}}},
        {"a gap of 13 hours after a ZDA",
         Gga("100000", "4700.000", "1") + Zda("100000", "01", "01", "2020") + Gga("230000", "4700.600", "2"),
         {{47, NewYear + 10 * H, 1}, {47.01, NewYear + 23 * H, 2}}},
        // Gaps of 12 h 0 min 1 s and 11 h 59 min 59 s in turn: forward, back
        // across midnight, forward, back across midnight.
        {"gaps just over and under half a day after the first ZDA",
         Zda("060000", "01", "01", "2020") + Gga("060000", "4700.000", "1") + Gga("180001", "4700.600", "2") +
             Gga("060000", "4701.200", "3") + Gga("175959", "4701.800", "4") + Gga("060000", "4702.400", "5"),
         {{47, NewYear + 6 * H, 1}, {47.01, NewYear + 18 * H + 1, 2}, {47.02, NewYear + Day + 6 * H, 3},
          {47.03, NewYear + Day + 18 * H - 1, 4}, {47.04, NewYear + 2 * Day + 6 * H, 5}}},
        {"the same gaps before the first ZDA",
         Gga("060000", "4700.000", "1") + Gga("180001", "4700.600", "2") + Gga("060000", "4701.200", "3") +
             Gga("175959", "4701.800", "4") + Gga("060000", "4702.400", "5") + Zda("060000", "03", "01", "2020"),
         {{47, NewYear + 6 * H, 1}, {47.01, NewYear + 18 * H + 1, 2}, {47.02, NewYear + Day + 6 * H, 3},
          {47.03, NewYear + Day + 18 * H - 1, 4}, {47.04, NewYear + 2 * Day + 6 * H, 5}}},
        {"the next morning, then a GGA out of order, before the first ZDA",
         Gga("200000", "4700.000", "1") + Gga("070000", "4700.600", "2") + Gga("070002", "4701.200", "3") +
             Gga("070001", "4701.800", "4") + Zda("070002", "02", "01", "2020"),
         {{47, NewYear + 20 * H, 1}, {47.01, NewYear + Day + 7 * H, 2}, {47.02, NewYear + Day + 7 * H + 2, 3},
          {47.03, NewYear + Day + 7 * H + 1, 4}}},
        {"an RMC's date stands beside a gap",
         Zda("080000", "01", "01", "2020") + Gga("080000", "4700.000", "1") + Rmc("210000", "4700.600", "050120") +
             Gga("210000", "4700.600", "2") + Gga("210001", "4701.200", "3"),
         {{47, NewYear + 8 * H, 1}, {47.01, NewYear + 4 * Day + 21 * H, 2}, {47.02, NewYear + 21 * H + 1, 3}}},
    });
}

// Seeded random logs of GGA sentences: runs of points a few seconds apart,
// some neighbours swapped, with gaps of a minute to 23 h 40 min between the
// runs (some runs start seconds before midnight), dated by a ZDA at every
// point (ahead of its GGA or after it, for the same or the next second), at
// every tenth point, or once (at the first, middle or last point). Every
// point gets the time it was made for.
TEST(NmeaLog, RandomLogsWithGapsGetTheTimesTheyWereMadeFor)
{
    // A fixed seed gives the same logs on each run with the same standard library, so a failing
    // log number can be looked at again.
    std::mt19937 random(115);
    // Both ends are included: whole(0, 3) == 0 is true once in four draws on average.
    const auto whole = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    // Cuts hh, mm and ss out of the ISO text. Sentences therefore have whole seconds here.
    const auto timeOfDay = [](std::int64_t time) {
        const std::string iso = FormatIso8601Time(time);  // YYYY-MM-DDThh:mm:ssZ
        return iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2);
    };
    const auto zda = [&timeOfDay](std::int64_t time) {
        const std::string iso = FormatIso8601Time(time);
        return Zda(timeOfDay(time), iso.substr(8, 2), iso.substr(5, 2), iso.substr(0, 4));
    };
    // The order and number of the names matter to the cast below, which draws a number from 0 to
    // 5. A new way of dating needs a higher upper bound there and a branch in the switch.
    enum class Dating { EveryPointAhead, EveryPointAfter, EveryTenth, First, Middle, Last };
    kvtest::FilterDir dir;
    for (int n = 0; n < 300; ++n) {
        // The times, run by run.
        std::vector<std::int64_t> times;
        // An entry is false for the last point of a run, so a swap never reaches over a gap.
        // Logging such a pair in reverse would be a step back of a minute or more, which the day
        // rule could take for a midnight.
        std::vector<bool> swappable;  // with the next point: a few seconds apart
        // The start lies anywhere within two days, so runs begin at any time of day and midnights
        // fall at different places in the log.
        std::int64_t time = NewYear + whole(0, 2 * 86400);
        for (std::int64_t runs = whole(1, 6); runs > 0; --runs) {
            for (std::int64_t points = whole(1, 12); points > 0; --points) {
                times.push_back(time);
                swappable.push_back(points > 1);
                // Within a run the next point follows after 1 to 5 seconds; only the last point of
                // a run goes on to draw a gap.
                if (points > 1) {
                    time += whole(1, 5);
                    continue;
                }
                // Every fourth run after a gap starts a few seconds before
                // midnight, so that neighbours are swapped across it.
                constexpr std::int64_t LongestGap = 23 * 3600 + 40 * 60;
                // Seconds to a moment 1 to 20 seconds before the next midnight. From 19:00:00
                // (68400) with a draw of 10 it is 86400 - 68400 - 10 = 17990, which leads to
                // 23:59:50. Close to midnight the result can be small or negative, hence the lower
                // bound of 60 in the next condition.
                const std::int64_t beforeMidnight = 86400 - time % 86400 - whole(1, 20);
                const bool toMidnight = whole(0, 3) == 0 && beforeMidnight >= 60 && beforeMidnight <= LongestGap;
                // A gap is at most 85200 seconds. That is short of the 85800 from which a step
                // forward counts as a small step back, and a gap over midnight shows as a step
                // back of at least 20 minutes, beyond the ten that keep the day. The few seconds
                // added by swapped neighbours do not use up this margin. A longer gap could not be
                // told from sentences out of order.
                time += toMidnight ? beforeMidnight : whole(60, LongestGap);
            }
        }
        // The order they are logged in: disjoint neighbours swapped.
        std::vector<std::size_t> order(times.size());
        // Entries are indices into times, so the logged order can change while each index still
        // names the time its point was made for.
        std::iota(order.begin(), order.end(), std::size_t{0});
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            if (swappable[i] && whole(0, 3) == 0) {
                std::swap(order[i], order[i + 1]);
                // Steps past the point just moved, so no point is moved twice: 0, 1, 2 may become
                // 1, 0, 2 but not 1, 2, 0. Steps back in the log stay at 5 seconds or less.
                ++i;
            }
        }
        const auto dating = static_cast<Dating>(whole(0, 5));
        std::string log;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::int64_t t = times[order[k]];
            // The altitude carries the index of the point's time, which ties each point read back
            // to the time it was made for, wherever it stood in the log.
            const std::string gga = Gga(timeOfDay(t), "4700.000", std::to_string(order[k]));
            // With one second added, the ZDA of a point at 23:59:59 already names 00:00:00 of the
            // next day; the point must still get the day before.
            const std::string date = zda(t + whole(0, 1));
            switch (dating) {
            case Dating::EveryPointAhead: log += date + gga; break;
            case Dating::EveryPointAfter: log += gga + date; break;
            // Starts with the first point, then the eleventh and so on, so even a short log holds
            // a ZDA.
            case Dating::EveryTenth: log += k % 10 == 0 ? gga + date : gga; break;
            case Dating::First: log += k == 0 ? gga + date : gga; break;
            // A log has at least one point, so half the size is a valid index; for a single point
            // it is 0.
            case Dating::Middle: log += k == order.size() / 2 ? gga + date : gga; break;
            case Dating::Last: log += k + 1 == order.size() ? gga + date : gga; break;
            }
        }
        // The whole log is printed with a failure, so the case can be copied from the output.
        SCOPED_TRACE("log " + std::to_string(n) + ":\n" + log);
        dir.Write("random.log", log);
        FilterNmea filter;
        ProjectContent content;
        ASSERT_TRUE(filter.Import(dir.WideFile("random.log").c_str(), &content));
        std::vector<std::int64_t> expected;
        std::vector<std::int64_t> read;
        for (const Point& point : Points(content)) {
            read.push_back(point.time);
            // The elevation is the index written as altitude, a small whole number that a double
            // holds exactly.
            expected.push_back(times[static_cast<std::size_t>(point.elevation)]);
        }
        // The number of points is checked on its own, because a lost point would shorten both
        // lists alike and the comparison below would not notice it.
        ASSERT_EQ(read.size(), times.size());
        ASSERT_EQ(read, expected);
    }
}

// A log without a position that holds waypoint sentences is of a kind the
// filter does not read: it says so, and adds nothing. Positions among
// other sentences are read as ever.
TEST(NmeaLog, WaypointLogsAreRefusedWithTheirCause)
{
    const std::string waypoints =
        Framed("GPWPL,4807.038,N,01131.000,E,HUT") + Framed("GPWPL,4807.100,N,01131.100,E,LAKE");
    // Compared character by character with the filter's error detail, so a change of the wording
    // there has to be made here too.
    const std::wstring cause = L"The file is an NMEA log without a GGA or RMC position: it holds waypoint sentences "
                               L"(WPL), which the program does not read.";
    struct Case {
        const char* what;
        std::string log;
        std::size_t points;  // 0: refused
    } cases[] = {
        {"waypoints only", waypoints, 0},
        {"waypoints in UTF-16", Utf16(waypoints), 0},
        {"waypoints and a GGA without a position", waypoints + Gga("100000", "", ""), 0},
        {"waypoints and positions", waypoints + Gga("100000", "4700.000", "1") + Gga("100001", "4700.600", "2"), 2},
        {"positions in UTF-16", Utf16(Gga("100000", "4700.000", "1") + waypoints), 1},
    };
    kvtest::FilterDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.Write("w.log", c.log);
        const std::wstring path = dir.WideFile("w.log");
        FilterNmea filter;
        // The refused logs are still recognised as NMEA. That way the import gets to run and can
        // give the cause, instead of the file passing for an unknown format.
        EXPECT_TRUE(filter.Probe(path.c_str()));
        ProjectContent content;
        content.name = L"kept";
        // A track that was there before shows that a refused import leaves the content alone and a
        // successful one appends behind it, at index 1.
        content.tracks.Append(std::make_unique<Track>());
        const bool imported = filter.Import(path.c_str(), &content);
        EXPECT_EQ(imported, c.points > 0);
        EXPECT_EQ(content.name, L"kept");
        if (!imported) {
            // The number 6 goes together with a detail text; the logs in UTF-16 must give the same
            // text as the plain ones.
            EXPECT_EQ(filter.GetLastError(), 6);
            EXPECT_EQ(filter.GetLastErrorDetail(), cause);
            EXPECT_EQ(content.tracks.size(), 1u);
            continue;
        }
        ASSERT_EQ(content.tracks.size(), 2u);
        EXPECT_EQ(content.tracks[1]->CountPoints(), c.points);
    }
}

// The name is "LOG" and the file's modification date as yymmdd, not the date in the sentences: the
// RMC here is from 1 June 2015, yet the track is called LOG240131.
TEST(NmeaLog, TrackNamedAfterTheFileDateAndAddedToTheContent)
{
    kvtest::FilterDir dir;
    dir.Write("a.log", Rmc("100000", "4700.000"));
    const std::string path = dir.File("a.log");
    utimbuf times{};
    // The last second of a day, so that a name made from local time east of Greenwich would
    // already say 240201.
    times.actime = times.modtime = 1706745599;  // 2024-01-31 23:59:59 UTC
    ASSERT_EQ(utime(path.c_str(), &times), 0);

    ProjectContent content;
    content.name = L"kept";
    content.tracks.Append(std::make_unique<Track>());
    FilterNmea filter;
    ASSERT_TRUE(filter.Import(dir.WideFile("a.log").c_str(), &content));
    EXPECT_EQ(content.name, L"kept");
    ASSERT_EQ(content.tracks.size(), 2u);
    EXPECT_EQ(content.tracks[1]->name, L"LOG240131");

    // Null arguments are turned down without an error number, whereas a path that cannot be read
    // gives 2.
    EXPECT_FALSE(filter.Import(nullptr, &content));
    EXPECT_FALSE(filter.Import(dir.WideFile("a.log").c_str(), nullptr));
    EXPECT_EQ(filter.GetLastError(), 0);
    EXPECT_FALSE(filter.Import(dir.WideFile("missing.log").c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    // A new filter, so that the 2 comes from the empty path and is not left over from the missing
    // file.
    FilterNmea other;
    EXPECT_FALSE(other.Import(L"", &content));
    EXPECT_EQ(other.GetLastError(), 2);
    // The failed imports have appended nothing; the two tracks are the first one and the one from
    // a.log.
    EXPECT_EQ(content.tracks.size(), 2u);
}

// A log is known by its first RMC or GGA sentence. A capture that starts in
// the middle of a sentence, with a wrong checksum or with noise is one too,
// as long as such damage lies within the head of the file; behind it, the
// sentences up to the first RMC or GGA must be whole.
TEST(NmeaLog, Probe)
{
    kvtest::FilterDir dir;
    const std::string gsv = Framed("GPGSV,1,1,00");
    std::string pastHead;
    // Whole sentences are repeated until they are longer than the head, so whatever is appended to
    // pastHead begins behind it. Damage there refuses the file, while the same damage put in front
    // of pastHead does not.
    while (pastHead.size() <= FilterNmea::ProbeHead)
        pastHead += gsv;
    // The blanks show the limit: 600 of them before an RMC lie within the head and are passed
    // over, ProbeHead of them fill it, and the RMC right behind is not accepted. A GGA with empty
    // fields is enough to know a log by, since no position is asked for.
    struct Case {
        std::string log;
        bool accepted;
    } cases[] = {
        {gsv + Rmc("100000", "4700.000"), true},
        {"\n\n" + Gga("", "", ""), true},
        {"$GPRMC,100000,A,4700.000,N,00800.000,E,0.0,0.0,010615,,*00\r\n" + Rmc("100000", "4700.000"), true},
        {"$GPGGA,1200\r\n" + Gga("120001", "4700.000", "1"), true},
        {"$GPGGA,1200" + Gga("120001", "4700.000", "1"), true},
        {"A,120000,4700.000,N,00800.000,E,1,08,0.9,1,M,46.9,M,,*5C\r\n" + Gga("120001", "4700.000", "1"), true},
        {std::string(600, ' ') + Rmc("100000", "4700.000"), true},
        {"$GPGGA,1200\r\n" + pastHead + Rmc("100000", "4700.000"), true},
        {gsv, false},
        {"$GPGGA,1200\r\n" + gsv, false},
        {std::string(FilterNmea::ProbeHead, ' ') + Rmc("100000", "4700.000"), false},
        {pastHead + "$GPGGA,1200\r\n" + Rmc("100000", "4700.000"), false},
        {"<?xml version=\"1.0\"?><gpx/>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        dir.Write("p.log", c.log);
        FilterNmea filter;
        EXPECT_EQ(filter.Probe(dir.WideFile("p.log").c_str()), c.accepted)
            << c.log.substr(0, 60) << " (" << c.log.size() << " bytes)";
        // Refusing a file is an answer and not a failure, so the error number stays 0 for both
        // outcomes.
        EXPECT_EQ(filter.GetLastError(), 0);
    }
    FilterNmea filter;
    EXPECT_FALSE(filter.Probe(nullptr));
    EXPECT_FALSE(filter.Probe(dir.WideFile("missing.log").c_str()));
    // A folder exists and yet has no content to read, so it must be refused like a missing file.
    EXPECT_FALSE(filter.Probe(Utf8ToWide(dir.Path()).c_str()));
}

TEST(NmeaLog, ExportWritesTrackPointsAsRmcLines)
{
    kvtest::FilterDir dir;
    ProjectContent content;
    // Waypoints and routes are not exported. With nothing else in the content, the export succeeds
    // and leaves an empty file.
    content.waypoints.Append(std::make_unique<Waypoint>());
    auto route = std::make_unique<Route>();
    route->Append(std::make_unique<Waypoint>());
    content.routes.Append(std::move(route));
    FilterNmea filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("empty.log").c_str(), &content));
    EXPECT_EQ(kvtest::ReadFileBytes(dir.File("empty.log")), "");

    auto track = std::make_unique<Track>();
    for (int s = 0; s < 2; ++s) {
        auto segment = std::make_unique<TrkSeg>();
        auto point = std::make_unique<Waypoint>();
        point->lat = 48.1173;
        point->lon = 11.5166667;
        // The first point is at 1994-03-23T12:35:19Z, written as 123519 and 230394. The second has
        // time 0, which stands for no time, so both its time and its date field stay empty.
        point->time = s == 0 ? 764426119 : 0;
        point->elevation = 500;
        segment->Append(std::move(point));
        track->Append(std::move(segment));
    }
    content.tracks.Append(std::move(track));
    ASSERT_TRUE(filter.Export(dir.WideFile("out.log").c_str(), &content));
    // The degrees become minutes with four decimals: 0.1173 * 60 = 7.038 gives 4807.0380. The
    // elevation of 500 has no field in an RMC and is lost, and no line marks where the second
    // segment begins.
    EXPECT_EQ(kvtest::ReadFileBytes(dir.File("out.log")),
              "$GPRMC,123519,A,4807.0380,N,01131.0000,E,,,230394,,,*31\r\n"
              "$GPRMC,,A,4807.0380,N,01131.0000,E,,,,,,*33\r\n");

    ProjectContent again;
    ASSERT_TRUE(filter.Import(dir.WideFile("out.log").c_str(), &again));
    // What comes back lacks the elevation, and the empty time field is read as 0 again.
    EXPECT_EQ(Points(again), (std::vector<Point>{{48.1173, 764426119, NoValue}, {48.1173, 0, NoValue}}));
    // Only empty.log and out.log may be in the folder; a third entry would be a temporary file
    // left by an export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

    EXPECT_FALSE(filter.Export(nullptr, &content));
    EXPECT_FALSE(filter.Export(dir.WideFile("x.log").c_str(), nullptr));
    EXPECT_EQ(filter.GetLastError(), 0);
    EXPECT_FALSE(filter.Export(L"", &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    FilterNmea other;
    EXPECT_FALSE(other.Export(dir.WideFile("missing/x.log").c_str(), &content));
    EXPECT_EQ(other.GetLastError(), 2);
}

// A save that fails half-way leaves the file it would replace as it was.
TEST(NmeaLog, FailedExportKeepsTheOldFile)
{
    kvtest::FilterDir dir;
    const std::string target = dir.File("keep.log");
    const std::string old = "old content\r\n";
    std::ofstream(target, std::ios::binary) << old;

    ProjectContent content;
    auto segment = std::make_unique<TrkSeg>();
    // A line takes 57 bytes, as in the export test above, so 5000 points make about 285000 bytes.
    // The limit of 100000 is thus hit in the middle of writing, after many lines have gone out.
    for (int i = 0; i < 5000; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lat = i * 0.001;
        point->time = T0 + i;
        segment->Append(std::move(point));
    }
    auto track = std::make_unique<Track>();
    track->Append(std::move(segment));
    content.tracks.Append(std::move(track));

    // The size limit is set in a child process, because a lowered hard limit cannot be raised
    // again without privileges and would hinder the tests that follow.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit makes the writes fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ignoring SIGXFSZ first is needed, as its default action ends the process before the
        // export could report the failed write.
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        FilterNmea filter;
        const bool ok = filter.Export(Utf8ToWide(target).c_str(), &content);
        // The result travels in the exit status: 0 only if the export failed with error 5. _exit
        // skips the exit handlers and leaves alone the output buffers copied from the parent,
        // which exit would write a second time.
        _exit(!ok && filter.GetLastError() == 5 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself; one killed by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the export did not fail with error 5";
    EXPECT_EQ(kvtest::ReadFileBytes(target), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "a temporary file was left";
}

// The reader passes over a sentence whose position lies off the globe, so
// the export writes no track point there: it fails (5), names the point and
// leaves the old file as it was. Waypoints and routes are not written, so
// theirs stop nothing. The four corners of the globe are written and read
// back.
TEST(NmeaLog, ATrackPointOffTheGlobeIsNamedAndNoFileIsWritten)
{
    auto point = [](double lat, double lon, std::int64_t time) {
        auto made = std::make_unique<Waypoint>();
        made->lat = lat;
        made->lon = lon;
        made->time = time;
        return made;
    };
    // A waypoint, a route of two points, a track "Log" of two segments of
    // two points at seconds T0 to T0 + 3.
    auto sample = [&](ProjectContent& content) {
        content.waypoints.Append(point(47.5, 8.5, 0));
        auto route = std::make_unique<Route>();
        route->Append(point(47.3, 8.3, 0));
        route->Append(point(47.4, 8.4, 0));
        content.routes.Append(std::move(route));
        auto track = std::make_unique<Track>();
        track->name = L"Log";
        for (int s = 0; s < 2; ++s) {
            auto segment = std::make_unique<TrkSeg>();
            // With k = 2 * s + i the four points lie at 47.0 to 47.3 north and 8.0 to 8.3 east,
            // one second apart, so position and time tell which point is which.
            for (int i = 0; i < 2; ++i)
                segment->Append(point(47.0 + 0.1 * (2 * s + i), 8.0 + 0.1 * (2 * s + i), T0 + 2 * s + i));
            track->Append(std::move(segment));
        }
        content.tracks.Append(std::move(track));
    };
    // A coordinate that is not a number must be refused like one out of range, though it compares
    // as neither too small nor too large.
    const double nan = std::nan("");
    const kvtest::MakeFilter nmea = [] { return std::make_unique<FilterNmea>(); };
    // Each entry picks a point and gives the latitude and longitude to put there, then the message
    // expected. Indices in the code count from 0 and the message counts from 1: point [1] of
    // segment [0] is "Point 2 of segment 1". Either coordinate alone is enough to refuse a point,
    // even by a millionth of a degree.
    kvtest::ExpectPointsOffTheGlobeRefused(
        nmea, nmea, sample,
        {
            {[](ProjectContent& c) { return c.waypoints[0]; }, 162.77, 8.5, nullptr},
            {[](ProjectContent& c) { return (*c.routes[0])[1]; }, nan, 8.4, nullptr},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[1]; }, 162.77, 8.1,
             L"Point 2 of segment 1 of track 1 \"Log\" lies off the globe (latitude 162.77, longitude 8.1)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[0]; }, 47.2, nan,
             L"Point 1 of segment 2 of track 1 \"Log\" lies off the globe (latitude 47.2, longitude nan)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[0])[0]; }, -90.000001, -153590.39,
             L"Point 1 of segment 1 of track 1 \"Log\" lies off the globe (latitude -90.000001, longitude "
             L"-153590.39)."},
            {[](ProjectContent& c) { return (*(*c.tracks[0])[1])[1]; }, 0, 180.5,
             L"Point 2 of segment 2 of track 1 \"Log\" lies off the globe (latitude 0, longitude 180.5)."},
        });

    ProjectContent corners;
    sample(corners);
    Track& track = *corners.tracks[0];
    // The points are listed in the order they are written in, the second segment after the first,
    // so they can be compared by index after the import.
    kvtest::MoveToCorners({(*track[0])[0], (*track[0])[1], (*track[1])[0], (*track[1])[1]});
    kvtest::FilterDir dir;
    FilterNmea filter;
    ASSERT_TRUE(filter.Export(dir.WideFile("corners.log").c_str(), &corners));
    ProjectContent back;
    ASSERT_TRUE(filter.Import(dir.WideFile("corners.log").c_str(), &back));
    ASSERT_EQ(back.tracks.size(), 1u);
    // The two segments come back as one, because the log does not say where the second began.
    const TrkSeg& read = *(*back.tracks[0])[0];
    ASSERT_EQ(read.size(), 4u);
    kvtest::ExpectAtCorners({read[0], read[1], read[2], read[3]});
    // The seconds confirm that the four corners were read in the order of writing and that none
    // was passed over.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(read[i]->time, T0 + static_cast<std::int64_t>(i)) << i;
}
