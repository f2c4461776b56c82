// Transfers with a GPS device through the Device menu: what is received
// enters the project as one undo step, what is sent leaves it alone.
#include "DocTestSupport.h"

#include "app/commands/CommandIds.h"
#include "devices/garmin/GarminRecords.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "platform/serial/SerialDevices.h"
#include "support/devices/link/ScriptedGarmin.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// The protocols the scripted device announces. The order matters: the 'D' entries give the record
// formats of the 'A' protocol before them, so waypoints and route points both travel as format
// 108.
std::vector<ScriptedGarmin::Entry> Device()
{
    return {{'L', 1},   {'A', 10},  {'A', 100}, {'D', 108}, {'A', 201}, {'D', 202}, {'D', 108},
            {'D', 210}, {'A', 301}, {'D', 310}, {'D', 301}};
}

// Encodes in format 108 because that is what Device() announces for waypoints. Only the name and
// latitude vary; the longitude is the same for each record.
WirePacket WaypointRecord(const wchar_t* name, double lat)
{
    Waypoint p;
    p.name = name;
    p.lat = lat;
    p.lon = 8.5;
    WirePacket packet{35, {}};
    GarminRecords::EncodeWaypoint(108, p, 255, packet.data);
    return packet;
}

class DeviceDocTest : public DocTest {
protected:
    // The base class goes first, since it supplies the document and the test files used here. The
    // profile is an ini file of the test, so the port entries written later stay inside it.
    void SetUp() override
    {
        DocTest::SetUp();
        ASSERT_TRUE(profile.UseIniFile(File("profile.ini")));
        AppSettings& s = doc->GetSettingsForUpdate();
        // Zero selects the serial link, and DeviceComGps picks port 1, the entry that Attach fills
        // in.
        s.DeviceInterface = 0;
        s.DeviceComGps = 1;
    }
    // The port paths are not part of the fixture, so they are cleared to keep one test's device
    // from showing up in the next.
    void TearDown() override
    {
        DocTest::TearDown();
        ClearSerialPortPaths();
    }
    // Port 1 of the profile is the device's line.
    void Attach(ScriptedGarmin& gps) { profile.WriteProfileString(L"SerialPorts", L"Port1", Utf8ToWide(gps.Path())); }
    // Fails the test when the document does not know the command, but still returns the default
    // state so that the caller can go on.
    DocCommandState State(unsigned id) const
    {
        DocCommandState state;
        EXPECT_TRUE(doc->UpdateCommandState(id, state));
        return state;
    }
};

TEST_F(DeviceDocTest, ReceivedWaypointsAreOneUndoStep)
{
    ScriptedGarmin gps(Device());
    // Scripts the answer to command 7, the request for waypoints. This is done before Start, as in
    // the other tests.
    gps.OnCommand(7, {WaypointRecord(L"one", 47.1), WaypointRecord(L"two", 47.2)});
    gps.Start();
    Attach(gps);
    // A point that was there before the transfer. With the two received there are 3, and undoing
    // must leave exactly this one.
    doc->GetProject().waypoints.Append(std::make_unique<Waypoint>());
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllWaypoints));
    EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : WideToUtf8(ui.messages[0].text));
    EXPECT_EQ(ui.workCaptions, std::vector<std::wstring>{L"Receive waypoints"});
    // A reference to the live list, so the size checked after the undo is the current one.
    const Wpts& points = doc->GetProject().waypoints;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2]->name, L"two");
    // Two records arrived, but they are undone together.
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoName(), L"Receive waypoints");
    ASSERT_FALSE(ui.workTexts.empty());
    EXPECT_EQ(ui.workTexts.front(), L"Open device...");
    EXPECT_EQ(ui.workTexts.back(), L"Scripted GPS 2.50\r\nRecords: 2 of 2");
    doc->OnEditUndo();
    EXPECT_EQ(points.size(), 1u);
}

TEST_F(DeviceDocTest, ReceivingNothingAddsNoStepAndSaysNothing)
{
    ScriptedGarmin gps(Device());
    // The device answers the request with a transfer of no records, which is a success and not a
    // failure.
    gps.OnCommand(7, {});
    gps.Start();
    Attach(gps);
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllWaypoints));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(Items(), 0u);
}

TEST_F(DeviceDocTest, ReceivedRoutesArriveAsRoutes)
{
    ScriptedGarmin gps(Device());
    Waypoint p;
    p.lat = 1;
    // A route point carries the same encoding as a waypoint but has its own packet id. The one
    // packet serves both routes.
    WirePacket point{30, {}};
    GarminRecords::EncodeWaypoint(108, p, 255, point.data);
    // Each header holds a name closed by a zero byte and starts a new route, so header, point,
    // header, point becomes two routes, A and B.
    gps.OnCommand(4, {{29, {'A', 0}}, point, {29, {'B', 0}}, point});
    gps.Start();
    Attach(gps);
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllRoutes));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(doc->GetProject().routes.size(), 2u);
    EXPECT_EQ(doc->GetProject().routes[1]->name, L"B");
    EXPECT_EQ(UndoName(), L"Receive routes");
}

