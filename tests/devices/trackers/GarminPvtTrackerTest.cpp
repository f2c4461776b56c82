/*
 * Checks how GarminPvtTracker turns Garmin position and satellite packets into a GpsFix and an
 * NMEA log. Most tests build raw records byte by byte and hand them straight to the packet
 * callback, then read the result through GetFix or the closed log file. One test lets a scripted
 * device stream the packets instead, so the tracker's worker thread takes part, and one opens a
 * path without a device. The tracker keeps state between packets: the satellite count and last
 * position outlive later packets that bring neither.
 */
#include "devices/garmin/GarminRecords.h"
#include "devices/trackers/GarminPvtTracker.h"
#include "support/TestSupport.h"
#include "support/devices/link/ScriptedGarmin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

namespace {

using kvtest::ScriptedGarmin;
using Clock = std::chrono::steady_clock;

// The protocols the scripted device announces; A800 with D800 is Garmin's live position protocol
// and its record type.
std::vector<ScriptedGarmin::Entry> PvtDevice()
{
    return {{'L', 1}, {'A', 10}, {'A', 800}, {'D', 800}};
}

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// Builds a 64-byte position record; bytes not set here stay 0. Latitude and longitude are given in
// degrees but stored as radians, as 8-byte doubles at offsets 26 and 34, which are not multiples
// of 8, hence the memcpy.
std::vector<std::uint8_t> Pvt(unsigned fixType, double lat, double lon, float east, float north, float up,
                              float altitude = 100, float mslHeight = -50, float error = 3)
{
    std::vector<std::uint8_t> d(64, 0);
    GarminRecords::PutFloat(d, 0, altitude);
    GarminRecords::PutFloat(d, 8, error);
    GarminRecords::Put16(d, 16, fixType);
    const double radians[2] = {lat * kRadiansPerDegree, lon * kRadiansPerDegree};
    std::memcpy(d.data() + 26, &radians[0], 8);
    std::memcpy(d.data() + 34, &radians[1], 8);
    GarminRecords::PutFloat(d, 42, east);
    GarminRecords::PutFloat(d, 46, north);
    GarminRecords::PutFloat(d, 50, up);
    GarminRecords::PutFloat(d, 54, mslHeight);
    return d;
}

// Twelve satellite records of 7 bytes make the 84; the last byte of each is its status. 0x05 and
// 0x04 differ in bit 0 alone, so that bit decides whether a satellite counts as in use.
std::vector<std::uint8_t> Satellites(int inUse)
{
    std::vector<std::uint8_t> d(84, 0);
    for (int i = 0; i < 12; ++i)
        d[static_cast<std::size_t>(i) * 7 + 6] = i < inUse ? 0x05 : 0x04;
    return d;
}

// A tracker on a device that starts no stream: the test hands it the packets.
struct QuietTracker {
    // Declared before the tracker so that it is destroyed after it: the device must outlive the
    // tracker that talks to it.
    ScriptedGarmin gps{PvtDevice()};
    std::unique_ptr<GarminPvtTracker> tracker;
    QuietTracker()
    {
        gps.Start();
        tracker = std::make_unique<GarminPvtTracker>(gps.Path());
    }
    // Runs the callback on the test's own thread, so the fix can be read right after it returns.
    // Either packet may be null.
    void Feed(const std::vector<std::uint8_t>* pvt, const std::vector<std::uint8_t>* satellites)
    {
        EXPECT_TRUE(GarminPvtTracker::OnPvtPacket(pvt, satellites, tracker.get()));
    }
};

TEST(GarminPvtTracker, TurnsVelocitiesIntoSpeedAndCourse)
{
    QuietTracker t;
    ASSERT_TRUE(t.tracker->IsConnected());
    struct Case {
        float east, north, up;
        double speed, course;
    };
    // Speed is the length of all three components, course the horizontal direction clockwise from
    // north. For (3, 4, 12) the speed is sqrt(9 + 16 + 144) = 13, while the course stays at
    // atan2(3, 4) = 36.87°. West gives -90°, which must come out as 270°.
    const Case cases[] = {
        {3, 4, 0, 5, 36.8698976},
        {3, 4, 12, 13, 36.8698976},
        {1, 0, 0, 1, 90},
        {0, -1, 0, 1, 180},
        {-2, 0, 0, 2, 270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.east) + "," + std::to_string(c.north));
        const std::vector<std::uint8_t> pvt = Pvt(3, 47.5, -8.25, c.east, c.north, c.up, 400, 48);
        t.Feed(&pvt, nullptr);
        GpsFix fix;
        ASSERT_TRUE(t.tracker->GetFix(fix));
        EXPECT_NEAR(fix.speed, c.speed, 1e-5);
        EXPECT_NEAR(fix.course, c.course, 1e-5);
        EXPECT_NEAR(fix.latitude, 47.5, 1e-9);
        EXPECT_NEAR(fix.longitude, -8.25, 1e-9);
        // The altitude is the sum of two record fields: 400 + 48.
        EXPECT_NEAR(fix.altitude, 448, 1e-4);
        EXPECT_GT(fix.time, 0);
    }
}

