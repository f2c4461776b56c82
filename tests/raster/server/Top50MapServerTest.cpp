// The raster map server: which sheets load, which one is active as the view
// moves, what the drawn picture holds and what a pan redraws.
#include "raster/server/Top50MapServer.h"

#include "support/raster/creator/GridSheets.h"
#include "support/raster/server/RasterSheets.h"
#include "raster/format/Top50Sheet.h"
#include "raster/server/Top50MapSheetline.h"
#include "support/raster/format/SheetFixtures.h"

#include <QColor>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace kvtest::raster;
namespace fs = std::filesystem;

namespace {

constexpr double Lat = 50.0;
constexpr double Lon = 10.0;
constexpr double DLat = 0.1;
constexpr double DLon = 0.2;

std::wstring NameOf(const Top50Sheet* sheet)
{
    return sheet ? std::wstring(sheet->GetRecord().name, sheet->GetRecord().name + std::strlen(sheet->GetRecord().name))
                 : L"(none)";
}

// West and east 1:50,000 sheets side by side, a 1:25,000 sheet further east,
// a copy of the west sheet in a sub-folder and an elevation sheet.
struct Folder {
    kvtest::TempFolder folder;
    std::string west;
    std::string east;
    std::string detail;
    explicit Folder(bool polynomial = false)
    {
        west = WriteSheet(folder.Path(), "a_west", Lat, Lon, DLat, DLon, 50000, 8, polynomial);
        east = WriteSheet(folder.Path(), "b_east", Lat, Lon + DLon, DLat, DLon, 50000, 8, polynomial);
        detail = WriteSheet(folder.Path(), "c_detail", Lat, Lon + 0.5, DLat / 2, DLon / 2, 25000);
        fs::create_directory(folder.Path("copy"));
        fs::copy_file(west, folder.Path("copy/a_west.mph"));
        fs::copy_file(folder.Path("a_west.mpr"), folder.Path("copy/a_west.mpr"));
        folder.Write("dem.mph", SheetFixtureBytes("dem.mph"));
        folder.Write("dem.mpr", SheetFixtureBytes("dem.mpr"));
    }
};

void Load(Top50MapServer& server, const std::string& folder, const Rect& client = {0, 0, 800, 600})
{
    server.SetClientRect(client);
    server.LoadFolder(PathToWide(folder), 360);
}

QImage DrawInto(Top50MapServer& server, int width = 800, int height = 600)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    bool incomplete = true;
    server.Draw(&painter, &incomplete);
    EXPECT_FALSE(incomplete);
    return image;
}

// The sheet pixel that client pixel (x, y) shows.
void SheetPixel(const Top50MapServer& server, int x, int y, double* sx, double* sy)
{
    const Rect& c = server.GetClientRect();
    double lon = 0;
    double lat = 0;
    ASSERT_TRUE(server.PixelToGeo(x + 0.5, y + 0.5, &lon, &lat, true));
    double px = 0;
    double py = 0;
    ASSERT_TRUE(server.GetActiveSheet()->GetHeader().GeoToPixel(lon, lat, px, py, true));
    (void)c;
    *sx = px;
    *sy = py;
}

int MaxDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Records the text drawn on it, where and in which pen colour; draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QPointF at;
        QString text;
        QColor colour;
    };
    TextRecorder(int width, int height) : m_width(width), m_height(height) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Text>& Texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            return m_width * 254 / 960;
        case PdmHeightMM:
            return m_height * 254 / 960;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyPen)
                pen = state.pen().color();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override { texts.push_back({at, item.text(), pen}); }
        Type type() const override { return QPaintEngine::User; }

        QColor pen;
        std::vector<Text> texts;
    };
    int m_width;
    int m_height;
    mutable Engine m_engine;
};

} // namespace

// Written in the other order, the sheets still load in name order: the first
// by name becomes active, whatever order the file system lists them in.
TEST(Top50MapServerTest, SheetsLoadInNameOrder)
{
    kvtest::TempFolder folder;
    for (const char* name : {"d_last", "c_third", "a_first", "b_second"})
        WriteSheet(folder.Path(), name, Lat, Lon, DLat, DLon, 50000, 8, false);
    Top50MapServer server;
    Load(server, folder.Path());
    std::vector<const Top50Sheet*> sheets;
    ASSERT_EQ(server.EnumSheets(&sheets), 4u);
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"a_first");
}

