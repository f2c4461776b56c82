// The route item and the drawing routines all map items share, drawn
// offscreen over a linear map server.
#include "support/mapview/draw/PictureOutput.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/base/Geodesy.h"
#include "geo/model/Route.h"
#include "geo/calc/Units.h"
#include "mapview/draw/MapRouteItem.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Paints, hit-tests and edits route items offscreen, then checks single pixels and the calls that
// reach a recording document. Test points start as pixels, become positions through the linear
// server and are projected back by the item, so expected columns and rows are plain numbers.
// Painting also stores the label rectangle that later hit tests use. Edits run begin, move, end,
// and reach the document at the end. The later tests call the shared path, arrow, label and marker
// routines directly; path and arrow calls can continue from a last position kept between calls.
constexpr QRgb Background = 0xFFC0C0C0;
constexpr COLORREF Red = 0x0000FF;
// Red and blue are equal here, so the value reads 0x7FFF7F both as a QRgb and as a COLORREF. ANDed
// with the background it gives 0x40C040.
const QRgb HaloRgb = qRgb(127, 255, 127);

QImage Canvas(int width = 800, int height = 500)
{
    // Format_RGB32 keeps the alpha byte at 0xFF, so a pixel can be compared directly with
    // Background, whose alpha is also 0xFF.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

bool IsColour(const QImage& image, int x, int y, COLORREF colour)
{
    // A COLORREF holds red in its low byte and a QRgb holds blue there, so the value goes through
    // ToQColor: Red, 0x0000FF, is compared as 0xFF0000. The mask leaves alpha out of the
    // comparison.
    return (image.pixel(x, y) & 0xFFFFFF) == (ToQColor(colour).rgb() & 0xFFFFFF);
}

bool IsBackground(const QImage& image, int x, int y) { return image.pixel(x, y) == Background; }

int CountColour(const QImage& image, const Rect& r, COLORREF colour)
{
    int n = 0;
    // The rectangle is clipped to the image, so pixel() is never asked for a position outside it.
    // Right and bottom are exclusive, and an empty or fully outside rectangle counts 0.
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            n += IsColour(image, x, y, colour) ? 1 : 0;
    return n;
}

// A route whose points land on the given pixels of the server.
struct RouteFixture {
    LinearMapServer server;
    RecordingDocCtrl doc;
    Route route;

    // Turns a pixel into a position with the server's inverse mapping, so that projecting the
    // point again lands on the same pixel. The route receives the raw pointer; nothing here
    // deletes it.
    void AddPoint(int x, int y)
    {
        auto* p = new Waypoint;
        p->lon = server.LongitudeAt(x);
        p->lat = server.LatitudeAt(y);
        route.Append(p);
    }
};

// The overlay of the view: white, halos drawn in, then ANDed onto the picture.
void CombineHalo(QImage& picture, const QImage& overlay)
{
    QPainter painter(&picture);
    // White has all colour bits set, so ANDing it leaves the picture as it was; only halo pixels
    // change it. That is why an overlay must be filled with white before a halo is drawn on it.
    painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter.drawImage(0, 0, overlay);
}

} // namespace

// Starts each test with a red horizontal route of 600 pixels, from (100,250) to (700,250). The
// test framework builds a new fixture for each test, so points added or a changed document flag do
// not reach the next one. Points appended by a test get indexes from 2 on.
class RouteItemDrawing : public ::testing::Test, public RouteFixture {
protected:
    void SetUp() override
    {
        route.name = L"Route A";
        route.colour = Red;
        AddPoint(100, 250);
        AddPoint(700, 250);
    }
};

TEST_F(RouteItemDrawing, LineChevronsAndFramedLabel)
{
    CMapRouteItem item(&doc, &route);
    QImage image = Canvas();
    LabelRectList labels;
    {
        // The painter lives in its own block so that painting has ended before the image is saved
        // and its pixels are read.
        QPainter painter(&image);
        EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    }
    kvtest::SavePicture(image, "route-item");

    // A 3-pixel line in the route's colour between the two pixels.
    for (int x : {150, 200, 360, 540, 690}) {
        // The columns lie away from the chevrons at 100, 275, 450 and 625, which would otherwise
        // cover rows next to the line. Rows 249 to 251 must be red; rows 248 and 252 are not
        // checked.
        EXPECT_TRUE(IsColour(image, x, 249, Red)) << x;
        EXPECT_TRUE(IsColour(image, x, 250, Red)) << x;
        EXPECT_TRUE(IsColour(image, x, 251, Red)) << x;
        EXPECT_TRUE(IsBackground(image, x, 253)) << x;
        EXPECT_TRUE(IsBackground(image, x, 247)) << x;
    }
    EXPECT_TRUE(IsBackground(image, 720, 250));

    // White chevrons every 175 pixels, the first on the first pixel; inside
    // each the white fill above the line.
    for (int x : {100, 275, 450, 625}) {
        // Starting at 100 with a step of 175 gives 100, 275, 450 and 625; the next would be 800,
        // past the route's end at 700. The sample is one pixel left of the chevron's centre and
        // five above the line, clear of the red rows.
        EXPECT_EQ(image.pixel(x - 1, 245), qRgb(255, 255, 255)) << x;
        EXPECT_TRUE(IsColour(image, x - 7, 243, Red)) << x; // the outline's corner
    }
    for (int x : {190, 360, 540, 680})
        EXPECT_TRUE(IsBackground(image, x - 1, 245)) << x;

    // The framed label: left of the first pixel (the route goes right), on the list.
    const Rect label = item.GetLabelRect();
    ASSERT_FALSE(label.IsEmpty());
    // The anchor reaches 7 pixels to each side of the point and the label keeps a gap of 4, so its
    // right edge is at most 100 - 7 - 4 = 89.
    EXPECT_LE(label.right, 100 - 7 - 4);
    EXPECT_LE(label.top, 250);
    EXPECT_GE(label.bottom, 250);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], label);
    // A one-pixel border of a W by H rectangle has 2 * (W + H) - 4 pixels. For 40 by 20 that is
    // 116 against a limit of 112, which leaves room for a few missing corner pixels.
    EXPECT_GT(CountColour(image, label, Red), 2 * (label.Width() + label.Height()) - 8);
}

