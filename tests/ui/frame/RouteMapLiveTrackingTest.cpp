// Live tracking on the document's map: the information box built from a
// receiver's fix, the start and stop rules over a posed tracker, and one
// run over a pseudo-terminal that plays an NMEA receiver.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "devices/trackers/IGpsTracker.h"
#include "geo/calc/CoordinateText.h"
#include "ui/frame/LiveTrackingBox.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fix of a drive near Munich: 22.4 knots at 84.4 degrees, 545.4 m, 8 satellites.
GpsFix DriveFix(std::int64_t time)
{
    // The values match the sentences Drive() writes: 4807.038 is 48 degrees 7.038 minutes, so
    // 48.1173, and 11 degrees 31 minutes is 11.5166667.
    GpsFix fix;
    fix.latitude = 48.1173;
    fix.longitude = 11.5166667;
    // Knots become m/s, the unit of the fix: 22.4 * 1.852 is 41.48 km/h, and divided by 3.6 it is
    // 11.52 m/s. The box texts turn that back into 41.5 km/h or 25.8 mi/h.
    fix.speed = 22.4 * 1.852 / 3.6;
    fix.altitude = 545.4;
    fix.course = 84.4;
    fix.satellites = 8;
    fix.time = time;
    return fix;
}

// The expected coordinates come from the same formatters and the case's own settings, so the test
// checks where they stand in the box, not how they are written.
std::wstring Lat(const AppSettings& s) { return FormatLatitude(48.1173, 11.5166667, s.UnitsLatFormat); }
std::wstring Lon(const AppSettings& s) { return FormatLongitude(48.1173, 11.5166667, s.UnitsLonFormat); }