TEST(Top50MapServerTest, LoadingRefusesCopiesAndElevationSheets)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    std::vector<const Top50Sheet*> sheets;
    EXPECT_EQ(server.EnumSheets(&sheets), 3u);  // the copy and the elevation sheet stay out
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0]->GetRecord().scale, 25000);
    // The first 1:50,000 sheet became active while loading, at zoom 1 on its middle pixel.
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"a_west");
    EXPECT_EQ(server.GetScale(), 50000);
    EXPECT_EQ(server.GetZoomFactor(), 1.0);
    Rect visible;
    server.GetVisibleImageRect(&visible);
    EXPECT_EQ(visible.left, 512 - 400);
    EXPECT_EQ(visible.top, 384 - 300);
    std::wstring name;
    EXPECT_TRUE(server.GetName(name));
    EXPECT_EQ(name, L"a_west");

    // Outlines of every visible sheet, with their captions.
    std::vector<std::unique_ptr<Sheetline>> lines;
    EXPECT_EQ(server.GetSheetlines(lines), 3);
    const auto* line = dynamic_cast<const Top50MapSheetline*>(lines[1].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetCaption(), L"[Raster] a_west (1:50000)");
    ASSERT_EQ(line->GetVertexCount(), 4u);
    double lat = 0;
    double lon = 0;
    ASSERT_TRUE(line->GetVertex(2, &lat, &lon));
    EXPECT_NEAR(lat, Lat - DLat, 1e-6);
    EXPECT_NEAR(lon, Lon + DLon, 1e-6);
}

TEST(Top50MapServerTest, OnlyLargerScalesActivateNoneUntilChosen)
{
    kvtest::TempFolder folder;
    WriteSheet(folder.Path(), "detail", Lat, Lon, DLat, DLon, 25000);
    auto sheet = std::make_unique<Top50Sheet>();
    ASSERT_TRUE(sheet->Open(PathToWide(folder.Path("detail.mph"))));
    Top50MapServer server;
    ASSERT_TRUE(server.AddSheet(sheet, 16));
    EXPECT_EQ(server.GetActiveSheet(), nullptr);
    server.ChooseSheet();
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"detail");
    EXPECT_EQ(server.GetScale(), 25000);

    Top50MapServer loaded;
    Load(loaded, folder.Path());
    EXPECT_EQ(NameOf(loaded.GetActiveSheet()), L"detail");
}

TEST(Top50MapServerTest, FolderWithoutUsableSheetsShowsTheNoMapText)
{
    kvtest::TempFolder folder;
    folder.Write("broken.mph", std::string(100, 'x'));
    folder.Write("broken.mpr", std::string(10, '\0'));
    folder.Write("short.mph", "II");
    for (const std::string& path : {folder.Path(), folder.Path("missing")}) {
        Top50MapServer server;
        server.SetNoMapText(L"no maps found\nplease verify settings", 0x808080);
        Load(server, path);
        EXPECT_EQ(server.EnumSheets(nullptr), 0u);
        EXPECT_FALSE(server.ScrollBy(5, 5));
        EXPECT_FALSE(server.SetZoomFactor(2.0) && server.ZoomToRect(Rect{0, 0, 10, 10}));
        const QImage image = DrawInto(server);
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += qRed(image.pixel(x, y)) > 0x30 && qRed(image.pixel(x, y)) == qGreen(image.pixel(x, y)) &&
                        qGreen(image.pixel(x, y)) == qBlue(image.pixel(x, y));
        EXPECT_GT(grey, 20) << "the no-map text is drawn in grey";
        Rect rect;
        EXPECT_TRUE(server.GetVisibleImageRect(&rect));
        EXPECT_TRUE(rect.IsEmpty());
        EXPECT_EQ(server.GetPalette(nullptr, 0), 0);
    }
}

