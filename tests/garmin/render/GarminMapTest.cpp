#include "garmin/render/GarminMap.h"
#include "garmin/img/TreFile.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/GarminIndexListener.h"

#include "support/TestSupport.h"
#include "support/garmin/render/BoxServer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using kvtest::garmin::BoxServer;

std::wstring Data(const char* name) { return kvtest::TestDataPath(std::string("data/garmin/") + name).wstring(); }

void Keep(const QImage& image, const char* name)
{
    static const kvtest::TempFolder folder("kv-garmin-map");
    image.save(QString::fromStdString(folder.Path(std::string(name) + ".png")));
    if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
        image.save(QString::fromStdString(std::string(keep) + "/" + name + ".png"));
}

// The town lies north-east of 47.60 N, 9.40 E within 0.01 degree.
constexpr double North = 47.608, South = 47.600, West = 9.400, East = 9.409;

// Renders a geographic box on a square picture.
QImage RenderArea(GarminMap& map, int size, unsigned level, double north, double east, double south, double west)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const Rect client{0, 0, size, size};
    BoxServer server(client, north, east, south, west);
    QPainter painter(&image);
    GarminMap::Job job;
    job.client = client;
    job.level = level;
    EXPECT_TRUE(map.Render(painter, server, job));
    return image;
}

QImage RenderTown(GarminMap& map, int size, unsigned level = 0)
{
    return RenderArea(map, size, level, North, East, South, West);
}

QPoint Pixel(int size, double lat, double lon)
{
    return {static_cast<int>((lon - West) / (East - West) * size), static_cast<int>((North - lat) / (North - South) * size)};
}

} // namespace

TEST(GarminMapTest, OpensFilesAndFoldersAndNamesThem)
{
    GarminMap map;
    EXPECT_FALSE(map.Open(L"\"  \"", L"", false));
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(map.Open(L"/nowhere/x.img", L"", false));
    EXPECT_FALSE(map.IsOpen());

    ASSERT_TRUE(map.Open(Data("folder"), L"", false));
    EXPECT_TRUE(map.IsOpen());
    for (const auto& tile : map.GetTiles())
        EXPECT_NE(tile->GetTileName(), "63240000");
    EXPECT_FALSE(map.GetTiles().empty());
    std::wstring names, note = L"unchanged";
    ASSERT_TRUE(map.GetMapNames(names, note));
    EXPECT_NE(names.find(L"TEST MAP"), std::wstring::npos) << testing::PrintToString(names);
    EXPECT_EQ(note, L"unchanged");
    EXPECT_EQ(map.GetEmbeddedTyp(map.GetEmbeddedTypCount(), nullptr), map.GetEmbeddedTypCount());
    const std::uint8_t* data = nullptr;
    EXPECT_EQ(map.GetEmbeddedTyp(map.GetEmbeddedTypCount(), &data), 0u);

    map.Close();
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(map.GetMapNames(names, note));
}

TEST(GarminMapTest, FilterExcludingEveryTileKeepsTheMapOpenForItsFrames)
{
    GarminMap map;
    EXPECT_FALSE(map.Open(Data("town6.img"), L"BOX: 1,0,0,1", false));
    EXPECT_TRUE(map.IsOpen());
    EXPECT_FALSE(map.GetTileFilter().GetExcludedTiles().empty());
}

namespace {

const QRgb FrameGrey = qRgb(0x80, 0x80, 0x80);
const QRgb Water = qRgb(0xA9, 0xEF, 0xFF);

int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Renders a box of the given size in degrees whose north-west corner is at
// (north, west).
QImage RenderBox(GarminMap& map, int size, unsigned level, double north, double west, double span)
{
    return RenderArea(map, size, level, north, west + span, north - span, west);
}

bool GreyNear(const QImage& image, QPoint at)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(at + QPoint(dx, dy)) && image.pixel(at + QPoint(dx, dy)) == FrameGrey)
                return true;
    return false;
}

} // namespace

