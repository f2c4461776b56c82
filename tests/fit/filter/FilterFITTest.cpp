// The FIT import on files made by the published FIT SDK (tests/fit/data/sdk,
// written by tools/fit/sdk/make_fit_sdk_files.mjs) and on files the tests
// encode themselves.
#include "fit/filter/FilterFIT.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "fit/encode/FitEncode.h"
#include "fit/filter/FitPosition.h"
#include "fit/filter/FitTime.h"
#include "fit/filter/FitValueTexts.h"
#include "fit/mesg/FitActivityMesg.h"
#include "fit/mesg/FitEventMesg.h"
#include "fit/mesg/FitFileIdMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitRecordMesg.h"
#include "fit/mesg/FitSessionMesg.h"
#include "fit/mesg/FitTimestampCorrelationMesg.h"
#include "filters/core/FilterTime.h"
#include "geo/base/Geodesy.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

namespace {

// 2015-06-01T10:00:00Z.
constexpr std::int64_t Unix0 = 1433152800;
// The same instant as Unix0, counted from the FIT epoch 1989-12-31T00:00:00Z: 1433152800 -
// 631065600 = 802087200. Tests write T0 into messages and expect Unix0 back, so the two must
// change together.
constexpr std::uint32_t T0 = 802087200;

std::wstring Wide(const std::string& path)
{
    return PathToWide(path);
}

std::string Fixture(const char* name)
{
    return kvtest::TestDataPath(std::string("fit/data/sdk/") + name).string();
}

// Imports with the flags; the filter's error code on failure.
struct Imported {
    bool ok = false;
    int error = 0;
    ProjectContent content;
};

// Fills a result that the caller owns instead of returning one, so a test can put something into
// the project first and see what the import makes of it, as the test of absent times does with an
// old name.
void Import(Imported& result, const std::string& path, bool laps, bool coursePoints, bool indoor = true)
{
    FilterFIT filter(nullptr, laps, coursePoints, indoor);
    result.ok = filter.Import(Wide(path).c_str(), &result.content);
    result.error = filter.GetLastError();
}

// 2^31 semicircles make 180 degrees, and the fraction is cut toward zero. The product must fit 32
// bits, because the cast has no defined result beyond them: any latitude in these tests fits, but
// 180.0 would not.
std::int32_t Semi(double degrees)
{
    return static_cast<std::int32_t>(std::trunc(degrees * 2147483648.0 / 180.0));
}

// The degrees that are left after a trip through the 32-bit field, whose step is about 8.4e-8
// degrees. With the same loss on both sides, the tests can compare positions exactly instead of
// within a tolerance.
double Deg(double degrees)
{
    return SemicirclesToDegrees(Semi(degrees));
}

} // namespace

TEST(FitPosition, ConvertsSemicircles)
{
    EXPECT_DOUBLE_EQ(SemicirclesToDegrees(0), 0.0);
    // 2^30 is half of the 2^31 semicircles that make 180 degrees, and a power of two, so the
    // result is exact.
    EXPECT_DOUBLE_EQ(SemicirclesToDegrees(1 << 30), 90.0);
    EXPECT_DOUBLE_EQ(SemicirclesToDegrees(INT32_MIN), -180.0);
    EXPECT_EQ(DegreesToSemicircles(90.0), 1 << 30);
    EXPECT_EQ(DegreesToSemicircles(-180.0), INT32_MIN);
    // Truncation toward zero on both sides.
    EXPECT_EQ(DegreesToSemicircles(47.0), 560731841);
    // 47 * 2^31 / 180 is about 560731841.4, so rounding down instead of cutting would give
    // -560731842 here.
    EXPECT_EQ(DegreesToSemicircles(-47.0), -560731841);
    // 180 degrees east is held as 180 degrees west, the same meridian, and
    // so is a longitude whose truncation would be the invalid marker.
    EXPECT_EQ(DegreesToSemicircles(180.0), INT32_MIN);
    EXPECT_EQ(DegreesToSemicircles(179.99999995), INT32_MIN);
    EXPECT_EQ(DegreesToSemicircles(179.9999999), 2147483646);
    // What 32 bits cannot hold beyond that is the invalid position, never a
    // wrapped one.
    EXPECT_EQ(DegreesToSemicircles(180.0000001), FitInvalidPosition);
    // NAN has to be caught before any conversion to an integer, since that conversion has no
    // defined result.
    EXPECT_EQ(DegreesToSemicircles(NAN), FitInvalidPosition);
    EXPECT_EQ(DegreesToSemicircles(1e12), FitInvalidPosition);
}