TEST(LiveTrackingBox, LinesKindAndCourseFollowTheSettings)
{
    // A fixed present, so that the age of a fix in the cases is an exact number of seconds.
    constexpr std::int64_t now = 1'700'000'000;
    const AppSettings defaults;
    // One row: set edits a copy of the default settings, change edits the fix, and the remaining
    // members say what the box must then hold. The course is either the fix's 84.4, the earlier
    // 200.0 passed in the call, or 1e25 when there is no fix.
    struct Case {
        const char* what;
        void (*set)(AppSettings&);
        void (*change)(GpsFix&);  // null: the drive's fix as it is
        bool noFix;
        int kind;
        std::wstring text;  // "LAT" and "LON" stand for the formatted coordinates
        double course;
    };
    const std::wstring full = L"sat: \t8\nlat: \tLAT\nlon: \tLON\nalt: \t545 m\nspd: \t41.5 km/h\n";
    const std::wstring dashes = L"sat: \t---\nlat: \t---\nlon: \t---\nalt: \t---\nspd: \t---\n";
    // Kind 1 is a box without a fix, 2 one with a fix, 3 one with a fix that also centres the map.
    // The ages meet at the limit: five seconds still counts as a fix, six does not, and then
    // centring is dropped too. The speed of 0.5 is 1.8 km/h and still lies below the threshold of
    // 1.0, so the threshold is not compared in km/h.
    const Case cases[] = {
        {"metric", [](AppSettings&) {}, nullptr, false, 2, full, 84.4},
        {"centred", [](AppSettings& s) { s.NmeaCenterCursor = true; }, nullptr, false, 3, full, 84.4},
        {"longitude first", [](AppSettings& s) { s.UnitsSwapLatLon = true; }, nullptr, false, 2,
         L"sat: \t8\nlon: \tLON\nlat: \tLAT\nalt: \t545 m\nspd: \t41.5 km/h\n", 84.4},
        {"imperial", [](AppSettings& s) { s.SystemOfMeasurement = 1; }, nullptr, false, 2,
         L"sat: \t8\nlat: \tLAT\nlon: \tLON\nalt: \t1789 ft\nspd: \t25.8 mi/h\n", 84.4},
        {"no text", [](AppSettings& s) { s.NmeaShowInfo = false; }, nullptr, false, 2, L"", 84.4},
        {"no fix", [](AppSettings&) {}, nullptr, true, 1, dashes, 1e25},
        {"six seconds old", [](AppSettings& s) { s.NmeaCenterCursor = true; }, [](GpsFix& f) { f.time -= 6; },
         false, 1, dashes, 1e25},
        {"five seconds old", [](AppSettings&) {}, [](GpsFix& f) { f.time -= 5; }, false, 2, full, 84.4},
        {"unknown values",
         [](AppSettings&) {},
         [](GpsFix& f) {
             // Each unknown value dashes its own row and nothing else: the position stays, the
             // kind remains 2, and the course is still taken because the default settings hold no
             // threshold against an unknown speed.
             f.satellites = -1;
             f.altitude = GpsFix::NoValue;
             f.speed = GpsFix::NoValue;
         },
         false, 2, L"sat: \t---\nlat: \tLAT\nlon: \tLON\nalt: \t---\nspd: \t---\n", 84.4},
        {"slow below the threshold keeps the course", [](AppSettings& s) { s.NmeaTmgThreshold = 1.0; },
         [](GpsFix& f) { f.speed = 0.5; }, false, 2,
         L"sat: \t8\nlat: \tLAT\nlon: \tLON\nalt: \t545 m\nspd: \t1.8 km/h\n", 200.0},
        {"unknown speed with a threshold keeps the course", [](AppSettings& s) { s.NmeaTmgThreshold = 1.0; },
         [](GpsFix& f) { f.speed = GpsFix::NoValue; }, false, 2,
         L"sat: \t8\nlat: \tLAT\nlon: \tLON\nalt: \t545 m\nspd: \t---\n", 200.0},
        {"fast above the threshold takes the course", [](AppSettings& s) { s.NmeaTmgThreshold = 1.0; }, nullptr,
         false, 2, full, 84.4},
        {"slow without a threshold takes the course", [](AppSettings&) {}, [](GpsFix& f) { f.speed = 0.5; }, false,
         2, L"sat: \t8\nlat: \tLAT\nlon: \tLON\nalt: \t545 m\nspd: \t1.8 km/h\n", 84.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings and fix are made anew for each case, so one row's edits can't leak into the
        // next.
        AppSettings s = defaults;
        c.set(s);
        GpsFix fix = DriveFix(now);
        if (c.change != nullptr)
            c.change(fix);
        std::wstring text = c.text;
        // The placeholders are filled in after c.set, because the formats come from the changed
        // settings. Upper case keeps them apart from the labels "lat" and "lon"; the dashed and
        // empty texts have none, hence the check against npos.
        if (const auto at = text.find(L"LAT"); at != std::wstring::npos)
            text.replace(at, 3, Lat(s));
        if (const auto at = text.find(L"LON"); at != std::wstring::npos)
            text.replace(at, 3, Lon(s));
        MapInfoBox box;
        // Leftover text shows that the call replaces what the box held, also in the case where the
        // result must be empty.
        box.text = L"old";
        // The 200.0 is the course drawn before. It differs from the fix's 84.4, so the result
        // tells which of the two was kept.
        EXPECT_EQ(MakeLiveTrackingBox(c.noFix ? nullptr : &fix, now, s, 200.0, box), c.kind);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.course, c.course);
        // Without a usable fix the position is set to 1e25 as well, even for the six seconds old
        // fix, which still carries real coordinates.
        if (c.kind == 1) {
            EXPECT_EQ(box.latitude, 1e25);
            EXPECT_EQ(box.longitude, 1e25);
        } else {
            EXPECT_EQ(box.latitude, 48.1173);
            EXPECT_EQ(box.longitude, 11.5166667);
        }
    }
}

// What the posed tracker plays; the test changes it while tracking runs.
struct Receiver {
    // A tracker reads these flags through a reference at each call, so a change takes effect at
    // the next poll. What must hold during opening, such as connected, has to be set before
    // Start().
    bool connected = true;
    bool hasFix = true;
    GpsFix fix;
    bool logWritable = true;
    std::vector<std::wstring> logs;  // the paths SetLogFile was given
    // The factory in Pose() raises made and nothing lowers it, while alive follows construction
    // and destruction. Together they tell a restart (made 2, alive 1) from a second tracker left
    // running (alive 2).
    int made = 0;
    int alive = 0;
};

