// The track and waypoint items, drawn offscreen over a linear map server.
#include "support/mapview/draw/PictureOutput.h"
#include "support/mapview/draw/LinearMapServer.h"
#include "support/mapview/draw/RecordingDocCtrl.h"

#include "geo/model/Track.h"
#include "mapview/draw/MapTrackItem.h"
#include "mapview/draw/MapWptItem.h"
#include "mapview/draw/SymbolServer.h"
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Opaque grey with alpha 0xFF, because IsBackground compares the whole 32-bit pixel. Each channel
// is 0xC0 and not white, so both white drawing and the darkening by a halo show up against it.
constexpr QRgb Background = 0xFFC0C0C0;
// COLORREF keeps red in the low byte, so 0xFF0000 is blue here, whereas the same digits in a QRgb
// would be red.
constexpr COLORREF Blue = 0xFF0000;
constexpr COLORREF Green = 0x008000;
const QRgb White = qRgb(255, 255, 255);

QImage Canvas(int width = 800, int height = 500)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

// The colour goes through ToQColor because COLORREF and QRgb store red and blue in opposite order.
// The alpha byte is masked off on both sides, so only the visible colour counts.
bool IsColour(const QImage& image, int x, int y, COLORREF colour)
{
    return (image.pixel(x, y) & 0xFFFFFF) == (ToQColor(colour).rgb() & 0xFFFFFF);
}

bool IsBackground(const QImage& image, int x, int y) { return image.pixel(x, y) == Background; }

// Builds a waypoint from pixel coordinates by running the server's mapping backwards. Drawn at
// that place it lands on (x, y) again, so the tests can state their expectations in pixels. The
// caller receives a raw pointer from new and must give it an owner.
Waypoint* PointAt(const LinearMapServer& server, int x, int y)
{
    auto* p = new Waypoint;
    p->lon = server.LongitudeAt(x);
    p->lat = server.LatitudeAt(y);
    return p;
}

} // namespace

// Each test gets a fresh two-segment green track. Items are built inside the tests, after the
// document and track settings they need, and hold pointers to both. As locals they are gone before
// the fixture's members.
class TrackItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        track.name = L"Track";
        track.colour = Green;
        // Two segments: (100,100)-(300,100) and (300,300)-(500,300).
        auto* first = new TrkSeg;
        first->Append(PointAt(server, 100, 100));
        first->Append(PointAt(server, 200, 100));
        first->Append(PointAt(server, 300, 100));
        auto* second = new TrkSeg;
        second->Append(PointAt(server, 300, 300));
        second->Append(PointAt(server, 500, 300));
        track.Append(first);
        track.Append(second);
        // Arrows would paint over some of the pixels that the line tests probe, so they are off
        // unless a test turns them on.
        doc.arrowsShow = false;
    }

    // Paints in two passes: the halo goes onto a separate overlay that is ANDed into the canvas,
    // then the item itself is drawn normally on top. The label list is new for each call, so no
    // earlier picture affects where a label goes.
    QImage Render(CMapTrackItem& item, const char* picture)
    {
        QImage image = Canvas();
        QImage overlay = Canvas();
        // White is the neutral value for AND: where no halo is drawn, the canvas keeps its grey.
        // The grey from Canvas() would not do as a base here.
        overlay.fill(Qt::white);
        {
            QPainter painter(&overlay);
            item.DrawHalo(&painter, &server, nullptr, nullptr);
        }
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.drawImage(0, 0, overlay);
            // Back to normal painting before Draw, otherwise the line would be ANDed with the
            // canvas too and lose its true colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            LabelRectList labels;
            EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
        }
        kvtest::SavePicture(image, picture);
        return image;
    }

    LinearMapServer server;
    RecordingDocCtrl doc;
    Track track;
};