TEST(Top50MapServerTest, ZoomOneShowsEverySheetPixelInItsPaletteColour)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    const QImage image = DrawInto(server);
    // Client (x, y) shows sheet pixel (x + 112, y + 84).
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb expected = 0xFF000000u | PatternRgb(PatternIndex(x + 112, y + 84));
            wrong += image.pixel(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Top50MapServerTest, ZoomedPicturesKeepTheBlockColours)
{
    Folder f;
    for (const double zoom : {2.0, 0.5, 0.2}) {
        Top50MapServer server;
        Load(server, f.folder.Path());
        ASSERT_TRUE(server.SetZoomFactor(zoom));
        const QImage image = DrawInto(server);
        int checked = 0;
        for (int y = 3; y < 600; y += 7)
            for (int x = 5; x < 800; x += 11) {
                double sx = 0;
                double sy = 0;
                SheetPixel(server, x, y, &sx, &sy);
                // Only pixels whose box of sheet pixels lies inside one block.
                const double half = std::max(zoom, 1.0) / 2 + 1;
                const int bx = static_cast<int>(std::floor(sx));
                const int by = static_cast<int>(std::floor(sy));
                if (sx < 0 || sy < 0 || sx >= SheetWidth || sy >= SheetHeight ||
                    static_cast<int>(std::floor(sx - half)) / 8 != static_cast<int>(std::floor(sx + half)) / 8 ||
                    static_cast<int>(std::floor(sy - half)) / 8 != static_cast<int>(std::floor(sy + half)) / 8)
                    continue;
                ++checked;
                EXPECT_LE(MaxDifference(image.pixel(x, y), PatternRgb(PatternIndex(bx, by))), 8)
                    << "zoom " << zoom << " at " << x << "," << y;
            }
        EXPECT_GT(checked, 100) << zoom;
    }
}

TEST(Top50MapServerTest, PanningRendersOnlyTheExposedStrip)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    DrawInto(server);
    const std::size_t full = server.GetRenderedTileCount();
    EXPECT_EQ(full, 12u);  // every tile of the 4 x 3 grid is in view

    struct Step {
        int dx;
        int dy;
        std::size_t tiles;  // tiles of the exposed strips
    };
    const Step steps[] = {
        {10, 0, 3},   // a strip on the right: the last column, three rows
        {-25, 0, 3},  // on the left
        {0, 20, 4},   // below: the last row, four columns
        {7, -30, 7},  // right and above
    };
    for (const Step& step : steps) {
        const std::size_t before = server.GetRenderedTileCount();
        ASSERT_TRUE(server.ScrollBy(step.dx, step.dy));
        const QImage panned = DrawInto(server);
        EXPECT_EQ(server.GetRenderedTileCount() - before, step.tiles) << step.dx << "," << step.dy;
        // The same view drawn from scratch.
        server.Refresh();
        const std::size_t again = server.GetRenderedTileCount();
        const QImage whole = DrawInto(server);
        EXPECT_EQ(server.GetRenderedTileCount() - again, 12u);
        EXPECT_TRUE(panned == whole) << step.dx << "," << step.dy;
    }

    // A zoom change renders the whole box again.
    ASSERT_TRUE(server.SetZoomFactor(1.5));
    const std::size_t before = server.GetRenderedTileCount();
    DrawInto(server);
    EXPECT_EQ(server.GetRenderedTileCount() - before, 12u);
}

TEST(Top50MapServerTest, FractionalPanMatchesAFullRedraw)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    ASSERT_TRUE(server.SetZoomFactor(0.5));
    DrawInto(server);
    const std::size_t before = server.GetRenderedTileCount();
    // 5.25 sheet pixels at zoom 0.5: a pan by 10.5 client pixels.
    ASSERT_TRUE(server.SetCenterPixel(512 + 5.25, 384));
    const QImage panned = DrawInto(server);
    EXPECT_LE(server.GetRenderedTileCount() - before, 3u) << "only the column of the exposed strip";
    server.Refresh();
    const QImage whole = DrawInto(server);
    int worst = 0;
    int off = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 1; x < 799; ++x) {
            // Within one colour level of the redraw or of a neighbour one pixel away.
            const int d = std::min({MaxDifference(panned.pixel(x, y), whole.pixel(x, y)),
                                    MaxDifference(panned.pixel(x, y), whole.pixel(x - 1, y)),
                                    MaxDifference(panned.pixel(x, y), whole.pixel(x + 1, y))});
            worst = std::max(worst, d);
            off += d > 1;
        }
    EXPECT_EQ(off, 0) << "worst difference " << worst;
}

