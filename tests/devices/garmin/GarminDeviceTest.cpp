/*
 * Drives GarminDevice through opening, identification and transfers against scripted far ends, and
 * checks both the results and the packets that crossed the line. Most tests build a ScriptedGarmin
 * from a protocol list, queue its answers with OnCommand, start it, open its path, run one
 * transfer and then inspect Received(). The answers have to be queued before Start. Two tests go
 * lower: one plays the device by hand on a pseudo terminal, and another feeds a fake USB
 * transport. Small helpers build the binary records, and Counter stands in for a caller's progress
 * callback.
 */
#include "devices/garmin/GarminDevice.h"
#include "devices/garmin/GarminRecords.h"
#include "devices/tables/GarminTables.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"
#include "devices/link/GarminUsbLayer.h"
#include "support/devices/link/FakeUsbTransport.h"
#include "support/devices/link/ScriptedGarmin.h"
#include "geo/base/TextConvert.h"
#include "platform/serial/SerialDevices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kvtest::Le16;
using kvtest::ScriptedGarmin;
using kvtest::WirePacket;
using Entries = std::vector<ScriptedGarmin::Entry>;

// The device of most tests: L001, A010, A100 D108, A201 D202 D108 D210,
// A301 D310 D301, A800.
Entries FullDevice()
{
    // Order carries meaning: the D entries after an A entry are that protocol's data types,
    // counted from 0. Data type 0 of A 201 is therefore 202, as the identification test checks.
    return {{'P', 0},   {'L', 1},   {'A', 10},  {'A', 100}, {'D', 108}, {'A', 201}, {'D', 202},
            {'D', 108}, {'D', 210}, {'A', 301}, {'D', 310}, {'D', 301}, {'A', 800}, {'D', 800}};
}

std::vector<std::uint8_t> Record(int format, const wchar_t* name, double lat, double lon)
{
    Waypoint p;
    p.name = name;
    p.lat = lat;
    p.lon = lon;
    std::vector<std::uint8_t> record;
    GarminRecords::EncodeWaypoint(format, p, 255, record);
    return record;
}

WirePacket Packet(std::uint16_t id, std::vector<std::uint8_t> data)
{
    return WirePacket{id, std::move(data)};
}

// Builds a 21-byte point: latitude at byte 0, longitude at 4, time at 8, elevation as a float at
// 12 and the new-segment flag at 20. The elevation 1.0e25 is read back as no elevation; bytes 16
// to 19 stay zero.
std::vector<std::uint8_t> TrackPoint301(std::int32_t lat, std::int32_t lon, std::uint32_t time, bool newSegment)
{
    std::vector<std::uint8_t> d(21, 0);
    GarminRecords::Put32(d, 0, static_cast<std::uint32_t>(lat));
    GarminRecords::Put32(d, 4, static_cast<std::uint32_t>(lon));
    GarminRecords::Put32(d, 8, time);
    GarminRecords::PutFloat(d, 12, 1.0e25f);
    d[20] = newSegment ? 1 : 0;
    return d;
}