TEST_F(TrackItem, HiddenSegmentsAreDrawnAndHitAsOneLine)
{
    doc.segmentsHidden = true;
    CMapTrackItem joined(&doc, &track);
    EXPECT_TRUE(joined.GetSegmentsHidden());
    const QImage image = Render(joined, "track-item-joined");
    EXPECT_TRUE(IsColour(image, 200, 100, Green));
    EXPECT_TRUE(IsColour(image, 300, 200, Green)); // the join
    EXPECT_TRUE(IsColour(image, 400, 300, Green));
    // The join runs down x = 300 from y = 100 to y = 300, so this point lies 3 pixels beside it.
    EXPECT_TRUE(joined.HitTest(&server, Point{303, 200}));

    // The joined item is still used below and must still hit the join, so an item keeps the
    // setting it took earlier and does not follow the document at each hit test.
    doc.segmentsHidden = false;
    CMapTrackItem apart(&doc, &track);
    const QImage shown = Render(apart, "track-item-segments");
    EXPECT_TRUE(IsColour(shown, 200, 100, Green));
    EXPECT_TRUE(IsBackground(shown, 300, 200));
    EXPECT_TRUE(IsColour(shown, 400, 300, Green));
    EXPECT_FALSE(apart.HitTest(&server, Point{303, 200}));

    // Both hit the segments themselves, within the radius only.
    for (CMapTrackItem* item : {&joined, &apart}) {
        // The line is at y = 100: a distance of 5 hits and 6 misses. Past an end the radius counts
        // as well, as (505, 300) is 5 pixels beyond the last point at x = 500.
        EXPECT_TRUE(item->HitTest(&server, Point{150, 105}));
        EXPECT_FALSE(item->HitTest(&server, Point{150, 106}));
        EXPECT_TRUE(item->HitTest(&server, Point{505, 300}));
    }

    TrackSegmentHit hit;
    // The pixel is 2 to the right of the join, and the reported position is its foot on the line,
    // (300, 250). The hit names both ends of the piece: the last point of segment 0 and the first
    // of segment 1.
    ASSERT_TRUE(joined.HitSegment(&server, Point{302, 250}, &hit));
    EXPECT_EQ(hit.start.segment, 0u);
    EXPECT_EQ(hit.start.index, 2u);
    EXPECT_EQ(hit.end.segment, 1u);
    EXPECT_EQ(hit.end.index, 0u);
    EXPECT_DOUBLE_EQ(hit.position.lon, server.LongitudeAt(300));
    EXPECT_DOUBLE_EQ(hit.position.lat, server.LatitudeAt(250));
    EXPECT_FALSE(apart.HitSegment(&server, Point{302, 250}, &hit));
}

TEST_F(TrackItem, HiddenSegmentsCarryTheArrowSpacingAcrossTheJoin)
{
    doc.arrowsShow = true;
    doc.segmentsHidden = true;
    CMapTrackItem item(&doc, &track);
    const QImage image = Render(item, "track-item-arrows");
    // The path is 200 + 200 + 200 pixels long: arrows at 0, 175, 350 (on
    // the join, pointing down) and 525 (on the second segment), none at the
    // second segment's start.
    EXPECT_EQ(image.pixel(99, 95), White);
    EXPECT_EQ(image.pixel(274, 95), White);
    EXPECT_EQ(image.pixel(305, 249), White);
    // Distance 525 is 400 up to the second segment plus 125 along it, so the arrow is at (425,
    // 300).
    EXPECT_EQ(image.pixel(424, 295), White);
    // The same offset from (300, 300). White here would mean that the spacing had started again at
    // the segment.
    EXPECT_NE(image.pixel(299, 295), White);
}

TEST_F(TrackItem, LineTypeTwoIsDottedWithASolidHalo)
{
    track.lineType = 2;
    CMapTrackItem item(&doc, &track);
    item.SetSelected(true);
    const QImage image = Render(item, "track-item-dotted");
    // Dots at x = 120 and 130 with a gap at 125.
    EXPECT_TRUE(IsColour(image, 120, 100, Green));
    EXPECT_FALSE(IsColour(image, 125, 100, Green));
    EXPECT_TRUE(IsColour(image, 130, 100, Green));
    // Between the dots lies the halo (grey AND light green), solid.
    EXPECT_EQ(image.pixel(125, 100), Background & qRgb(127, 255, 127));

    // Line type 0 follows the document.
    track.lineType = 0;
    doc.defaultTrackLine = 2;
    CMapTrackItem byDocument(&doc, &track);
    const QImage fromDoc = Render(byDocument, "track-item-dotted-default");
    EXPECT_FALSE(IsColour(fromDoc, 125, 100, Green));
    doc.defaultTrackLine = 1;
    CMapTrackItem solid(&doc, &track);
    const QImage line = Render(solid, "track-item-solid");
    EXPECT_TRUE(IsColour(line, 125, 100, Green));
    // The row below is coloured as well, so the solid line is at least two pixels thick.
    EXPECT_TRUE(IsColour(line, 125, 101, Green));
}