TEST(Top50MapServerTest, PixelAccessAndVisibleRect)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path(), Rect{0, 0, 100, 100});
    ASSERT_TRUE(server.SetCenterPixel(10, 10));
    Rect rect;
    ASSERT_TRUE(server.GetVisibleImageRect(&rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 60);
    EXPECT_EQ(rect.bottom, 60);
    ASSERT_TRUE(server.GetImageRect(&rect));
    EXPECT_EQ(rect.right, SheetWidth);
    EXPECT_EQ(rect.bottom, SheetHeight);

    std::uint8_t index = 99;
    ASSERT_TRUE(server.GetPixelIndex(100, 50, &index));
    EXPECT_EQ(index, PatternIndex(100, 50));
    std::uint32_t colour = 0;
    ASSERT_TRUE(server.GetPixelColor(100, 50, &colour));
    EXPECT_EQ(colour, PatternRgb(PatternIndex(100, 50)));
    EXPECT_FALSE(server.GetPixelColor(SheetWidth, 0, &colour));
    std::uint32_t palette[4] = {};
    EXPECT_EQ(server.GetPalette(nullptr, 0), 16);
    EXPECT_EQ(server.GetPalette(palette, 4), 4);
    EXPECT_EQ(palette[3], PatternRgb(3));

    kvtest::TempFolder rgb;
    WriteSheet(rgb.Path(), "rgb", Lat, Lon, DLat, DLon, 50000, 24);
    Top50MapServer colours;
    Load(colours, rgb.Path());
    ASSERT_NE(colours.GetActiveSheet(), nullptr);
    index = 99;
    EXPECT_TRUE(colours.GetPixelIndex(100, 50, &index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(colours.GetPalette(nullptr, 0), 0);
    ASSERT_TRUE(colours.GetPixelColor(100, 50, &colour));
    EXPECT_EQ(colour, PatternRgb(PatternIndex(100, 50)));
    const QImage image = DrawInto(colours);
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u | PatternRgb(PatternIndex(112, 84)));
    EXPECT_EQ(image.pixel(799, 599), 0xFF000000u | PatternRgb(PatternIndex(911, 683)));
}

TEST(Top50MapServerTest, ScrollingAcrossTheEdgeActivatesTheNeighbour)
{
    // Web Mercator sheets extend their projection beyond the edge, affine
    // polynomial ones estimate the step from the measured span.
    for (const bool polynomial : {false, true}) {
        SCOPED_TRACE(polynomial ? "polynomial" : "Web Mercator");
        Folder f(polynomial);
        Top50MapServer server;
        Load(server, f.folder.Path());
        ASSERT_TRUE(server.SetZoomFactor(2.0));
        const Top50Sheet* west = server.GetActiveSheet();
        // 600 client pixels at zoom 2 from the middle: sheet pixel 1712 of the
        // west sheet, 688 of the east one.
        double lon = 0;
        double lat = 0;
        ASSERT_TRUE(west->GetHeader().PixelToGeo(512 + 1200, 384, lon, lat, true));
        ASSERT_TRUE(server.ScrollBy(600, 0));
        EXPECT_EQ(NameOf(server.GetActiveSheet()), L"b_east");
        EXPECT_EQ(server.GetZoomFactor(), 2.0);
        double clon = 0;
        double clat = 0;
        ASSERT_TRUE(server.GetCenter(&clon, &clat));
        EXPECT_NEAR(clon, lon, DLon / SheetWidth) << "the step beyond the edge is measured, not overestimated";
        EXPECT_NEAR(clat, lat, DLat / SheetHeight);

        // Back again, at the same zoom.
        ASSERT_TRUE(server.ScrollBy(-600, 0));
        EXPECT_EQ(NameOf(server.GetActiveSheet()), L"a_west");

        // With switching off, the view stops at the edge of the active sheet.
        server.SetAutoSwitch(false);
        EXPECT_FALSE(server.SetCenter(Lon + 1.5 * DLon, Lat - DLat / 2));
        EXPECT_EQ(NameOf(server.GetActiveSheet()), L"a_west");
        ASSERT_TRUE(server.ScrollBy(2000, 0));
        EXPECT_EQ(NameOf(server.GetActiveSheet()), L"a_west");
        Rect visible;
        server.GetVisibleImageRect(&visible);
        EXPECT_EQ(visible.left, SheetWidth - 1 - 800);
        EXPECT_FALSE(server.MoveTo(Lon + 0.52, Lat - 0.01));
    }
}

// Two adjacent UTM sheets sharing an edge, near the zone's central meridian
// and near its edge (12 degrees east at 48 north, where grid north is two
// degrees off true north, so grid rows are not parallels).
struct UtmPair {
    const char* what;
    double westEasting;
    double northing;
};
constexpr UtmPair UtmPairs[] = {
    {"central meridian", 500000, 5540000},
    {"zone edge", 716000, 5324000},
};

// Whether sheet pixel (x, y) lies at least a pixel away from grid lines and
// tile borders, where rounding cannot change its colour.
bool AwayFromLines(double x, double y)
{
    auto away = [](double v) {
        const double g = std::fmod(v, GridStep);
        const double t = std::fmod(v, GridTile);
        return g > 1.5 && g < GridStep - 1.5 && t > 1.5 && t < GridTile - 1.5;
    };
    return away(x) && away(y);
}

TEST(Top50MapServerTest, UtmSheetsShowTheirTilesAndSwitchAcrossTheSharedEdge)
{
    for (const UtmPair& pair : UtmPairs) {
        for (const double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(pair.what) + ", zoom " + std::to_string(zoom));
            const kvtest::TempFolder folder;
            const GridSheet west = AdjacentUtmSheet(false, pair.westEasting, pair.northing);
            const GridSheet east = AdjacentUtmSheet(true, pair.westEasting, pair.northing);
            WriteGridSheet(folder.Path(), west);
            WriteGridSheet(folder.Path(), east);
            Top50MapServer server;
            Load(server, folder.Path());
            // Folder order is the file system's: start on the west sheet's
            // middle whichever sheet came first.
            Top50Header header;
            ASSERT_TRUE(header.Load(PathToWide(folder.Path("utm_a_west.mph"))));
            double lon = 0;
            double lat = 0;
            ASSERT_TRUE(header.PixelToGeo(512, 384, lon, lat, false));
            ASSERT_TRUE(server.SetCenter(lon, lat));
            ASSERT_EQ(NameOf(server.GetActiveSheet()), L"utm_a_west");
            ASSERT_TRUE(server.SetCenterPixel(512, 384));
            if (zoom == 1.0) {
                // Client (x, y) shows sheet pixel (x + 112, y + 84).
                const QImage image = DrawInto(server);
                int wrong = 0;
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x)
                        wrong += image.pixel(x, y) != (0xFF000000u | GridRgb(GridIndex(west, x + 112, y + 84)));
                EXPECT_EQ(wrong, 0);
            }
            ASSERT_TRUE(server.SetZoomFactor(zoom));

            // 600 client pixels east: west pixel 512 + 600 zoom, beyond its
            // edge, is east pixel 600 zoom - 512 on the same row.
            ASSERT_TRUE(server.ScrollBy(600, 0));
            EXPECT_EQ(NameOf(server.GetActiveSheet()), L"utm_b_east");
            EXPECT_EQ(server.GetZoomFactor(), zoom);
            ASSERT_TRUE(server.GetCenter(&lon, &lat));
            double px = 0;
            double py = 0;
            ASSERT_TRUE(server.GetActiveSheet()->GetHeader().GeoToPixel(lon, lat, px, py, true));
            EXPECT_NEAR(px, 600 * zoom - 512, 0.05) << "a step along the row stays on the row";
            EXPECT_NEAR(py, 384, 0.05);

            if (zoom == 1.0) {
                // The east sheet's tiles where its pixels are, the west part
                // of the view lying off the sheet.
                const QImage image = DrawInto(server);
                int wrong = 0;
                int checked = 0;
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x) {
                        const double sx = x + 0.5 - 400 + px;
                        const double sy = y + 0.5 - 300 + py;
                        if (sx < 2 || !AwayFromLines(sx, sy))
                            continue;
                        ++checked;
                        const int index = GridIndex(east, static_cast<int>(sx), static_cast<int>(sy));
                        wrong += image.pixel(x, y) != (0xFF000000u | GridRgb(index));
                    }
                EXPECT_GT(checked, 200000);
                EXPECT_EQ(wrong, 0);
            }

            // And back at the same zoom onto the west sheet's middle.
            ASSERT_TRUE(server.ScrollBy(-600, 0));
            EXPECT_EQ(NameOf(server.GetActiveSheet()), L"utm_a_west");
            EXPECT_EQ(server.GetZoomFactor(), zoom);
            ASSERT_TRUE(server.GetCenter(&lon, &lat));
            ASSERT_TRUE(server.GetActiveSheet()->GetHeader().GeoToPixel(lon, lat, px, py, true));
            EXPECT_NEAR(px, 512, 0.05);
            EXPECT_NEAR(py, 384, 0.05);
        }
    }
}

