/*
 * Checks what ProjMapServer draws for outline layers and the graticule, which scale ranges it
 * obeys, and how it zooms to fit the outlines. Outlines come either from literal point lists or
 * from the coastline resources. The server then draws into a real image, where exact pixel colours
 * are tested, or into a recording device, where the number and length of the polylines are tested.
 * Expected positions mostly come from asking the same server to project a point, so drawing and
 * projection are held to agree. The last test compares a reused server with fresh ones, picture
 * against picture.
 */
#include "RecordingPainter.h"

#include "mapview/draw/OutlineResources.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/core/TrackOutline.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// An outline given as parts of (longitude, latitude).
class ListOutline : public Outline {
public:
    explicit ListOutline(std::vector<std::vector<std::pair<double, double>>> parts) : m_parts(std::move(parts)) {}
    std::size_t GetPartCount() const override { return m_parts.size(); }
    // A part past the end counts as empty, whereas GetPoint indexes without a range check, so
    // callers must stay below the counts given here.
    std::size_t GetPointCount(std::size_t part) const override
    {
        return part < m_parts.size() ? m_parts[part].size() : 0;
    }
    bool GetPoint(std::size_t part, std::size_t index, double* lon, double* lat) const override
    {
        *lon = m_parts[part][index].first;
        *lat = m_parts[part][index].second;
        return true;
    }

private:
    std::vector<std::vector<std::pair<double, double>>> m_parts;
};

std::unique_ptr<Outline> MakeOutline(std::vector<std::vector<std::pair<double, double>>> parts)
{
    return std::make_unique<ListOutline>(std::move(parts));
}

// The size must match the server's client rectangle for pixel positions to agree; the defaults fit
// the 1000 by 500 rectangle the tests set before rendering.
QImage Render(ProjMapServer& server, int width = 1000, int height = 500)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Without antialiasing a line pixel has exactly the pen colour, which the comparison in IsGrey
    // depends on.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(server.Draw(&painter, nullptr));
    painter.end();
    return image;
}

// Returns the polylines in drawing order, one vector of device points for each. Tests rely on that
// order when they index the result. The painter is ended before the engine's list is read, so that
// nothing is still pending in it.
std::vector<std::vector<QPoint>> Record(ProjMapServer& server)
{
    RecordingDevice device;
    QPainter painter(&device);
    bool incomplete = false;
    EXPECT_TRUE(server.Draw(&painter, &incomplete));
    EXPECT_FALSE(incomplete);
    painter.end();
    return device.engine.polylines;
}

// 191 is 0xBF, so this matches the 0xBFBFBF given to most test layers as well as the lines of the
// graticule. The two can't be told apart by colour, which is why tests switch one of them off or
// subtract it.
bool IsGrey(QRgb pixel) { return qRed(pixel) == 191 && qGreen(pixel) == 191 && qBlue(pixel) == 191; }