TEST_F(TrackItem, AtMostTwoSelectedPointsShownAsRings)
{
    CMapTrackItem item(&doc, &track);
    item.OnClickSelected(&server, Point{100, 100});
    EXPECT_TRUE(item.GetSelectedPoints().empty()); // not selected yet

    item.SetSelected(true);
    item.OnClickSelected(&server, Point{100, 100});
    item.OnClickSelected(&server, Point{200, 100});
    ASSERT_EQ(item.GetSelectedPoints().size(), 2u);
    // The click is one pixel off (300, 300) and still picks that point. As a third selection it
    // pushes out the oldest, (100, 100), and the others move up: entry 0 is now (200, 100).
    item.OnClickSelected(&server, Point{301, 301});
    ASSERT_EQ(item.GetSelectedPoints().size(), 2u);
    EXPECT_EQ(item.GetSelectedPoints()[0].point, (*track[0])[1]);
    EXPECT_EQ(item.GetSelectedPoints()[1].segment, 1u);
    // Clicking a selected point unselects it.
    item.OnClickSelected(&server, Point{200, 102});
    ASSERT_EQ(item.GetSelectedPoints().size(), 1u);
    // Selects the point again, so that the picture has two rings and the removal below hits a
    // selected point.
    item.OnClickSelected(&server, Point{200, 100});

    const QImage image = Render(item, "track-item-selected-points");
    // A white ring with a filled dot in the middle.
    EXPECT_EQ(image.pixel(205, 100), White);
    EXPECT_TRUE(IsColour(image, 200, 100, Green));
    EXPECT_TRUE(IsColour(image, 200, 93, Green));
    EXPECT_EQ(item.GetSelectedPoints().size(), 2u);

    // A point removed from the track makes the selection stale: emptied at the next paint.
    const std::unique_ptr<Waypoint> removed((*track[0])[1]);
    // The pointer is put into the unique_ptr first, since the index no longer leads to it after
    // the removal. The point therefore stays alive until the test ends, while the item may still
    // refer to it.
    track[0]->RemoveItemsAt(IndexSet::FromIndex(1));
    Render(item, "track-item-stale");
    // One stale entry clears the whole selection, including (300, 300), which is still in the
    // track.
    EXPECT_TRUE(item.GetSelectedPoints().empty());

    // Any change of the selected flag empties them.
    item.OnClickSelected(&server, Point{300, 300});
    EXPECT_EQ(item.GetSelectedPoints().size(), 1u);
    item.SetSelected(false);
    EXPECT_TRUE(item.GetSelectedPoints().empty());
}

TEST_F(TrackItem, FirstAndLastPointsSkipEmptySegments)
{
    // One empty segment goes to the front and one to the back, so the segments with points are now
    // 1 and 2.
    track.InsertAt(std::vector<TrkSeg*>{new TrkSeg}.data(), 1, 0);
    track.Append(new TrkSeg);
    CMapTrackItem item(&doc, &track);
    EXPECT_EQ(item.GetFirstPoint(), (*track[1])[0]);
    EXPECT_EQ(item.GetLastPoint(), (*track[2])[1]);
    double position[2];
    ASSERT_TRUE(item.GetFirstPosition(position));
    EXPECT_DOUBLE_EQ(position[0], server.LongitudeAt(100));
    EXPECT_TRUE(item.IsSnapTarget());

    // The label goes to the first segment with a visible pixel.
    const QImage image = Render(item, "track-item-label");
    EXPECT_FALSE(item.GetLabelRect().IsEmpty());
    // The first segment with points lies at y = 100 and the second at y = 300. A top above 140
    // shows that the label belongs to the former.
    EXPECT_LT(item.GetLabelRect().top, 140);

    Track empty;
    CMapTrackItem none(&doc, &empty);
    EXPECT_EQ(none.GetFirstPoint(), nullptr);
    EXPECT_EQ(none.GetLastPoint(), nullptr);
    EXPECT_FALSE(none.GetFirstPosition(position));
}

// The colour is worked out at each call: the same item gives blue first and the document's default
// as soon as that is set.
TEST_F(TrackItem, ColourFallsBackToTheDocumentThenBlue)
{
    track.colour = DefaultItemColour;
    CMapTrackItem item(&doc, &track);
    EXPECT_EQ(item.GetColor(), Blue);
    doc.defaultTrackColor = 0x00FFFF;
    EXPECT_EQ(item.GetColor(), 0x00FFFFu);
}

