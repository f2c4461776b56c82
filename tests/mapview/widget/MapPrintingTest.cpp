// Printing the map view: pages of the map with the items at their screen size
// and a frame, onto a picture of a page and through a PDF printer.
#include "FakeMapItem.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/PictureOutput.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Route.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapRouteItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/ProjMapServer.h"
#include "mapview/draw/ScaleBar.h"
#include "mapview/draw/SymbolServer.h"
#include "mapview/widget/MapView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// A map whose columns say where they lie: red is the view column (the
// longitude in pixels of 1/128 degree, counted from the view's left edge).
class ColumnServer : public LinearMapServer {
public:
    using LinearMapServer::LinearMapServer;
    bool Draw(QPainter* painter, bool*) override
    {
        const Rect& client = GetClientRect();
        for (int x = client.left; x < client.right; ++x) {
            const int column = static_cast<int>(std::lround(LongitudeAt(x) * 128.0)) + 100;
            painter->fillRect(QRect(x, client.top, 1, client.Height()), QColor(column & 0xFF, 200, 120));
        }
        return true;
    }
};

class PrintHost : public IMapViewHost {
public:
    int tilesAcross = 1;
    int tilesDown = 1;
    bool keep = false;
    bool withSymbols = false;
    GarminSymbolServer symbols;

    MapPrintPages GetPrintPages() const override
    {
        MapPrintPages pages;
        pages.across = tilesAcross;
        pages.down = tilesDown;
        pages.preserveAspect = keep;
        return pages;
    }
    MapSymbolServer* GetSymbolServer() override { return withSymbols ? &symbols : nullptr; }
};

// A page of 600 × 400 pixels at three times the screen's resolution.
QImage MakePage()
{
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    const int dotsPerMeter = static_cast<int>(std::lround(288 / 0.0254));
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    return page;
}

class MapPrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetHost(&host);
        view.resize(200, 100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        server.SetClientRect(Rect{0, 0, 200, 100});
        view.SetMapServer(&server);
        ASSERT_EQ(server.GetClientRect(), (Rect{0, 0, 200, 100}));
        // Printed items keep the size they have on this screen.
        ASSERT_EQ(view.logicalDpiX(), 96);
    }

    void PrintPage(QImage& page, int number, const Rect& drawRect)
    {
        MapPrintInfo info;
        info.drawRect = drawRect;
        view.OnBeginPrinting(&page, &info);
        info.currentPage = number;
        QPainter painter(&page);
        view.OnPrint(&painter, &info);
    }

    PrintHost host;
    CMapView view;
    ColumnServer server{Rect{0, 0, 200, 100}};
};