// Keeps embedded zero bytes, provided the string was built with an explicit length; a plain
// literal would end at its first zero.
std::vector<std::uint8_t> Text(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Progress callback state, reached through the user pointer. Returning false asks the transfer to
// stop: with cancelAt 2, indices 0 and 1 go on and index 2 cancels. The total of the latest call
// is kept for checking.
struct Counter {
    std::size_t calls = 0;
    std::size_t cancelAt = 0;  // 0: never
    std::size_t lastTotal = 0;
    static bool Call(std::size_t index, std::size_t total, void* user)
    {
        auto* self = static_cast<Counter*>(user);
        ++self->calls;
        self->lastTotal = total;
        return self->cancelAt == 0 || index < self->cancelAt;
    }
};

TEST(GarminDevice, IdentifiesTheDevice)
{
    ScriptedGarmin gps(FullDevice());
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    EXPECT_EQ(device.GetProductId(), 411);
    EXPECT_EQ(device.GetDescriptionText(), L"Scripted GPS 2.50");
    // The description text "Scripted GPS 2.50" takes 17 characters, so position 18 skips one
    // separator and lands on the next string of the product data.
    EXPECT_EQ(device.GetProductDescription().substr(18, 5), "Extra");
    EXPECT_EQ(device.GetProtocols().GetDataType(201, 0), 202);
    EXPECT_EQ(device.GetProtocols().GetLinkProtocol(), 1);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    // Closing must also forget the identity, or a later caller would see the product of a device
    // that is gone.
    EXPECT_EQ(device.GetProductId(), 0);
}

TEST(GarminDevice, IdentificationEndsThoughTheDeviceKeepsStreaming)
{
    // A device still sending the positions it was once asked for (a live check ends without
    // stopping them) sends a packet well within every read's wait. Identification must come to
    // an end while the stream goes on, instead of answering packet after packet for as long as
    // the stream lasts; the far end gives up streaming only after 20 s, to tell a hang.
    using Clock = std::chrono::steady_clock;
    kvtest::PseudoTerminal line;
    // Both flags are shared with the far thread, hence atomic, and are declared before it so that
    // they outlive it.
    std::atomic<bool> openDone{false};
    std::atomic<bool> streamRanOut{false};
    std::thread far([&] {
        kvtest::WireFrameReader reader;
        std::vector<WirePacket> frames;
        // Each entry is a tag letter and a 16-bit number, low byte first: 0x20, 3 is 0x0320, or
        // 800. The product data below starts the same way: 0x9b, 0x01 is 0x019B, or 411.
        const std::vector<std::uint8_t> array = {'P', 0, 0, 'L', 1, 0, 'A', 10, 0, 'A', 0x20, 3, 'D', 0x20, 3};
        const std::string product("\x9b\x01\xfa\0Streaming GPS\0", 18);
        bool streaming = false;
        const auto start = Clock::now();
        auto lastPosition = start;
        while (!openDone && Clock::now() - start < std::chrono::seconds(20)) {
            // The wait is kept to 10 ms so that the loop soon returns to its stop flag, its time
            // limit and the streaming, even when the host sends nothing.
            pollfd p{line.FarEnd(), POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char bytes[512];
                const ssize_t got = ::read(line.FarEnd(), bytes, sizeof bytes);
                if (got > 0)
                    reader.Feed(bytes, static_cast<std::size_t>(got), frames);
            }
            for (const WirePacket& f : frames) {
                // Packet 6 is an acknowledgement and names the packet it answers. The one for the
                // product data (255) releases the protocol list, and the one for that list (253)
                // starts the stream. Acknowledgements are not themselves acknowledged, which would
                // go back and forth without end.
                if (f.id == 6) {
                    if (!f.data.empty() && f.data[0] == 255)
                        line.Send(kvtest::WireFrame(253, array));
                    else if (!f.data.empty() && f.data[0] == 253)
                        streaming = true;
                    continue;
                }
                // Other packets are acknowledged before any answer is sent; the product request
                // (254) then gets its product data.
                line.Send(kvtest::WireFrame(6, Le16(f.id)));
                if (f.id == 254)
                    line.Send(kvtest::WireFrame(255, Text(product)));
            }
            // Without this, a pass that reads nothing would answer the previous frames again.
            frames.clear();
            if (streaming && Clock::now() - lastPosition > std::chrono::milliseconds(100)) {
                line.Send(kvtest::WireFrame(51, std::vector<std::uint8_t>(64, 0)));
                lastPosition = Clock::now();
            }
        }
        // Set only if the loop ran into its 20 s limit while OpenPath was still busy.
        streamRanOut = !openDone;
    });
    GarminDevice device;
    const bool opened = device.OpenPath(line.Path());
    openDone = true;
    // The flag has to be set before the join, or the join would wait for the time limit. The join
    // comes before any ASSERT, because an early return would destroy a running std::thread and end
    // the program.
    far.join();
    EXPECT_FALSE(streamRanOut);
    ASSERT_TRUE(opened);
    EXPECT_EQ(device.GetProductId(), 411);
    EXPECT_TRUE(device.GetProtocols().Has(800));
}

TEST(GarminDevice, AnswersNotSupportedForMissingProtocols)
{
    struct Case {
        const char* what;
        Entries entries;
        int waypoints, routes, tracks, pvt;
    };
    // Both lists declare transfer protocols, yet neither contains A 10, so the transfers have no
    // command protocol they can use. The driver has to refuse on the strength of the list alone,
    // before it sends anything.
    const Case cases[] = {
        {"no command protocol", {{'L', 1}, {'A', 100}, {'D', 108}, {'A', 200}, {'D', 200}, {'D', 108}, {'A', 301},
                                 {'D', 310}, {'D', 301}, {'A', 800}}, 2, 2, 2, 2},
        {"A011 only", {{'L', 1}, {'A', 11}, {'A', 301}, {'D', 310}, {'D', 301}, {'A', 800}}, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGarmin gps(c.entries);
        gps.Start();
        GarminDevice device;
        ASSERT_TRUE(device.OpenPath(gps.Path()));
        Wpts points;
        SmartArray<Route> routes;
        SmartArray<Track> tracks;
        EXPECT_EQ(device.ReceiveWaypoints(points, nullptr, nullptr), c.waypoints);
        EXPECT_EQ(device.SendWaypoints(points, nullptr, nullptr), c.waypoints);
        EXPECT_EQ(device.ReceiveRoutes(routes, nullptr, nullptr), c.routes);
        EXPECT_EQ(device.SendRoutes(routes, nullptr, nullptr), c.routes);
        EXPECT_EQ(device.ReceiveTracks(tracks, nullptr, nullptr), c.tracks);
        EXPECT_EQ(device.RunPvt(nullptr, nullptr), c.pvt);
        // Nothing but the product request went to the device.
        EXPECT_EQ(gps.HostPackets(), 1);
    }
    GarminDevice closed;
    Wpts points;
    // A device that was never opened gives an I/O error, distinct from the refusal above.
    EXPECT_EQ(closed.ReceiveWaypoints(points, nullptr, nullptr), GarminDevice::IoError);
}

TEST(GarminDevice, ReceivesWaypointsDroppingRecordsItCannotRead)
{
    ScriptedGarmin gps(FullDevice());
    std::vector<std::uint8_t> off = Record(108, L"OFF", 10, 10);
    // Angles are stored with 2^31 standing for 180 degrees, so this value is almost 180 degrees,
    // twice the largest latitude.
    GarminRecords::Put32(off, 24, 0x7FFFFFFF);  // latitude beyond 90 degrees
    gps.OnCommand(7, {Packet(35, Record(108, L"first", 47.25, 8.5)), Packet(35, {1, 2, 3}), Packet(35, off),
                      Packet(35, Record(108, L"second", -33.5, 151.25))});
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    Wpts points;
    // The list already holds a point, which shows that a download appends: 1 old point and 2
    // readable ones make 3. The callback still runs for all 4 records, including the two that are
    // dropped.
    points.Append(std::make_unique<Waypoint>());
    Counter counter;
    ASSERT_EQ(device.ReceiveWaypoints(points, &Counter::Call, &counter), GarminDevice::Done);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1]->name, L"first");
    EXPECT_NEAR(points[1]->lat, 47.25, 1e-6);
    EXPECT_EQ(points[2]->name, L"second");
    EXPECT_NEAR(points[2]->lon, 151.25, 1e-6);
    EXPECT_EQ(counter.calls, 4u);
    EXPECT_EQ(counter.lastTotal, 4u);
}