// A float field of NaN or infinity is no reading: the position is taken,
// the values it spoils are unknown rather than numbers the box would show.
TEST(GarminPvtTracker, VelocitiesAndHeightsThatAreNoNumberAreUnknown)
{
    kvtest::TempFolder dir;
    const std::string base = dir.Path("live");
    QuietTracker t;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float east, north, up, altitude, mslHeight;
        bool velocity, height;
    };
    // Each of the first five rows spoils one field. A bad velocity component costs both speed and
    // course, even the upward one, which the course does not use; a bad height field costs the
    // altitude alone. The last row is the control.
    const Case cases[] = {
        {nan, 4, 0, 100, -50, false, true},
        {3, inf, 0, 100, -50, false, true},
        {3, 4, -inf, 100, -50, false, true},
        {3, 4, 0, nan, -50, true, false},
        {3, 4, 0, 100, inf, true, false},
        {3, 4, 0, 100, -50, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.east) + "," + std::to_string(c.north) + "," + std::to_string(c.up) + "," +
                     std::to_string(c.altitude) + "," + std::to_string(c.mslHeight));
        const std::vector<std::uint8_t> pvt = Pvt(3, 47.5, -8.25, c.east, c.north, c.up, c.altitude, c.mslHeight);
        t.Feed(&pvt, nullptr);
        GpsFix fix;
        ASSERT_TRUE(t.tracker->GetFix(fix));
        EXPECT_NEAR(fix.latitude, 47.5, 1e-9);
        EXPECT_EQ(fix.speed == GpsFix::NoValue, !c.velocity);
        // An unknown course is marked by NoPosition, unlike speed and altitude, which use NoValue.
        EXPECT_EQ(fix.course == GpsFix::NoPosition, !c.velocity);
        EXPECT_EQ(fix.altitude == GpsFix::NoValue, !c.height);
        EXPECT_TRUE(std::isfinite(fix.speed) && std::isfinite(fix.course) && std::isfinite(fix.altitude));

        // The log leaves an unknown value's field empty, as the box shows it.
        ASSERT_TRUE(t.tracker->SetLogFile(std::wstring(base.begin(), base.end())));
        t.Feed(&pvt, nullptr);
        // An empty name ends the log, so the file is complete before it is read.
        ASSERT_TRUE(t.tracker->SetLogFile(L""));
        std::ifstream in(base + ".nmea.txt", std::ios::binary);
        std::string rmc, gga;
        ASSERT_TRUE(std::getline(in, rmc) && std::getline(in, gga));
        in.close();
        // The next case logs under the same name, and SetLogFile refuses a file that exists.
        std::remove((base + ".nmea.txt").c_str());
        // Returns the comma-separated field at the index, where 0 is the sentence name. In
        // "$GPRMC,1,A*" index 2 steps to offset 7, then 9, and yields "A", ending at the comma or
        // the checksum star.
        auto field = [](const std::string& sentence, int index) {
            std::size_t at = 0;
            for (int i = 0; i < index; ++i)
                at = sentence.find(',', at) + 1;
            return sentence.substr(at, sentence.find_first_of(",*", at) - at);
        };
        EXPECT_EQ(field(rmc, 7).empty(), !c.velocity) << rmc;  // speed
        EXPECT_EQ(field(rmc, 8).empty(), !c.velocity) << rmc;  // course
        EXPECT_EQ(field(gga, 9).empty(), !c.height) << gga;    // altitude
    }
}