TEST(GarminMapTest, FramesShowWhereNothingIsDrawn)
{
    const int size = 400;
    struct Case {
        const char* name;
        const wchar_t* filter;
        unsigned level;
        bool crossed;
    };
    // The coarsest level stored (level 15 stands for it) holds no objects;
    // a filter that leaves out every tile draws their frames crossed; level
    // 0 draws the town and no frames.
    const Case cases[] = {{"coarsest", L"", 15, false}, {"filtered-out", L"BOX: 1,0,0,1", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GarminMap map;
        map.Open(Data("townutf8.img"), c.filter, false);
        ASSERT_TRUE(map.IsOpen());
        double n, e, s, w;
        if (map.GetTiles().empty()) {
            ASSERT_EQ(map.GetTileFilter().GetExcludedTiles().size(), 1u);
            const auto& t = map.GetTileFilter().GetExcludedTiles().front();
            n = t.north, e = t.east, s = t.south, w = t.west;
        } else {
            const TreFile* tre = map.GetTiles().front()->GetTre();
            n = tre->GetNorth(), e = tre->GetEast(), s = tre->GetSouth(), w = tre->GetWest();
        }
        const double span = std::max(n - s, e - w) + 0.002, north = n + 0.001, west = w - 0.001;
        auto pixel = [&](double lat, double lon) {
            return QPoint(static_cast<int>((lon - west) / span * size), static_cast<int>((north - lat) / span * size));
        };
        const QImage image = RenderBox(map, size, c.level, north, west, span);
        Keep(image, (std::string("frames-") + c.name).c_str());
        EXPECT_EQ(CountColour(image, Water), 0);
        EXPECT_TRUE(GreyNear(image, pixel(n, (e + w) / 2)));  // the north edge
        EXPECT_TRUE(GreyNear(image, pixel((n + s) / 2, w)));  // the west edge
        EXPECT_EQ(GreyNear(image, pixel((n + s) / 2, (e + w) / 2)), c.crossed);  // the diagonal
    }

    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    const TreFile* tre = map.GetTiles().front()->GetTre();
    const double span = std::max(tre->GetNorth() - tre->GetSouth(), tre->GetEast() - tre->GetWest()) + 0.002;
    const QImage town = RenderBox(map, size, 0, tre->GetNorth() + 0.001, tre->GetWest() - 0.001, span);
    EXPECT_GT(CountColour(town, Water), 0);
    EXPECT_EQ(CountColour(town, FrameGrey), 0);
}

TEST(GarminMapTest, SubdivisionViewDrawsOnlyTheHotSubdivision)
{
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    map.ShowSubdivisions(true, L"Subdivision hot area.");
    const TreFile* tre = map.GetTiles().front()->GetTre();
    ASSERT_EQ(tre->GetSubdivisionCount(0), 1u);
    double n, e, s, w;
    ASSERT_TRUE(tre->GetSubdivisionBounds(0, 0, n, e, s, w));
    const int size = 400;
    const double span = 0.012;
    const double perPixel = span / size;

    // Its north-west corner 10 pixels into the hot area: drawn and crossed.
    const QImage hot = RenderBox(map, size, 0, n + 10 * perPixel, w - 10 * perPixel, span);
    Keep(hot, "subdivisions-hot");
    EXPECT_GT(CountColour(hot, Water), 0);
    const QPoint centre(static_cast<int>(((e + w) / 2 - (w - 10 * perPixel)) / perPixel),
                        static_cast<int>(((n + 10 * perPixel) - (n + s) / 2) / perPixel));
    EXPECT_TRUE(GreyNear(hot, centre));
    EXPECT_GT(CountColour(hot, qRgb(192, 192, 192)), 0);  // the hot area

    // 60 pixels in: a plain frame only.
    const QImage cold = RenderBox(map, size, 0, n + 60 * perPixel, w - 60 * perPixel, span);
    Keep(cold, "subdivisions-cold");
    EXPECT_EQ(CountColour(cold, Water), 0);
    EXPECT_TRUE(GreyNear(cold, QPoint(60, size / 2)));
    EXPECT_GT(CountColour(cold, FrameGrey), 0);
}

TEST(GarminMapTest, DrawsTheTownWithWaterRoadsAndLabels)
{
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    const int size = 800;
    const QImage image = RenderTown(map, size);
    Keep(image, "town");

    // The pond: water inside (off its centre, where its name is written).
    const QPoint pond = Pixel(size, 47.6062, 9.4022);
    const QColor water = image.pixelColor(pond);
    EXPECT_EQ(water, QColor(0xA9, 0xEF, 0xFF)) << water.name().toStdString();

    // Main Street runs east at 47.602 from 9.401 to 9.404: something is drawn
    // across it, nothing far off it.
    int drawn = 0;
    for (int dy = -6; dy <= 6; ++dy)
        if (image.pixel(Pixel(size, 47.602, 9.4025) + QPoint(0, dy)) != qRgb(255, 255, 255))
            ++drawn;
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(image.pixel(Pixel(size, 47.6075, 9.4075)), qRgb(255, 255, 255));

    // The primary road B 31 (type 0x02): orange between black borders, seen
    // on a column across it.
    const QPoint road = Pixel(size, 47.60175, 9.4025);
    std::vector<QRgb> column;
    for (int dy = -8; dy <= 8; ++dy)
        column.push_back(image.pixel(road + QPoint(0, dy)));
    const auto orange = std::find(column.begin(), column.end(), qRgb(255, 98, 0));
    ASSERT_NE(orange, column.end());
    EXPECT_NE(std::find(column.begin(), orange, qRgb(0, 0, 0)), orange);
    EXPECT_NE(std::find(orange, column.end(), qRgb(0, 0, 0)), column.end());

    bool mainStreet = false;
    for (const MapLabel& label : map.GetPlacedLabels())
        mainStreet = mainStreet || label.text == L"Main Street";
    EXPECT_TRUE(mainStreet);
}

TEST(GarminMapTest, TipLines)
{
    struct Case {
        std::wstring label;
        std::uint64_t type;
        int digits;
        std::wstring name;
        bool typeId;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Main Street Diner", 0x2a00, 4, L"Restaurant", true, L"<b>Main Street Diner</b> (2a00:Restaurant)"},
        {L"x", 0x2F06, 4, L"A", true, L"<b>x</b> (2f06:A)"},
        {L"y", 0x1, 2, L"B", true, L"<b>y</b> (01:B)"},
        {L"a<b>", 0x1, 2, L"<c>", false, L"<b>a&lt;b&gt;</b> (&lt;c&gt;)"},
        {L"\x02" L"B 31", 0x2, 2, L"", false, L"<b>B 31</b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GarminMap::FormatTipLine(c.label, c.type, c.digits, c.name, c.typeId), c.expected);
}

TEST(GarminMapTest, TipNamesTheObjectsUnderThePoint)
{
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    const int size = 800;
    const Rect client{0, 0, size, size};
    BoxServer server(client, North, East, South, West);
    const QPoint diner = Pixel(size, 47.6022, 9.402);
    std::wstring text;
    ASSERT_TRUE(map.GetToolTip(server, client, 0, Point{diner.x(), diner.y()}, text));
    EXPECT_NE(text.find(L"<b>Main Street Diner</b> (2a00:"), std::wstring::npos) << testing::PrintToString(text);

    const QPoint pond = Pixel(size, 47.6062, 9.4022);
    ASSERT_TRUE(map.GetToolTip(server, client, 0, Point{pond.x(), pond.y()}, text));
    EXPECT_NE(text.find(L"<b>Pond</b>"), std::wstring::npos) << testing::PrintToString(text);

    const QPoint empty = Pixel(size, 47.6075, 9.4075);
    EXPECT_FALSE(map.GetToolTip(server, client, 0, Point{empty.x(), empty.y()}, text));
    EXPECT_FALSE(map.GetToolTip(server, client, 0, Point{-5, 10}, text));
}

namespace {

MapLabel PointLabelAt(int x, int y, int w, int h, std::uint64_t key, std::uint32_t priority = 0,
                      MapLabel::Kind kind = MapLabel::PointLabel)
{
    MapLabel l;
    l.kind = kind;
    l.first = l.second = Point{x, y};
    l.width = w;
    l.height = h;
    l.key = key;
    l.priority = priority;
    l.text = L"L" + std::to_wstring(key);
    return l;
}

} // namespace

TEST(GarminMapTest, LabelPlacement)
{
    struct Case {
        const char* name;
        std::vector<MapLabel> candidates;
        std::vector<std::wstring> placed;
    };
    auto shield = [](Point at, const wchar_t* number, std::uint32_t priority) {
        MapLabel l = PointLabelAt(at.x, at.y, 20, 12, GarminMap::ShieldKey(at, number), priority, MapLabel::PolylineLabel);
        l.shield = true;
        l.text = number;
        return l;
    };
    const Case cases[] = {
        {"one stored text is shown once", {PointLabelAt(0, 0, 10, 10, 7), PointLabelAt(500, 500, 10, 10, 7)}, {L"L7"}},
        {"the largest and the smallest key are keys as any other",
         {PointLabelAt(0, 0, 10, 10, UINT64_MAX, 3), PointLabelAt(500, 500, 10, 10, UINT64_MAX, 2),
          PointLabelAt(900, 0, 10, 10, 0, 1), PointLabelAt(900, 500, 10, 10, 0, 0)},
         {L"L18446744073709551615", L"L0"}},
        {"far apart, unlike and alike keys",
         {PointLabelAt(-90000, 70000, 10, 10, 5, 3), PointLabelAt(90000, -70000, 10, 10, 6, 2),
          PointLabelAt(90004, -70004, 10, 10, 8, 1), PointLabelAt(0, 0, 10, 10, 5, 0)},
         {L"L5", L"L6"}},
        {"a point label wins over a polygon label it meets, whatever the priority",
         {PointLabelAt(100, 100, 40, 10, 2, 0xFFFF, MapLabel::PolygonLabel), PointLabelAt(110, 100, 40, 10, 1, 0)},
         {L"L1"}},
        {"the same shield number twice in one 256-pixel cell", {shield({10, 10}, L"31", 1), shield({200, 200}, L"31", 2)},
         {L"31"}},
        {"the same number in two cells", {shield({10, 10}, L"31", 1), shield({300, 10}, L"31", 2)}, {L"31", L"31"}},
        {"an empty rectangle never collides", {PointLabelAt(50, 50, 40, 10, 1, 2), PointLabelAt(50, 50, 0, 10, 2, 1)},
         {L"L1", L"L2"}},
        // Rectangles that meet across the grid's cell borders and at negative
        // coordinates are still found.
        {"across a cell border", {PointLabelAt(60, 20, 10, 10, 1, 2), PointLabelAt(66, 20, 10, 10, 2, 1)}, {L"L1"}},
        {"left of and above the client", {PointLabelAt(-70, -3, 20, 10, 1, 2), PointLabelAt(-64, 0, 20, 10, 2, 1)}, {L"L1"}},
        {"a long label over many cells", {PointLabelAt(0, 100, 1000, 10, 1, 2), PointLabelAt(300, 95, 4, 4, 2, 1)}, {L"L1"}},
        {"touching edges do not meet", {PointLabelAt(10, 10, 20, 10, 1, 2), PointLabelAt(30, 10, 20, 10, 2, 1)},
         {L"L1", L"L2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MapLabel> candidates = c.candidates;
        GarminMap::SortLabels(candidates);
        std::vector<std::wstring> placed;
        for (const MapLabel& l : GarminMap::PlaceLabels(candidates))
            placed.push_back(l.text);
        EXPECT_EQ(placed, c.placed);
    }
}

TEST(GarminMapTest, LabelPlacementMatchesComparingEveryPair)
{
    // Many candidates of every kind, with shared priorities and keys, empty
    // and turned rectangles and negative coordinates: sorted and placed,
    // they are the labels a plain stable sort and a check of each candidate
    // against every placed rectangle keep, in the same order. From round 20
    // on, some candidates crowd around points tens of thousands of pixels
    // away (beyond the grid the placement files rectangles in).
    std::mt19937 random(45);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 30; ++round) {
        std::vector<MapLabel> candidates;
        const int count = pick(0, 600);
        for (int i = 0; i < count; ++i) {
            const MapLabel::Kind kinds[] = {MapLabel::PointLabel, MapLabel::PolylineLabel, MapLabel::PolygonLabel};
            MapLabel l = PointLabelAt(pick(-200, 800), pick(-200, 600), pick(0, 80), pick(0, 16),
                                      static_cast<std::uint64_t>(pick(0, count / 2 + 1)),
                                      static_cast<std::uint32_t>(pick(0, 5)) * 0x10001u, kinds[pick(0, 2)]);
            if (round >= 20 && pick(0, 2) == 0) {
                l.first.x += pick(-1, 1) * 40000;
                l.first.y += pick(-1, 1) * 30000;
            }
            l.text += L"#" + std::to_wstring(i);
            l.second = Point{l.first.x + pick(-100, 100), l.first.y + pick(-100, 100)};
            l.offsetR = pick(0, 3) == 0 ? pick(1, 6) : 0;
            l.offsetV = pick(0, 3) == 0 ? pick(1, 6) : 0;
            candidates.push_back(l);
        }
        std::vector<MapLabel> expectedOrder = candidates;
        auto rank = [](int kind) { return kind == MapLabel::PointLabel ? 0 : kind == MapLabel::PolygonLabel ? 2 : 3; };
        std::stable_sort(expectedOrder.begin(), expectedOrder.end(), [&](const MapLabel& a, const MapLabel& b) {
            if (rank(a.kind) != rank(b.kind))
                return rank(a.kind) < rank(b.kind);
            return a.priority > b.priority;
        });
        std::vector<std::wstring> expected;
        std::vector<Rect> rects;
        std::set<std::uint64_t> keys;
        for (const MapLabel& l : expectedOrder) {
            const Rect r = GarminMap::GetLabelRect(l);
            const bool meets = std::any_of(rects.begin(), rects.end(), [&](const Rect& p) {
                return std::max(p.left, r.left) < std::min(p.right, r.right) &&
                       std::max(p.top, r.top) < std::min(p.bottom, r.bottom);
            });
            if (keys.count(l.key) || meets)
                continue;
            keys.insert(l.key);
            rects.push_back(r);
            expected.push_back(l.text);
        }
        GarminMap::SortLabels(candidates);
        std::vector<std::wstring> sorted, placed;
        for (const MapLabel& l : candidates)
            sorted.push_back(l.text);
        for (const MapLabel& l : GarminMap::PlaceLabels(candidates))
            placed.push_back(l.text);
        std::vector<std::wstring> expectedSorted;
        for (const MapLabel& l : expectedOrder)
            expectedSorted.push_back(l.text);
        EXPECT_EQ(sorted, expectedSorted) << "round " << round;
        EXPECT_EQ(placed, expected) << "round " << round;
    }
}

TEST(GarminMapTest, OpeningMapsNoPageOfTheFiles)
{
    // Opening registers every tile with the search index and the router,
    // which read the MDR, NOD and MPS headers: read through the mapping, each
    // would map the cached pages around it, megabytes for a large map set.
    const std::string set = kvtest::TestDataPath("data/garmin/gmapsupp.img").string();
    const std::string folder = kvtest::TestDataPath("data/garmin/folder").string();
    std::vector<std::string> files{set};
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".img")
            files.push_back(entry.path().string());
    GarminIndex index;
    GarminRouter router;
    GarminIndexListener indexListener(index);
    GarminRouterListener routerListener(router);
    GarminMap map;
    map.AddSetListener(&indexListener);
    map.AddSetListener(&routerListener);
    ASSERT_TRUE(map.Open(Data("gmapsupp.img") + L"|" + Data("folder"), L"", false));
    ASSERT_TRUE(index.HasProducts());
    ASSERT_GT(router.GetTileCount(), 0u);
    for (const std::string& file : files)
        EXPECT_EQ(kvtest::MappedResidentKiB(file), 0u) << file;
    // Drawing maps what it reads.
    RenderTown(map, 256);
    std::size_t mapped = 0;
    for (const std::string& file : files)
        mapped += kvtest::MappedResidentKiB(file);
    EXPECT_GT(mapped, 0u);
}

// On a device that is no picture in memory (a printer, a recording) the
// halos are stroked outlines; the result looks the same.
TEST(GarminMapTest, LabelsOnOtherDevicesGetStrokedHalos)
{
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    const int size = 400;
    const QImage direct = RenderTown(map, size);
    QPicture recording;
    {
        QPainter painter(&recording);
        const Rect client{0, 0, size, size};
        BoxServer server(client, North, East, South, West);
        GarminMap::Job job;
        job.client = client;
        EXPECT_TRUE(map.Render(painter, server, job));
    }
    QImage replayed(size, size, QImage::Format_ARGB32_Premultiplied);
    replayed.fill(Qt::white);
    {
        QPainter painter(&replayed);
        painter.drawPicture(0, 0, recording);
    }
    Keep(replayed, "town-recorded");
    // Text, halo and water in both; the halos differ by antialiasing only.
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            differing += qAbs(qGray(direct.pixel(x, y)) - qGray(replayed.pixel(x, y))) > 96;
    EXPECT_LT(differing, size * size / 50);
    EXPECT_EQ(replayed.pixelColor(Pixel(size, 47.6062, 9.4022)), QColor(0xA9, 0xEF, 0xFF));
}

// The halos are laid from a layer of bands of the picture's rows; a render
// gives its memory back, so that after drawing only the picture stays
// resident. (Kept from render to render, the layer of a 1920 x 1080 picture
// holds one huge page, 2 MB.)
TEST(GarminMapTest, RenderKeepsNoLabelLayerResident)
{
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    RenderTown(map, 64);  // fonts, glyphs and styles are made once
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const Rect client{0, 0, image.width(), image.height()};
    const double width = (East - West) * 1920 / 1080;
    BoxServer server(client, North, West + width, South, West);
    GarminMap::Job job;
    job.client = client;
    const std::size_t before = kvtest::AnonymousResidentKiB();
    {
        QPainter painter(&image);
        ASSERT_TRUE(map.Render(painter, server, job));
    }
    const std::size_t after = kvtest::AnonymousResidentKiB();
    ASSERT_FALSE(map.GetPlacedLabels().empty());
    const std::size_t layerKiB = 2048;
    EXPECT_LT(after - std::min(after, before), layerKiB / 2) << before << " KiB before, " << after << " after";
}

// The render's lists are kept from render to render on a block of the map's
// own, and spill to the heap when the block is too small or absent. One map
// rendering a round of views in turn draws and places what a fresh map
// draws for each view, whatever holds its lists: a large block, one so
// small that the big lists spill (and the block's space is handed out again
// as they are made anew), and none.
TEST(GarminMapTest, ListsKeptFromRenderToRenderDrawAsAFreshMap)
{
    struct View {
        int size;
        unsigned level;
        double north, east, south, west;
    };
    const View views[] = {
        {800, 0, North, East, South, West},
        {300, 0, North, East, South, West},
        {600, 0, 47.6055, 9.4060, 47.6005, 9.4010},
        {800, 1, North, East, South, West},
        {1000, 0, North + 0.002, East + 0.002, South - 0.002, West - 0.002},
    };
    std::vector<QImage> fresh;
    std::vector<std::vector<std::wstring>> freshLabels;
    for (const View& v : views) {
        GarminMap map;
        ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
        fresh.push_back(RenderArea(map, v.size, v.level, v.north, v.east, v.south, v.west));
        std::vector<std::wstring> labels;
        for (const MapLabel& l : map.GetPlacedLabels())
            labels.push_back(l.text);
        freshLabels.push_back(labels);
    }
    ASSERT_FALSE(freshLabels[0].empty());
    for (const std::size_t blockBytes : {std::size_t{8} << 20, std::size_t{2048}, std::size_t{0}}) {
        SCOPED_TRACE(blockBytes);
        GarminMap map(blockBytes);
        ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < std::size(views); ++i) {
                SCOPED_TRACE(i);
                const View& v = views[i];
                const QImage image = RenderArea(map, v.size, v.level, v.north, v.east, v.south, v.west);
                EXPECT_TRUE(image == fresh[i]) << "round " << round;
                std::vector<std::wstring> labels;
                for (const MapLabel& l : map.GetPlacedLabels())
                    labels.push_back(l.text);
                EXPECT_EQ(labels, freshLabels[i]) << "round " << round;
            }
        }
    }
}

// Labels drawn without halos (an unfinished picture's) are measured only
// where the width places them: centred texts. A point's text, laid from its
// left end, is drawn as where its width is known.
TEST(GarminMapTest, LabelsWithoutHalosMeasureOnlyCentredTexts)
{
    GarminMap rendered;
    ASSERT_TRUE(rendered.Open(Data("townutf8.img"), L"", false));
    const int size = 400;
    RenderTown(rendered, size);
    const std::vector<MapLabel> labels(rendered.GetPlacedLabels().begin(), rendered.GetPlacedLabels().end());
    std::set<std::pair<int, std::wstring>> centred;
    bool leftAligned = false;
    for (const MapLabel& l : labels) {
        if (l.shield)
            continue;
        if (l.kind == MapLabel::PolylineLabel || l.offsetR == 0)
            centred.insert({l.font, l.text});
        else
            leftAligned = true;
    }
    ASSERT_TRUE(leftAligned);
    auto draw = [&](GarminMap& map) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        EXPECT_TRUE(map.DrawLabels(painter, labels, false));
        return image;
    };
    const QImage known = draw(rendered);
    GarminMap fresh;
    ASSERT_TRUE(fresh.Open(Data("townutf8.img"), L"", false));
    ASSERT_EQ(fresh.GetMeasuredLabelCount(), 0u);
    const QImage measured = draw(fresh);
    EXPECT_EQ(fresh.GetMeasuredLabelCount(), centred.size());
    EXPECT_TRUE(measured == known);
}