TEST_F(RouteItemDrawing, SelectedRouteHasTheLightGreenHalo)
{
    CMapRouteItem item(&doc, &route);
    EXPECT_FALSE(item.SetSelected(true));
    // The halo colour is checked as a number here, and its pixels are compared with HaloRgb below.
    EXPECT_EQ(item.GetHaloColor(), 0x7FFF7Fu);

    QImage overlay = Canvas();
    // Canvas() fills with grey, which would darken the picture when ANDed, so the overlay is made
    // white first.
    overlay.fill(Qt::white);
    {
        QPainter painter(&overlay);
        EXPECT_TRUE(item.DrawHalo(&painter, &server, nullptr, nullptr));
    }
    // 13 pixels wide around the line, round at the ends.
    for (int dy = -6; dy <= 6; ++dy)
        EXPECT_EQ(overlay.pixel(400, 250 + dy), HaloRgb) << dy;
    EXPECT_EQ(overlay.pixel(400, 258), qRgb(255, 255, 255));
    // Column 95 is 5 pixels before the first point and 705 is 5 behind the last. Both lie on the
    // rounded ends, which reach about 6 pixels beyond the points.
    EXPECT_EQ(overlay.pixel(95, 250), HaloRgb);
    EXPECT_EQ(overlay.pixel(705, 250), HaloRgb);

    QImage image = Canvas();
    // The halo has to be combined before the item is drawn. Done afterwards, it would also mask
    // the line: 0xFF0000 & 0x7FFF7F is 0x7F0000, and the check for pure red would fail.
    CombineHalo(image, overlay);
    {
        QPainter painter(&image);
        LabelRectList labels;
        EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    }
    kvtest::SavePicture(image, "route-item-selected");
    // Halo on both sides of the line; the selected label has a 2-pixel frame.
    EXPECT_EQ(image.pixel(400, 255), Background & HaloRgb);
    // Rows 245 and 255 are 5 pixels from the line, outside its 3 rows but inside the halo's 13.
    // The expected value is 0xC0C0C0 & 0x7FFF7F = 0x40C040.
    EXPECT_EQ(image.pixel(400, 245), Background & HaloRgb);
    EXPECT_TRUE(IsColour(image, 400, 250, Red));
    // The selected route shows the triangle markers on its points.
    EXPECT_TRUE(IsColour(image, 700, 245, Red));

    // Unselected: no halo.
    item.SetSelected(false);
    // Declared after the overlay it paints on, so it is destroyed before it.
    QPainter painter(&overlay);
    EXPECT_FALSE(item.DrawHalo(&painter, &server, nullptr, nullptr));
}

TEST_F(RouteItemDrawing, NothingButTheLineWhenLabelsAndArrowsAreOff)
{
    doc.labelsShow = false;
    doc.arrowsShow = false;
    CMapRouteItem item(&doc, &route);
    QImage image = Canvas();
    LabelRectList labels;
    {
        QPainter painter(&image);
        EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    }
    // With labels off the item keeps an empty label rectangle and adds nothing to the shared list,
    // so no invisible label takes up space or receives hits.
    EXPECT_TRUE(item.GetLabelRect().IsEmpty());
    EXPECT_TRUE(labels.empty());
    for (int x : {100, 275, 450})
        EXPECT_TRUE(IsBackground(image, x - 1, 245));
    // Column 60 lies left of the first point, on the side where this route's label stands when
    // labels are on.
    EXPECT_TRUE(IsBackground(image, 60, 250));
}

TEST_F(RouteItemDrawing, AOnePointRouteIsADotWithoutArrow)
{
    // Empties the route that SetUp filled, so the two points that follow are its only ones.
    route.Free();
    AddPoint(300, 200);
    AddPoint(300, 200); // the same pixel twice is one pixel
    CMapRouteItem item(&doc, &route);
    QImage image = Canvas();
    {
        QPainter painter(&image);
        LabelRectList labels;
        EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    }
    EXPECT_TRUE(IsColour(image, 300, 200, Red));
    EXPECT_TRUE(IsBackground(image, 296, 196)); // no chevron corner
    EXPECT_TRUE(IsBackground(image, 0, 0));
}