TEST(GarminDevice, CancelledOrBrokenWaypointDownloadLeavesTheListAlone)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "device goes silent");
        ScriptedGarmin gps(FullDevice());
        // Records are already arriving when either ending strikes, so an empty list afterwards
        // shows that a partial waypoint download is not handed over.
        gps.OnCommand(7, {Packet(35, Record(108, L"A", 1, 1)), Packet(35, Record(108, L"B", 2, 2)),
                          Packet(35, Record(108, L"C", 3, 3))});
        if (!cancel)
            gps.GoSilentAfter(6);  // identification, the command, the acks of Records and of A
        gps.Start();
        GarminDevice device;
        ASSERT_TRUE(device.OpenPath(gps.Path()));
        Wpts points;
        Counter counter;
        // Cancelling takes effect when the callback sees index 2; the value 0 leaves the other
        // case to fail by silence alone.
        counter.cancelAt = cancel ? 2 : 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.ReceiveWaypoints(points, &Counter::Call, &counter),
                  cancel ? GarminDevice::Cancelled : GarminDevice::IoError);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // tells a hang, not speed
        EXPECT_TRUE(points.empty());
    }
}

TEST(GarminDevice, SendsWaypointsInTheDeviceFormat)
{
    ScriptedGarmin gps(FullDevice());
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    Wpts points;
    auto a = std::make_unique<Waypoint>();
    a->name = L"abcdefgh";
    a->comment = L"note";
    a->lat = 47.5;
    a->lon = -122.25;
    points.Append(std::move(a));
    points.Append(std::make_unique<Waypoint>());
    Counter counter;
    ASSERT_EQ(device.SendWaypoints(points, &Counter::Call, &counter), GarminDevice::Done);
    const std::vector<WirePacket> got = gps.Received();
    ASSERT_EQ(got.size(), 5u);  // product request, records, two waypoints, complete
    EXPECT_EQ(got[1].id, 27);
    // Packet 27 announces how many records follow, so the count has to be known before the first
    // one is sent.
    EXPECT_EQ(got[1].data, Le16(2));
    EXPECT_EQ(got[2].id, 35);
    Waypoint back;
    // The sent bytes are decoded again with the same format, which checks the content without
    // fixing the layout here.
    ASSERT_TRUE(GarminRecords::DecodeWaypoint(108, got[2].data.data(), got[2].data.size(), back));
    EXPECT_EQ(back.name, L"abcdefgh");
    EXPECT_EQ(back.comment, L"note");
    EXPECT_NEAR(back.lon, -122.25, 1e-6);
    EXPECT_EQ(got[4].id, 12);
    // The closing packet carries the number of the transfer it ends: 7 for waypoints, the same
    // number that OnCommand uses to start their download. Routes use 4 and tracks 6 in the same
    // way.
    EXPECT_EQ(got[4].data, Le16(7));
    EXPECT_EQ(counter.calls, 2u);
}

