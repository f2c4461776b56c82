#include "devices/trackers/NmeaTracker.h"
#include "support/TestSupport.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string Sentence(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02x\r\n", sum);
    return "$" + body + tail;
}

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

const std::string kRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
const std::string kGga = "GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
const std::string kGgaNoPosition = "GPGGA,123521,,,,,0,00,,,M,,M,,";

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A tracker on the line, opened while the check sentence waits in it.
std::unique_ptr<NmeaTracker> OpenTracker(kvtest::PseudoTerminal& line, unsigned baud)
{
    std::thread check([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        line.Send(Sentence(kRmc));
    });
    auto tracker = std::make_unique<NmeaTracker>(line.Path(), baud);
    check.join();
    return tracker;
}

TEST(NmeaTracker, EverySentenceRebuildsTheFix)
{
    kvtest::PseudoTerminal line;
    const std::unique_ptr<NmeaTracker> opened = OpenTracker(line, 4800);
    NmeaTracker& tracker = *opened;
    ASSERT_TRUE(tracker.IsConnected());
    kvtest::TempFolder dir;
    const std::string base = dir.Path("nmea");
    ASSERT_TRUE(tracker.SetLogFile(std::wstring(base.begin(), base.end())));

    ASSERT_TRUE(line.Send(Sentence(kRmc) + Sentence(kGga)));
    GpsFix fix;
    ASSERT_TRUE(WaitFor([&] { return tracker.GetFix(fix) && fix.satellites == 8; }));
    EXPECT_NEAR(fix.latitude, 48.1173, 1e-9);
    EXPECT_NEAR(fix.longitude, 11.516666666, 1e-6);
    EXPECT_NEAR(fix.speed, 22.4 * 1.852 / 3.6, 1e-9);
    EXPECT_NEAR(fix.course, 84.4, 1e-9);
    EXPECT_NEAR(fix.altitude, 545.4, 1e-9);

    // A sentence without a position leaves no fix.
    ASSERT_TRUE(line.Send(Sentence(kGgaNoPosition)));
    EXPECT_TRUE(WaitFor([&] { return !tracker.GetFix(fix); }));
    ASSERT_TRUE(tracker.SetLogFile(L""));
    EXPECT_EQ(ReadWhole(base + ".nmea.txt"), Sentence(kRmc) + Sentence(kGga) + Sentence(kGgaNoPosition));
}

// The log holds each well-framed sentence the receiver sent, once, in
// order, as the reader re-formats it ("$body*cs" with lower-case digits and
// CR LF), whatever line ends the receiver used and however the bytes were
// split on the line; nothing of the noise, the broken sentences or the
// empty ones between them.
TEST(NmeaTracker, TheLogHoldsExactlyTheSentencesReceived)
{
    kvtest::PseudoTerminal line;
    std::unique_ptr<NmeaTracker> tracker = OpenTracker(line, 4800);
    ASSERT_TRUE(tracker->IsConnected());
    kvtest::TempFolder dir;
    const std::string base = dir.Path("live");
    ASSERT_TRUE(tracker->SetLogFile(std::wstring(base.begin(), base.end())));

    const std::string gsv = "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00";
    const std::string vtg = "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N";
    std::string upper = Sentence(vtg);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string rmc = Sentence(kRmc);
    const std::string rmcLf = rmc.substr(0, rmc.size() - 2) + "\n";
    const std::string ggaCr = Sentence(kGga).substr(0, Sentence(kGga).size() - 1);
    const std::string gsvBadSum = Sentence(gsv).replace(Sentence(gsv).size() - 3, 1, "0");
    // The last sentence has no line end: the read time-out ends it.
    const std::string lastUnended = Sentence(kGgaNoPosition).substr(0, Sentence(kGgaNoPosition).size() - 2);

    // Sent in pieces of uneven sizes, so that the line may deliver sentences
    // cut anywhere: inside the body, around the checksum, between CR and LF.
    const std::string stream = rmc + "\n" + ggaCr + "$*00\r\n" + "noise without a start\r\n" + rmcLf +
                               gsvBadSum + "$GPGGA,1235" + Sentence(gsv) + "\r\n\r\n" + upper + "$*00\n" + "$*00" +
                               "\r" + Sentence(kGga) + "$GPRMC,123519,A*$" + rmc + lastUnended;
    const std::size_t cuts[] = {7, 1, 40, 5, 1, 1, 19, 2, 60, 3, 3, 1, 50, 70, 2};
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
        const std::size_t size = std::min(cuts[i % std::size(cuts)], stream.size() - at);
        ASSERT_TRUE(line.Send(stream.substr(at, size)));
        at += size;
    }

    const std::string lower = Sentence(vtg);
    const std::string expected =
        rmc + Sentence(kGga) + rmc + Sentence(gsv) + lower + Sentence(kGga) + rmc + Sentence(kGgaNoPosition);
    const std::string path = base + ".nmea.txt";
    EXPECT_TRUE(WaitFor([&] { return ReadWhole(path).size() >= expected.size(); }));
    tracker.reset();
    EXPECT_EQ(ReadWhole(path), expected);
}