TEST_F(RouteItemDrawing, PointsOutsideTheProjectionAreNotDrawn)
{
    // The server now refuses to convert positions. Draw must report false and leave image and
    // label list untouched instead of painting at some default pixel.
    server.SetConvertible(false);
    CMapRouteItem item(&doc, &route);
    QImage image = Canvas();
    QPainter painter(&image);
    LabelRectList labels;
    EXPECT_FALSE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    // There is no block around this painter, so it is ended by hand before the image is compared
    // with a fresh canvas.
    painter.end();
    EXPECT_EQ(image, Canvas());
    EXPECT_TRUE(labels.empty());
    // A failed conversion must not count as pixel (0,0), or this point would be a hit.
    EXPECT_FALSE(item.HitTest(&server, Point{0, 0}));
}

TEST(MapItemColour, OwnElseDocumentDefaultElseBlue)
{
    RecordingDocCtrl doc;
    Route route;
    // Both items share one route, one with a document and one without. The route's own colour must
    // therefore show in both, while the document's default can reach only the second.
    CMapRouteItem noDoc(nullptr, &route);
    // In COLORREF order 0xFF0000 is blue. It is the last resort when neither the route nor a
    // document supplies a colour.
    EXPECT_EQ(noDoc.GetColor(), 0xFF0000u);
    CMapRouteItem item(&doc, &route);
    EXPECT_EQ(item.GetColor(), 0xFF0000u);
    // The items already exist when the colours change, so GetColor has to look them up on each
    // call; a value stored at construction would fail here.
    doc.defaultRouteColor = 0x00FF00;
    EXPECT_EQ(item.GetColor(), 0x00FF00u);
    route.colour = 0x123456;
    EXPECT_EQ(item.GetColor(), 0x123456u);
    EXPECT_EQ(noDoc.GetColor(), 0x123456u);
}

TEST_F(RouteItemDrawing, CaptionIsLengthAndPointCount)
{
    CMapRouteItem item(&doc, &route);
    std::wstring caption;
    ASSERT_TRUE(item.GetCaption(&caption));
    // The expected length is built from the same ellipsoid length and distance formatter, so the
    // test fixes the composition of the caption and not a particular number of units.
    const std::wstring length =
        UnitSystem(0).FormatDistance(route.GetLength(GeodesyMethod::Ellipsoid), 3);
    EXPECT_EQ(caption, length + L" (2)");
    CMapRouteItem noDoc(nullptr, &route);
    // Without a document the caption is refused, although the route itself has a length and
    // points.
    EXPECT_FALSE(noDoc.GetCaption(&caption));
}

TEST_F(RouteItemDrawing, HitTestsWithinTheRadius)
{
    AddPoint(700, 400);
    CMapRouteItem item(&doc, &route);
    EXPECT_EQ(item.GetHitRadius(), 5);
    // The radius is inclusive and round. (400,255) is exactly 5 from the line and hits, (400,256)
    // is 6 away and misses. (704,403) is 4 right and 3 below the end at (700,400), a distance of
    // 5, and hits. (650,320) is 50 from the vertical leg and 70 from the horizontal one.
    struct Case {
        Point pt;
        bool hit;
    } cases[] = {
        {{400, 250}, true}, {{400, 255}, true},  {{400, 256}, false}, {{95, 250}, true},
        {{94, 250}, false}, {{704, 403}, true},  {{705, 325}, true},  {{706, 325}, false},
        {{400, 244}, false}, {{650, 320}, false},
    };
    // These cases run before any paint, so the item has no label rectangle yet and the legs alone
    // decide.
    for (const Case& c : cases)
        EXPECT_EQ(item.HitTest(&server, c.pt), c.hit) << c.pt.x << "," << c.pt.y;

    // After a paint the label is part of the hit area.
    QImage image = Canvas();
    {
        QPainter painter(&image);
        LabelRectList labels;
        item.Draw(&painter, &server, nullptr, nullptr, &labels);
    }
    const Rect label = item.GetLabelRect();
    ASSERT_FALSE(label.IsEmpty());
    // The label ends at column 89 or before, at least 11 pixels from the first point. With a
    // radius of 5 this hit can come only from the label.
    EXPECT_TRUE(item.HitTest(&server, label.TopLeft()));
}