TEST(GarminDevice, UploadFailsWhenTheDeviceStopsAcknowledging)
{
    ScriptedGarmin gps(FullDevice());
    gps.SpoilAck(3, true);  // the NAK of the first waypoint
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    Wpts points;
    points.Append(std::make_unique<Waypoint>());
    // A second waypoint is needed to show that the upload stops. The three host packets are the
    // product request, the record count and the refused first waypoint.
    points.Append(std::make_unique<Waypoint>());
    EXPECT_EQ(device.SendWaypoints(points, nullptr, nullptr), GarminDevice::IoError);
    EXPECT_EQ(gps.HostPackets(), 3);  // nothing after the refused record
}

TEST(GarminDevice, RouteNumbersAndUniqueNumbersWithinOneUpload)
{
    // The number is the index combined by exclusive or with the characters of the name: 2 ^ 0x41 ^
    // 0x42 is 1. An empty name at index 0 leaves 0.
    EXPECT_EQ(GarminDevice::RouteNumber(2, L"AB"), 1u);
    EXPECT_EQ(GarminDevice::RouteNumber(0, L""), 0u);

    ScriptedGarmin gps({{'L', 1}, {'A', 10}, {'A', 200}, {'D', 200}, {'D', 100}});
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    // Index 0 "C" gives 0x43; index 1 "B" gives 1 ^ 0x42 = 0x43 too.
    SmartArray<Route> routes;
    // The order matters, since the index enters the number. "B" collides with "C" and moves up to
    // 0x44, while "AB" at index 2 gives 1 and needs no change.
    for (const wchar_t* name : {L"C", L"B", L"AB"}) {
        auto route = std::make_unique<Route>();
        route->name = name;
        route->Append(std::make_unique<Waypoint>());
        routes.Append(std::move(route));
    }
    ASSERT_EQ(device.SendRoutes(routes, nullptr, nullptr), GarminDevice::Done);
    std::vector<int> numbers;
    // D 200 route headers consist of a number, so the first byte of each packet 29 is the number
    // chosen for that route.
    for (const WirePacket& p : gps.Received()) {
        if (p.id == 29)
            numbers.push_back(p.data.at(0));
    }
    EXPECT_EQ(numbers, (std::vector<int>{0x43, 0x44, 1}));
}