// A ZDA sentence holds no fix: the fix of the sentences before it stays.
TEST(NmeaTracker, ADateSentenceLeavesTheFix)
{
    kvtest::PseudoTerminal line;
    const std::unique_ptr<NmeaTracker> opened = OpenTracker(line, 4800);
    NmeaTracker& tracker = *opened;
    ASSERT_TRUE(tracker.IsConnected());
    kvtest::TempFolder dir;
    const std::string base = dir.Path("zda");
    ASSERT_TRUE(tracker.SetLogFile(std::wstring(base.begin(), base.end())));

    ASSERT_TRUE(line.Send(Sentence(kGga)));
    GpsFix fix;
    ASSERT_TRUE(WaitFor([&] { return tracker.GetFix(fix) && fix.satellites == 8; }));
    // The tracker logs a sentence and takes it in one step: once it is in
    // the log, it has been taken.
    const std::string zda = Sentence("GPZDA,123521,23,03,1994,00,00");
    ASSERT_TRUE(line.Send(zda));
    ASSERT_TRUE(WaitFor([&] { return ReadWhole(base + ".nmea.txt") == Sentence(kGga) + zda; }));
    GpsFix after;
    ASSERT_TRUE(tracker.GetFix(after));
    EXPECT_EQ(after.latitude, fix.latitude);
    EXPECT_EQ(after.altitude, 545.4);
    EXPECT_EQ(after.satellites, 8);
    EXPECT_EQ(after.time, fix.time);
}

TEST(NmeaTracker, ValuesOutsideTheirRangeLeaveTheFixUnknown)
{
    kvtest::PseudoTerminal line;
    const std::unique_ptr<NmeaTracker> opened = OpenTracker(line, 4800);
    NmeaTracker& tracker = *opened;
    ASSERT_TRUE(tracker.IsConnected());

    // An RMC with a course past 360° and a negative speed, then a GGA with
    // an impossible count; both with right checksums. The fix keeps the
    // RMC's course and speed when the GGA comes, so its altitude shows that
    // both were taken.
    ASSERT_TRUE(line.Send(Sentence("GPRMC,123520,A,4807.038,N,01131.000,E,-3.5,4248.3,230394,003.1,W") +
                          Sentence("GPGGA,123521,4807.038,N,01131.000,E,1,99999,0.9,545.4,M,46.9,M,,")));
    GpsFix fix;
    ASSERT_TRUE(WaitFor([&] { return tracker.GetFix(fix) && fix.altitude == 545.4 && fix.HasPosition(); }));
    EXPECT_NEAR(fix.latitude, 48.1173, 1e-9);
    EXPECT_EQ(fix.course, GpsFix::NoPosition);
    EXPECT_EQ(fix.speed, GpsFix::NoValue);
    EXPECT_EQ(fix.satellites, -1);
}

TEST(NmeaTracker, StopsWithinAReadTimeOfASilentReceiver)
{
    kvtest::PseudoTerminal line;
    std::unique_ptr<NmeaTracker> tracker = OpenTracker(line, 9600);
    ASSERT_TRUE(tracker->IsConnected());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the worker block in its read
    const auto start = Clock::now();
    tracker.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // tells a hang, not speed
}

TEST(NmeaTracker, NotConnectedWhenTheReceiverSaysNothing)
{
    kvtest::PseudoTerminal line;
    NmeaTracker silent(line.Path(), 4800);
    EXPECT_FALSE(silent.IsConnected());
    NmeaTracker missing(std::string("/nonexistent/tty"), 4800);
    EXPECT_FALSE(missing.IsConnected());
}

} // namespace