TEST_F(RouteItemDrawing, HitPointsSegmentsAndRectangles)
{
    // Two pixels right of and below point 1, so a click at (701,251) is within the radius of both.
    AddPoint(702, 252);
    CMapRouteItem item(&doc, &route);

    std::vector<PointHit> hits;
    EXPECT_TRUE(item.HitPoints(&server, Point{701, 251}, hits));
    ASSERT_EQ(hits.size(), 2u);
    // Hits come in route order and not by distance; each carries its index and the route's own
    // point.
    EXPECT_EQ(hits[0].index, 1u);
    EXPECT_EQ(hits[1].index, 2u);
    EXPECT_EQ(hits[1].point, route[2]);
    hits.clear();
    EXPECT_FALSE(item.HitPoints(&server, Point{400, 250}, hits));
    // Outside the client rectangle nothing is hit.
    LinearMapServer small(Rect{0, 0, 300, 300});
    // The click is exactly on point 1, but column 700 is outside this server's 300-pixel client.
    EXPECT_FALSE(item.HitPoints(&small, Point{700, 250}, hits));

    RouteSegmentHit segment;
    ASSERT_TRUE(item.HitSegment(&server, Point{400, 253}, &segment));
    EXPECT_EQ(segment.startIndex, 0u);
    EXPECT_EQ(segment.endIndex, 1u);
    EXPECT_EQ(segment.start, route[0]);
    EXPECT_EQ(segment.end, route[1]);
    // The reported position is the foot on the leg, (400,250), and not the cursor at (400,253). An
    // insertion at this position therefore keeps the line straight.
    EXPECT_DOUBLE_EQ(segment.longitude, server.LongitudeAt(400));
    EXPECT_DOUBLE_EQ(segment.latitude, server.LatitudeAt(250));
    EXPECT_FALSE(item.HitSegment(&server, Point{400, 260}, &segment));

    // Point 2 is at column 702. The right edge is exclusive, so it falls out while points 0 and 1
    // stay in.
    const Rect r{90, 240, 702, 260};
    EXPECT_TRUE(item.PointsInRect(&server, &r, hits));
    ASSERT_EQ(hits.size(), 2u); // the right edge is outside
    EXPECT_EQ(hits[0].index, 0u);
    EXPECT_EQ(hits[1].index, 1u);
    const Rect outside{900, 0, 1000, 100};
    hits.clear();
    EXPECT_FALSE(item.PointsInRect(&server, &outside, hits));

    const Rect all{0, 0, 800, 500};
    EXPECT_TRUE(item.IsInsideRect(&server, &all));
    // The same rectangle that holds two of the three points is not enough: the whole route has to
    // be inside.
    EXPECT_FALSE(item.IsInsideRect(&server, &r));
    Route empty;
    CMapRouteItem emptyItem(&doc, &empty);
    // An empty route has no point outside, so it counts as inside any rectangle, yet it hits
    // nothing and has no first point or position.
    EXPECT_TRUE(emptyItem.IsInsideRect(&server, &r));
    EXPECT_FALSE(emptyItem.HitTest(&server, Point{0, 0}));
    EXPECT_EQ(emptyItem.GetFirstPoint(), nullptr);
    double position[2];
    EXPECT_FALSE(emptyItem.GetFirstPosition(position));
}

TEST_F(RouteItemDrawing, DraggedPointIsDrawnAtTheMouseAndCommittedOnceOnRelease)
{
    doc.labelsShow = false;
    doc.arrowsShow = false;
    route[1]->name = L"END";
    AddPoint(400, 400); // index 2, the route's last point
    CMapRouteItem item(&doc, &route);
    auto context = std::make_unique<RoutingContext>();
    // The context is passed as a reference to the caller's pointer. A refused start leaves it with
    // the caller; a successful one empties it. Callers can tell from the pointer who owns it.
    EXPECT_FALSE(item.BeginDrag(&server, Point{400, 400}, context)); // not selected
    EXPECT_NE(context, nullptr);
    item.SetSelected(true);
    EXPECT_FALSE(item.BeginDrag(&server, Point{400, 300}, context)); // no point there
    ASSERT_TRUE(item.BeginDrag(&server, Point{400, 400}, context));
    EXPECT_EQ(context, nullptr); // a route point is dragged without routing
    item.DragTo(&server, Point{400, 100}, true);

    QImage image = Canvas();
    QImage overlay = Canvas();
    overlay.fill(Qt::white);
    {
        QPainter halo(&overlay);
        EXPECT_TRUE(item.DrawHalo(&halo, &server, nullptr, nullptr));
    }
    CombineHalo(image, overlay);
    {
        QPainter painter(&image);
        // The label list may be null; labels are off in this test.
        item.Draw(&painter, &server, nullptr, nullptr, nullptr);
    }
    kvtest::SavePicture(image, "route-dragged-point");
    // The last leg runs from (700,250) up to the mouse, not down to the stored
    // point, which is untouched.
    EXPECT_TRUE(IsColour(image, 550, 175, Red));
    // The leg from (700,250) to the mouse at (400,100) rises 150 over 300 pixels, so at column 550
    // it is at row 175. Row 171 is 4 above, outside the line but inside the halo, which shows that
    // the halo follows the drag too. The stored leg would pass column 550 at row 325.
    EXPECT_EQ(image.pixel(550, 171), HaloRgb & Background);
    EXPECT_TRUE(IsBackground(image, 550, 325));
    EXPECT_EQ(route[2]->lat, server.LatitudeAt(400));
    // Moving the mouse must not reach the document; a call per move would record many edits for
    // one drag.
    EXPECT_TRUE(doc.calls.empty());

    // The release makes a single SetItems call that names just the dragged index, and the item
    // returns to the idle state 0.
    item.EndDrag(&server, Point{400, 100});
    ASSERT_EQ(doc.calls.size(), 1u);
    EXPECT_EQ(doc.calls[0].name, "SetItems");
    EXPECT_EQ(doc.calls[0].item, item.GetMetaItem());
    EXPECT_EQ(doc.calls[0].children, IndexSet{2});
    EXPECT_EQ(item.GetEditState(), 0);
    // A cancelled drag commits nothing; deselecting cancels one.
    ASSERT_TRUE(item.BeginDrag(&server, Point{100, 250}, context));
    // Deselecting drops the running edit, so the EndDrag that follows finds nothing to commit and
    // the count stays at 1.
    item.SetSelected(false);
    item.EndDrag(&server, Point{100, 100});
    EXPECT_EQ(doc.calls.size(), 1u);
}