TEST(GarminDevice, SendsRoutesWithLinksBetweenPoints)
{
    ScriptedGarmin gps(FullDevice());
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    SmartArray<Route> routes;
    auto route = std::make_unique<Route>();
    route->name = L"Tour";
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<Waypoint>();
        p->name = L"P" + std::to_wstring(i);
        route->Append(std::move(p));
    }
    routes.Append(std::move(route));
    Counter counter;
    ASSERT_EQ(device.SendRoutes(routes, &Counter::Call, &counter), GarminDevice::Done);
    std::vector<int> ids;
    const std::vector<WirePacket> got = gps.Received();
    // Starts at 1 to leave out the product request from opening. The links (98) stand between
    // points, so three points need two links and none follows the last.
    for (std::size_t i = 1; i < got.size(); ++i)
        ids.push_back(got[i].id);
    EXPECT_EQ(ids, (std::vector<int>{27, 29, 30, 98, 30, 98, 30, 12}));
    EXPECT_EQ(got[1].data, Le16(6));  // header, three points, two links
    EXPECT_EQ(got[2].data, Text(std::string("Tour\0", 5)));
    EXPECT_EQ(got[4].data.size(), 21u);
    EXPECT_EQ(got[8].data, Le16(4));
    EXPECT_EQ(counter.calls, 3u);
    // The total counts all 6 announced records, but the callback ran just 3 times, once per point;
    // a caller cannot expect the number of calls to reach the total.
    EXPECT_EQ(counter.lastTotal, 6u);
}

