#include "garmin/server/GarminMapServer.h"
#include "garmintools/router/PathProfileFoot.h"

#include "support/TestSupport.h"
#include "support/garmintools/router/RoutingTownTopology.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cwchar>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

// The town's pond lies around 47.6065 N, 9.4025 E.
void ShowTown(GarminMapServer& server, int size = 400)
{
    server.SetClientRect({0, 0, size, size});
    ASSERT_TRUE(server.SetScale(10000, 1.0));
    ASSERT_TRUE(server.SetCenter(9.404, 47.604));
}

QImage Paint(GarminMapServer& server, bool& incomplete, int size = 400)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(server.Draw(&painter, &incomplete));
    return image;
}

template <typename Test>
bool HasPixel(const QImage& image, Test test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

bool HasColour(const QImage& image, QRgb colour)
{
    return HasPixel(image, [colour](QRgb p) { return p == colour; });
}

const QRgb Water = qRgb(0xA9, 0xEF, 0xFF);

bool HasDarkPixel(const QImage& image)
{
    return HasPixel(image, [](QRgb p) { return qGray(p) < 100; });
}

} // namespace

TEST(GarminMapServerTest, LevelTables)
{
    std::vector<int> thresholds;
    std::vector<unsigned> levels;
    for (const auto& step : GarminMapServer::MakeLevelTable(5)) {
        thresholds.push_back(step.threshold);
        levels.push_back(step.level);
    }
    EXPECT_EQ(thresholds, (std::vector<int>{2100000, 120079, 15248, 3957, 2100}));
    EXPECT_EQ(levels, (std::vector<unsigned>{4, 3, 2, 1, 0}));
    const auto one = GarminMapServer::MakeLevelTable(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].threshold, 2100000);
    EXPECT_EQ(one[0].level, 0u);
}

TEST(GarminMapServerTest, ViewWordIsCheckedBeforeAnythingChanges)
{
    GarminMapServer server;
    ShowTown(server);
    MapViewState state;
    ASSERT_TRUE(server.GetViewState(state));
    EXPECT_EQ(state.serverWord, 50u | 15u << 16 | 1u << 31);

    MapViewState bad = state;
    bad.serverWord = 60u | 16u << 16 | 1u << 31;  // level out of range
    EXPECT_FALSE(server.SetViewState(bad));
    EXPECT_EQ(server.GetDetail(), 50u);
    bad.serverWord = 101u;
    EXPECT_FALSE(server.SetViewState(bad));
    EXPECT_EQ(server.GetDetail(), 50u);

    MapViewState detailOnly = state;
    detailOnly.serverWord = 70u | 3u << 16;  // without bit 31 the level is not taken
    EXPECT_TRUE(server.SetViewState(detailOnly));
    EXPECT_EQ(server.GetDetail(), 70u);
    EXPECT_EQ(server.GetLevel(), 15u);

    EXPECT_FALSE(server.SetDetail(101));
    EXPECT_FALSE(server.SetLevel(16));
    EXPECT_EQ(server.GetDetail(), 70u);
}

TEST(GarminMapServerTest, NameAndNoMapText)
{
    GarminMapServer server;
    std::wstring name;
    ASSERT_TRUE(server.GetName(name));
    EXPECT_EQ(name.rfind(L"Garmin Maps (", 0), 0u) << testing::PrintToString(name);
    EXPECT_NE(name.find(L",D50,L15)"), std::wstring::npos) << testing::PrintToString(name);

    ShowTown(server);
    server.SetNoMapText(L"no maps found\nplease verify settings", 0x808080);
    bool incomplete = false;
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_FALSE(server.Draw(&painter, &incomplete));
    }
    EXPECT_TRUE(HasColour(image, qRgb(0x80, 0x80, 0x80)));
    EXPECT_FALSE(server.OpenMap(Data("nothing.img"), L"", false));
    EXPECT_FALSE(server.IsMapOpen());
}