TEST(Top50MapServerTest, MovingWhereOnlyAnotherScaleCoversSwitchesScale)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    ASSERT_TRUE(server.SetZoomFactor(3.0));
    ASSERT_TRUE(server.MoveTo(Lon + 0.52, Lat - 0.01));
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"c_detail");
    EXPECT_EQ(server.GetScale(), 25000);
    EXPECT_EQ(server.GetZoomFactor(), 1.0);
    int next = 0;
    EXPECT_FALSE(server.GetNextScale(25000, true, &next)) << "no 1:50,000 sheet here";
    // From a scale that is not loaded every loaded scale is tried, the smallest too.
    ASSERT_TRUE(server.MoveTo(Lon + 0.1, Lat - 0.05));
    EXPECT_EQ(server.GetScale(), 50000);
    EXPECT_TRUE(server.GetNextScaleAt(Lon + 0.52, Lat - 0.01, 50000, false, &next));
    EXPECT_EQ(next, 25000);
    EXPECT_FALSE(server.MoveTo(0, 0));
}

TEST(Top50MapServerTest, EqualCoverageKeepsTheActiveSheetAndHidingFallsBack)
{
    kvtest::TempFolder folder;
    WriteSheet(folder.Path(), "first", Lat, Lon, DLat, DLon, 50000);
    WriteSheet(folder.Path(), "twin", Lat, Lon, DLat, DLon, 50000);
    Top50MapServer server;
    Load(server, folder.Path());
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"first");
    std::vector<const Top50Sheet*> sheets;
    ASSERT_EQ(server.EnumSheets(&sheets), 2u);
    ASSERT_TRUE(server.ActivateSheet(sheets[1]));
    ASSERT_TRUE(server.SetCenter(Lon + 0.05, Lat - 0.03));
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"twin");
    EXPECT_EQ(server.FindSheetsAt(Lat - 0.03, Lon + 0.05, nullptr), 2u);

    server.SetHiddenSheets({sheets[1]->GetIdentity()});
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"first");
    EXPECT_TRUE(server.IsSheetHidden(sheets[1]));
    EXPECT_EQ(server.FindSheetsAt(Lat - 0.03, Lon + 0.05, nullptr), 1u);
    std::vector<std::unique_ptr<Sheetline>> lines;
    EXPECT_EQ(server.GetSheetlines(lines), 1);

    // Removing the last visible sheet leaves none active; the hidden one stays hidden.
    ASSERT_TRUE(server.RemoveSheetFile(PathToWide(folder.Path("first.mpr"))));
    EXPECT_EQ(server.GetActiveSheet(), nullptr);
    server.SetHiddenSheets({});
    EXPECT_EQ(NameOf(server.GetActiveSheet()), L"twin");
}