class PosedTracker : public IGpsTracker {
public:
    explicit PosedTracker(Receiver& receiver) : m_r(receiver) { ++m_r.alive; }
    ~PosedTracker() override { --m_r.alive; }
    bool IsConnected() const override { return m_r.connected; }
    bool GetFix(GpsFix& fix) const override
    {
        // Without a fix the caller's object is left untouched and the return value alone says so.
        if (m_r.hasFix)
            fix = m_r.fix;
        return m_r.hasFix;
    }
    bool SetLogFile(const std::wstring& path) override
    {
        // The path is noted before the answer is given, so a refused log is recorded too.
        m_r.logs.push_back(path);
        return m_r.logWritable;
    }

private:
    // Not owned: the Receiver has to outlive the tracker, whose destructor still writes to it.
    Receiver& m_r;
};

class LiveTracking : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // A fatal failure inside StartDocument() returns from that function alone; the wrapper
        // makes Start() return as well, before doc is dereferenced.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        ASSERT_TRUE(view->GetWorldServer().SetScale(500000, 1.0));
        // The map starts far from Munich, so a centre near the drive later on can only come from
        // tracking having moved it.
        ASSERT_TRUE(view->GetWorldServer().SetCenter(0.0, 0.0));
        view->resize(800, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        receiver.fix = DriveFix(now);
        // The clock reads the member at each call, so a test lets time pass by adding to now,
        // without waiting.
        view->LiveTracking().currentTime = [this] { return now; };
    }
    void Stop() override
    {
        // The view goes first. It is declared before receiver and would otherwise be destroyed
        // after it, and a tracker still running would then count itself off in a Receiver that no
        // longer exists.
        view.reset();
        ProgramRun::Stop();
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        // Message boxes are answered here at once: the text is kept for comparison and the reply
        // is whatever the test put in answer.
        shownBoxes.push_back(request.text);
        return answer;
    }
    // Live tracking over the posed tracker.
    void Pose()
    {
        // Replaces the making of the tracker, so Start() opens no device. It has to be in place
        // before tracking starts, since a running tracker isn't exchanged.
        view->LiveTracking().createTracker = [this](const AppSettings&) {
            ++receiver.made;
            return std::make_unique<PosedTracker>(receiver);
        };
    }
    bool Enabled(unsigned id)
    {
        // The view must know the command at all; an id it doesn't handle fails here instead of
        // passing for a disabled one.
        DocCommandState state;
        EXPECT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        return state.enabled;
    }
    const CInfoBoxOverlay& Box() { return view->GetMap().GetInfoBox(); }

    std::unique_ptr<CRouteMapView> view;
    Receiver receiver;
    std::int64_t now = 1'700'000'000;
    std::vector<std::wstring> shownBoxes;
    MessageResult answer = MessageResult::Ok;
};