TEST(FitPosition, PositionsOffTheGlobeAreNone)
{
    // A latitude field holds up to ±180 degrees; only ±90 is a place.
    struct Case {
        std::int32_t lat;
        std::int32_t lon;
        bool ok;
    };
    const Case cases[] = {
        {1 << 30, INT32_MIN, true},            // 90° N on the date line
        {-(1 << 30), 0x7FFFFFFE, true},        // 90° S, just west of 180° E
        {(1 << 30) + 1, 0, false},             // just past the north pole
        {-(1 << 30) - 1, 0, false},            // just past the south pole
        {Semi(95.5), Semi(8.0), false},        // 95.5° N
        {INT32_MIN, 0, false},                 // -180° as a latitude
        {FitInvalidPosition, Semi(8.0), false}, // no position
        {Semi(47.0), FitInvalidPosition, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
        // No case converts to -1, so the checks below also show that a refused position leaves
        // both outputs untouched, even when only one of the two values is bad.
        double lat = -1.0;
        double lon = -1.0;
        EXPECT_EQ(SemicirclesToPosition(c.lat, c.lon, lat, lon), c.ok);
        EXPECT_EQ(lat, c.ok ? SemicirclesToDegrees(c.lat) : -1.0);
        EXPECT_EQ(lon, c.ok ? SemicirclesToDegrees(c.lon) : -1.0);
    }
}

TEST(FilterFIT, ActivityBecomesTracksPerSessionSplitAtTimerStops)
{
    Imported r;
    Import(r, Fixture("activity.fit"), false, false);
    ASSERT_TRUE(r.ok) << r.error;
    // The sum is T0 + 124, so the project's name is the time 10:02:04Z, four seconds after the
    // start of the second session.
    EXPECT_EQ(r.content.name, FitTimeText(T0 + 120 + 4 + 1 - 1));
    ASSERT_EQ(r.content.tracks.size(), 2u);
    EXPECT_TRUE(r.content.waypoints.empty());

    const Track& run = *r.content.tracks[0];
    EXPECT_EQ(run.name, L"2015-06-01T10:00:00Z Trail");
    // One session gives one track, and the timer stop in the middle of its ten records gives the
    // track its two segments.
    ASSERT_EQ(run.size(), 2u);
    ASSERT_EQ(run[0]->size(), 5u);
    ASSERT_EQ(run[1]->size(), 5u);
    for (int i = 0; i < 10; ++i) {
        // Record i is point i % 5 of segment i / 5. Record 7, for example, is the third point of
        // the second segment.
        const Waypoint& p = *(*run[static_cast<std::size_t>(i / 5)])[static_cast<std::size_t>(i % 5)];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(p.lat, Deg(47.0 + 0.0001 * i));
        EXPECT_DOUBLE_EQ(p.lon, Deg(8.0 + 0.0001 * i));
        // The records are a second apart, and the timer stood still for ten seconds after the
        // fifth: record 4 is at Unix0 + 4 and record 5 at Unix0 + 15.
        EXPECT_EQ(p.time, Unix0 + i + (i >= 5 ? 10 : 0));
        // FIT keeps altitude in steps of 0.2 m, so each record is one step above the one before;
        // the tolerance is far below a step and only takes up floating-point error.
        EXPECT_NEAR(p.elevation, 480 + 0.2 * i, 1e-4);
        EXPECT_EQ(p.heartRate, 120 + i);
        EXPECT_EQ(p.cadence, 80 + i % 5);
        EXPECT_EQ(p.power, 200 + i);
        EXPECT_EQ(p.temperature, -3.0);
    }
    EXPECT_NE(run.comment.find(L"Device 0:\n  product_name: Bench\n"), std::wstring::npos) << run.comment;
    EXPECT_NE(run.comment.find(L"  battery_voltage: 3.00V\n"), std::wstring::npos);
    EXPECT_NE(run.comment.find(L"  software_version: 2.500000\n"), std::wstring::npos);
    EXPECT_NE(run.comment.find(L"  manufacturer: "), std::wstring::npos);
    // rfind with position 0 can match at the very beginning only, so a result of 0 means that the
    // text starts with the prefix. The tests below use the same idiom for notes and error details.
    EXPECT_EQ(run.comment.rfind(L"StartTime: 2015-06-01T10:00:00Z\nSport: ", 0), 0u) << run.comment;

    const Track& ride = *r.content.tracks[1];
    EXPECT_EQ(ride.name, L"2015-06-01T10:02:00Z Cycling");
    ASSERT_EQ(ride.size(), 1u);
    ASSERT_EQ(ride[0]->size(), 4u);
    // Only a fractional cadence of 0.5: rounded half up.
    EXPECT_EQ((*ride[0])[3]->cadence, 1);
    EXPECT_EQ((*ride[0])[3]->heartRate, 0);
    EXPECT_FALSE((*ride[0])[3]->HasElevation());
    // The devices went to the first session only.
    EXPECT_EQ(ride.comment.find(L"Device"), std::wstring::npos);
}

TEST(FilterFIT, LapsBecomeWaypointsAtTheirEndPositions)
{
    Imported r;
    Import(r, Fixture("activity.fit"), true, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.content.waypoints.size(), 3u);
    const struct {
        const wchar_t* name;
        // The index counts the records of the whole file, not of a session or segment: the third
        // lap ends at record 12, so at latitude 47.0 + 0.0012. Records 0 to 9 belong to the first
        // session.
        double endIndex;
        const wchar_t* start;
    } expected[] = {
        {L"Lap 001", 4, L"2015-06-01T10:00:00Z\n"},
        {L"Lap 002", 9, L"2015-06-01T10:00:00Z\n"},
        {L"Lap 001", 12, L"2015-06-01T10:02:00Z\n"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Waypoint& w = *r.content.waypoints[i];
        SCOPED_TRACE(i);
        // Lap numbers start again with each session, so the name Lap 001 appears twice and only
        // the start time in the note tells the two apart.
        EXPECT_EQ(w.name, expected[i].name);
        EXPECT_DOUBLE_EQ(w.lat, Deg(47.0 + 0.0001 * expected[i].endIndex));
        EXPECT_DOUBLE_EQ(w.lon, Deg(8.0 + 0.0001 * expected[i].endIndex));
        EXPECT_EQ(w.comment.rfind(expected[i].start, 0), 0u) << w.comment.Str();
        EXPECT_NE(w.comment.find(L"\nEndPosition: "), std::wstring::npos);
        EXPECT_TRUE(w.HasTime());
    }
}

TEST(FilterFIT, CourseBecomesOneTrackWithItsCoursePoints)
{
    // The track has to be the same with and without the option; switching it on may only add
    // waypoints.
    for (bool points : {false, true}) {
        SCOPED_TRACE(points);
        Imported r;
        Import(r, Fixture("course.fit"), false, points);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.content.tracks.size(), 1u);
        const Track& t = *r.content.tracks[0];
        EXPECT_EQ(t.name, L"Loop Cycling");
        ASSERT_EQ(t.size(), 1u);
        ASSERT_EQ(t[0]->size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            const Waypoint& p = *(*t[0])[i];
            EXPECT_DOUBLE_EQ(p.lat, Deg(46.5 + 0.001 * static_cast<double>(i)));
            EXPECT_DOUBLE_EQ(p.lon, Deg(7.5 - 0.001 * static_cast<double>(i)));
            EXPECT_EQ(p.time, Unix0 + 5 * static_cast<std::int64_t>(i));
            // The third point has no altitude, and that must show as no elevation, not as 0 m or a
            // value taken over from a neighbour.
            if (i == 2) {
                EXPECT_FALSE(p.HasElevation());
            } else {
                // 0.1 m is half of the 0.2 m step in which FIT stores altitude.
                EXPECT_NEAR(p.elevation, 600 + 3.2 * static_cast<double>(i), 0.1);
            }
            EXPECT_EQ(p.heartRate, 0);
        }
        if (!points) {
            EXPECT_TRUE(r.content.waypoints.empty());
            continue;
        }
        ASSERT_EQ(r.content.waypoints.size(), 1u);
        const Waypoint& w = *r.content.waypoints[0];
        EXPECT_EQ(w.name, L"Top");
        // The type's name comes from the same table that the notes use, so the test checks where
        // the text goes and not its wording.
        EXPECT_EQ(w.comment, std::wstring(L"Loop\nType: ") + FitCoursePointTypeText(1) + L"\nDistance: 200m");
        // Latitude 46.502 and ten seconds after the start are those of the track's third point:
        // 46.5 + 2 * 0.001 and 2 * 5 s.
        EXPECT_DOUBLE_EQ(w.lat, Deg(46.502));
        EXPECT_EQ(w.time, Unix0 + 10);
    }
}

TEST(FilterFIT, CourseLapsBecomeWaypointsOnlyWithAPosition)
{
    // The fixture's course lap has no end position.
    Imported r;
    Import(r, Fixture("course.fit"), true, false);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.content.waypoints.empty());
}