TEST_F(RouteItemDrawing, ErasingByRectangleIsOneDeleteOfEveryPointInside)
{
    AddPoint(400, 250);
    AddPoint(401, 251);
    CMapRouteItem item(&doc, &route);
    const Rect all{0, 0, 800, 500};
    EXPECT_FALSE(item.EraseInRect(&server, &all)); // not selected
    item.SetSelected(true);
    struct Case {
        Rect rect;
        bool erased;
        IndexSet children;
    };
    // Rectangles select points, not legs. The first holds all four; the second holds (400,250) and
    // (401,251), indexes 2 and 3; the third is crossed by the line between columns 200 and 300 but
    // contains no point, so no call may be made.
    const Case cases[] = {
        {all, true, IndexSet{0, 1, 2, 3}},
        {Rect{390, 240, 410, 260}, true, IndexSet{2, 3}},
        {Rect{200, 0, 300, 500}, false, IndexSet{}}, // a leg but no point
    };
    for (const Case& c : cases) {
        // The recording document leaves the route unchanged, so each case starts with the same
        // four points. Only the call log has to be emptied.
        doc.calls.clear();
        EXPECT_EQ(item.EraseInRect(&server, &c.rect), c.erased);
        if (!c.erased) {
            EXPECT_TRUE(doc.calls.empty());
            continue;
        }
        ASSERT_EQ(doc.calls.size(), 1u);
        EXPECT_EQ(doc.calls[0].name, "DeleteItem");
        // All indexes travel in one call. Deleting them one by one would shift the later indexes
        // after each step.
        EXPECT_EQ(doc.calls[0].children, c.children);
        EXPECT_FALSE(doc.calls[0].flag);
    }
    // A click erases the highest index under it.
    doc.calls.clear();
    // Points 2 and 3 are both within the radius. Index 3 is taken although point 2 lies exactly
    // under the click.
    const Point at{400, 250};
    EXPECT_TRUE(item.EraseAt(&server, &at));
    ASSERT_EQ(doc.calls.size(), 1u);
    EXPECT_EQ(doc.calls[0].children, IndexSet{3});
    EXPECT_FALSE(item.EraseAt(&server, nullptr));
}

TEST_F(RouteItemDrawing, InsertionStartsOnlyOnALegOfASelectedIdleRoute)
{
    CMapRouteItem item(&doc, &route);
    // Two pixels below the line, within the hit radius but far from both end points.
    const Point onLeg{400, 252};
    EXPECT_FALSE(item.CanInsertAt(&server, onLeg)); // not selected
    item.SetSelected(true);
    EXPECT_TRUE(item.CanInsertAt(&server, onLeg));
    EXPECT_TRUE(item.CanInsertAt2(&server, onLeg));
    EXPECT_FALSE(item.CanInsertAt(&server, Point{400, 300}));

    auto context = std::make_unique<RoutingContext>();
    ASSERT_TRUE(item.BeginInsert(&server, onLeg, context));
    EXPECT_EQ(context, nullptr);
    EXPECT_FALSE(item.CanInsertAt(&server, onLeg)); // an edit runs
    item.InsertDragTo(&server, Point{400, 100}, false);
    // While the new point is dragged the route keeps its two points; the document is asked for the
    // change only on release.
    EXPECT_EQ(route.size(), 2u);
    item.EndInsert(&server, Point{400, 100});
    ASSERT_EQ(doc.calls.size(), 1u);
    EXPECT_EQ(doc.calls[0].name, "InsertItems");
    // The hit leg runs from point 0 to point 1, so the new point goes in at index 1, between them.
    EXPECT_EQ(doc.calls[0].index, 1);
    EXPECT_EQ(item.GetEditState(), 0);

    // A one-point route has no leg to insert into.
    Route lone;
    auto* p = new Waypoint;
    p->lon = server.LongitudeAt(400);
    p->lat = server.LatitudeAt(250);
    lone.Append(p);
    CMapRouteItem loneItem(&doc, &lone);
    loneItem.SetSelected(true);
    // The earlier context was taken by the successful BeginInsert. A new one is needed to show
    // that a refused start leaves it in place.
    context = std::make_unique<RoutingContext>();
    EXPECT_FALSE(loneItem.CanInsertAt(&server, Point{400, 250}));
    EXPECT_FALSE(loneItem.BeginInsert(&server, Point{400, 250}, context));
    EXPECT_NE(context, nullptr);
}