// The halo layer holds a band of the picture's rows at a time, and a text
// reaching into several bands is drawn in each; a halo spreads across the
// bands' edges. However few rows a band holds, the picture is the one a
// layer of the whole picture gives: for a map drawing its texts afresh, and
// for one keeping them and the layer (whose drawn rows are cleared band by
// band and from pass to pass), after a view with its texts elsewhere.
TEST(GarminMapTest, LabelLayerBandsDrawAsOneLayer)
{
    const int size = 500;
    GarminMap whole;
    ASSERT_TRUE(whole.Open(Data("townutf8.img"), L"", false));
    whole.SetLabelLayerRows(size);
    const QImage expected = RenderTown(whole, size);
    // Texts along a slanted street as well as level ones.
    bool slanted = false, level = false;
    for (const MapLabel& l : whole.GetPlacedLabels()) {
        if (l.shield)
            continue;
        const bool turned = l.kind == MapLabel::PolylineLabel && l.first.y != l.second.y;
        slanted = slanted || turned;
        level = level || !turned;
    }
    ASSERT_TRUE(slanted && level);
    for (const bool keep : {false, true}) {
        for (const int rows : {1, 2, 7, 64, size - 1}) {
            SCOPED_TRACE(testing::Message() << (keep ? "kept" : "fresh") << " layer, bands of " << rows << " rows");
            GarminMap map;
            ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
            map.SetLabelLayerRows(rows);
            map.KeepShapedTexts(keep);
            if (keep)
                RenderArea(map, size, 0, 47.6055, 9.4060, 47.6005, 9.4010);
            const QImage banded = RenderTown(map, size);
            EXPECT_TRUE(banded == expected);
            if (!(banded == expected))
                Keep(banded, "town-banded");
            map.KeepShapedTexts(false);
        }
    }
}