// The segments hold 0, 2, 0 and 1 points. Overall indices count points only, so 0 and 1 are in
// segment 1, and 2 is the single point of segment 3.
TEST(TrackPointCursor, WalksAcrossEmptySegments)
{
    Track track;
    auto segment = [](int n) {
        auto* s = new TrkSeg;
        for (int i = 0; i < n; ++i)
            s->Append(new Waypoint);
        return s;
    };
    track.Append(segment(0));
    track.Append(segment(2));
    track.Append(segment(0));
    track.Append(segment(1));

    TrackPointCursor c(&track);
    EXPECT_EQ(c.GetSegment(), 1u);
    EXPECT_EQ(c.GetPoint(), (*track[1])[0]);
    EXPECT_EQ(c.GetOverallIndex(), 0u);
    // A step that finds no further point returns false and leaves the cursor where it was, at
    // either end.
    EXPECT_FALSE(c.Prev());
    EXPECT_EQ(c.GetSegment(), 1u);
    ASSERT_TRUE(c.Next());
    ASSERT_TRUE(c.Next());
    EXPECT_EQ(c.GetSegment(), 3u);
    EXPECT_EQ(c.GetIndex(), 0u);
    EXPECT_EQ(c.GetOverallIndex(), 2u);
    EXPECT_FALSE(c.Next());
    EXPECT_EQ(c.GetPoint(), (*track[3])[0]);
    // Going back over the empty segment 2 lands on the last point of segment 1, not its first.
    ASSERT_TRUE(c.Prev());
    EXPECT_EQ(c.GetSegment(), 1u);
    EXPECT_EQ(c.GetIndex(), 1u);

    const TrackPointCursor at(&track, 3, 0);
    EXPECT_EQ(at.GetOverallIndex(), 2u);
    // The two-argument constructor takes an overall index, the three-argument one a segment and an
    // index within it. Both must lead to an equal cursor.
    EXPECT_EQ(at, TrackPointCursor(&track, std::size_t{2}));
    const TrackPointCursor outside(&track, 2, 0);
    EXPECT_EQ(outside.GetPoint(), nullptr);
    // An invalid cursor also reports overall index 0, the same as the first point, so only
    // GetPoint tells the two apart.
    EXPECT_EQ(outside.GetOverallIndex(), 0u);
    EXPECT_EQ(TrackPointCursor(&track, std::size_t{3}).GetPoint(), nullptr);
    EXPECT_TRUE(TrackPointCursor(&track, 1, 1) < at);

    Track empty;
    TrackPointCursor none(&empty);
    EXPECT_EQ(none.GetPoint(), nullptr);
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Prev());
}

// ---------------------------------------------------------------------------
// Waypoints

class WptItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        point.reset(PointAt(server, 400, 250));
        point->name = L"Camp";
    }

    // Unlike the track version this paints no halo and does not check Draw's result. A test that
    // wants to see the occupied rectangles passes its own list, otherwise a local one is used.
    QImage Render(CMapWptItem& item, MapSymbolServer* symbols, const char* picture,
                  LabelRectList* labels = nullptr)
    {
        QImage image = Canvas();
        LabelRectList own;
        {
            QPainter painter(&image);
            item.Draw(&painter, &server, symbols, nullptr, labels != nullptr ? labels : &own);
        }
        kvtest::SavePicture(image, picture);
        return image;
    }

    LinearMapServer server;
    RecordingDocCtrl doc;
    // Owns the waypoint. The items get only the raw pointer and, being locals of the tests, are
    // destroyed before it.
    std::unique_ptr<Waypoint> point;
};