TEST_F(DeviceDocTest, FailuresShowTheirCauseAndInsertNothing)
{
    struct Case {
        const char* what;
        int deviceInterface;
        const char* portPath;  // where port 1 leads; null: the scripted device
        int silentAfter;   // -1: answers everything
        int cancelAfter;   // texts shown before the user cancels; -1 never
        std::wstring message;  // "<device>" stands for the scripted device's path
        int hostPackets;   // what reached the device
    };
    // Taken from the system instead of written out, because the wording of this error differs
    // between platforms.
    const std::wstring missing = Utf8ToWide(std::strerror(ENOENT));
    // The cause follows on a second line only where opening a port failed. The packet count shows
    // how far the transfer got: with 0 the device received nothing, while the last two cases break
    // off after 2 packets, when it was already open.
    const Case cases[] = {
        {"unknown link", 7, nullptr, -1, -1, L"Unable to open device.", 0},
        {"no device at the port's path", 0, "/nonexistent/ttyGPS", -1, -1,
         L"Unable to open device.\n/nonexistent/ttyGPS: " + missing + L".", 0},
        {"device does not answer", 0, nullptr, 0, -1,
         L"Unable to open device.\n<device>: the device does not answer.", 0},
        {"device goes silent", 0, nullptr, 5, -1, L"Communication failure.", 2},
        {"cancelled", 0, nullptr, -1, 2, L"Process canceled.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.workTexts.clear();
        ScriptedGarmin gps(Device());
        gps.OnCommand(7, {WaypointRecord(L"A", 1), WaypointRecord(L"B", 2), WaypointRecord(L"C", 3)});
        if (c.silentAfter >= 0)
            gps.GoSilentAfter(c.silentAfter);
        // Each round has its own device, so its packet count starts at zero.
        gps.Start();
        Attach(gps);
        if (c.portPath != nullptr)
            profile.WriteProfileString(L"SerialPorts", L"Port1", Utf8ToWide(c.portPath));
        std::wstring message = c.message;
        // The path belongs to this round's device, so it can only be filled in here. The 8 is the
        // length of the placeholder.
        if (const std::size_t at = message.find(L"<device>"); at != std::wstring::npos)
            message.replace(at, 8, Utf8ToWide(gps.Path()));
        // Both this and the cancel limit are set in each round, otherwise the unknown link of the
        // first case would spoil those after it.
        doc->GetSettingsForUpdate().DeviceInterface = c.deviceInterface;
        ui.cancelWorkAfterTexts = c.cancelAfter;
        ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllWaypoints));
        // Stops here on a mismatch, because the next line reads the first message.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, message);
        // Three records were on offer, yet even a transfer broken off halfway leaves neither items
        // nor an undo step.
        EXPECT_EQ(Items(), 0u);
        EXPECT_EQ(UndoCount(), 0u);
        EXPECT_EQ(gps.HostPackets(), c.hostPackets);
    }
}

TEST_F(DeviceDocTest, SentTracksTakeTheDeviceLookOnCopiesOnly)
{
    ScriptedGarmin gps(Device());
    gps.Start();
    Attach(gps);
    auto track = std::make_unique<Track>();
    track->name = L"T";
    // Colours keep red in the lowest byte, so this is green and the device colour set below,
    // 0x0000FF, is red. The track and the settings also differ in visibility, so each override
    // shows up.
    track->colour = 0x00FF00;
    track->visible = 1;
    auto segment = std::make_unique<TrkSeg>();
    segment->Append(std::make_unique<Waypoint>());
    track->Append(std::move(segment));
    doc->GetProject().tracks.Append(std::move(track));
    AppSettings& s = doc->GetSettingsForUpdate();
    s.DeviceTrackColor = 0x0000FF;
    s.DeviceTrackShow = 0;
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceSendAllTracks));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.workCaptions, std::vector<std::wstring>{L"Send tracks"});
    // The first two bytes of the track header are the visibility and the colour index.
    const std::vector<WirePacket> got = gps.Received();
    ASSERT_EQ(got.size(), 5u);  // request, records, header, point, complete
    EXPECT_EQ(got[2].id, 99);
    EXPECT_EQ(got[2].data.at(0), 0);  // hidden
    EXPECT_EQ(got[2].data.at(1), 9);  // red
    // The device look went onto a copy: the project's track is still green and visible, and there
    // is nothing to undo.
    EXPECT_EQ(doc->GetProject().tracks[0]->colour, 0x00FF00u);
    EXPECT_EQ(doc->GetProject().tracks[0]->visible, 1);
    EXPECT_EQ(UndoCount(), 0u);
}

// Packet ids of the two transfer protocols: route header and route point,
// track header and track point.
constexpr std::uint16_t RouteHeader = 29, RoutePoint = 30, TrackHeader = 99, TrackPoint = 34;