TEST_F(RouteItemDrawing, DeletingTheObjectRemovesItFromTheProjectsRouteList)
{
    // A route outside the project is not found.
    CMapRouteItem stranger(&doc, &route);
    // DeleteObject addresses a route by its place in the project's list, so a route that is not
    // listed has no index to delete and the document is not called.
    EXPECT_FALSE(stranger.DeleteObject());
    EXPECT_TRUE(doc.calls.empty());

    doc.project.routes.Append(new Route);
    doc.project.routes.Append(new Route);
    CMapRouteItem item(&doc, doc.project.routes[1]);
    // The document's answer is passed on as the result. The recording document removes nothing, so
    // the second pass finds the route at index 1 again.
    for (bool answer : {true, false}) {
        doc.calls.clear();
        doc.result = answer;
        EXPECT_EQ(item.DeleteObject(), answer);
        ASSERT_EQ(doc.calls.size(), 1u);
        EXPECT_EQ(doc.calls[0].name, "DeleteItem");
        // The call names the list as the parent and the route as its child 1, not the route
        // itself.
        EXPECT_EQ(doc.calls[0].item, MetaItem::RouteList(&doc.project.routes));
        EXPECT_EQ(doc.calls[0].children, IndexSet{1});
        EXPECT_FALSE(doc.calls[0].flag);
    }
}

// ---------------------------------------------------------------------------
// Shared routines

TEST(MapPathDrawing, AContinuingPathWithoutPositionStartsAtItsFirstPixel)
{
    // The route stays empty because DrawPath takes its pixels as arguments; the item only provides
    // the method.
    Route route;
    CMapRouteItem item(nullptr, &route);
    LinearMapServer server;
    QImage image = Canvas();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        // The last position is kept outside item and painter, so an earlier path could have left
        // one behind. Forgetting it makes the start defined, whatever ran before.
        MapPathForgetPosition();
        const Point pixels[] = {{200, 200}, {300, 200}};
        EXPECT_TRUE(item.DrawPath(&painter, &server, pixels, 2, true));
        // The next list continues from the last pixel.
        const Point more[] = {{300, 300}};
        // A single pixel is enough for a line here, since the path continues from (300,200); this
        // gives the vertical piece sampled at (300,250).
        EXPECT_TRUE(item.DrawPath(&painter, &server, more, 1, true));
        EXPECT_FALSE(item.DrawPath(&painter, &server, more, 0, true));
    }
    EXPECT_TRUE(IsBackground(image, 100, 100)); // on the way from (0, 0)
    EXPECT_TRUE(IsBackground(image, 0, 0));
    EXPECT_FALSE(IsBackground(image, 250, 200));
    EXPECT_FALSE(IsBackground(image, 300, 250));

    // Arrows continuing without a position start on the first pixel too.
    QImage arrows = Canvas();
    {
        QPainter painter(&arrows);
        painter.setBrush(Qt::white);
        MapPathForgetPosition();
        const Point pixels[] = {{200, 200}, {300, 200}};
        EXPECT_TRUE(DrawDirectionArrows(&painter, &server, pixels, 2, true));
    }
    // The sample is one left and five above (200,200), the place where a chevron has its white
    // fill.
    EXPECT_EQ(arrows.pixel(199, 195), qRgb(255, 255, 255));
    EXPECT_TRUE(IsBackground(arrows, 0, 0));
}

TEST(MapPathDrawing, DegenerateInputDrawsNothing)
{
    LinearMapServer server;
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    const Point same[] = {{100, 100}, {100, 100}, {100, 100}};
    EXPECT_FALSE(DrawDirectionArrows(&painter, &server, same, 0, false));
    EXPECT_FALSE(DrawDottedPath(&painter, &server, same, 0, false));
    // A single pixel gets no arrow; zero-length segments neither.
    EXPECT_FALSE(DrawDirectionArrows(&painter, &server, same, 1, false));
    // Three equal pixels have no direction an arrow could point in, so the result is false
    // although the list is long enough.
    EXPECT_FALSE(DrawDirectionArrows(&painter, &server, same, 3, false));

    // A one-pixel view: arrows only where they fall inside it.
    LinearMapServer tiny(Rect{0, 0, 1, 1});
    // The zero-length first segment must be skipped without losing the arrow at the start, which
    // is the only one inside the one-pixel client.
    const Point line[] = {{0, 0}, {0, 0}, {400, 0}};
    EXPECT_TRUE(DrawDirectionArrows(&painter, &tiny, line, 3, false));
    // At a spacing of 175 the arrows would fall on columns 10, 185 and 360 of row 10, all outside
    // the client.
    const Point away[] = {{10, 10}, {400, 10}};
    EXPECT_FALSE(DrawDirectionArrows(&painter, &tiny, away, 2, false));

    // A label that cannot lie inside a one-pixel client goes to its preferred position.
    PathLabel label;
    label.anchor = Rect{-7, -7, 7, 7};
    label.text = L"X";
    PathLabelGeometry geometry;
    const Rect client{0, 0, 1, 1};
    PlacePathLabel(label, &painter, 6, &client, nullptr, &geometry);
    // No position fits, so the search has no winner and the preferred position 6 is kept.
    EXPECT_EQ(geometry.position, 6);
    Rect labelRect;
    EXPECT_FALSE(DrawPathNameLabel(&painter, &tiny, away, 2, L"X", 0, false, nullptr, &labelRect));
    EXPECT_TRUE(labelRect.IsEmpty());
}