namespace {

// A record to encode. The latitude alone decides whether a position is written, so the longitude
// does not matter when the latitude is NAN.
struct Rec {
    double lat;  // NAN: no position
    double lon;
    float distance; // NAN: none
    std::uint32_t time;
};

// An activity of one session over the records, a timer stop after each
// group; session and activity without times when asked.
std::string EncodeActivity(const std::vector<std::vector<Rec>>& groups, bool session, bool times = true)
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(out);
    fit::FileIdMesg fileId;
    // The type decides whether the import takes the file at all: with type 5, 8, 77 or 247 the
    // same kind of content is refused, as a test below shows.
    fileId.SetType(4);
    fileId.SetManufacturer(1);
    encode.Write(fileId);
    for (const auto& group : groups) {
        for (const Rec& r : group) {
            fit::RecordMesg record;
            // A field that is never set is absent to the reader. NAN must not reach Semi, whose
            // cast to an integer would have no defined result.
            if (!std::isnan(r.lat)) {
                record.SetPositionLat(Semi(r.lat));
                record.SetPositionLong(Semi(r.lon));
            }
            if (!std::isnan(r.distance))
                record.SetDistance(r.distance);
            record.SetTimestamp(r.time);
            encode.Write(record);
        }
        fit::EventMesg stop;
        // The stop carries T0 even when the records before it are later. The split into segments
        // therefore has to follow the order of the messages in the file, not their times.
        stop.SetTimestamp(T0);
        stop.SetEvent(0);
        stop.SetEventType(4);
        encode.Write(stop);
        // A second stop without records between adds no empty segment.
        encode.Write(stop);
    }
    // The summaries come after all records, as in a recording that was ended properly. Without
    // them the file is like one that was cut short but still closed with a valid end.
    if (session) {
        fit::SessionMesg s;
        if (times)
            s.SetStartTime(T0);
        // This sport puts the word Cycling at the end of the track's name, which the test of
        // absent times relies on.
        s.SetSport(2);
        encode.Write(s);
        fit::ActivityMesg a;
        if (times)
            a.SetTimestamp(T0);
        encode.Write(a);
    }
    // A FIT header holds the size of the data and the file ends with a checksum over it, so the
    // bytes are complete only after Close and must not be taken from the stream before.
    EXPECT_TRUE(encode.Close());
    return out.str();
}

} // namespace

TEST(FilterFIT, IndoorRecordsLieOnTheEquatorOrAreDropped)
{
    kvtest::TempFolder folder;
    // Distance alone, as from a treadmill: no record of this group has a position, which is what
    // sets it apart from the mixed group below.
    const std::vector<Rec> indoor = {
        {NAN, NAN, 0.0f, T0}, {NAN, NAN, 500.0f, T0 + 1}, {NAN, NAN, 1000.0f, T0 + 2}};
    const std::vector<Rec> mixed = {
        {10.0, 20.0, 0.0f, T0 + 3}, {NAN, NAN, 5.0f, T0 + 4}, {10.001, 20.0, 9.0f, T0 + 5}};
    const std::string path = folder.Write("indoor.fit", EncodeActivity({indoor, mixed}, true));

    Imported on;
    Import(on, path, false, false, true);
    ASSERT_TRUE(on.ok);
    ASSERT_EQ(on.content.tracks.size(), 1u);
    const Track& t = *on.content.tracks[0];
    ASSERT_EQ(t.size(), 2u);
    ASSERT_EQ(t[0]->size(), 3u);
    // Distances 0, 500 and 1000 m east of 0°/0° on the ellipsoid (GeodSolve).
    const double lons[] = {0.0, 0.0044915764, 0.0089831528};
    // One degree along the equator is about 111319.49 m, so 500 m are 500 / 111319.49 =
    // 0.0044915764 degrees of longitude, and 1000 m twice that.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR((*t[0])[i]->lat, 0.0, 1e-12);
        EXPECT_NEAR((*t[0])[i]->lon, lons[i], 1e-10);
    }
    // The point without a position is dropped from a segment that has positions.
    ASSERT_EQ(t[1]->size(), 2u);
    // The second point left is the group's third record; the one at T0 + 4 has a distance but no
    // position of its own.
    EXPECT_EQ((*t[1])[1]->time, FitToUnixTime(T0 + 5));

    Imported off;
    Import(off, path, false, false, false);
    ASSERT_TRUE(off.ok);
    ASSERT_EQ(off.content.tracks.size(), 1u);
    // Without indoor support the first group loses all its points, and it must not stay behind as
    // an empty segment: what is left is the mixed group with its two positions.
    ASSERT_EQ(off.content.tracks[0]->size(), 1u);
    EXPECT_EQ((*off.content.tracks[0])[0]->size(), 2u);
}