// Counting by id leaves the request, record count and completion packets out of the comparison.
int CountPackets(const std::vector<WirePacket>& packets, std::uint16_t id)
{
    int n = 0;
    for (const WirePacket& p : packets)
        n += p.id == id ? 1 : 0;
    return n;
}

TEST_F(DeviceDocTest, TheConversionFlagSendsTheOtherKind)
{
    auto route = std::make_unique<Route>();
    route->name = L"R";
    for (int i = 0; i < 3; ++i) {
        auto point = std::make_unique<Waypoint>();
        // Gives latitudes 47, 47.01 and 47.02, so the three points differ.
        point->lat = 47 + i * 0.01;
        route->Append(std::move(point));
    }
    doc->GetProject().routes.Append(std::move(route));
    auto track = std::make_unique<Track>();
    track->name = L"T";
    // Two segments of two points make 4 points. Sent as a track they share one header, and as a
    // route they are joined into a single route of 4.
    for (int s = 0; s < 2; ++s) {
        auto segment = std::make_unique<TrkSeg>();
        segment->Append(std::make_unique<Waypoint>());
        segment->Append(std::make_unique<Waypoint>());
        track->Append(std::move(segment));
    }
    doc->GetProject().tracks.Append(std::move(track));
    doc->GetSettingsForUpdate().DeviceTrackColor = 0x0000FF;

    struct Case {
        const char* what;
        bool routes;  // the route list, else the track list
        bool asOtherKind;
        std::wstring caption;
        int routeHeaders, routePoints, trackHeaders, trackPoints;
    };
    // The conversion changes the kind of packets but not the number of points: 3 for the route and
    // 4 for the track in either form.
    const Case cases[] = {
        {"route as route", true, false, L"Send routes", 1, 3, 0, 0},
        {"route as track", true, true, L"Send routes as tracks", 0, 0, 1, 3},
        {"track as track", false, false, L"Send tracks", 0, 0, 1, 4},
        {"track as route", false, true, L"Send tracks as routes", 1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.workCaptions.clear();
        ScriptedGarmin gps(Device());
        gps.Start();
        Attach(gps);
        ProjectContent& project = doc->GetProject();
        const MetaItem list = c.routes ? MetaItem::RouteList(&project.routes) : MetaItem::TrackList(&project.tracks);
        // Index 0 is the only entry of either list; the flag alone decides whether it is
        // converted.
        ASSERT_TRUE(doc->SendToDevice(list, IndexSet::FromIndex(0), c.asOtherKind));
        EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : WideToUtf8(ui.messages[0].text));
        EXPECT_EQ(ui.workCaptions, std::vector<std::wstring>{c.caption});
        const std::vector<WirePacket> got = gps.Received();
        EXPECT_EQ(CountPackets(got, RouteHeader), c.routeHeaders);
        EXPECT_EQ(CountPackets(got, RoutePoint), c.routePoints);
        EXPECT_EQ(CountPackets(got, TrackHeader), c.trackHeaders);
        EXPECT_EQ(CountPackets(got, TrackPoint), c.trackPoints);
        for (const WirePacket& p : got) {
            if (p.id == TrackHeader) {
                // Holds for the converted route as well, which had no track colour of its own.
                EXPECT_EQ(p.data.at(1), 9);  // the device look: red
            }
        }
    }
    // The project keeps what it had.
    EXPECT_EQ(doc->GetProject().routes.size(), 1u);
    // The converted copies were not added to the lists, and the track still has its two separate
    // segments.
    EXPECT_EQ(doc->GetProject().tracks.size(), 1u);
    EXPECT_EQ(doc->GetProject().tracks[0]->size(), 2u);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(DeviceDocTest, MenuStates)
{
    // Sending needs something to send, and the project is still empty. Receiving does not depend
    // on the content.
    for (const unsigned id : {CmdId::DeviceSendAllWaypoints, CmdId::DeviceSendAllRoutes, CmdId::DeviceSendAllTracks})
        EXPECT_FALSE(State(id).enabled) << id;
    for (const unsigned id :
         {CmdId::DeviceReceiveAllWaypoints, CmdId::DeviceReceiveAllRoutes, CmdId::DeviceReceiveAllTracks})
        EXPECT_TRUE(State(id).enabled) << id;
    // A route without points is enough, and it enables the command of its own list only.
    doc->GetProject().routes.Append(std::make_unique<Route>());
    EXPECT_TRUE(State(CmdId::DeviceSendAllRoutes).enabled);
    EXPECT_FALSE(State(CmdId::DeviceSendAllTracks).enabled);

    EXPECT_TRUE(State(CmdId::DeviceCom).checked);
    EXPECT_FALSE(State(CmdId::DeviceUsb).checked);
    // The two links exclude each other: choosing USB stores 1 in the same setting that held 0 for
    // the serial port, so the check mark moves.
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceUsb));
    EXPECT_EQ(doc->GetSettings().DeviceInterface, 1);
    EXPECT_TRUE(State(CmdId::DeviceUsb).checked);
    EXPECT_FALSE(State(CmdId::DeviceCom).checked);
}

} // namespace