TEST(Top50MapServerTest, ZoomLimitsAndDragDirection)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    struct Case {
        double factor;
        bool accepted;
    };
    for (const Case c : {Case{5.0, true}, Case{5.01, false}, Case{0.0, false}, Case{0.2, true}, Case{0.19, false},
                         Case{1.0, true}}) {
        EXPECT_EQ(server.SetZoomFactor(c.factor), c.accepted) << c.factor;
    }
    EXPECT_EQ(server.GetZoomFactor(), 1.0);
    // Dragged right to left: the view zooms out by the ratio.
    ASSERT_TRUE(server.ZoomToRect(Rect{600, 400, 200, 100}));
    EXPECT_DOUBLE_EQ(server.GetZoomFactor(), 2.0);
    ASSERT_TRUE(server.ZoomToRect(Rect{200, 150, 600, 450}));
    EXPECT_DOUBLE_EQ(server.GetZoomFactor(), 1.0);
}

TEST(Top50MapServerTest, ViewStateNamesTheActiveSheet)
{
    Folder f;
    Top50MapServer server;
    Load(server, f.folder.Path());
    ASSERT_TRUE(server.MoveTo(Lon + DLon + 0.05, Lat - 0.05));
    MapViewState state;
    ASSERT_TRUE(server.GetViewState(state));
    EXPECT_EQ(state.serverWord, server.GetActiveSheet()->GetIdentity());

    Top50MapServer other;
    Load(other, f.folder.Path());
    ASSERT_TRUE(other.SetViewState(state));
    EXPECT_EQ(NameOf(other.GetActiveSheet()), L"b_east");
    state.longitude = 0;
    state.serverWord = 0;
    EXPECT_FALSE(other.SetViewState(state));
    EXPECT_EQ(NameOf(other.GetActiveSheet()), L"b_east");
}