TEST(FilterFIT, RecordsOffTheGlobeAreDropped)
{
    kvtest::TempFolder folder;
    // Both bad latitudes fit the 32-bit field, 95.5 degrees as 1139359379 for example, so the file
    // is well formed and only the check against the poles can reject them.
    const std::vector<Rec> recs = {
        {10.0, 20.0, 0.0f, T0}, {95.5, 20.0, NAN, T0 + 1}, {-120.0, 20.0, NAN, T0 + 2}, {10.001, 20.0, 9.0f, T0 + 3}};
    const std::string path = folder.Write("off.fit", EncodeActivity({recs}, true));
    // Indoor support must make no difference: the segment has real positions, so the bad records
    // may not come back as points on the equator.
    for (bool indoor : {false, true}) {
        SCOPED_TRACE(indoor);
        Imported r;
        Import(r, path, false, false, indoor);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.content.tracks.size(), 1u);
        const TrkSeg& segment = *(*r.content.tracks[0])[0];
        ASSERT_EQ(segment.size(), 2u);
        // Exact equality is right here, since both sides come from the same semicircle value by
        // the same conversion.
        EXPECT_EQ(segment[0]->lat, Deg(10.0));
        EXPECT_EQ(segment[1]->lat, Deg(10.001));
    }
}

TEST(FilterFIT, RecordsWithoutASessionStillOpen)
{
    kvtest::TempFolder folder;
    const std::vector<Rec> recs = {{10.0, 20.0, 0.0f, T0 + 7}, {10.001, 20.0, 9.0f, T0 + 8}};
    // The same two records twice, each time followed by a stop, give two segments even though no
    // session claims them.
    const std::string path = folder.Write("cut.fit", EncodeActivity({recs, recs}, false));
    Imported r;
    Import(r, path, false, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.content.tracks.size(), 1u);
    // With no session to give a start time, the track takes its name from its first record.
    EXPECT_EQ(r.content.tracks[0]->name, FitTimeText(T0 + 7));
    EXPECT_EQ(r.content.tracks[0]->size(), 2u);
}

TEST(FilterFIT, AbsentSessionAndActivityTimesNameNothingAfterTheFitLimit)
{
    kvtest::TempFolder folder;
    // The first record has no position and is dropped, so the track must be named by the second,
    // T0 + 10, when the session has no start time to offer.
    const std::vector<Rec> recs = {{NAN, NAN, NAN, T0 + 9}, {10.0, 20.0, 0.0f, T0 + 10}};
    const std::string path = folder.Write("notime.fit", EncodeActivity({recs}, true, false));
    Imported r;
    r.content.name = L"old";
    Import(r, path, false, false);
    ASSERT_TRUE(r.ok);
    // Cleared by the import, and not named 2126 by an absent time: named
    // after the file instead.
    EXPECT_EQ(r.content.name, L"notime");
    ASSERT_EQ(r.content.tracks.size(), 1u);
    EXPECT_EQ(r.content.tracks[0]->name, FitTimeText(T0 + 10) + L" Cycling");
}

namespace {

// 2017-06-28T02:34:11Z, the time of device second 67 in the camera files.
constexpr std::int64_t CameraUnix = 1498617251;
// CameraUnix counted from the FIT epoch: 1498617251 - 631065600 = 867551651. The correlations
// below pair this value with device second 67.
constexpr std::uint32_t CameraFit = 867551651;

// The UTC time of a device second by the camera files' correlation.
std::int64_t CameraTime(std::int64_t deviceSecond)
{
    // Second 65 is two seconds before the correlated one, 02:34:09Z, and second 2 is 65 seconds
    // before it, 02:33:06Z.
    return CameraUnix + deviceSecond - 67;
}

std::wstring TimeText(std::int64_t time)
{
    const std::string text = FormatIso8601Time(time);
    // Copying char by char is enough because an ISO 8601 time is plain ASCII.
    return std::wstring(text.begin(), text.end());
}

// A message of an activity in device seconds: a record at a time, or a
// correlation of a UTC time with a device second.
struct Step {
    bool correlation;
    // For a record the timestamp as written, either device seconds or a real FIT time; for a
    // correlation its UTC side.
    std::uint32_t time;
    // Read for a correlation only; a record leaves it at 0.
    std::uint32_t device = 0;
};

Step Record(std::uint32_t time)
{
    return {false, time};
}

Step Correlation(std::uint32_t utc, std::uint32_t device)
{
    return {true, utc, device};
}

// The steps as an activity, then a lap at the first record's position that
// ends at the last record's time, a session that started at device second
// 2 and the activity written at device second 70.
std::string EncodeDeviceTimes(const std::vector<Step>& steps)
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV1);
    encode.Open(out);
    fit::FileIdMesg fileId;
    fileId.SetType(4);
    encode.Write(fileId);
    // Follows the records and not the correlations, so that the lap ends at the last record's
    // time, whatever step comes last.
    std::uint32_t last = 0;
    int index = 0;
    for (const Step& step : steps) {
        if (step.correlation) {
            fit::TimestampCorrelationMesg correlation;
            correlation.SetTimestamp(step.time);
            correlation.SetSystemTimestamp(step.device);
            encode.Write(correlation);
            continue;
        }
        fit::RecordMesg record;
        // Each record lies 0.001 degrees north of the one before. The first is at 47.0, where the
        // lap is made to end as well.
        record.SetPositionLat(Semi(47.0 + 0.001 * index++));
        record.SetPositionLong(Semi(8.0));
        record.SetTimestamp(step.time);
        encode.Write(record);
        last = step.time;
    }
    // Lap, session and activity stand behind all steps, so the last correlation in the file dates
    // them. This matters when there are two: second 2 then counts from the later one, although the
    // first record is dated by the earlier.
    fit::LapMesg lap;
    lap.SetTimestamp(last);
    lap.SetStartTime(2);
    lap.SetEndPositionLat(Semi(47.0));
    lap.SetEndPositionLong(Semi(8.0));
    encode.Write(lap);
    fit::SessionMesg session;
    // No sport is set, so the track's name is expected to be the start time alone.
    session.SetStartTime(2);
    encode.Write(session);
    fit::ActivityMesg activity;
    activity.SetTimestamp(70);
    encode.Write(activity);
    EXPECT_TRUE(encode.Close());
    return out.str();
}

} // namespace