TEST_F(LiveTracking, StartAndStopEachActOnce)
{
    Pose();
    EXPECT_TRUE(Enabled(CmdId::DeviceStartLiveTracking));
    EXPECT_FALSE(Enabled(CmdId::DeviceStopLiveTracking));
    // The command counts as handled even when there is nothing to stop, hence true.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::DeviceStopLiveTracking));  // not running: nothing
    EXPECT_EQ(receiver.made, 0);

    ASSERT_TRUE(view->OnCmdMsg(CmdId::DeviceStartLiveTracking));
    EXPECT_TRUE(view->LiveTracking().IsRunning());
    EXPECT_TRUE(doc->GetSettings().NmeaActive);
    EXPECT_TRUE(view->LiveTracking().GetTimer().isActive());
    EXPECT_EQ(view->LiveTracking().GetTimer().interval(), 500);
    EXPECT_FALSE(Enabled(CmdId::DeviceStartLiveTracking));
    EXPECT_TRUE(Enabled(CmdId::DeviceStopLiveTracking));
    view->LiveTracking().Start();  // running: nothing
    EXPECT_EQ(receiver.made, 1);
    EXPECT_EQ(receiver.alive, 1);

    // Polled by hand, so the test doesn't depend on the 500 ms timer firing.
    view->LiveTracking().Poll();
    EXPECT_EQ(Box().GetKind(), 2);
    EXPECT_EQ(view->GetMap().accessibleDescription().toStdWString(), Box().GetInfo().text);

    ASSERT_TRUE(view->OnCmdMsg(CmdId::DeviceStopLiveTracking));
    EXPECT_FALSE(view->LiveTracking().IsRunning());
    EXPECT_EQ(receiver.alive, 0);
    EXPECT_FALSE(doc->GetSettings().NmeaActive);
    EXPECT_FALSE(view->LiveTracking().GetTimer().isActive());
    // Kind 0 is the state without a box, apart from kind 1, which is a box that reports no fix.
    EXPECT_EQ(Box().GetKind(), 0);
    EXPECT_TRUE(view->GetMap().accessibleDescription().isEmpty());
    view->LiveTracking().Stop();
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(LiveTracking, ThePollIntervalIsNeverBelow200Ms)
{
    Pose();
    // 199 and 200 sit on both sides of the limit; zero and negative settings are raised to it as
    // well, and 1000 passes unchanged.
    const std::pair<int, int> cases[] = {{0, 200}, {-40, 200}, {199, 200}, {200, 200}, {1000, 1000}};
    for (const auto& [setting, interval] : cases) {
        doc->GetSettingsForUpdate().NmeaIntervalmsec = setting;
        view->LiveTracking().Start();
        EXPECT_EQ(view->LiveTracking().GetTimer().interval(), interval) << setting;
        // Needed for the next round: Start() does nothing while tracking runs, so the timer would
        // keep the earlier interval.
        view->LiveTracking().Stop();
    }
}

TEST_F(LiveTracking, AReceiverThatDoesNotAnswerIsReportedAndNothingRuns)
{
    receiver.connected = false;
    Pose();
    view->LiveTracking().Start();
    EXPECT_EQ(shownBoxes, std::vector<std::wstring>{L"Unable to open live tracking device."});
    EXPECT_FALSE(view->LiveTracking().IsRunning());
    // The tracker was made before it was asked whether it is connected, so a failed start also has
    // to destroy it.
    EXPECT_EQ(receiver.alive, 0);
    EXPECT_FALSE(doc->GetSettings().NmeaActive);
    EXPECT_FALSE(view->LiveTracking().GetTimer().isActive());

    // A port that names nothing, through the real tracker.
    view->LiveTracking().createTracker = nullptr;
    shownBoxes.clear();
    // NmeaComPort 1 selects the entry "Port1", and its path lies in the test's own folder, where
    // nothing has that name.
    profile->WriteProfileString(L"SerialPorts", L"Port1", (dir.path() + QStringLiteral("/no-such-tty")).toStdWString());
    doc->GetSettingsForUpdate().NmeaComPort = 1;
    view->LiveTracking().Start();
    EXPECT_EQ(shownBoxes, std::vector<std::wstring>{L"Unable to open live tracking device."});
    EXPECT_FALSE(view->LiveTracking().IsRunning());
}

TEST_F(LiveTracking, TheLogIsNamedByTheStartTimeAndAFailedOneAsks)
{
    Pose();
    // A reference into the document's settings: the assignments below reach the next Start()
    // without being applied again.
    AppSettings& s = doc->GetSettingsForUpdate();
    s.NmeaEnableLog = true;
    s.NmeaLogFolder = dir.path().toStdWString();
    view->LiveTracking().Start();
    ASSERT_EQ(receiver.logs.size(), 1u);
    // The whole path must match: folder, eight digits, an underscore, six digits, and no
    // extension. The folder is escaped because a path may hold characters that mean something in a
    // pattern.
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(dir.path()) + QStringLiteral("/\\d{8}_\\d{6}")));
    EXPECT_TRUE(name.match(QString::fromStdWString(receiver.logs[0])).hasMatch())
        << QString::fromStdWString(receiver.logs[0]).toStdString();
    view->LiveTracking().Stop();

    // No log folder, or logging off: no log.
    receiver.logs.clear();
    // Each condition is switched off by itself: first an empty folder with logging on, then a
    // valid folder with logging off.
    s.NmeaLogFolder.clear();
    view->LiveTracking().Start();
    view->LiveTracking().Stop();
    s.NmeaLogFolder = dir.path().toStdWString();
    s.NmeaEnableLog = false;
    view->LiveTracking().Start();
    view->LiveTracking().Stop();
    EXPECT_TRUE(receiver.logs.empty());
    EXPECT_TRUE(shownBoxes.empty());

    s.NmeaEnableLog = true;
    receiver.logWritable = false;
    const std::wstring question = L"Unable to write live tracking records to file.\nContinue without file logging?";
    // Cancel counts as No: both give up the start, and the tracker already opened is destroyed.
    for (const MessageResult a : {MessageResult::No, MessageResult::Cancel}) {
        shownBoxes.clear();
        answer = a;
        view->LiveTracking().Start();
        EXPECT_EQ(shownBoxes, std::vector<std::wstring>{question});
        EXPECT_FALSE(view->LiveTracking().IsRunning());
        EXPECT_EQ(receiver.alive, 0);
        EXPECT_FALSE(doc->GetSettings().NmeaActive);
    }
    answer = MessageResult::Yes;
    view->LiveTracking().Start();
    EXPECT_TRUE(view->LiveTracking().IsRunning());
    EXPECT_TRUE(doc->GetSettings().NmeaActive);
}