TEST(GarminPvtTracker, KeepsTheLastPositionWithoutAFixAndCountsSatellites)
{
    QuietTracker t;
    const std::vector<std::uint8_t> satellites = Satellites(5);
    t.Feed(nullptr, &satellites);
    GpsFix fix;
    EXPECT_FALSE(t.tracker->GetFix(fix));  // satellites alone are no fix

    const std::vector<std::uint8_t> good = Pvt(2, 10, 20, 0, 1, 0);
    t.Feed(&good, nullptr);
    // Fix types 0 and 1 mean no position: their 30/40 must not replace the 10/20 taken with type
    // 2.
    for (const unsigned fixType : {0u, 1u}) {
        const std::vector<std::uint8_t> none = Pvt(fixType, 30, 40, 5, 5, 5);
        t.Feed(&none, nullptr);
    }
    // Shorter than the 64-byte record, so its contents must be ignored, yet the callback still
    // returns true.
    const std::vector<std::uint8_t> shortRecord(40, 0xFF);
    t.Feed(&shortRecord, nullptr);
    ASSERT_TRUE(t.tracker->GetFix(fix));
    EXPECT_NEAR(fix.latitude, 10, 1e-9);
    EXPECT_NEAR(fix.longitude, 20, 1e-9);
    EXPECT_EQ(fix.satellites, 5);
}

TEST(GarminPvtTracker, LogsRmcThenGgaIntoANewFileOnly)
{
    kvtest::TempFolder dir;
    const std::string base = dir.Path("live");
    const std::wstring wbase(base.begin(), base.end());
    QuietTracker t;
    ASSERT_TRUE(t.tracker->SetLogFile(wbase));
    const std::vector<std::uint8_t> satellites = Satellites(7);
    t.Feed(nullptr, &satellites);
    const std::vector<std::uint8_t> pvt = Pvt(3, 47.5, 8.5, 0, 10, 0, 400, 48, 250);
    t.Feed(&pvt, nullptr);
    const std::vector<std::uint8_t> none = Pvt(1, 0, 0, 0, 0, 0);
    t.Feed(&none, nullptr);
    ASSERT_TRUE(t.tracker->SetLogFile(L""));

    std::ifstream in(base + ".nmea.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line))
        lines.push_back(line);
    // Two position packets give two sentences apiece; the satellite packet writes none itself.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 7), "$GPRMC,");
    // NMEA writes degrees and minutes: 47.5° is 47° 30', so 4730.0000, and 8.5° is 00830.0000 with
    // three degree digits.
    EXPECT_NE(lines[0].find(",4730.0000,N,00830.0000,E,"), std::string::npos);
    EXPECT_EQ(lines[1].substr(0, 7), "$GPGGA,");
    // Seven satellites, the error of 250 divided by 100, the altitude 400 + 48, then the 48 with
    // its sign turned.
    EXPECT_NE(lines[1].find(",1,07,2.5,448.0,M,-48.0,M,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",V,"), std::string::npos);  // no fix: time only
    EXPECT_EQ(lines[3].substr(0, 7), "$GPGGA,");

    // An existing log is never written over; tracking goes on.
    EXPECT_FALSE(t.tracker->SetLogFile(wbase));
    t.Feed(&pvt, nullptr);
    GpsFix fix;
    EXPECT_TRUE(t.tracker->GetFix(fix));
}

TEST(GarminPvtTracker, FollowsTheStreamAndStopsPromptly)
{
    ScriptedGarmin gps(PvtDevice());
    // The satellites come first so that the count is already in when the position makes GetFix
    // succeed.
    gps.OnStream(49, {{114, Satellites(4)}, {51, Pvt(3, -33.5, 151.25, 0, 0, 0)}});
    gps.Start();
    auto tracker = std::make_unique<GarminPvtTracker>(gps.Path());
    ASSERT_TRUE(tracker->IsConnected());
    GpsFix fix;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // The worker thread takes the packets in its own time, so the test polls, with a deadline
    // against waiting forever.
    while (!tracker->GetFix(fix) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(tracker->GetFix(fix));
    EXPECT_NEAR(fix.latitude, -33.5, 1e-9);
    EXPECT_EQ(fix.satellites, 4);
    // The stream has ended: the worker waits in a read of a silent line.
    const auto start = Clock::now();
    tracker.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // tells a hang, not speed
}

TEST(GarminPvtTracker, NotConnectedWithoutADevice)
{
    // A port that cannot be opened leaves a tracker that can still be asked and destroyed.
    GarminPvtTracker tracker(std::string("/nonexistent/tty"));
    EXPECT_FALSE(tracker.IsConnected());
    GpsFix fix;
    EXPECT_FALSE(tracker.GetFix(fix));
}

} // namespace