// An action camera's file (tests/fit/data/camera.fit): its times count
// seconds since it was switched on, and the correlation that dates them
// comes after the first two records.
TEST(FilterFIT, ACamerasDeviceSecondsAreDatedByItsCorrelation)
{
    Imported r;
    Import(r, kvtest::TestDataPath("fit/data/camera.fit").string(), false, false);
    ASSERT_TRUE(r.ok) << r.error;
    // 02:34:14 is three seconds after the correlated second 67, so it stands for device second 70.
    // The track's 02:33:06 is 65 seconds before it, device second 2.
    EXPECT_EQ(r.content.name, L"2017-06-28T02:34:14Z");
    ASSERT_EQ(r.content.tracks.size(), 1u);
    const Track& track = *r.content.tracks[0];
    EXPECT_EQ(track.name, L"2017-06-28T02:33:06Z");
    EXPECT_EQ(track.comment.rfind(L"StartTime: 2017-06-28T02:33:06Z", 0), 0u) << WideToUtf8(track.comment);
    ASSERT_EQ(track.size(), 1u);
    std::vector<std::int64_t> times;
    for (const Waypoint* point : *track[0])
        times.push_back(point->time);
    // Seconds 65 and 66 were written before the correlation and are dated backward from it, to
    // CameraUnix - 2 and CameraUnix - 1.
    EXPECT_EQ(times, (std::vector<std::int64_t>{CameraTime(65), CameraTime(66), CameraTime(67), CameraTime(68),
                                                CameraTime(69)}));
}

// Device seconds are UTC by the last correlation before them, or by the
// file's first one when none came before; without any they are no time,
// never a date of 1989.
TEST(FilterFIT, DeviceSecondsTakeTheFilesCorrelation)
{
    // The UTC time of device second 100 by the second correlation. Record 101 is thus later + 1,
    // the activity at second 70 is later - 30 and the session start at second 2 is later - 98.
    const std::int64_t later = CameraUnix + 1000;
    const struct {
        const char* what;
        std::vector<Step> steps;
        // One entry for each record; 0 stands for a point without a time.
        std::vector<std::int64_t> times;
        std::wstring project;  // empty: named after the file
        // Without a usable session start the name falls back to the first point that has a time:
        // of the records 65, 66 and T0 only the last counts, which gives Unix0. When no point has
        // one, the name is empty.
        std::wstring track;
        std::int64_t lap;
        std::wstring start;    // of the lap's and the session's notes; empty: no line
    } cases[] = {
        {"correlation first",
         {Correlation(CameraFit, 67), Record(67), Record(68), Record(69)},
         {CameraTime(67), CameraTime(68), CameraTime(69)},
         TimeText(CameraTime(70)), TimeText(CameraTime(2)), CameraTime(69), TimeText(CameraTime(2))},
        {"correlation after records",
         {Record(65), Record(66), Correlation(CameraFit, 67), Record(67)},
         {CameraTime(65), CameraTime(66), CameraTime(67)},
         TimeText(CameraTime(70)), TimeText(CameraTime(2)), CameraTime(67), TimeText(CameraTime(2))},
        {"a later correlation takes over",
         {Correlation(CameraFit, 67), Record(67), Correlation(CameraFit + 1000, 100), Record(101)},
         {CameraTime(67), later + 1},
         TimeText(later - 30), TimeText(later - 98), later + 1, TimeText(later - 98)},
        {"no correlation: device seconds are no time, UTC times stay",
         {Record(65), Record(66), Record(T0)},
         {0, 0, Unix0},
         L"", TimeText(Unix0), Unix0, L""},
        {"a correlation in device seconds is none",
         {Correlation(5000, 67), Record(67)},
         {0},
         L"", L"", 0, L""},
    };
    kvtest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Write("camera.fit", EncodeDeviceTimes(c.steps));
        Imported r;
        Import(r, path, true, false);
        ASSERT_TRUE(r.ok) << r.error;
        // With no time for the activity, the project is named after the file without its
        // extension.
        EXPECT_EQ(r.content.name, c.project.empty() ? L"camera" : c.project);
        ASSERT_EQ(r.content.tracks.size(), 1u);
        const Track& track = *r.content.tracks[0];
        EXPECT_EQ(track.name, c.track);
        std::vector<std::int64_t> times;
        for (const TrkSeg* segment : track)
            for (const Waypoint* point : *segment)
                times.push_back(point->time);
        EXPECT_EQ(times, c.times);
        ASSERT_EQ(r.content.waypoints.size(), 1u);
        const Waypoint& lap = *r.content.waypoints[0];
        EXPECT_EQ(lap.time, c.lap);
        for (const std::wstring& note : {std::wstring(track.comment), std::wstring(lap.comment)}) {
            // Device seconds taken for FIT time would fall minutes after the epoch and print as
            // 1989-12-31.
            EXPECT_EQ(note.find(L"1989"), std::wstring::npos) << WideToUtf8(note);
            const std::size_t line = note.find(L"StartTime: ");
            // "StartTime: " is 11 characters long and a time such as 2017-06-28T02:33:06Z is 20. A
            // note without the line counts as empty, which is what the cases without a usable
            // start expect.
            EXPECT_EQ(line == std::wstring::npos ? L"" : note.substr(line + 11, 20), c.start) << WideToUtf8(note);
        }
    }
}