TEST_F(LiveTracking, TheBoxFollowsTheFixAndTurnsToNoFixWhenTheFeedPauses)
{
    Pose();
    doc->GetSettingsForUpdate().NmeaCenterCursor = true;
    view->LiveTracking().Start();
    view->LiveTracking().Poll();
    EXPECT_EQ(Box().GetKind(), 3);
    double lon = 0, lat = 0;
    ASSERT_TRUE(view->GetMap().GetMapServer()->GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 11.5166667, 1e-3);
    EXPECT_NEAR(lat, 48.1173, 1e-3);
    EXPECT_NE(Box().GetInfo().text.find(L"sat: \t8\n"), std::wstring::npos);

    // The feed pauses for 6 seconds: no fix, tracking goes on.
    now += 6;
    view->LiveTracking().Poll();
    EXPECT_EQ(Box().GetKind(), 1);
    EXPECT_EQ(Box().GetInfo().text, L"sat: \t---\nlat: \t---\nlon: \t---\nalt: \t---\nspd: \t---\n");
    EXPECT_EQ(view->GetMap().accessibleDescription().toStdWString(), Box().GetInfo().text);
    EXPECT_TRUE(view->LiveTracking().IsRunning());

    // The next fix, further east, restores the box and moves the map there.
    receiver.fix = DriveFix(now);
    // The step from 11.5167 to 11.6 is far larger than the tolerance of 0.001, so a map that
    // stayed where it was would fail.
    receiver.fix.longitude = 11.6;
    view->LiveTracking().Poll();
    EXPECT_EQ(Box().GetKind(), 3);
    ASSERT_TRUE(view->GetMap().GetMapServer()->GetCenter(&lon, &lat));
    EXPECT_NEAR(lon, 11.6, 1e-3);

    // Standing still below the threshold keeps the course drawn.
    doc->GetSettingsForUpdate().NmeaTmgThreshold = 1.0;
    // The new course of 270 must be ignored. The 84.4 expected is the one drawn by the poll
    // before, and the threshold takes effect without a restart.
    receiver.fix.speed = 0.5;
    receiver.fix.course = 270.0;
    view->LiveTracking().Poll();
    EXPECT_EQ(Box().GetInfo().course, 84.4);
}

TEST_F(LiveTracking, ChangedSettingsRestartARunningTracker)
{
    Pose();
    doc->UpdateAllViews(nullptr, HintCode::LiveTracking, nullptr);
    EXPECT_EQ(receiver.made, 0);  // not running: stays off
    view->LiveTracking().Start();
    doc->GetSettingsForUpdate().NmeaIntervalmsec = 1000;
    doc->UpdateAllViews(nullptr, HintCode::LiveTracking, nullptr);
    // Two made and one alive: the restart destroyed the first tracker. The new interval of 1000
    // shows that the settings were read again.
    EXPECT_EQ(receiver.made, 2);
    EXPECT_EQ(receiver.alive, 1);
    EXPECT_EQ(view->LiveTracking().GetTimer().interval(), 1000);
    // The view going away stops it.
    view.reset();
    EXPECT_EQ(receiver.alive, 0);
    EXPECT_FALSE(doc->GetSettings().NmeaActive);
}