TEST(Top50MapServerTest, SixteenBitMapSheetLoadsButShowsBlack)
{
    // A 16-bit sheet declared as map is a map: it loads and becomes active,
    // but no palette or colour block gives its samples a colour.
    kvtest::TempFolder folder;
    CopySheet(folder, "map16", "map16");
    Top50MapServer server;
    Load(server, folder.Path(), Rect{0, 0, 40, 30});
    ASSERT_EQ(server.EnumSheets(nullptr), 1u);
    ASSERT_NE(server.GetActiveSheet(), nullptr);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        bool incomplete = true;
        server.Draw(&painter, &incomplete);
    }
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += (image.pixel(x, y) & 0xFFFFFF) == 0;
    // The 16 x 16 samples at zoom 1 in the middle of the view.
    EXPECT_GE(black, 16 * 16 - 2 * 16) << "the sheet's pixels are black";
    EXPECT_EQ(server.GetPalette(nullptr, 0), 0);
}

// With the tile grid on, every tile in view is labelled "column, row", and a
// tile that is missing or stored in 30 bytes or fewer (no picture worth
// showing) adds " n.a.".
TEST(Top50MapServerTest, TheTileGridMarksTilesThatAreNotAvailable)
{
    // 3 x 2 tiles of 16 x 8: (2, 0) is missing, (0, 1) is stored in exactly
    // 30 bytes, (2, 1) in 11; the other three are pictures.
    kvtest::TempFolder folder;
    CopySheet(folder, "map8", "map8");
    Top50MapServer server;
    const Rect client{0, 0, 400, 200};
    Load(server, folder.Path(), client);
    ASSERT_NE(server.GetActiveSheet(), nullptr);
    ASSERT_TRUE(server.SetZoomFactor(0.2)); // five screen pixels a sheet pixel
    ASSERT_TRUE(server.SetCenterPixel(24, 8));

    const auto labels = [&](bool grid) {
        server.SetTileGrid(grid);
        server.Refresh();
        TextRecorder device(client.right, client.bottom);
        {
            QPainter painter(&device);
            bool incomplete = true;
            EXPECT_TRUE(server.Draw(&painter, &incomplete));
        }
        // The blue text of each label (the white copies are its halo), by the
        // tile it lies in; a label that wraps comes in several lines.
        std::map<std::pair<int, int>, QString> byTile;
        for (const TextRecorder::Text& t : device.Texts()) {
            if (t.colour != QColor(0, 0, 255))
                continue;
            const int column = static_cast<int>(std::floor((t.at.x() - 200 + 24 * 5) / 80));
            const int row = static_cast<int>(std::floor((t.at.y() - 100 + 8 * 5) / 40));
            QString& text = byTile[{column, row}];
            text = (text + QLatin1Char(' ') + t.text).simplified();
        }
        return byTile;
    };

    EXPECT_TRUE(labels(false).empty());
    const std::map<std::pair<int, int>, QString> expected = {
        {{0, 0}, QStringLiteral("0, 0")},      {{1, 0}, QStringLiteral("1, 0")},
        {{2, 0}, QStringLiteral("2, 0 n.a.")}, {{0, 1}, QStringLiteral("0, 1 n.a.")},
        {{1, 1}, QStringLiteral("1, 1")},      {{2, 1}, QStringLiteral("2, 1 n.a.")},
    };
    const auto drawn = labels(true);
    EXPECT_EQ(drawn.size(), expected.size());
    for (const auto& [tile, text] : expected) {
        const auto found = drawn.find(tile);
        ASSERT_NE(found, drawn.end()) << tile.first << ", " << tile.second;
        EXPECT_EQ(found->second.toStdString(), text.toStdString()) << tile.first << ", " << tile.second;
    }
}