TEST(MapPathDrawing, ArrowSpacingCarriesOverOnlyWhileContinuing)
{
    LinearMapServer server;
    QImage image = Canvas();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        // The arrow at 100 is followed by 100 pixels of path, which leaves 75 of the 175 for the
        // next call. Continuing from 200, the next arrow is at 275, sampled at column 274.
        const Point first[] = {{100, 100}, {200, 100}};
        EXPECT_TRUE(DrawDirectionArrows(&painter, &server, first, 2, false));
        // Continues from (200, 100): the next arrow is 75 pixels on.
        const Point second[] = {{400, 100}};
        EXPECT_TRUE(DrawDirectionArrows(&painter, &server, second, 1, true));
        // A fresh path starts its own spacing.
        const Point third[] = {{100, 300}, {400, 300}};
        EXPECT_TRUE(DrawDirectionArrows(&painter, &server, third, 2, false));
    }
    EXPECT_EQ(image.pixel(99, 95), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(274, 95), qRgb(255, 255, 255));
    // The joint at (200,100) gets no arrow; one here would mean that the spacing had restarted
    // with the second list.
    EXPECT_TRUE(IsBackground(image, 199, 95));
    EXPECT_EQ(image.pixel(99, 295), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(274, 295), qRgb(255, 255, 255));
}

TEST(MapPathDrawing, DottedPathPutsDotsEveryTenPixels)
{
    LinearMapServer server;
    QImage image = Canvas();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::black);
        const Point line[] = {{100, 100}, {200, 100}};
        EXPECT_TRUE(DrawDottedPath(&painter, &server, line, 2, false));
    }
    // The last pixel lies at the full spacing and gets no dot of its own.
    for (int x = 100; x < 200; x += 10) {
        // Dots reach at least 2 pixels to the left but not 3 down, and halfway between two dots
        // the background must show, so the dots do not merge into a line.
        EXPECT_FALSE(IsBackground(image, x, 100)) << x;
        EXPECT_FALSE(IsBackground(image, x - 2, 100)) << x;
        EXPECT_TRUE(IsBackground(image, x + 5, 100)) << x;
        EXPECT_TRUE(IsBackground(image, x, 103)) << x;
    }
}

TEST(MapPathLabel, DirectionPutsTheLabelWhereThePathIsNot)
{
    const Point p{100, 100};
    // Positions are counted row by row around the point: 0 up-left, 1 above, 2 up-right, 3 left, 5
    // right, 6 down-left, 7 below, 8 down-right. The label goes opposite the neighbours; for a
    // path straight through, it goes to one side.
    struct Case {
        std::vector<Point> neighbours;
        int position;
    } cases[] = {
        {{}, 7},                             // nothing around: below
        {{{110, 100}}, 3},                   // path to the right: left
        {{{90, 100}}, 5},                    // path to the left: right
        {{{100, 90}}, 7},                    // path above: below
        {{{100, 110}}, 1},                   // path below: above
        {{{110, 110}}, 0},                   // down-right: up-left
        {{{90, 90}, {110, 110}}, 2},         // diagonal through: up-right
        {{{90, 100}, {110, 100}}, 7},        // horizontal through: below
        {{{100, 100}, {110, 100}}, 3},       // an equal neighbour is ignored
    };
    for (const Case& c : cases) {
        const Point* first = c.neighbours.data();
        // Neighbours are passed as a half-open range, so an empty vector gives two equal pointers
        // and is valid input.
        EXPECT_EQ(LabelDirection(p, first, first + c.neighbours.size()), c.position);
    }
}

// Label texts are measured once per font and text: a layout must still get
// the size of the text and font it is given, in any order.
TEST(MapPathLabel, TextSizeFollowsTheTextAndTheFont)
{
    QImage image = Canvas(400, 300);
    QPainter painter(&image);
    QFont small = painter.font();
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(24);
    QFont bold = small;
    bold.setBold(true);
    struct Case {
        const QFont* font;
        const wchar_t* text;
    } cases[] = {
        {&small, L"Name"}, {&small, L"Longer name"}, {&small, L"Name"},       {&large, L"Name"},
        {&small, L"Name"}, {&bold, L"Name"},         {&bold, L"Two\nlines"}, {&small, L"Two\nlines"},
    };
    PathLabel label;
    label.anchor = Rect{193, 143, 207, 157};
    for (const Case& c : cases) {
        painter.setFont(*c.font);
        label.text = c.text;
        PathLabelGeometry geometry;
        label.Layout(&painter, 4, &geometry);
        // The reference is measured directly with the font of the case, without wrapping, so only
        // the line break in the text makes a second line.
        const QRect expected = QFontMetrics(*c.font).boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                                                   ToQString(label.text));
        EXPECT_EQ(geometry.text.Width(), expected.width()) << c.font->pixelSize() << " " << expected.height();
        EXPECT_EQ(geometry.text.Height(), expected.height()) << c.font->pixelSize();
    }
}