// A valid FIT file of a type that holds no activity or course is refused
// with its type, and the project stays as it was; among other files in one
// stream, the activity is read.
TEST(FilterFIT, FilesOfOtherTypesAreRefusedWithTheirType)
{
    // A file of the type (none: without a file_id) with one record.
    const auto typed = [](int type) {
        std::stringstream out;
        fit::Encode encode(fit::FitProtocolV1);
        encode.Open(out);
        if (type >= 0) {
            fit::FileIdMesg fileId;
            fileId.SetType(static_cast<std::uint8_t>(type));
            encode.Write(fileId);
        }
        // The record has a good position and time, so the file type is the only reason left for a
        // refusal.
        fit::RecordMesg record;
        record.SetPositionLat(Semi(47.0));
        record.SetPositionLong(Semi(8.0));
        record.SetTimestamp(T0);
        encode.Write(record);
        EXPECT_TRUE(encode.Close());
        return out.str();
    };
    const std::string locations = kvtest::ReadFileBytes(kvtest::TestDataPath("fit/data/locations.fit").string());
    ASSERT_FALSE(locations.empty());
    const auto cause = [](const std::wstring& kind) {
        return L"The file is a FIT file " + kind + L": it holds no activity or course.";
    };
    const struct {
        const char* name;
        std::string bytes;
        std::wstring detail;
    } cases[] = {
        {"places.fit", locations, cause(L"of type locations (8)")},
        {"workout.fit", typed(5), cause(L"of type workout (5)")},
        {"maker.fit", typed(0xF7), cause(L"of type manufacturer specific (247)")},
        {"future.fit", typed(77), cause(L"of type unknown (77)")},
        {"untyped.fit", typed(-1), cause(L"without a file type")},
    };
    kvtest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.name, c.bytes);
        FilterFIT filter(nullptr, true, true, true);
        // Probe asks only whether the file is FIT, so it accepts these files; the type is judged
        // by Import.
        EXPECT_TRUE(filter.Probe(Wide(path).c_str()));
        ProjectContent content;
        // The name and the track are marks: if the import cleared the project before it knew the
        // type, both checks at the end would fail.
        content.name = L"kept";
        content.tracks.Append(std::make_unique<Track>());
        EXPECT_FALSE(filter.Import(Wide(path).c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), 6);
        EXPECT_EQ(filter.GetLastErrorDetail(), c.detail);
        EXPECT_EQ(content.name, L"kept");
        EXPECT_EQ(content.tracks.size(), 1u);
    }

    const std::vector<Rec> recs = {{10.0, 20.0, 0.0f, T0}, {10.001, 20.0, 9.0f, T0 + 1}};
    // FIT files may be chained one after the other. The refused type comes first here, so the
    // reader has to go on past it, and the refusal has to wait until the whole stream has been
    // seen.
    const std::string path = folder.Write("both.fit", locations + EncodeActivity({recs}, true));
    Imported r;
    Import(r, path, false, false);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.content.tracks.size(), 1u);
    EXPECT_EQ(r.content.tracks[0]->CountPoints(), 2u);
}