TEST(GarminMapServerTest, FinishedPictureIsServedFromTheCache)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server);
    bool incomplete = true;
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 1);
    server.WaitForPicture();

    incomplete = false;
    QImage image = Paint(server, incomplete);
    EXPECT_FALSE(incomplete);
    EXPECT_EQ(server.GetJobCount(), 1);  // unchanged view: no new job
    EXPECT_TRUE(HasColour(image, Water));
    EXPECT_TRUE(HasColour(image, qRgb(255, 98, 0)));

    // Unchanged again: the flag is left alone.
    incomplete = true;
    Paint(server, incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_EQ(server.GetJobCount(), 1);

    // Refresh, a new centre, scale or rectangle start a job each.
    server.Refresh();
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 2);
    ASSERT_TRUE(server.SetCenter(9.4041, 47.604));
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 3);
    ASSERT_TRUE(server.SetScale(5000, 1.0));
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 4);
    server.SetClientRect({0, 0, 300, 300});
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 5);
    server.SetLevelLock(true);
    ASSERT_TRUE(server.SetLevel(server.GetLevel() == 1 ? 0 : 1));
    Paint(server, incomplete);
    EXPECT_EQ(server.GetJobCount(), 6);
    server.WaitForPicture();
}

// The finished picture of the view, after a render of its own.
QImage FinishedPicture(GarminMapServer& server, int size)
{
    bool incomplete = true;
    Paint(server, incomplete, size);
    server.WaitForPicture();
    return Paint(server, incomplete, size);
}

TEST(GarminMapServerTest, PictureIsTheSameOnNewAndOnKeptPages)
{
    // A picture of a new size is drawn on pages of its own, clear when
    // made; one of the same size again on the kept picture, cleared. The
    // views of a size look the same either way.
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server, 300);
    const QImage first = FinishedPicture(server, 300);
    EXPECT_TRUE(HasColour(first, Water));
    EXPECT_TRUE(HasDarkPixel(first));
    server.SetClientRect({0, 0, 400, 400});
    const QImage larger = FinishedPicture(server, 400);
    EXPECT_TRUE(HasColour(larger, Water));
    server.SetClientRect({0, 0, 300, 300});
    EXPECT_EQ(FinishedPicture(server, 300), first);
    server.Refresh();
    EXPECT_EQ(FinishedPicture(server, 300), first);
    EXPECT_EQ(server.GetJobCount(), 4);
}

TEST(GarminMapServerTest, PictureMadeWithTheMapOrTheSizeDrawsAsOneMadeByItsJob)
{
    // The picture a map's first render draws on is made when the map opens
    // or when the view's size is set, if no picture was asked for yet;
    // later the job of a new size makes it. The pictures are the same
    // whichever made it, also when the size changes before the first
    // picture and when a map opens on the picture another map was drawn on.
    auto byJob = [] {
        GarminMapServer server;
        EXPECT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
        ShowTown(server, 200);
        FinishedPicture(server, 200);
        server.SetClientRect({0, 0, 300, 300});
        return FinishedPicture(server, 300);
    };
    const QImage expected = byJob();
    ASSERT_TRUE(HasColour(expected, Water));
    struct Case {
        const char* name;
        std::function<void(GarminMapServer&)> open;
    };
    const Case cases[] = {
        {"size set after opening", [](GarminMapServer& server) {
             ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
             ShowTown(server, 300);
         }},
        {"size set before opening", [](GarminMapServer& server) {
             server.SetClientRect({0, 0, 300, 300});
             ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
             ShowTown(server, 300);
         }},
        {"other sizes before the first picture", [](GarminMapServer& server) {
             ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
             ShowTown(server, 250);
             server.SetClientRect({0, 0, 300, 320});
             server.SetClientRect({0, 0, 300, 300});
         }},
        {"another map drawn before", [&](GarminMapServer& server) {
             ASSERT_TRUE(server.OpenMap(Data("town6.img"), L"", false));
             ShowTown(server, 300);
             EXPECT_NE(FinishedPicture(server, 300), expected);
             ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarminMapServer server;
        c.open(server);
        EXPECT_EQ(FinishedPicture(server, 300), expected);
    }
}

// The render thread keeps a render's label layer for the renders that
// follow, and gives it back once none came for a while: each render here is
// left standing until it has. A layer made anew draws as the kept one did
// (the map-level test draws on a kept one), and closing ends it all.
TEST(GarminMapServerTest, RenderThreadGivesBackTheLabelLayerOnceNoRenderFollows)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server);
    EXPECT_EQ(server.GetLabelLayerReleases(), 0);
    const QImage first = FinishedPicture(server, 400);
    EXPECT_TRUE(HasDarkPixel(first));
    server.WaitForLabelLayerReleases(1);
    server.Refresh();
    EXPECT_EQ(FinishedPicture(server, 400), first);
    server.WaitForLabelLayerReleases(2);
    EXPECT_EQ(server.GetLabelLayerReleases(), 2);
    server.Refresh();
    EXPECT_EQ(FinishedPicture(server, 400), first);
    server.Close();
    EXPECT_FALSE(server.GetMap().HasKeptLabelLayer());
}