TEST_F(MapPrintingTest, OnePageHoldsTheMapInAFrameAndTheItemsAtScreenSize)
{
    std::vector<std::string> log;
    // 10 × 10 screen pixels become 30 × 30 on a page of three times the resolution.
    auto* item = new FakeMapItem("item", Rect{40, 30, 50, 40}, 0x0000FF, &log);
    view.InsertItem(item);
    view.ToggleItemSelection(item); // a halo is not printed
    QImage page = MakePage();
    MapPrintInfo info;
    info.drawRect = Rect{30, 30, 570, 370};
    view.OnBeginPrinting(&page, &info);
    EXPECT_EQ(info.maxPage, 1);
    EXPECT_EQ(info.currentPage, 1);
    {
        QPainter painter(&page);
        view.OnPrint(&painter, &info);
    }
    SavePicture(page, "map-print-one-page");
    // The width limits: one page shows 200 × MulDiv(200, 340, 540) = 126
    // view pixels, so the map fills the drawing rectangle, framed just outside.
    for (int x : {29, 300, 570})
        EXPECT_EQ(page.pixel(x, 29), qRgb(0, 0, 0)) << x;
    for (int y : {100, 370})
        EXPECT_EQ(page.pixel(570, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(page.pixel(28, 100), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(571, 100), qRgb(255, 255, 255));
    // The map's columns stretched over the page: device 31 is view column 0.
    EXPECT_EQ(qRed(page.pixel(31, 100)), 0);
    EXPECT_EQ(qRed(page.pixel(568, 100)), 199);
    // The item at three times its screen size, no halo around it.
    EXPECT_EQ(page.pixel(30 + 121, 30 + 92), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(30 + 148, 30 + 118), qRgb(255, 0, 0));
    EXPECT_EQ(qGreen(page.pixel(30 + 152, 30 + 122)), 200);
    EXPECT_EQ(qGreen(page.pixel(30 + 117, 30 + 87)), 200);
    EXPECT_EQ(qGreen(page.pixel(30 + 155, 30 + 125)), 200);
    // Afterwards the view is the view it was.
    EXPECT_EQ(server.GetClientRect(), (Rect{0, 0, 200, 100}));
    EXPECT_FALSE(view.IsPaintingSuspended());
    EXPECT_FALSE(view.IsPrinting(nullptr));
}

TEST_F(MapPrintingTest, TheSecondPageAcrossContinuesTheMap)
{
    host.tilesAcross = 2;
    const Rect draw{30, 30, 570, 370};
    QImage first = MakePage();
    QImage second = MakePage();
    MapPrintInfo info;
    info.drawRect = draw;
    view.OnBeginPrinting(&first, &info);
    EXPECT_EQ(info.maxPage, 2);
    PrintPage(first, 1, draw);
    PrintPage(second, 2, draw);
    // The height limits: a page shows MulDiv(100, 540, 340) = 159 columns.
    EXPECT_EQ(qRed(first.pixel(31, 200)), 0);
    EXPECT_EQ(qRed(first.pixel(568, 200)), 158);
    EXPECT_EQ(qRed(second.pixel(31, 200)), 159);
    EXPECT_EQ(qRed(second.pixel(568, 200)), (317) & 0xFF);
    // Each page framed around its part.
    EXPECT_EQ(second.pixel(29, 200), qRgb(0, 0, 0));
    EXPECT_EQ(second.pixel(570, 200), qRgb(0, 0, 0));
    EXPECT_EQ(server.GetClientRect(), (Rect{0, 0, 200, 100}));
}

TEST_F(MapPrintingTest, KeepingTheAspectPrintsOnlyTheView)
{
    host.tilesAcross = 3;
    host.keep = true;
    const Rect draw{30, 30, 570, 370};
    QImage page = MakePage();
    MapPrintInfo info;
    info.drawRect = draw;
    view.OnBeginPrinting(&page, &info);
    // The height limits: a page shows 159 columns, and the view's 200
    // columns need two pages across, not the three asked for.
    EXPECT_EQ(info.maxPage, 2);
    // Page 2 shows columns 159 to 199, then nothing.
    PrintPage(page, 2, draw);
    EXPECT_EQ(qRed(page.pixel(31, 100)), 159);
    const int mapRight = 30 + MulDiv(200 - 159, 540, 159);
    EXPECT_EQ(page.pixel(mapRight, 100), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(mapRight + 5, 100), qRgb(255, 255, 255));
}

TEST_F(MapPrintingTest, ARectangleWithoutHeightPrintsOnTheWholePage)
{
    QImage page = MakePage();
    PrintPage(page, 1, Rect{100, 100, 300, 100});
    // The map starts at the page's corner.
    EXPECT_EQ(qRed(page.pixel(1, 1)), 0);
    EXPECT_EQ(qGreen(page.pixel(1, 1)), 200);
}

TEST_F(MapPrintingTest, NothingIsPrintedOfAnEmptyViewOrAPageOutsideTheJob)
{
    QImage page = MakePage();
    PrintPage(page, 2, Rect{30, 30, 570, 370});
    EXPECT_EQ(page.pixel(300, 200), qRgb(255, 255, 255));
    server.SetClientRect(Rect{0, 0, 0, 0});
    PrintPage(page, 1, Rect{30, 30, 570, 370});
    EXPECT_EQ(page.pixel(300, 200), qRgb(255, 255, 255));
}

// A world map that notes the longitudes at the left and right ends of the
// middle row it is asked to draw, in place of drawing.
class SpanServer : public ProjMapServer {
public:
    double left = 0;
    double right = 0;
    bool Draw(QPainter*, bool*) override
    {
        const Rect& client = GetClientRect();
        double latitude = 0;
        const double middle = (client.top + client.bottom) / 2.0;
        return PixelToGeo(client.left, middle, &left, &latitude, true) &&
               PixelToGeo(client.right, middle, &right, &latitude, true);
    }
};

// A printed page shows what the view shows, whatever the zoom factor of its
// map: the page's map spans the longitudes the screen spans.
TEST(MapPrintingZoomTest, APageSpansTheViewAtEveryZoomFactor)
{
    SpanServer server; // outlives the view that draws it
    CMapView view;
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    server.SetClientRect(Rect{0, 0, 200, 100});
    view.SetMapServer(&server);
    ASSERT_TRUE(server.SetScale(100000, 1.0));
    ASSERT_TRUE(server.SetCenter(8.5, 47.3));
    for (double zoom : {1.0, 3.0, 0.4, 12.5}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(server.SetZoomFactor(zoom));
        double screenLeft = 0;
        double screenRight = 0;
        double latitude = 0;
        ASSERT_TRUE(server.PixelToGeo(0, 50, &screenLeft, &latitude, true));
        ASSERT_TRUE(server.PixelToGeo(200, 50, &screenRight, &latitude, true));
        const double pixel = (screenRight - screenLeft) / 200;
        const double factor = server.GetZoomFactor();
        const int scale = server.GetScale();

        // The width limits on this page: it shows the view's 200 columns.
        QImage page = MakePage();
        MapPrintInfo info;
        info.drawRect = Rect{30, 30, 570, 370};
        view.OnBeginPrinting(&page, &info);
        ASSERT_EQ(info.maxPage, 1);
        server.left = server.right = 0;
        {
            QPainter painter(&page);
            view.OnPrint(&painter, &info);
        }
        EXPECT_NEAR(server.left, screenLeft, pixel);
        EXPECT_NEAR(server.right, screenRight, pixel);
        // Printing leaves the view as it was.
        EXPECT_EQ(server.GetZoomFactor(), factor);
        EXPECT_EQ(server.GetScale(), scale);
        EXPECT_EQ(server.GetClientRect(), (Rect{0, 0, 200, 100}));
    }
}

// --- Through a PDF printer ---------------------------------------------------------

bool HavePdftoppm()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The bounding box of pixels that differ from the map around a point.
QRect SymbolBox(const QImage& image, QPoint around, int reach)
{
    QRect box;
    for (int y = around.y() - reach; y <= around.y() + reach; ++y) {
        for (int x = around.x() - reach; x <= around.x() + reach; ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            // The map is (column, 200, 120): the symbol is anything else.
            if (std::abs(qGreen(p) - 200) > 12 || std::abs(qBlue(p) - 120) > 12)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(MapPrintingTest, PrintsToPdfWithItemsAtTheirScreenSize)
{
    if (!HavePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    RecordingDocCtrl doc;
    host.withSymbols = true;
    Waypoint waypoint;
    waypoint.lon = server.LongitudeAt(150);
    waypoint.lat = server.LatitudeAt(40);
    waypoint.symbol = 18;
    view.InsertItem(new CMapWptItem(&doc, &waypoint));
    Route route;
    route.name = L"R";
    for (int x : {20, 60, 100}) {
        auto* point = new Waypoint;
        point->lon = server.LongitudeAt(x);
        point->lat = server.LatitudeAt(20);
        route.Append(point);
    }
    view.InsertItem(new CMapRouteItem(&doc, &route));
    CSimpleScaleBar scaleBar;
    view.SetScaleBar(&scaleBar);
    view.SetMarker(server.LongitudeAt(60), server.LatitudeAt(50), 1, false);
    view.repaint();
    const QImage screen = view.GetShownPicture();
    const QRect onScreen = SymbolBox(screen, QPoint(150, 40), 16);
    ASSERT_FALSE(onScreen.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        MapPrintInfo info;
        info.drawRect = Rect{0, 0, printer.width(), printer.height()};
        view.OnBeginPrinting(&printer, &info);
        ASSERT_EQ(info.maxPage, 1);
        QPainter painter(&printer);
        view.OnPrint(&painter, &info);
    }
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QImage paper(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(paper.isNull());
    paper = paper.convertToFormat(QImage::Format_RGB32);
    SavePicture(paper, "map-print-pdf");

    // Where the map lies on the paper: the frame around it.
    int left = -1;
    const int middle = paper.height() / 2;
    for (int x = 0; x < paper.width() && left < 0; ++x) {
        if (qGray(paper.pixel(x, middle)) < 100)
            left = x + 1;
    }
    ASSERT_GE(left, 0);
    int top = -1;
    for (int y = 0; y < paper.height() && top < 0; ++y) {
        if (qGray(paper.pixel(left + 10, y)) < 100)
            top = y + 1;
    }
    ASSERT_GE(top, 0);
    // The map's column 0 right inside the frame.
    EXPECT_LE(qRed(paper.pixel(left + 1, middle)), 3);
    EXPECT_NEAR(qGreen(paper.pixel(left + 1, middle)), 200, 3);

    // The map is stretched to the paper; the symbol is not: find it where
    // the stretch puts its position and compare its size with the screen's.
    int right = left;
    while (right < paper.width() && qGray(paper.pixel(right, middle)) >= 100)
        ++right;
    const double stretch = (right - left) / 200.0;
    const QPoint symbolAt(left + static_cast<int>(150 * stretch), top + static_cast<int>(40 * stretch));
    const QRect onPaper = SymbolBox(paper, symbolAt, 20);
    ASSERT_FALSE(onPaper.isEmpty());
    EXPECT_NEAR(onPaper.width(), onScreen.width(), 1);
    EXPECT_NEAR(onPaper.height(), onScreen.height(), 1);

    // No marker: nothing pure red anywhere (the marker is red circles).
    int red = 0;
    for (int y = 0; y < paper.height(); ++y) {
        for (int x = 0; x < paper.width(); ++x) {
            const QRgb p = paper.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60 ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 0);
    // The scale bar sits in the lower left corner of the map at its screen
    // size: dark pixels in the 40 rows above the frame's bottom.
    int bottom = top + 10;
    while (bottom < paper.height() && qGray(paper.pixel(left + 150, bottom)) >= 100)
        ++bottom;
    int dark = 0;
    for (int y = bottom - 40; y < bottom - 1; ++y) {
        for (int x = left + 2; x < left + 120; ++x)
            dark += qGray(paper.pixel(x, y)) < 60 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(server.GetClientRect(), (Rect{0, 0, 200, 100}));
    view.SetScaleBar(nullptr);
    view.DeleteAllItems();
}

} // namespace
