// The Garmin map as the map view shows it, for routing: the diagnostics of
// the settings reach the router with every map set, and a request that runs
// out of memory shows the memory status on the user-interface thread.
#include "garmin/server/GarminMapFamily.h"

#include "app/settings/AppSettings.h"
#include "filters/gpx/FilterGPX.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/PathProfileFoot.h"
#include "geo/model/ProjectContent.h"
#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"
#include "support/qt/MessageBoxCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

constexpr double Unit = 360.0 / 16777216.0;

class RoutingOnTheMapView : public testing::Test {
protected:
    void SetUp() override
    {
        topology = kvtest::router::ReadTopology();
        settings.GarminMap.mapPath = kvtest::TestDataPath("data/garmin/routing_town.img").wstring();
        // A source between two junctions has two start entries.
        const auto& street = topology.FindWay(1009);
        const auto& a = topology.nodes.at(street.nodes[0]);
        const auto& b = topology.nodes.at(street.nodes[1]);
        between[0] = (a.lat + b.lat) / 2, between[1] = (a.lon + b.lon) / 2;
        const auto& d = topology.nodes.at(25);
        destination[0] = std::round(d.lat / Unit) * Unit, destination[1] = std::round(d.lon / Unit) * Unit;
    }
    void Reload(const wchar_t* frameBytes, const wchar_t* dumpBase = L"")
    {
        settings.RoutingMaxFrameBytes = frameBytes;
        settings.RoutingDumpNextQueue = dumpBase;
        server.Reload(settings, {0, 0, 400, 400});
        ASSERT_TRUE(server.IsMapOpen());
    }
    RouteStatus Route()
    {
        PathProfileFoot foot(false, false, false);
        return server.Route(between, destination, &foot, nullptr, nullptr).status;
    }

    kvtest::router::Topology topology;
    AppSettings settings;
    GarminMapViewServer server;
    double between[2] = {};
    double destination[2] = {};
};

// "RoutingMaxFrameBytes" is a number with an optional unit letter ("m" and
// "g" are none); every budget of its own allows at least one entry, so the
// smallest budgets leave too little for the two start entries.
TEST_F(RoutingOnTheMapView, SettingsBoundTheSearchOfTheNextMapSet)
{
    qttest::MessageBoxCapture boxes;
    struct Case {
        const wchar_t* text;
        std::uint64_t bytes;
        RouteStatus status;
    };
    const Case cases[] = {{L"512 M", 512ull << 20, RouteStatus::Found}, {L"64k", 65536, RouteStatus::Found},
        {L"100", 100, RouteStatus::Failed}, {L"1 g", 1, RouteStatus::Failed}, {L"x", 0, RouteStatus::Found}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        Reload(c.text, L"/tmp/q");
        EXPECT_EQ(server.GetRouter().GetFrameBudget(), c.bytes);
        EXPECT_EQ(server.GetRouter().GetDumpBase(), L"/tmp/q");
        Reload(c.text);
        const std::size_t before = boxes.shown.size();
        EXPECT_EQ(Route(), c.status);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.shown.size(), before + (c.status == RouteStatus::Failed ? 1 : 0));
    }
    EXPECT_EQ(server.GetRouter().GetDumpBase(), L"");
}

// The worker that ran out of memory goes on to its status; the memory status
// is shown afterwards on the user-interface thread.
TEST_F(RoutingOnTheMapView, MemoryStatusIsShownOnTheUserInterfaceThread)
{
    QThread* shownOn = nullptr;
    qttest::MessageBoxCapture boxes([&](const MessageBoxRequest&) {
        shownOn = QThread::currentThread();
        return MessageResult::Ok;
    });
    Reload(L"100");
    EXPECT_EQ(Route(), RouteStatus::Failed);
    // The request has ended: the box waits for the user-interface thread.
    EXPECT_TRUE(boxes.shown.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
    const std::wstring& text = boxes.shown[0].text;
    EXPECT_EQ(text.rfind(L"dwTotalPhys:", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L", dwAvailVirtual:"), std::wstring::npos);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::Ok);
}

// "RoutingDumpNextQueue" names where the search of a route writes each
// frame's open list: a GPX file per frame that the GPX reader reads, one
// track per start entry in the first.
TEST_F(RoutingOnTheMapView, QueueDumpsOfTheSettingsAreWrittenAsGpx)
{
    const kvtest::TempFolder folder("kv-map-dumps");
    const std::wstring base = std::filesystem::path(folder.Path("q")).wstring();
    Reload(L"", base.c_str());
    EXPECT_EQ(Route(), RouteStatus::Found);
    const std::wstring first = GarminRouter::FormatDumpPath(base, 0);
    ASSERT_TRUE(std::filesystem::exists(first));
    ProjectContent content;
    FilterGPX filter;
    ASSERT_TRUE(filter.Import(first.c_str(), &content));
    EXPECT_EQ(content.name, L"Links");
    EXPECT_EQ(content.tracks.GetCount(), 2u);  // both ways along the source's street
}

} // namespace