TEST(GarminMapServerTest, SlowRenderReportsAnUnfinishedPictureAndCloseWaitsForTheThread)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server);
    server.SetObjectDelay(200);
    bool incomplete = false;
    Paint(server, incomplete);
    EXPECT_TRUE(incomplete);
    // Closing during the render returns after the thread has ended.
    server.Close();
    EXPECT_FALSE(server.IsMapOpen());
    incomplete = false;
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    EXPECT_FALSE(server.Draw(&painter, &incomplete));
}

// Every object waits 200 ms, so the paint ends long before the polygons:
// what it shows is the first stage, the point labels over an empty picture.
TEST(GarminMapServerTest, UnfinishedPaintShowsTheFirstStageLabels)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server);
    server.SetObjectDelay(200);
    bool incomplete = false;
    const QImage first = Paint(server, incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_EQ(server.GetJobCount(), 1);
    EXPECT_TRUE(HasDarkPixel(first));  // "Main Street Diner" and "Café Zürich"
    EXPECT_FALSE(HasColour(first, Water));

    // A tip is read beside the running render and does not end it.
    Point diner;
    ASSERT_TRUE(server.GeoToPixelPt(9.402, 47.6022, &diner, true));
    std::wstring tip;
    EXPECT_TRUE(server.GetToolTip(diner, tip));
    EXPECT_NE(tip.find(L"Main Street Diner"), std::wstring::npos) << testing::PrintToString(tip);

    // The same view again while the render runs: no new job, still unfinished.
    incomplete = false;
    const QImage again = Paint(server, incomplete);
    EXPECT_TRUE(incomplete);
    EXPECT_EQ(server.GetJobCount(), 1);
    EXPECT_TRUE(HasDarkPixel(again));
    server.Close();
}

TEST(GarminMapServerTest, PrintingDrawsAtOnce)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("townutf8.img"), L"", false));
    ShowTown(server);
    server.SetObjectDelay(1);
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        EXPECT_TRUE(server.Draw(&painter, nullptr));
    }
    EXPECT_EQ(server.GetJobCount(), 0);
    EXPECT_TRUE(HasColour(image, Water));
}

TEST(GarminMapServerTest, LevelFollowsTheEffectiveScaleAndDetail)
{
    GarminMapServer server;
    server.SetClientRect({0, 0, 1000, 600});
    ASSERT_TRUE(server.SetCenter(0.0, 0.0));
    ASSERT_TRUE(server.SetScale(50000, 1.0));
    EXPECT_NEAR(server.GetEffectiveScale(), 49910.0, 1.0);

    server.SetLevelTable(GarminMapServer::MakeLevelTable(5));
    server.ChooseLevel();
    EXPECT_EQ(server.GetLevel(), 2u);

    // A restored level holds until the scale changes.
    MapViewState state;
    ASSERT_TRUE(server.GetViewState(state));
    state.serverWord = 50u | 3u << 16 | 1u << 31;
    ASSERT_TRUE(server.SetViewState(state));
    server.ChooseLevel();
    EXPECT_EQ(server.GetLevel(), 3u);
    ASSERT_TRUE(server.SetScale(10000, 1.0));
    server.ChooseLevel();
    EXPECT_EQ(server.GetLevel(), 1u);
    // Detail 0 keeps the coarse levels longer: 1:10,000 is past level 1's 3,957.
    ASSERT_TRUE(server.SetDetail(0));
    server.ChooseLevel();
    EXPECT_EQ(server.GetLevel(), 2u);
}