TEST(MapPathLabel, PlacementAvoidsPlacedLabelsAndTheClientEdge)
{
    QImage image = Canvas(400, 300);
    QPainter painter(&image);
    PathLabel label;
    label.anchor = Rect{193, 143, 207, 157};
    label.text = L"Name";
    PathLabelGeometry geometry;
    const Rect client{0, 0, 400, 300};

    // Every position sits against the anchor with the gap.
    for (int position = 0; position <= 8; ++position) {
        label.Layout(&painter, position, &geometry);
        EXPECT_EQ(geometry.position, position);
        const Rect& b = geometry.bounds;
        // The anchor covers 193 to 207 and 143 to 157. Straight positions keep 4 pixels: left ends
        // at 193 - 4 = 189, right starts at 207 + 4 = 211. Diagonal ones keep 2 in each direction:
        // up-left ends at 191 and 141.
        switch (position) {
        case 0: EXPECT_EQ(b.right, 191); EXPECT_EQ(b.bottom, 141); break;
        case 1: EXPECT_EQ(b.bottom, 139); break;
        case 2: EXPECT_EQ(b.left, 209); EXPECT_EQ(b.bottom, 141); break;
        case 3: EXPECT_EQ(b.right, 189); break;
        case 5: EXPECT_EQ(b.left, 211); break;
        case 6: EXPECT_EQ(b.right, 191); EXPECT_EQ(b.top, 159); break;
        case 7: EXPECT_EQ(b.top, 161); break;
        case 8: EXPECT_EQ(b.left, 209); EXPECT_EQ(b.top, 159); break;
        default: break;
        }
        // The frame is the text grown by the margin; the bounds enclose it.
        EXPECT_EQ(geometry.text.left - geometry.frame.left, 3);
        EXPECT_LE(geometry.bounds.left, geometry.frame.left);
    }

    PlacePathLabel(label, &painter, 5, &client, nullptr, &geometry);
    EXPECT_EQ(geometry.position, 5);

    // The preferred position is taken, and 2 and 8 come within the gap of it:
    // the next free one in the order 2, 8, 0, ... is 0.
    LabelRectList placed;
    label.Layout(&painter, 5, &geometry);
    // Blocks the preferred place with the bounds of the label itself, as if an equal label had
    // been placed there before.
    placed.push_back(geometry.bounds);
    PlacePathLabel(label, &painter, 5, &client, &placed, &geometry);
    EXPECT_EQ(geometry.position, 0);

    // Everything covered: the fewest overlaps win.
    placed.clear();
    placed.push_back(Rect{0, 0, 400, 300});
    label.Layout(&painter, 7, &geometry);
    // The first rectangle overlaps every position, so none is free. Position 7 also overlaps its
    // own bounds and counts two, which must lose against a position that counts only one.
    placed.push_back(geometry.bounds);
    PlacePathLabel(label, &painter, 5, &client, &placed, &geometry);
    EXPECT_NE(geometry.position, 7);

    // Near the left edge the label goes to the right.
    label.anchor = Rect{3, 143, 17, 157};
    PlacePathLabel(label, &painter, 3, &client, nullptr, &geometry);
    // On the left the label would have to end at 3 - 4 = -1, outside the client. Position 2 starts
    // at 17 + 2 = 19 and fits.
    EXPECT_EQ(geometry.position, 2);

    // A name with a line break gives two lines.
    PathLabelGeometry one;
    // The one-line size is taken before the text changes, as the measure for the two-line height.
    label.Layout(&painter, 4, &one);
    label.text = L"Name\nTwo";
    label.Layout(&painter, 4, &geometry);
    EXPECT_GT(geometry.text.Height(), one.text.Height() + one.text.Height() / 2);
}

TEST(MapPointMarkers, CloserThanThreePixelsAreThinnedUnlessTheSymbolChanges)
{
    LinearMapServer server;
    Route route;
    struct P {
        int x;
        int symbol;
    } points[] = {{100, -1}, {102, -1}, {103, -1}, {104, 5}, {104, 5}, {110, 5}};
    for (const P& p : points) {
        auto* w = new Waypoint;
        w->lon = server.LongitudeAt(p.x);
        w->lat = server.LatitudeAt(100);
        w->symbol = static_cast<std::int16_t>(p.symbol);
        route.Append(w);
    }
    CMapRouteItem item(nullptr, &route);
    QImage image = Canvas();
    QPainter painter(&image);
    // Distance counts from the last drawn marker. 100 is drawn, 102 is 2 away and skipped, 103 is
    // 3 away and drawn. 104 is only 1 away but changes the symbol, so it is drawn; its duplicate
    // is skipped and 110 is drawn. That makes 4.
    EXPECT_EQ(item.DrawPointMarkers(&painter, &server, route, nullptr), 4u);
    Route empty;
    EXPECT_EQ(item.DrawPointMarkers(&painter, &server, empty, nullptr), 0u);
    EXPECT_EQ(item.DrawPointList(&painter, &server, empty, false), 0u);
    std::vector<Point> pixels;
    // The point list does not thin by distance; it drops only the second 104, so 5 of 6 pixels
    // remain.
    EXPECT_EQ(item.DrawPointList(&painter, &server, route, false, &pixels), 5u); // one duplicate dropped
    EXPECT_EQ(pixels.size(), 5u);
}
