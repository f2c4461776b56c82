// Courses written here are read by other FIT readers: gpsbabel (which checks
// the CRC) and the published FIT SDK (its integrity check and its reader,
// through tools/fit/sdk/make_fit_sdk_files.mjs --read).
#include "fit/encode/FitEncode.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fit/codec/FitBaseType.h"
#include "fit/mesg/FitCourseMesg.h"
#include "fit/mesg/FitEventMesg.h"
#include "fit/mesg/FitFileIdMesg.h"
#include "fit/mesg/FitLapMesg.h"
#include "fit/mesg/FitRecordMesg.h"
#include "support/TestSupport.h"

namespace {

// One course point in plain units. EncodeCourse turns it into a record, and both tests compare
// what the other readers report with these same values.
struct Point {
    double lat;
    double lon;
    double altitude;  // NaN: none
    std::uint32_t time;
};

// 2015-06-01T10:00:00Z in FIT seconds.
constexpr std::uint32_t T0 = 802087200;

// The three points cover a position with more decimals than the file can hold, a point without
// altitude, and a southern one with a negative altitude an hour later.
const std::vector<Point> Points = {
    {47.123456789, 8.987654321, 512.4, T0},
    {47.1235, 8.9877, NAN, T0 + 7},
    {-33.9, 151.2, -12.6, T0 + 3600},
};

// The cast cuts toward zero, so the result is off by less than one semicircle, about 8.4e-8
// degrees. 90 degrees give 1073741824. The input must stay below 180: 180 itself gives 2147483648,
// one more than the type holds, while -180 still fits.
std::int32_t Semicircles(double degrees)
{
    return static_cast<std::int32_t>(degrees * 2147483648.0 / 180.0);
}

double Degrees(std::int32_t semicircles)
{
    // The product is formed in double because 180.0 is one; in 32-bit integers it would overflow
    // for nearly every position.
    return semicircles * 180.0 / 2147483648.0;
}

// A course as the course export writes it: protocol 1.0, local number 0.
std::string EncodeCourse()
{
    std::stringstream out;
    fit::Encode encode(fit::FitProtocolV1);
    // The stream has to be open before the first Write: an encoder without one ignores messages.
    encode.Open(out);
    fit::FileIdMesg fileId;
    fileId.SetType(6);
    fileId.SetManufacturer(1);
    fileId.SetProduct(20119);
    fileId.SetTimeCreated(T0);
    encode.Write(fileId);
    fit::CourseMesg course;
    course.SetName(u"Tour");
    course.SetSport(0);
    encode.Write(course);
    fit::LapMesg lap;
    lap.SetTotalDistance(1000.0f);
    lap.SetTotalTimerTime(3600.0f);
    encode.Write(lap);
    // The timer start goes in ahead of the records and its stop after them. The SDK test counts on
    // this order when it addresses messages by their position in the file.
    fit::EventMesg start;
    start.SetTimestamp(T0);
    start.SetEvent(0);
    start.SetEventType(0);
    encode.Write(start);
    // Grows by 500 m per point, giving 0, 500 and 1000, so the last record agrees with the total
    // distance of the lap.
    float distance = 0;
    for (const Point& p : Points) {
        fit::RecordMesg record;
        record.SetPositionLat(Semicircles(p.lat));
        record.SetPositionLong(Semicircles(p.lon));
        record.SetTimestamp(p.time);
        record.SetDistance(distance);
        // The second point sets no altitude. The readers must then report none, rather than a zero
        // or a number made from the filler bytes.
        if (!std::isnan(p.altitude))
            record.SetAltitude(static_cast<float>(p.altitude));
        encode.Write(record);
        distance += 500;
    }
    fit::EventMesg stop;
    stop.SetTimestamp(Points.back().time);
    stop.SetEvent(0);
    stop.SetEventType(4);
    encode.Write(stop);
    // Must come before the bytes are taken: closing adds the checksum at the end, without which
    // the readers would refuse the file.
    EXPECT_TRUE(encode.Close());
    return out.str();
}

// A number as gpsbabel writes it, whatever the locale.
double Number(const std::string& text)
{
    // Stays NaN when the text is empty or is no number. EXPECT_NEAR fails on NaN, so a missing
    // coordinate cannot pass as zero.
    double value = NAN;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A file that cannot be opened gives an empty text, which is good enough for its use in failure
// messages.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FitEncodeInterop, GpsbabelReadsTheCourse)
{
    if (std::system("gpsbabel -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpsbabel is not installed (scripts/setup.sh installs it)";
    kvtest::TempFolder folder;
    const std::string fit = folder.Write("c.fit", EncodeCourse());
    const std::string gpx = folder.Path("c.gpx");
    const std::string command =
        "gpsbabel -t -i garmin_fit -f '" + fit + "' -o gpx -F '" + gpx + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    struct Read {
        std::string lat, lon, ele, time;
    };
    // Text between open and close inside part, or "" when absent.
    const auto between = [](const std::string& part, const std::string& open,
                            const std::string& close) -> std::string {
        const std::size_t begin = part.find(open);
        if (begin == std::string::npos)
            return {};
        // The search for the closing text starts behind the opening one. For lat=" both contain a
        // quote, and starting earlier would find the quote that opens the value.
        const std::size_t end = part.find(close, begin + open.size());
        return end == std::string::npos ? std::string()
                                        : part.substr(begin + open.size(), end - begin - open.size());
    };
    const std::string text = ReadText(gpx);
    std::vector<Read> found;
    for (std::size_t at = text.find("<trkpt "); at != std::string::npos;
         at = text.find("<trkpt ", at + 1)) {
        // Cuts out one point up to its end tag, so that a point without <ele> cannot pick up the
        // elevation of the next one.
        const std::string part = text.substr(at, text.find("</trkpt>", at) - at);
        found.push_back({between(part, "lat=\"", "\""), between(part, "lon=\"", "\""),
                         between(part, "<ele>", "</ele>"), between(part, "<time>", "</time>")});
    }
    const char* const times[] = {"2015-06-01T10:00:00Z", "2015-06-01T10:00:07Z",
                                 "2015-06-01T11:00:00Z"};
    for (std::size_t i = 0; i < Points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Number(found[i].lat), Points[i].lat, 1e-7);
        EXPECT_NEAR(Number(found[i].lon), Points[i].lon, 1e-7);
        // Altitudes are stored in steps of 0.2 m, which is the tolerance used here. A point
        // without altitude must have no <ele> element at all.
        if (std::isnan(Points[i].altitude))
            EXPECT_EQ(found[i].ele, "");
        else
            EXPECT_NEAR(Number(found[i].ele), Points[i].altitude, 0.2);
        EXPECT_EQ(found[i].time, times[i]);
    }
}

TEST(FitEncodeInterop, TheSdkChecksAndReadsTheCourse)
{
    const std::filesystem::path script =
        kvtest::TestDataPath("../tools/fit/sdk/make_fit_sdk_files.mjs");
    // Needs both the installed package and a working node; either one missing skips the test
    // instead of failing it.
    if (!std::filesystem::exists(script.parent_path() / "node_modules" / "@garmin" / "fitsdk")
        || std::system("node --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the FIT SDK is not installed (cd tools/fit/sdk && npm ci)";
    kvtest::TempFolder folder;
    const std::string fit = folder.Write("c.fit", EncodeCourse());
    const std::string out = folder.Path("c.txt");
    // The script fails when the integrity check or the reader reports an error.
    const std::string command =
        "node '" + script.string() + "' --read '" + fit + "' > '" + out + "' 2>&1";
    // The output file holds the error stream as well, so the script's own message is shown when
    // the command fails.
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(out);

    const std::string text = ReadText(out);
    // The added newline pins the end of the value: without it "product 20119" would also be found
    // in a line that ends in 201190.
    const auto has = [&](const std::string& line) { return text.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(has("0\t0\ttype\t6"));
    EXPECT_TRUE(has("0\t0\tproduct\t20119"));
    EXPECT_TRUE(has("1\t31\tname\ts:Tour"));
    for (std::size_t i = 0; i < Points.size(); ++i) {
        // Lines begin with the position of the message in the file. file_id is 0, course 1, lap 2
        // and the start event 3, so the three records are 4 to 6 and the stop event is 7.
        const std::string prefix = std::to_string(4 + i) + "\t20\t";
        EXPECT_TRUE(has(prefix + "positionlat\t" + std::to_string(Semicircles(Points[i].lat)))) << i;
        EXPECT_TRUE(has(prefix + "timestamp\t" + std::to_string(Points[i].time))) << i;
        EXPECT_NEAR(Degrees(Semicircles(Points[i].lon)), Points[i].lon, 1e-7);
    }
    EXPECT_TRUE(has("4\t20\taltitude\t512.4"));
    // Message 5 is the second point, the one without altitude.
    EXPECT_EQ(text.find("5\t20\taltitude"), std::string::npos);
    EXPECT_TRUE(has("7\t21\teventtype\t4"));
}

} // namespace