TEST_F(WptItem, WithoutASymbolTheFlag)
{
    CMapWptItem item(&doc, point.get());
    GarminSymbolServer symbols;
    LabelRectList labels;
    const QImage image = Render(item, &symbols, "wpt-item-flag", &labels);
    // Right and bottom are exclusive. The position (400, 250) is near the foot, not in the middle,
    // as the flag stands on its place.
    EXPECT_EQ(item.GetMarkerRect(), (Rect{396, 230, 411, 255}));
    EXPECT_TRUE(IsColour(image, 400, 235, Blue));  // the pole
    EXPECT_TRUE(IsColour(image, 409, 235, Blue));  // the flag's tip
    EXPECT_EQ(image.pixel(402, 235), White);       // its white cloth
    EXPECT_TRUE(IsBackground(image, 402, 242));    // below the cloth
    EXPECT_TRUE(IsColour(image, 396, 250, Blue));  // the foot circle
    // The label is placed up-right of the flag first.
    const Rect label = item.GetLabelRect();
    ASSERT_FALSE(label.IsEmpty());
    EXPECT_GE(label.left, 411);
    EXPECT_LE(label.bottom, 230);
    EXPECT_EQ(item.GetLabelPlacement(), 2);
    // Draw adds the marker's rectangle first and then the label's.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], item.GetMarkerRect());
    EXPECT_EQ(labels[1], label);
}

TEST_F(WptItem, SymbolSixtyFourIsOurFlagSymbolCentred)
{
    point->symbol = 64;
    CMapWptItem item(&doc, point.get());
    GarminSymbolServer symbols;
    const QImage image = Render(item, &symbols, "wpt-item-symbol");
    // 24 by 24 pixels around the position: 400 - 12 = 388 and 400 + 12 = 412, likewise 238 and 262
    // from 250.
    EXPECT_EQ(item.GetMarkerRect(), (Rect{388, 238, 412, 262}));

    QImage expected = Canvas();
    {
        QPainter painter(&expected);
        ASSERT_TRUE(symbols.DrawSymbol(&painter, Point{400, 250}, 64));
    }
    // Counting the equal pixels gives one failure with a total rather than up to 576 single ones.
    // The full count also requires that the label does not reach into the symbol.
    int same = 0;
    for (int y = 238; y < 262; ++y)
        for (int x = 388; x < 412; ++x)
            same += image.pixel(x, y) == expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(same, 24 * 24);

    // Without a symbol server the flag again.
    CMapWptItem plain(&doc, point.get());
    Render(plain, nullptr, "wpt-item-no-symbols");
    EXPECT_EQ(plain.GetMarkerRect(), (Rect{396, 230, 411, 255}));
}

TEST_F(WptItem, LabelOnlyWhenShownNamedAndNotDisplayModeOne)
{
    struct Case {
        bool labelsShow;
        std::wstring name;
        int displayMode;
        bool label;
    } cases[] = {
        {true, L"Camp", 0, true},
        {true, L"Camp", -1, true},
        {true, L"Camp", 1, false},
        {true, L"", 0, false},
        {false, L"Camp", 0, false},
    };
    for (const Case& c : cases) {
        doc.labelsShow = c.labelsShow;
        point->name = c.name;
        point->displayMode = static_cast<std::int16_t>(c.displayMode);
        // A new item for each case, so that a label rectangle from the case before cannot be
        // mistaken for this one's.
        CMapWptItem item(&doc, point.get());
        Render(item, nullptr, c.displayMode == 1 ? "wpt-item-mode-1" : "wpt-item-label");
        EXPECT_EQ(!item.GetLabelRect().IsEmpty(), c.label) << c.displayMode << " " << c.labelsShow;
    }
}

TEST_F(WptItem, ALinkWithoutLabelIsUnderlined)
{
    point->displayMode = 1;
    point->comment = L"see <http://example.org>";
    CMapWptItem item(&doc, point.get());
    std::wstring link;
    EXPECT_TRUE(item.GetLink(&link));
    const QImage image = Render(item, nullptr, "wpt-item-link");
    // The bottom is one more than the plain flag's 255, to make room for the underline.
    EXPECT_EQ(item.GetMarkerRect(), (Rect{396, 230, 411, 256}));
    EXPECT_TRUE(IsColour(image, 406, 256, Blue));
    EXPECT_TRUE(IsColour(image, 410, 256, Blue));
}