TEST(FilterFIT, DamagedFilesLeaveTheProjectAlone)
{
    kvtest::TempFolder folder;
    const std::string bytes = kvtest::ReadFileBytes(Fixture("activity.fit"));
    ASSERT_GT(bytes.size(), 100u);
    std::string flipped = bytes;
    // XOR with a value other than zero changes the byte for certain and keeps the file's length,
    // so the damage cannot be noticed by size.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    const struct {
        const char* name;
        std::string bytes;
        // The cut and the flipped file still begin like a FIT file, so Probe accepts them and only
        // the full read finds the damage.
        bool probe;
        int error;
        std::wstring detail;  // how the detail begins
    } cases[] = {
        {"cut.fit", bytes.substr(0, bytes.size() - 10), true, 4,
         L"Reading stopped at byte " + std::to_wstring(bytes.size() - 10) + L"."},
        {"flipped.fit", flipped, true, 4, L"Reading stopped at byte "},
        // A supported format all the same: the file is not in it.
        {"text.fit", "just some text that is not a FIT file\n", false, 4,
         L"The file is not in the format its name says (Flexible and Interoperable Data Transfer)."},
        {"empty.fit", "", false, 3, L"The file is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.name, c.bytes);
        FilterFIT filter(nullptr, true, true, true);
        EXPECT_EQ(filter.Probe(Wide(path).c_str()), c.probe);
        ProjectContent content;
        content.name = L"kept";
        content.tracks.Append(std::make_unique<Track>());
        EXPECT_FALSE(filter.Import(Wide(path).c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), c.error);
        // Only the beginning is compared, because where reading stops in the flipped file depends
        // on what the changed byte meant. For the cut file the byte is known: it is the end of
        // what is left.
        EXPECT_EQ(filter.GetLastErrorDetail().rfind(c.detail, 0), 0u) << WideToUtf8(filter.GetLastErrorDetail());
        EXPECT_EQ(content.name, L"kept");
        EXPECT_EQ(content.tracks.size(), 1u);
    }
    FilterFIT filter(nullptr, false, false, true);
    ProjectContent content;
    // A missing file and an empty path give the same error code, 2, unlike a file that exists but
    // is empty, which gives 3.
    EXPECT_FALSE(filter.Import(Wide(folder.Path("missing.fit")).c_str(), &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    EXPECT_FALSE(filter.Import(L"", &content));
    EXPECT_EQ(filter.GetLastError(), 2);
    EXPECT_TRUE(filter.Probe(Wide(Fixture("course.fit")).c_str()));
}

TEST(FilterFIT, RefusesWhatIsNoRegularFileWithoutOpeningIt)
{
    // A named pipe without a writer would block any reader that opens it;
    // a folder and a device are no files either.
    kvtest::TempFolder folder;
    const std::string fifo = folder.Path("pipe.fit");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = folder.Path("dir.fit");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    // Opening the pipe would hang the test instead of failing it, and /dev/zero never comes to an
    // end, so the kind of file has to be checked before any reading.
    for (const std::string& path : {fifo, dir, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        FilterFIT filter(nullptr, true, true, true);
        EXPECT_FALSE(filter.Probe(Wide(path).c_str()));
        ProjectContent content;
        content.name = L"kept";
        EXPECT_FALSE(filter.Import(Wide(path).c_str(), &content));
        EXPECT_EQ(filter.GetLastError(), 2);
        EXPECT_EQ(content.name, L"kept");
    }
}

TEST(FilterFIT, IsReadOnlyAndClonesItsOptions)
{
    FilterFIT filter(nullptr, true, false, true);
    EXPECT_TRUE(filter.CanImport());
    EXPECT_FALSE(filter.CanExport());
    ProjectContent content;
    EXPECT_FALSE(filter.Export(L"/tmp/x.fit", &content));
    EXPECT_EQ(filter.GetLastError(), 6);
    EXPECT_EQ(filter.GetFileFilter(), L"Flexible and Interoperable Data Transfer(*.fit)|*.fit|");
    // Between them the two sets try each option both on and off, so a clone that fell back to a
    // fixed default for one of them would fail in one round.
    for (const auto& flags : {std::array<bool, 3>{true, false, true}, std::array<bool, 3>{false, true, false}}) {
        FilterFIT source(nullptr, flags[0], flags[1], flags[2]);
        auto clone = source.Clone();
        auto* fit = dynamic_cast<FilterFIT*>(clone.get());
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fit->LapsToWaypoints(), flags[0]);
        EXPECT_EQ(fit->CoursePointsToWaypoints(), flags[1]);
        EXPECT_EQ(fit->IndoorSupport(), flags[2]);
        EXPECT_EQ(fit->GetDeviceTraits(), source.GetDeviceTraits());
    }
}

namespace {

struct OraclePoint {
    double lat, lon, ele;
    std::string time;
};

// The track points of a GPX text in file order.
std::vector<OraclePoint> GpxTrackPoints(const std::string& gpx)
{
    std::vector<OraclePoint> points;
    // gpsbabel writes its numbers without the locale; so are they read.
    const auto number = [](const std::string& text) {
        // from_chars leaves the value alone when it finds no number, so a missing attribute stays
        // NAN and fails the comparison later instead of passing as 0.
        double value = NAN;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    const auto attribute = [](const std::string& text, const std::string& name) {
        const std::size_t at = text.find(name + "=\"");
        if (at == std::string::npos)
            return std::string();
        // Skips the name, the equals sign and the opening quote: for lat=\"46.5\" the value begins
        // 3 + 2 characters on.
        const std::size_t begin = at + name.size() + 2;
        return text.substr(begin, text.find('"', begin) - begin);
    };
    const auto element = [](const std::string& text, const std::string& name) {
        const std::size_t at = text.find("<" + name + ">");
        if (at == std::string::npos)
            return std::string();
        const std::size_t begin = at + name.size() + 2;
        return text.substr(begin, text.find('<', begin) - begin);
    };
    std::size_t at = 0;
    while ((at = gpx.find("<trkpt ", at)) != std::string::npos) {
        // Cutting at the point's own end tag keeps the searches inside this point: one without an
        // elevation gives an empty text, not the elevation of the next.
        const std::size_t end = gpx.find("</trkpt>", at);
        const std::string part = gpx.substr(at, end - at);
        OraclePoint p;
        p.lat = number(attribute(part, "lat"));
        p.lon = number(attribute(part, "lon"));
        const std::string ele = element(part, "ele");
        p.ele = ele.empty() ? NAN : number(ele);
        p.time = element(part, "time");
        points.push_back(p);
        // Going on from the end tag finds the next point; from the same place, the search would
        // find this one again without end.
        at = end;
    }
    return points;
}

} // namespace

TEST(FilterFIT, ReadsTheSamePointsAsGpsbabel)
{
    // The shell returns an error status when the program is not found, so the test is skipped
    // there instead of failing.
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed (scripts/setup.sh installs it)";
    kvtest::TempFolder folder;
    for (const char* name : {"activity.fit", "course.fit"}) {
        SCOPED_TRACE(name);
        const std::string gpx = folder.Path(std::string(name) + ".gpx");
        // The option -t limits gpsbabel to tracks, which is all that is compared here. The quotes
        // keep paths with spaces in one piece.
        const std::string command = "LC_ALL=C gpsbabel -t -i garmin_fit -f '" + Fixture(name) +
                                    "' -o gpx -F '" + gpx + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<OraclePoint> expected = GpxTrackPoints(kvtest::ReadFileBytes(gpx));
        Imported r;
        Import(r, Fixture(name), false, false);
        ASSERT_TRUE(r.ok);
        // The GPX points are read as one flat list, so tracks and segments are flattened in the
        // same order and points can be compared by index.
        std::vector<const Waypoint*> ours;
        for (const Track* t : r.content.tracks)
            for (const TrkSeg* s : *t)
                for (const Waypoint* p : *s)
                    ours.push_back(p);
        ASSERT_EQ(ours.size(), expected.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            SCOPED_TRACE(i);
            // 1e-7 degrees of latitude are about a centimetre, slightly more than one semicircle.
            EXPECT_NEAR(ours[i]->lat, expected[i].lat, 1e-7);
            EXPECT_NEAR(ours[i]->lon, expected[i].lon, 1e-7);
            std::string time;
            if (ours[i]->HasTime()) {
                // Back from Unix to FIT seconds: 1433152800 - 631065600 gives T0 again. This is
                // done only for points that have a time; the others keep an empty text, which
                // matches a GPX point without a time element.
                const std::wstring text = FitTimeText(static_cast<std::uint32_t>(ours[i]->time - 631065600));
                time.assign(text.begin(), text.end());
            }
            EXPECT_EQ(time, expected[i].time);
            if (std::isnan(expected[i].ele)) {
                EXPECT_FALSE(ours[i]->HasElevation());
            } else {
                EXPECT_NEAR(ours[i]->elevation, expected[i].ele, 0.001);
            }
        }
    }
}

TEST(FilterFIT, ReadsACourseThatGpsbabelWrote)
{
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed (scripts/setup.sh installs it)";
    kvtest::TempFolder folder;
    const std::string gpx = folder.Write("t.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="46.5" lon="7.5"><name>A &amp; B</name></wpt>
<wpt lat="46.502" lon="7.501"><name>Hut</name></wpt>
<trk><name>T1</name><trkseg>
<trkpt lat="46.5" lon="7.5"><ele>600.2</ele><time>2015-06-01T10:00:00Z</time></trkpt>
<trkpt lat="46.501" lon="7.5005"><ele>610.4</ele><time>2015-06-01T10:01:00Z</time></trkpt>
<trkpt lat="46.502" lon="7.501"><ele>615</ele><time>2015-06-01T10:02:30Z</time></trkpt>
</trkseg></trk>
</gpx>
)");
    const std::string fit = folder.Path("c.fit");
    const std::string command = "gpsbabel -i gpx -f '" + gpx + "' -o garmin_fit -F '" + fit + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Imported r;
    Import(r, fit, false, true);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.content.tracks.size(), 1u);
    const Track& t = *r.content.tracks[0];
    EXPECT_EQ(t.name, L"T1");
    ASSERT_EQ(t.size(), 1u);
    const struct {
        double lat, lon, ele;
        std::int64_t time;
    } points[] = {{46.5, 7.5, 600.2, Unix0}, {46.501, 7.5005, 610.4, Unix0 + 60}, {46.502, 7.501, 615, Unix0 + 150}};
    ASSERT_EQ(t[0]->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Waypoint& p = *(*t[0])[i];
        EXPECT_NEAR(p.lat, points[i].lat, 1e-7);
        EXPECT_NEAR(p.lon, points[i].lon, 1e-7);
        // FIT rounds altitude to steps of 0.2 m, which puts a value off by up to 0.1 m; the small
        // addition keeps floating-point error from failing a value right on that limit.
        EXPECT_NEAR(p.elevation, points[i].ele, 0.1 + 1e-6);
        EXPECT_EQ(p.time, points[i].time);
    }
    ASSERT_EQ(r.content.waypoints.size(), 2u);
    // The name went through XML, where the ampersand is escaped, and must come out with the plain
    // character.
    EXPECT_EQ(r.content.waypoints[0]->name, L"A & B");
    EXPECT_EQ(r.content.waypoints[1]->name, L"Hut");
    // The first waypoint lies on the course's first point, hence the distance 0.
    EXPECT_EQ(r.content.waypoints[0]->comment, std::wstring(L"T1\nType: ") + FitCoursePointTypeText(0) + L"\nDistance: 0m");
    // The second lies at the course's end: its distance is the course length.
    const std::wstring& second = r.content.waypoints[1]->comment;
    const std::wstring head = std::wstring(L"T1\nType: ") + FitCoursePointTypeText(0) + L"\nDistance: ";
    ASSERT_EQ(second.rfind(head, 0), 0u) << second;
    // GeoDistance takes longitude before latitude. The length is the sum of the two legs between
    // the track points, about 235 m.
    const double length = GeoDistance(7.5, 46.5, 7.5005, 46.501, GeodesyMethod::Ellipsoid) +
                          GeoDistance(7.5005, 46.501, 7.501, 46.502, GeodesyMethod::Ellipsoid);
    // wcstod stops at the unit behind the number. The tolerance of 1 m leaves room for rounding in
    // the note and for a slightly different way of measuring the course.
    EXPECT_NEAR(std::wcstod(second.c_str() + head.size(), nullptr), length, 1.0) << second;
    for (const Waypoint* w : r.content.waypoints) {
        EXPECT_EQ(w->comment.rfind(L"T1\nType: ", 0), 0u) << w->comment.Str();
        EXPECT_NE(w->comment.find(L"\nDistance: "), std::wstring::npos) << w->comment.Str();
        // The GPX waypoints had no time, so none may be made up, although both lie on track points
        // that have one.
        EXPECT_FALSE(w->HasTime());
    }
}