// Routes asked from two threads while the render thread draws the same
// tiles: each is what it is alone (and ThreadSanitizer finds nothing).
TEST(GarminMapServerTest, RoutesWhileThePictureIsDrawn)
{
    GarminMapServer server;
    ASSERT_TRUE(server.OpenMap(Data("routing_town.img"), L"", false));
    server.SetClientRect({0, 0, 400, 400});
    ASSERT_TRUE(server.SetScale(10000, 1.0));
    ASSERT_TRUE(server.SetCenter(9.504, 47.704));
    PathProfileFoot foot(false, false, false);
    const double pairs[4][4] = {{47.7001, 9.5002, 47.7079, 9.5081}, {47.7079, 9.5002, 47.7001, 9.5081},
        {47.7040, 9.5002, 47.7040, 9.5081}, {47.7001, 9.5040, 47.7079, 9.5040}};
    auto route = [&](int i) {
        RouteResult r = server.Route(pairs[i], pairs[i] + 2, &foot, nullptr, nullptr);
        std::vector<double> points;
        for (std::size_t k = 0; r.offer && k < r.offer->GetCount(); ++k)
            points.insert(points.end(), r.offer->GetElement(k), r.offer->GetElement(k) + 2);
        return std::make_pair(r.status, points);
    };
    std::vector<std::pair<RouteStatus, std::vector<double>>> alone, together(4);
    for (int i = 0; i < 4; ++i)
        alone.push_back(route(i));
    server.SetObjectDelay(1);
    bool incomplete = false;
    Paint(server, incomplete);
    std::thread other([&] {
        together[1] = route(1);
        together[3] = route(3);
    });
    together[0] = route(0);
    together[2] = route(2);
    other.join();
    server.WaitForPicture();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(alone[i].first, RouteStatus::Found) << i;
        EXPECT_EQ(together[i].first, alone[i].first) << i;
        EXPECT_EQ(together[i].second, alone[i].second) << i;
    }
}

// The information on a road tells what mkgmap was given for it: the style's
// class and speed (residential 0 and 2, primary 3 and 5, track 0 and 1,
// ferry 3 and 1) and the way's tags, on the routing town and on a
// roundabout.
TEST(GarminMapServerTest, RoadInformationTellsEachRoadsOwnAttributes)
{
    const kvtest::router::Topology town = kvtest::router::ReadTopology();
    // Half-way along a way's first segment: on the road, off the junctions.
    auto alongWay = [&town](long id) {
        const auto& nodes = town.FindWay(id).nodes;
        const auto& a = town.nodes.at(nodes[0]);
        const auto& b = town.nodes.at(nodes[1]);
        return std::make_pair((a.lat + b.lat) / 2, (a.lon + b.lon) / 2);
    };
    auto road = [](const wchar_t* flags, const wchar_t* access, const wchar_t* category, const wchar_t* speed) {
        static const wchar_t* const names[] = {L"Unpaved:", L"Toll:", L"Oneway:", L"Ferry:", L"Circle:"};
        std::wstring lines;
        for (int i = 0; i < 5; ++i)
            lines += std::wstring(names[i]) + std::wstring(13 - std::wcslen(names[i]), L' ') +
                     (flags[i] == L'y' ? L"Yes\n" : L"No\n");
        return lines + L"Access:      " + access + L"\nCategory:    " + category + L"\nSpeed:       " + speed + L"\n";
    };
    const wchar_t* open = L"No restrictions";
    const wchar_t* residential = L"0: Residential Street/Trail";
    const wchar_t* slow = L"2: 25mph / 40kmh";
    const struct {
        const char* map;
        std::pair<double, double> at;  // latitude, longitude
        const wchar_t* name;
        std::wstring lines;  // flags: unpaved, toll, one-way, ferry, circle
    } cases[] = {
        {"routing_town.img", alongWay(1000), L"Row Street 0", road(L"nnnnn", open, residential, slow)},
        {"routing_town.img", alongWay(1004), L"Row Street 1", road(L"nnynn", open, residential, slow)},
        {"routing_town.img", alongWay(1012), L"Row Street 3", road(L"nynnn", open, L"3: Arterial Street", L"5: 60mph / 90kmh")},
        {"routing_town.img", alongWay(1032), L"Column Avenue 3", road(L"nnnnn", L"Not accessible for: Bike", residential, slow)},
        {"routing_town.img", alongWay(1036), L"Column Avenue 4",
         road(L"nnnnn", L"Not accessible for: Pedestrian", residential, slow)},
        {"routing_town.img", alongWay(1040), L"Old Track", road(L"ynnnn", open, residential, L"1: 15mph / 20kmh")},
        {"routing_town.img", alongWay(1041), L"Ferry", road(L"nnnyn", open, L"3: Arterial Street", L"1: 15mph / 20kmh")},
        {"routing_circle.img", {47.8001414, 9.6005122}, L"Ring", road(L"nnyny", open, residential, slow)},
        {"routing_circle.img", {47.8000000, 9.5980000}, L"West Road", road(L"nnnnn", open, residential, slow)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.map << " " << testing::PrintToString(std::wstring(c.name)));
        GarminMapServer server;
        ASSERT_TRUE(server.OpenMap(Data(c.map), L"", false));
        server.SetClientRect({0, 0, 400, 400});
        ASSERT_TRUE(server.SetScale(2000, 1.0));
        ASSERT_TRUE(server.SetCenter(c.at.second, c.at.first));
        server.ChooseLevel();
        ASSERT_EQ(server.GetLevel(), 0u);
        // The map holds positions rounded to its units: the road lies a few
        // pixels from where the source put it.
        const std::wstring item = std::wstring(L"Item Name:   ") + c.name + L"\n";
        std::wstring info;
        std::size_t at = std::wstring::npos;
        for (int dy = -8; dy <= 8 && at == std::wstring::npos; ++dy) {
            for (int dx = -8; dx <= 8 && at == std::wstring::npos; ++dx) {
                if (server.GetItemInfo(Point{200 + dx, 200 + dy}, info))
                    at = info.find(item);
            }
        }
        ASSERT_NE(at, std::wstring::npos) << testing::PrintToString(info);
        const std::size_t from = info.find(L"Unpaved:", at);
        const std::size_t end = info.find(L"\n\n", at);
        ASSERT_LT(from, end) << testing::PrintToString(info);
        EXPECT_EQ(info.substr(from, end + 1 - from), c.lines) << testing::PrintToString(info);
    }
}