// The thread that keeps its shaped texts keeps the halo layer too, cleared
// before each pass: views with their texts in other places, of other sizes
// and larger again, draw as a fresh map draws them. The layer goes when the
// texts are no longer kept and when the maps close; a map that keeps no
// texts keeps no layer.
TEST(GarminMapTest, KeptLabelLayerDrawsAsAFreshOne)
{
    struct View {
        int size;
        double north, east, south, west;
    };
    const View views[] = {
        {500, North, East, South, West},
        {500, 47.6055, 9.4060, 47.6005, 9.4010},
        {300, North, East, South, West},
        {700, North + 0.001, East + 0.001, South - 0.001, West - 0.001},
        {500, North, East, South, West},
    };
    std::vector<QImage> fresh;
    for (const View& v : views) {
        GarminMap map;
        ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
        fresh.push_back(RenderArea(map, v.size, 0, v.north, v.east, v.south, v.west));
        EXPECT_FALSE(map.HasKeptLabelLayer());
    }
    GarminMap map;
    ASSERT_TRUE(map.Open(Data("townutf8.img"), L"", false));
    map.KeepShapedTexts(true);
    for (std::size_t i = 0; i < std::size(views); ++i) {
        SCOPED_TRACE(i);
        const View& v = views[i];
        EXPECT_TRUE(RenderArea(map, v.size, 0, v.north, v.east, v.south, v.west) == fresh[i]);
        EXPECT_TRUE(map.HasKeptLabelLayer());
    }
    map.KeepShapedTexts(false);
    EXPECT_FALSE(map.HasKeptLabelLayer());
    map.KeepShapedTexts(true);
    RenderArea(map, 300, 0, North, East, South, West);
    ASSERT_TRUE(map.HasKeptLabelLayer());
    map.Close();
    EXPECT_FALSE(map.HasKeptLabelLayer());
    map.KeepShapedTexts(false);
}