std::string Sentence(const std::string& body)
{
    // The checksum is the XOR of the characters between "$" and "*". For the body "AB", 0x41 ^
    // 0x42 is 3, which gives "$AB*03" and the line end. The cast to unsigned char keeps the sum
    // within two hex digits.
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// RMC and GGA pairs of a short drive east, a second apart.
std::vector<std::string> Drive()
{
    std::vector<std::string> sentences;
    for (int i = 0; i < 4; ++i) {
        char rmc[128], gga[128];
        // Round i is second 19 + i and minute 31 + i / 10 of longitude. The last, i = 3, has
        // 31.300 minutes, which is 11.5216667 degrees, the longitude the box is waited for.
        std::snprintf(rmc, sizeof rmc, "GPRMC,1235%02d,A,4807.038,N,01131.%03d,E,022.4,084.4,230394,003.1,W", 19 + i,
                      i * 100);
        std::snprintf(gga, sizeof gga, "GPGGA,1235%02d,4807.038,N,01131.%03d,E,1,08,0.9,545.4,M,46.9,M,,", 19 + i,
                      i * 100);
        sentences.push_back(Sentence(rmc));
        sentences.push_back(Sentence(gga));
    }
    return sentences;
}

TEST_F(LiveTracking, AnNmeaReceiverOnAPseudoTerminalIsShownAndLogged)
{
    kvtest::PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    profile->WriteProfileString(L"SerialPorts", L"Port3", QString::fromStdString(line.Path()).toStdWString());
    AppSettings& s = doc->GetSettingsForUpdate();
    s.NmeaInterface = 0;
    s.NmeaComPort = 3;
    s.NmeaBaudRate = 4800;
    s.NmeaEnableLog = true;
    s.NmeaLogFolder = dir.path().toStdWString() + L"/logs";
    // The log gets a folder of its own, so that the count of files in it at the end is the count
    // of logs.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("logs")));
    view->LiveTracking().currentTime = nullptr;

    // The receiver talks from its own thread: the tracker reads one sentence
    // as the check while it opens, so the first one repeats until then.
    const std::vector<std::string> drive = Drive();
    // Atomic because this thread sets the flags while the talker reads them: go ends the repeating
    // of the first sentence, done ends the sending altogether.
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::thread talker([&] {
        while (!go && !done) {
            line.Send(drive[0]);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (std::size_t i = 1; i < drive.size() && !done; ++i)
            line.Send(drive[i]);
    });
    view->LiveTracking().Start();
    // Set after Start() has returned, so the sentences from the second on are sent with the log
    // already open and can be looked for in it.
    go = true;
    // A failed start is an expectation and a branch, not an ASSERT: returning here would destroy a
    // thread not yet joined, which ends the whole program.
    const bool running = view->LiveTracking().IsRunning();
    EXPECT_TRUE(running) << (shownBoxes.empty() ? "" : QString::fromStdWString(shownBoxes[0]).toStdString());
    if (running) {
        // The last pair arrived: the box reads its values.
        const std::wstring lastLon = FormatLongitude(48.1173, 11.5216667, s.UnitsLonFormat);
        // Waiting this way runs the event loop, which the poll timer needs to fire and update the
        // box.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Box().GetInfo().text.find(L"lon: \t" + lastLon) != std::wstring::npos; }, 10000))
            << QString::fromStdWString(Box().GetInfo().text).toStdString();
        EXPECT_EQ(Box().GetKind(), 2);
        const std::wstring text = Box().GetInfo().text;
        EXPECT_EQ(text, L"sat: \t8\nlat: \t" + FormatLatitude(48.1173, 11.5216667, s.UnitsLatFormat) + L"\nlon: \t" +
                            lastLon + L"\nalt: \t545 m\nspd: \t41.5 km/h\n");
    }
    done = true;
    // The talker uses locals of this function by reference, so it must have finished before they
    // go.
    talker.join();
    view->LiveTracking().Stop();

    const QStringList logs = QDir(dir.path() + QStringLiteral("/logs")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // The tracker was given a path without an extension, as in the test of the log's name; the
    // ending comes from the real one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}\\.nmea\\.txt$")).match(logs[0]).hasMatch())
        << logs[0].toStdString();
    QFile log(dir.path() + QStringLiteral("/logs/") + logs[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // What came after the log was opened is in it, sentence by sentence, the
    // drive's last one last.
    EXPECT_TRUE(logged.toLower().endsWith(QByteArray::fromStdString(drive.back()).toLower())) << logged.toStdString();
    // The last RMC sentence, at index 6 of 8. Its first 40 characters reach past the time and
    // position to the first digit of the speed.
    EXPECT_TRUE(logged.contains(QByteArray::fromStdString(drive[drive.size() - 2]).left(40)));
}

} // namespace