TEST(GarminMapServerTest, ShapesKeptFromEarlierRendersDrawAsAFreshServerDraws)
{
    // One server goes through the views below, each after the other; a
    // fresh server is put straight into each. Their finished pictures are
    // the same: what the first keeps of its earlier renders (shapes on the
    // view's plane, shaped texts) holds for a moved or zoomed view and is
    // not used after the level, the projection or the map changed.
    struct View {
        const char* name;
        const char* map;
        const wchar_t* projection; // null: the default
        double longitude, latitude;
        int scale;
        int level; // -1: chosen by the scale
    };
    const wchar_t* mercator = L"+proj=merc +ellps=WGS84 +lon_0=0";
    const View views[] = {
        {"first", "townutf8.img", nullptr, 9.404, 47.604, 10000, -1},
        {"moved", "townutf8.img", nullptr, 9.4052, 47.6031, 10000, -1},
        {"zoomed in", "townutf8.img", nullptr, 9.4052, 47.6031, 5000, -1},
        {"level 1", "townutf8.img", nullptr, 9.4052, 47.6031, 5000, 1},
        {"level 0 again", "townutf8.img", nullptr, 9.4052, 47.6031, 5000, 0},
        {"another projection", "townutf8.img", mercator, 9.4052, 47.6031, 5000, 0},
        {"moved back", "townutf8.img", mercator, 9.404, 47.604, 10000, 0},
        {"another map", "town6.img", mercator, 9.404, 47.604, 10000, 0},
    };
    const int size = 300;
    auto show = [&](GarminMapServer& server, const View& view, const View* before) {
        if (!before || std::string(before->map) != view.map) {
            ASSERT_TRUE(server.OpenMap(Data(view.map), L"", false));
        }
        if (view.projection && (!before || !before->projection)) {
            ASSERT_TRUE(server.SetProjection(view.projection, -180.0, 180.0, -85.0, 85.0));
        }
        server.SetClientRect({0, 0, size, size});
        ASSERT_TRUE(server.SetScale(view.scale, 1.0));
        ASSERT_TRUE(server.SetCenter(view.longitude, view.latitude));
        server.SetLevelLock(view.level >= 0);
        if (view.level >= 0) {
            ASSERT_TRUE(server.SetLevel(static_cast<unsigned>(view.level)));
        }
    };
    GarminMapServer kept;
    const View* before = nullptr;
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        show(kept, view, before);
        before = &view;
        const QImage picture = FinishedPicture(kept, size);
        GarminMapServer fresh;
        show(fresh, view, nullptr);
        const QImage expected = FinishedPicture(fresh, size);
        ASSERT_TRUE(HasDarkPixel(expected));
        EXPECT_EQ(picture, expected);
    }
}