TEST(GarminDevice, ReceivesRoutesByHeaderFormat)
{
    struct Case {
        const char* what;
        Entries entries;
        std::vector<std::uint8_t> header;
        std::wstring name;
    };
    const Case cases[] = {
        {"D200 number", {{'L', 1}, {'A', 10}, {'A', 200}, {'D', 200}, {'D', 108}}, {200}, L"200"},
        {"D202 string", FullDevice(), Text(std::string("Home\0", 5)), L"Home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedGarmin gps(c.entries);
        // The script starts with a point that has no header, then a header, a point, a link and
        // another point. Whether the link record is acceptable depends on the protocol list of the
        // case.
        gps.OnCommand(4, {Packet(30, Record(108, L"orphan", 5, 5)), Packet(29, c.header),
                          Packet(30, Record(108, L"one", 1, 1)), Packet(98, std::vector<std::uint8_t>(21, 0)),
                          Packet(30, Record(108, L"two", 2, 2))});
        gps.Start();
        GarminDevice device;
        ASSERT_TRUE(device.OpenPath(gps.Path()));
        SmartArray<Route> routes;
        // Tells the cases apart by list length: the first has 5 entries and no D 210, the full
        // device has 14 and includes it.
        const bool links = c.entries.size() > 5;
        EXPECT_EQ(device.ReceiveRoutes(routes, nullptr, nullptr), links ? GarminDevice::Done : GarminDevice::IoError);
        // Routes received before a failure are kept, unlike waypoints. Hence one route is expected
        // even when the result is IoError.
        ASSERT_EQ(routes.size(), 1u);
        EXPECT_EQ(routes[0]->name, c.name);
        // The point before any header joined no route; without D210 the
        // link record ends the download, the route received so far stays.
        ASSERT_EQ(routes[0]->size(), links ? 2u : 1u);
        EXPECT_EQ((*routes[0])[0]->name, L"one");
    }
}

TEST(GarminDevice, ReceivesTracksWithColoursAndSegments)
{
    ScriptedGarmin gps(FullDevice());
    // A track header holds a display byte, a colour code and a zero-terminated name. Code 4 is
    // expected to become colour 0x800000.
    std::vector<std::uint8_t> header = {1, 4};
    const std::string name = "Morning";
    header.insert(header.end(), name.begin(), name.end());
    header.push_back(0);
    // The first track gets a flagged point, a point with no time, a record too short to read, and
    // another flagged point: two segments, the first with two points. The second track's only
    // point has no flag, yet still needs a segment to go into.
    gps.OnCommand(6, {Packet(99, header), Packet(34, TrackPoint301(1 << 29, 1 << 28, 100, true)),
                      Packet(34, TrackPoint301(1 << 29, 1 << 28, 0xFFFFFFFF, false)), Packet(34, {1, 2}),
                      Packet(34, TrackPoint301(0, 0, 0, true)), Packet(99, {0, 200, 0}),
                      Packet(34, TrackPoint301(0, 0, 0, false))});
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    SmartArray<Track> tracks;
    ASSERT_EQ(device.ReceiveTracks(tracks, nullptr, nullptr), GarminDevice::Done);
    ASSERT_EQ(tracks.size(), 2u);
    const Track& first = *tracks[0];
    EXPECT_EQ(first.name, L"Morning");
    EXPECT_EQ(first.colour, 0x800000u);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(first[0]->size(), 2u);
    // 2^29 is a quarter of 2^31, and a quarter of 180 degrees is 45.
    EXPECT_NEAR((*first[0])[0]->lat, 45.0, 1e-9);
    // Device times count from 1989-12-31, which is 631065600 seconds after the Unix epoch, so the
    // offset is added on receiving. The time 0xFFFFFFFF of the next point means none and becomes
    // 0.
    EXPECT_EQ((*first[0])[0]->time, 100 + 631065600);
    EXPECT_EQ((*first[0])[1]->time, 0);
    EXPECT_FALSE((*first[0])[0]->HasElevation());
    // An unknown colour code keeps the default colour; the header starts a segment.
    EXPECT_EQ(tracks[1]->colour, DefaultItemColour);
    EXPECT_EQ(tracks[1]->size(), 1u);
}

TEST(GarminDevice, SendsTracksWithTheirLook)
{
    ScriptedGarmin gps(FullDevice());
    gps.Start();
    GarminDevice device;
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    SmartArray<Track> tracks;
    auto track = std::make_unique<Track>();
    track->name = L"Ride";
    track->colour = 0x0000FF;
    track->visible = 0;
    // Two segments of two points should produce the flags 1, 0, 1, 0: the flag is raised on the
    // first point of each segment.
    for (int s = 0; s < 2; ++s) {
        auto segment = std::make_unique<TrkSeg>();
        for (int i = 0; i < 2; ++i) {
            auto p = std::make_unique<Waypoint>();
            p->lat = 10 + i;
            p->elevation = 100;
            segment->Append(std::move(p));
        }
        track->Append(std::move(segment));
    }
    tracks.Append(std::move(track));
    auto plain = std::make_unique<Track>();
    // This track has a segment without points, so it contributes a header and nothing else. The
    // announced count is 2 headers and 4 points, 6 in all.
    plain->Append(std::make_unique<TrkSeg>());
    tracks.Append(std::move(plain));
    ASSERT_EQ(device.SendTracks(tracks, nullptr, nullptr), GarminDevice::Done);
    const std::vector<WirePacket> got = gps.Received();
    ASSERT_EQ(got.size(), 9u);  // request, records, header, 4 points, header, complete
    EXPECT_EQ(got[1].data, Le16(6));
    // The first byte is 0 because the track is not visible, and the second is the code for colour
    // 0x0000FF. The explicit length keeps both zero bytes in the string.
    EXPECT_EQ(got[2].data, Text(std::string("\0\x09Ride\0", 7)));
    std::vector<int> flags;
    for (std::size_t i = 3; i < 7; ++i)
        flags.push_back(got[i].data.at(20));
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(GarminRecords::GetFloat(got[3].data.data() + 12), 100.0f);
    EXPECT_EQ(got[7].data, Text(std::string("\x01\xFF\0", 3)));  // default colour: code 255
    EXPECT_EQ(got[8].data, Le16(6));
}

// Every point format carries the point's time at byte 8, in seconds since
// 1989-12-31 00:00:00 UTC; a point without time, or with one the field
// cannot hold, goes as 0, which the device reads as no time.
TEST(GarminDevice, SentTrackPointsKeepTheirTimes)
{
    // One case per point format. The sizes differ, but the time sits at byte 8 in all three, so
    // one check serves them all.
    struct Case {
        Entries protocols;
        std::size_t pointSize;
    };
    const Entries head = {{'P', 0}, {'L', 1}, {'A', 10}};
    const Case cases[] = {
        {{{'A', 300}, {'D', 300}}, 13},
        {{{'A', 301}, {'D', 310}, {'D', 301}}, 21},
        {{{'A', 302}, {'D', 312}, {'D', 302}}, 25},
    };
    // 2023-06-01 08:00:00, 08:00:07, none, 1985 (before the device epoch).
    const std::int64_t times[] = {1685606400, 1685606407, 0, 473385600};
    // The offset is subtracted on sending: 1685606400 becomes 1054540800. The 1985 time would come
    // out negative, which an unsigned field cannot hold, so it is expected as 0.
    const std::uint32_t wire[] = {1685606400u - 631065600u, 1685606407u - 631065600u, 0, 0};
    for (const Case& c : cases) {
        // Works on a copy of the shared head, so that protocols of one case do not carry over to
        // the next.
        Entries protocols = head;
        protocols.insert(protocols.end(), c.protocols.begin(), c.protocols.end());
        ScriptedGarmin gps(protocols);
        gps.Start();
        GarminDevice device;
        ASSERT_TRUE(device.OpenPath(gps.Path()));
        SmartArray<Track> tracks;
        auto track = std::make_unique<Track>();
        track->Append(std::make_unique<TrkSeg>());
        for (const std::int64_t time : times) {
            auto p = std::make_unique<Waypoint>();
            p->lat = 47.5;
            p->lon = 9.25;
            p->time = time;
            (*track)[0]->Append(std::move(p));
        }
        tracks.Append(std::move(track));
        ASSERT_EQ(device.SendTracks(tracks, nullptr, nullptr), GarminDevice::Done);
        std::vector<std::uint32_t> got;
        for (const WirePacket& packet : gps.Received()) {
            if (packet.id == 34) {
                ASSERT_EQ(packet.data.size(), c.pointSize);
                got.push_back(GarminRecords::Get32(packet.data.data() + 8));
            }
        }
        const std::vector<std::uint32_t> want(std::begin(wire), std::end(wire));
        EXPECT_EQ(got, want) << "D" << c.protocols.back().number;
    }
}

// A failed open names the port it tried and why it failed, in the
// system's words where the system gave a reason.
TEST(GarminDevice, FailedOpenNamesThePortAndTheReason)
{
    using kvtest::FakeUsbTransport;
    const std::wstring missing = L"/nonexistent/ttyGarmin: " + Utf8ToWide(std::strerror(ENOENT)) + L".";
    // The same object serves all the attempts below, so each failure has to replace the message of
    // the one before.
    GarminDevice device;
    EXPECT_FALSE(device.OpenPath("/nonexistent/ttyGarmin"));
    EXPECT_EQ(device.GetOpenError(), missing);

    kvtest::TempFolder folder;
    // A regular file can be opened, but it refuses terminal settings, so the reason is ENOTTY and
    // not a missing path.
    const std::string file = folder.Write("plain", "not a terminal");
    EXPECT_FALSE(device.OpenPath(file));
    EXPECT_EQ(device.GetOpenError(), Utf8ToWide(file) + L": " + Utf8ToWide(std::strerror(ENOTTY)) + L".");

    // Port 255 is mapped to the missing path, so opening by number must give the same message as
    // opening the path directly.
    SetSerialPortPath(255, "/nonexistent/ttyGarmin");
    EXPECT_FALSE(device.OpenCom(255));
    EXPECT_EQ(device.GetOpenError(), missing);
    SetSerialPortPath(255, "");
    EXPECT_FALSE(device.OpenCom(0));
    EXPECT_EQ(device.GetOpenError(), L"COM port 0: there is no serial device of that number.");

    {
        ScriptedGarmin gps(FullDevice());
        // The line itself opens, but the device is silent from its first packet, so this failure
        // comes from identification and has no system error to quote.
        gps.GoSilentAfter(0);
        gps.Start();
        EXPECT_FALSE(device.OpenPath(gps.Path()));
        EXPECT_EQ(device.GetOpenError(), Utf8ToWide(gps.Path()) + L": the device does not answer.");
    }

    // Describes one failed USB open: whether the transport refuses to open, the text its library
    // gives and the message expected from them. Where the library gives a reason, it is quoted
    // after "USB: " and closed with a full stop.
    struct UsbCase {
        bool failOpen;
        const char* library;
        const wchar_t* message;
    };
    const UsbCase usbCases[] = {
        {true, "", L"USB: no Garmin device found."},
        {true, "Access denied (insufficient permissions)", L"USB: Access denied (insufficient permissions)."},
        {false, "", L"USB: the device does not answer."},  // no session started
    };
    for (const UsbCase& c : usbCases) {
        FakeUsbTransport::Log log;
        auto transport = std::make_unique<FakeUsbTransport>(64, &log);
        transport->failOpen = c.failOpen;
        transport->openError = c.library;
        EXPECT_FALSE(device.OpenUsb(false, std::move(transport)));
        EXPECT_EQ(device.GetOpenError(), c.message);
    }

    ScriptedGarmin gps(FullDevice());
    gps.Start();
    ASSERT_TRUE(device.OpenPath(gps.Path()));
    // A successful open must clear the message left by the failures before it.
    EXPECT_EQ(device.GetOpenError(), L"");
}

TEST(GarminDevice, SilentUsbDeviceFailsTheTransferInEitherMode)
{
    using kvtest::FakeUsbTransport;
    using kvtest::UsbPacket;
    struct Case {
        const char* what;
        bool strict;
        bool announcesData;  // Data Available on the interrupt pipe, then a silent bulk pipe
    };
    const Case cases[] = {
        {"strict, silent", true, false},
        {"strict, silent after announcing data", true, true},
        {"not strict, silent", false, false},
        {"not strict, silent after announcing data", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is declared before the transport that writes to it, so it is still there when
        // the device and its transport are destroyed.
        FakeUsbTransport::Log log;
        auto transport = std::make_unique<FakeUsbTransport>(64, &log);
        // Ownership moves to the device in OpenUsb, so this plain pointer is used just to fill the
        // queues first; opening already reads from them.
        FakeUsbTransport* device = transport.get();
        device->interrupt.push_back(UsbPacket(0, 6, std::string(4, '\x01')));  // session started
        device->interrupt.push_back(UsbPacket(0, 2, ""));
        const std::string product("\x9b\x01\xfa\x00USB GPS\0", 12);
        // The literal is split because A and D are hexadecimal digits and would otherwise be taken
        // into the escape before them. It declares L 1, A 10, A 100 and D 108.
        const std::string protocols("L\x01\x00" "A\x0a\x00" "A\x64\x00" "D\x6c\x00", 12);
        // Both identification answers arrive in one bulk read, so the reader has to separate
        // packets that lie back to back.
        device->bulk.push_back(UsbPacket(20, 255, product) + UsbPacket(20, 253, protocols));
        device->bulk.push_back("");
        if (c.announcesData)
            device->interrupt.push_back(UsbPacket(0, 2, ""));
        GarminDevice gps;
        ASSERT_TRUE(gps.OpenUsb(c.strict, std::move(transport)));
        ASSERT_TRUE(gps.GetProtocols().Has(100));

        Wpts waypoints;
        EXPECT_EQ(gps.ReceiveWaypoints(waypoints, nullptr, nullptr), GarminDevice::IoError);
        EXPECT_TRUE(waypoints.empty());
        // A real device would have held the transfer for ever on a read without limit.
        EXPECT_EQ(log.waitsWithoutLimit, 0);
        for (const int timeout : log.timeouts)
            EXPECT_EQ(timeout, GarminUsbLayer::ReadTimeoutMs);
        // The lower bounds follow from the script: two interrupt and two bulk entries plus at
        // least one unanswered read make 5, and the extra announcement makes 6. They also keep the
        // loop above from passing on an empty log.
        EXPECT_GE(log.timeouts.size(), c.announcesData ? 6u : 5u);
    }
}

} // namespace