int CountGrey(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += IsGrey(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Where a test may leave pictures for people to look at.
std::filesystem::path OutputDir()
{
    const auto dir = std::filesystem::temp_directory_path() / "korvalinde-test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

// Each test gets a new server in its default view. With this client rectangle that view has 50,000
// metres per pixel and longitude 0, latitude 0 at pixel (500, 250).
class WorldDrawing : public ::testing::Test {
protected:
    WorldDrawing() { server.SetClientRect({0, 0, 1000, 500}); }
    ProjMapServer server;
};

TEST_F(WorldDrawing, GraticuleOfTheDefaultView)
{
    server.SetOutlinesShown(false);
    const QImage image = Render(server);
    // One degree is about 111,319 metres, or 2.23 pixels here. So -90 lies 200.4 pixels left of
    // the middle, at 299.6, which is column 299. Rows 100 and 60 are about 67N and 85N, both
    // beyond the 60N where other meridians end.
    EXPECT_TRUE(IsGrey(image.pixel(299, 100)));  // the -90 meridian runs pole to pole
    EXPECT_TRUE(IsGrey(image.pixel(299, 60)));
    EXPECT_TRUE(IsGrey(image.pixel(566, 200)));  // the 30 degree meridian ...
    EXPECT_EQ(image.pixel(566, 100), qRgb(255, 255, 255)); // ... stops at 60N
    EXPECT_TRUE(IsGrey(image.pixel(500, 250)));  // the equator
    // 60 degrees are 133.6 pixels, and 250 - 133.6 gives row 116.
    EXPECT_TRUE(IsGrey(image.pixel(700, 116)));  // 60N
    EXPECT_EQ(image.pixel(50, 250), qRgb(255, 255, 255)); // west of -180

    // Both outer meridians: -180 and 180.
    Point p;
    ASSERT_TRUE(server.GeoToPixelPt(180, 0, &p, false));
    EXPECT_TRUE(IsGrey(image.pixel(p.x, 300)));
    ASSERT_TRUE(server.GeoToPixelPt(-180, 0, &p, false));
    EXPECT_TRUE(IsGrey(image.pixel(p.x, 300)));
}

TEST_F(WorldDrawing, GraticuleLines)
{
    server.SetOutlinesShown(false);
    const auto lines = Record(server);
    // 13 meridians from -180 to 180, 7 parallels.
    ASSERT_EQ(lines.size(), 20u);
    // Meridians come first, from west to east, then parallels from the south, so index 13 is the
    // first parallel. Point counts are the span divided by 5 degrees, plus one: 180 / 5 + 1 = 37,
    // 120 / 5 + 1 = 25 and 360 / 5 + 1 = 73.
    EXPECT_EQ(lines[0].size(), 37u);  // -180: pole to pole in 5 degree steps
    EXPECT_EQ(lines[1].size(), 25u);  // -150: 60S to 60N
    EXPECT_EQ(lines[3].size(), 37u);  // -90
    EXPECT_EQ(lines[13].size(), 73u); // 90S, -180 to 180
    // A narrower range breaks the lines at its edges.
    ASSERT_TRUE(server.SetProjection(nullptr, -100, 100, -80, 80));
    const auto narrow = Record(server);
    // Meridians -120 .. 120 of which -120 and 120 lie outside; parallels 60S..60N.
    EXPECT_EQ(narrow.size(), 7u + 5u);
    // The ends now lie on the limits of the range: 160 / 5 + 1 = 33 points for the meridian, and
    // 200 / 5 + 1 = 41 for the parallel that follows the seven meridians.
    EXPECT_EQ(narrow[0].size(), 33u); // -90: 80S to 80N
    EXPECT_EQ(narrow[7].size(), 41u); // 60S, -100 to 100
}

TEST_F(WorldDrawing, PenIsRestored)
{
    server.AddOutlineLayer(MakeOutline({{{0, 0}, {10, 10}}}), 0, 1e9, 0x0000FF);
    QImage image(1000, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    // An unusual colour and width, so that a painter left with a default pen or with one of the
    // server's own pens can't pass.
    const QPen pen(QColor(1, 2, 3), 7);
    painter.setPen(pen);
    server.Draw(&painter, nullptr);
    EXPECT_EQ(painter.pen(), pen);
}

TEST_F(WorldDrawing, CoastlinesShowAndArePictured)
{
    ASSERT_EQ(AddCoastlineLayers(server), 2);
    server.SetOutlinesShown(false);
    // The graticule has the same grey as the coastlines, so its pixels are counted first and serve
    // as the baseline.
    const int graticuleOnly = CountGrey(Render(server));
    server.SetOutlinesShown(true);
    const QImage image = Render(server);
    EXPECT_GT(CountGrey(image), graticuleOnly + 5000);

    // The vertices of the coastline lie on drawn pixels.
    TrackOutline coast;
    ASSERT_TRUE(LoadOutlineMap(CoastlineResourceAllScales, &coast));
    int checked = 0;
    // Every seventh part is enough as a sample. Point 1 of a part with at least three points has a
    // line on both sides; the length test also passes over the empty closing record.
    for (std::size_t part = 0; part < coast.GetPartCount(); part += 7) {
        if (coast.GetPointCount(part) < 3)
            continue;
        double lon = 0.0, lat = 0.0;
        coast.GetPoint(part, 1, &lon, &lat);
        Point p;
        ASSERT_TRUE(server.GeoToPixelPt(lon, lat, &p, false));
        EXPECT_TRUE(IsGrey(image.pixel(p.x, p.y))) << lon << "," << lat;
        ++checked;
    }
    EXPECT_GT(checked, 10);

    // One file per locale run: the two runs may go on at the same time.
    const std::string_view locale = kvtest::RequestedTestLocale();
    // An empty locale name stands for a run without a requested locale and becomes "C" in the file
    // name.
    const auto path = OutputDir() / ("world-default-" + std::string(locale.empty() ? "C" : locale) + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    std::cout << "World map picture: " << path.string() << std::endl;
}

TEST_F(WorldDrawing, LayersFollowTheirScaleRange)
{
    server.SetGraticuleShown(false);
    // The three layers have 1, 2 and 1 parts, so the number of polylines tells which of them were
    // drawn.
    server.AddOutlineLayer(MakeOutline({{{0, 0}, {10, 10}}}), 0, std::numeric_limits<double>::max(), 0xBFBFBF);
    server.AddOutlineLayer(MakeOutline({{{20, 0}, {30, 10}}, {{20, 20}, {30, 30}}}), 0, 20000, 0xBFBFBF);
    server.AddOutlineLayer(MakeOutline({{{40, 0}, {50, 10}}}), 50000, 50000, 0xBFBFBF); // inclusive ends
    EXPECT_EQ(Record(server).size(), 1u + 1u); // 50,000 metres per pixel
    // Exactly the upper limit of the second layer, so its two parts must appear, while the third
    // layer, valid at 50,000 alone, drops out.
    ASSERT_TRUE(server.SetScale(10000000, 6.0)); // 20,000 metres per pixel
    EXPECT_EQ(Record(server).size(), 1u + 2u);
    ASSERT_TRUE(server.SetScale(10000000, 3.0)); // 10,000
    EXPECT_EQ(Record(server).size(), 1u + 2u);
    server.ClearOutlineLayers();
    EXPECT_EQ(Record(server).size(), 0u);
    server.SetGraticuleShown(true);
    server.SetOutlinesShown(false);
    server.AddOutlineLayer(MakeOutline({{{0, 0}, {10, 10}}}), 0, 1e9, 0xBFBFBF);
    EXPECT_EQ(Record(server).size(), 20u); // the graticule only
}

TEST_F(WorldDrawing, LongPartsAreDrawnInPiecesOf1024Points)
{
    server.SetGraticuleShown(false);
    std::vector<std::pair<double, double>> part;
    // Steps of 0.08 degrees are under a fifth of a pixel, so the latitude jumps between 0 and 10
    // to keep neighbouring points on different pixels.
    for (int i = 0; i < 2500; ++i)
        part.emplace_back(-100 + i * 0.08, 10 * (i % 2));
    server.AddOutlineLayer(MakeOutline({part}), 0, 1e9, 0xBFBFBF);
    const auto lines = Record(server);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 1024u);
    EXPECT_EQ(lines[1].size(), 1024u);
    // Each piece starts with the last point of the one before, so that no gap shows. The first
    // takes 1024 points and the second adds 1023, which makes 2047; the remaining 453 plus the
    // shared one give 454.
    EXPECT_EQ(lines[2].size(), 454u);
    EXPECT_EQ(lines[1].front(), lines[0].back());
    EXPECT_EQ(lines[2].front(), lines[1].back());
    Point last;
    ASSERT_TRUE(server.GeoToPixelPt(part.back().first, part.back().second, &last, false));
    EXPECT_EQ(lines[2].back(), QPoint(last.x, last.y));
}

TEST_F(WorldDrawing, PointsThatCannotBeShownBreakTheLine)
{
    server.SetGraticuleShown(false);
    server.AddOutlineLayer(
        MakeOutline({
            {{0, 0}, {1, 1}, {2, 2}, {3, 95}, {4, 4}, {5, 5}, {6, 6}}, // 95N lies outside the range
            {},                                                        // empty part: skipped
            {{7, 7}},                                                  // a single point draws nothing
            {{170, 0}, {179, 0}, {181, 0}, {182, 0}},                  // beyond 180: outside the range
        }),
        0, 1e9, 0xBFBFBF);
    const auto lines = Record(server);
    // The first part splits around its fourth point into two runs of three, and the last part
    // keeps just 170 and 179.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[1].size(), 3u);
    EXPECT_EQ(lines[2].size(), 2u);

    // Measuring without a painter covers the same points, the single one too.
    Point p7, p0, p179;
    ASSERT_TRUE(server.GeoToPixelPt(7, 7, &p7, false));
    ASSERT_TRUE(server.GeoToPixelPt(0, 0, &p0, false));
    ASSERT_TRUE(server.GeoToPixelPt(179, 0, &p179, false));
    EXPECT_TRUE(server.Draw(nullptr, nullptr));
    // The top edge comes from the lone point at 7N, the highest one shown, although it draws no
    // line. Pixel rows grow downwards, so the equator is the bottom edge.
    EXPECT_EQ(server.GetDrawnExtent(), (Rect{p0.x, p7.y, p179.x, p0.y}));
}

TEST_F(WorldDrawing, EveryWorldCopyIsDrawn)
{
    server.SetGraticuleShown(false);
    server.AddOutlineLayer(MakeOutline({{{0, 0}, {10, 0}}}), 0, 1e9, 0xBFBFBF);
    EXPECT_EQ(Record(server).size(), 1u);
    ASSERT_TRUE(server.SetProjection(nullptr, -540, 540, -90, 90));
    // Three times the default factor gives 150,000 metres per pixel. The 1080 degrees of the range
    // then take about 801 pixels and all three copies fit into the client width.
    ASSERT_TRUE(server.SetScale(50000000, 9.0));
    const auto lines = Record(server);
    ASSERT_EQ(lines.size(), 3u);
    Point west, middle, east;
    ASSERT_TRUE(server.GeoToPixelPt(-360, 0, &west, false));
    ASSERT_TRUE(server.GeoToPixelPt(0, 0, &middle, false));
    ASSERT_TRUE(server.GeoToPixelPt(360, 0, &east, false));
    EXPECT_EQ(lines[0].front(), QPoint(west.x, west.y));
    EXPECT_EQ(lines[1].front(), QPoint(middle.x, middle.y));
    EXPECT_EQ(lines[2].front(), QPoint(east.x, east.y));
}

TEST_F(WorldDrawing, ZoomToOutlines)
{
    server.SetGraticuleShown(false);
    // Europe, roughly.
    server.AddOutlineLayer(MakeOutline({{{-10, 36}, {30, 36}, {30, 70}, {-10, 70}, {-10, 36}}}), 0, 1e9, 0xBFBFBF);
    ASSERT_TRUE(server.ZoomToOutlines());
    const Rect& extent = server.GetDrawnExtent();
    // The tighter direction decides the zoom. Here it is the height: 34 degrees of latitude
    // against 500 pixels need more room than 40 degrees of longitude against 1000.
    const double fill = std::max(extent.Width() / 1000.0, extent.Height() / 500.0);
    EXPECT_NEAR(fill, 0.9, 0.02);
    EXPECT_NEAR((extent.left + extent.right) / 2.0, 500, 2);
    EXPECT_NEAR((extent.top + extent.bottom) / 2.0, 250, 2);
    EXPECT_GE(server.GetZoomFactor(), 1.0);
    EXPECT_LE(server.GetZoomFactor(), 10.0);

    // A client rectangle away from the origin: the outlines end up in its middle.
    server.SetClientRect({200, 100, 1200, 600});
    // Goes back to the wide view first, so the second zoom has to find the outlines again instead
    // of starting from a view that already fits.
    ASSERT_TRUE(server.SetViewState(MapViewState{0, 0, 3.0, 50000000, 0}));
    ASSERT_TRUE(server.ZoomToOutlines());
    EXPECT_NEAR((server.GetDrawnExtent().left + server.GetDrawnExtent().right) / 2.0, 700, 2);
    EXPECT_NEAR((server.GetDrawnExtent().top + server.GetDrawnExtent().bottom) / 2.0, 350, 2);
}

TEST_F(WorldDrawing, ZoomToOutlinesRefusals)
{
    server.SetGraticuleShown(false);
    EXPECT_FALSE(server.ZoomToOutlines()); // nothing to draw
    server.AddOutlineLayer(MakeOutline({{{1, 1}, {1, 1}}}), 0, 1e9, 0xBFBFBF);
    EXPECT_FALSE(server.ZoomToOutlines()); // an extent without width
    server.ClearOutlineLayers();

    // Two points 2 metres apart would need a zoom below the smallest factor:
    // refused, and the zoom factor in force stays.
    server.AddOutlineLayer(MakeOutline({{{10, 10}, {10.00002, 10.00002}}}), 0, 1e9, 0xBFBFBF);
    // About 0.83 metres per pixel, which sets the points some 2.7 pixels apart. At the default
    // scale they would share a pixel and be refused for lack of width, not because of the zoom
    // factor.
    ASSERT_TRUE(server.SetScale(2500, 1.0));
    ASSERT_TRUE(server.SetCenter(10, 10));
    EXPECT_FALSE(server.ZoomToOutlines());
    EXPECT_EQ(server.GetZoomFactor(), 1.0);
    EXPECT_EQ(server.GetScale(), 2500);

    server.SetClientRect({0, 0, 0, 0});
    EXPECT_FALSE(server.ZoomToOutlines());
}

TEST(CoastlineResources, BothLoad)
{
    for (int id : {CoastlineResourceAllScales, CoastlineResourceDetail}) {
        TrackOutline outline;
        ASSERT_TRUE(LoadOutlineMap(id, &outline)) << id;
        ASSERT_GT(outline.GetPartCount(), 100u) << id;
        EXPECT_EQ(outline.GetPointCount(outline.GetPartCount() - 1), 0u) << id; // the closing record
        std::size_t points = 0;
        for (std::size_t part = 0; part < outline.GetPartCount(); ++part) {
            EXPECT_LE(outline.GetPointCount(part), 100u);
            for (std::size_t i = 0; i < outline.GetPointCount(part); ++i) {
                double lon = 0.0, lat = 0.0;
                outline.GetPoint(part, i, &lon, &lat);
                // The small margin allows for rounding in the stored longitudes at the date line.
                ASSERT_GE(lon, -180.0001);
                ASSERT_LE(lon, 180.0001);
                ASSERT_GE(lat, -90.0);
                ASSERT_LE(lat, 90.0);
            }
            points += outline.GetPointCount(part);
        }
        EXPECT_GT(points, 4000u) << id;
    }
}

TEST(CoastlineResources, MissingResourceLeavesTheOutlineAlone)
{
    TrackOutline outline;
    ASSERT_TRUE(LoadOutlineMap(CoastlineResourceAllScales, &outline));
    const std::size_t parts = outline.GetPartCount();
    // A failed load has to leave the outline loaded before as it was, which the unchanged part
    // count shows.
    EXPECT_FALSE(LoadOutlineMap(137, &outline));
    EXPECT_EQ(outline.GetPartCount(), parts);
}

// The server keeps the plane coordinates of the outlines and the graticule
// between paints: after moving, zooming, another projection or range and
// other layers it must draw what a server set up afresh for that view draws.
TEST(ProjMapServerDraw, KeptOutlinesDrawWhatAFreshServerDraws)
{
    struct View {
        const char* name;
        const wchar_t* projection; // null: the default
        double lonMin;
        double lonMax;
        double centreLon;
        double centreLat;
        int scale;
    };
    // The order matters, since one server passes through all the views. The first three share
    // projection and range and change only centre and scale; the later ones change the projection,
    // the range or both.
    const View views[] = {
        {"mollweide world", L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, 0.0, 0.0, 50000000},
        {"mollweide europe", L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, 10.0, 50.0, 2500000},
        {"mollweide scrolled", L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, 170.0, -40.0, 10000000},
        {"mercator copies", L"+proj=merc +ellps=WGS84 +over +lon_0=0", -540.0, 540.0, 179.0, 10.0, 50000000},
        {"default", nullptr, -180.0, 180.0, -60.0, 10.0, 25000000},
        {"narrow range", nullptr, -30.0, 60.0, 10.0, 45.0, 25000000},
    };
    // A fatal assertion in here leaves just the lambda, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    auto setUp = [](ProjMapServer& server, const View& view) {
        ASSERT_TRUE(server.SetProjection(view.projection, view.lonMin, view.lonMax, -90.0, 90.0));
        server.SetClientRect({0, 0, 1000, 500});
        ASSERT_TRUE(server.SetScale(view.scale, 1.0));
        ASSERT_TRUE(server.SetCenter(view.centreLon, view.centreLat));
    };
    ProjMapServer kept;
    AddCoastlineLayers(kept);
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        ASSERT_NO_FATAL_FAILURE(setUp(kept, view));
        ProjMapServer fresh;
        AddCoastlineLayers(fresh);
        ASSERT_NO_FATAL_FAILURE(setUp(fresh, view));
        EXPECT_TRUE(Render(kept) == Render(fresh));
    }
    // Other layers are drawn, not the kept ones.
    kept.ClearOutlineLayers();
    kept.AddOutlineLayer(MakeOutline({{{-10.0, 40.0}, {20.0, 55.0}, {30.0, 40.0}}}), 0.0, 1e12, 0x0000FF);
    ProjMapServer fresh;
    fresh.AddOutlineLayer(MakeOutline({{{-10.0, 40.0}, {20.0, 55.0}, {30.0, 40.0}}}), 0.0, 1e12, 0x0000FF);
    // The kept server is still in the last view of the loop, so the fresh one must be set to that
    // same view for the pictures to be comparable.
    ASSERT_NO_FATAL_FAILURE(setUp(fresh, views[5]));
    EXPECT_TRUE(Render(kept) == Render(fresh));
}

} // namespace