TEST_F(WptItem, SelectedHaloIsACircleOrTheSymbolSquare)
{
    CMapWptItem item(&doc, point.get());
    QImage overlay = Canvas();
    overlay.fill(Qt::white);
    {
        QPainter painter(&overlay);
        EXPECT_FALSE(item.DrawHalo(&painter, &server, nullptr, nullptr));
        item.SetSelected(true);
        EXPECT_TRUE(item.DrawHalo(&painter, &server, nullptr, nullptr));
    }
    kvtest::SavePicture(overlay, "wpt-item-halo");
    // The circle covers a pixel 7 above the position but not one 15 above.
    EXPECT_EQ(overlay.pixel(400, 243), qRgb(127, 255, 127));
    EXPECT_EQ(overlay.pixel(400, 235), White);

    point->symbol = 64;
    GarminSymbolServer symbols;
    // Clears the circle from the first half, which would otherwise show through in the probes for
    // the square.
    overlay.fill(Qt::white);
    {
        QPainter painter(&overlay);
        EXPECT_TRUE(item.DrawHalo(&painter, &server, &symbols, nullptr));
    }
    // The square runs from 385 to 414 across and from 235 to 264 down, which is the 24-pixel
    // symbol rectangle with 3 pixels added on each side.
    EXPECT_EQ(overlay.pixel(385, 235), qRgb(127, 255, 127));
    EXPECT_EQ(overlay.pixel(414, 264), qRgb(127, 255, 127));
    EXPECT_EQ(overlay.pixel(415, 250), White);
}

TEST_F(WptItem, HitTestOnMarkerLabelOrWithinTheRadius)
{
    CMapWptItem item(&doc, point.get());
    // Before any paint: the radius around the position alone.
    EXPECT_TRUE(item.HitTest(&server, Point{404, 253}));
    EXPECT_FALSE(item.HitTest(&server, Point{406, 250}));
    EXPECT_FALSE(item.HitTest(&server, Point{405, 225}));

    Render(item, nullptr, "wpt-item-hit");
    // This is about 20 pixels from the position, so it hits only because Draw has recorded the
    // marker's rectangle.
    EXPECT_TRUE(item.HitTest(&server, Point{405, 231})); // on the flag
    const Rect label = item.GetLabelRect();
    ASSERT_FALSE(label.IsEmpty());
    EXPECT_TRUE(item.HitTest(&server, Point{label.right - 1, label.top}));

    // Starts as true so that the false expected after the successful call must have been written
    // by CanDragAt.
    bool exclusive = true;
    EXPECT_FALSE(item.CanDragAt(&server, Point{400, 250}, &exclusive));
    item.SetSelected(true);
    EXPECT_TRUE(item.CanDragAt(&server, Point{400, 250}, &exclusive));
    EXPECT_FALSE(exclusive);
    EXPECT_TRUE(item.CanSyncAt(&server, Point{400, 250}));

    // Outside the view (beyond the 10-pixel margin) nothing is drawn, and
    // only the radius decides.
    point->lon = server.LongitudeAt(815);
    QImage image = Canvas();
    {
        QPainter painter(&image);
        LabelRectList labels;
        EXPECT_FALSE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
        EXPECT_TRUE(labels.empty());
    }
    // A paint that skips the item must also clear the old rectangle, or (405, 231) would still hit
    // a flag that is no longer there.
    EXPECT_TRUE(item.GetMarkerRect().IsEmpty());
    EXPECT_FALSE(item.HitTest(&server, Point{405, 231}));
    // 3 pixels from the new position at x = 815.
    EXPECT_TRUE(item.HitTest(&server, Point{812, 250}));

    // Just outside but within the margin it is still drawn.
    point->lon = server.LongitudeAt(805);
    {
        QPainter painter(&image);
        LabelRectList labels;
        EXPECT_TRUE(item.Draw(&painter, &server, nullptr, nullptr, &labels));
    }
    EXPECT_FALSE(item.GetMarkerRect().IsEmpty());
}

TEST_F(WptItem, ColourPositionsAndRectangle)
{
    // An item may be built without a document: its colour is then the fixed blue.
    CMapWptItem noDoc(nullptr, point.get());
    EXPECT_EQ(noDoc.GetColor(), Blue);
    CMapWptItem item(&doc, point.get());
    doc.defaultWptColor = 0x00FF00;
    EXPECT_EQ(item.GetColor(), 0x00FF00u);
    EXPECT_EQ(item.GetFirstPoint(), point.get());
    EXPECT_EQ(item.GetLastPoint(), point.get());
    std::wstring caption;
    EXPECT_FALSE(item.GetCaption(&caption));
    const Rect in{390, 240, 410, 260};
    // The position is exactly on the right and bottom edges, which do not belong to the rectangle.
    const Rect out{390, 240, 400, 250};
    EXPECT_TRUE(item.IsInsideRect(&server, &in));
    EXPECT_FALSE(item.IsInsideRect(&server, &out));
    EXPECT_EQ(item.GetMetaItem().GetPoint(), point.get());
}
