/*
 * Draws dots, icons, areas, lines and shield labels onto small in-memory pictures and checks the
 * resulting pixels, the returned label points and the Qt pens, brushes and fonts behind them. A
 * GarminTyp supplies the styles, either built in or loaded from TYP bytes through a TypFile; a
 * TypQt on top of it turns them into drawing objects, and a PixelServer places positions on the
 * picture. Painters are closed by an inner block or by end() before a finished picture is
 * compared. Several tests draw the same shapes a second way, by plain Qt calls or by replaying a
 * QPicture recording, and demand identical pictures.
 */
#include "garmin/render/TypPrimitives.h"
#include "garmin/render/TypQt.h"
#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/TypFile.h"

#include "support/TestSupport.h"
#include "support/garmin/render/PixelServer.h"
#include "support/garmin/typ/TypBuilder.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPicture>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using kvtest::garmin::PixelServer;

// Takes x first but fills TypPosition with y first, the order its members need. At(14, 56) becomes
// {56, 14} and lands on pixel (14, 56), so the tests can write positions as pixel coordinates.
TypPosition At(double x, double y) { return {y, x}; }

QImage Canvas(int width, int height, QColor colour = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without the fill the comparisons would depend on
    // leftover memory.
    image.fill(colour);
    return image;
}

// The match is exact: a pixel only slightly tinted by a line's edge already counts as not white.
bool IsWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

// Kept for a look when a test fails.
void Keep(const QImage& image, const char* name)
{
    // Being static, the folder is made once, on the first call, and shared by the tests that keep
    // a picture. A repeated name would overwrite the earlier picture, so names must differ between
    // tests.
    static const kvtest::TempFolder folder("kv-typ-render");
    image.save(QString::fromStdString(folder.Path(std::string(name) + ".png")));
}

std::vector<std::uint8_t> ReadCompiledTyp()
{
    // Binary mode keeps line-end bytes in the data from being translated. A file that cannot be
    // opened yields an empty vector here, not an error.
    std::ifstream in(kvtest::TestDataPath("data/garmin/typ/styles.typ"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(TypPrimitivesTest, DotCoversItsRadius)
{
    GarminTypStyle style;
    // With no symbolHeight set, symbolWidth is the dot's radius: 3 around pixel 10 covers 7 to 13,
    // which is 7 pixels across.
    style.symbolWidth = 3;
    for (bool hollow : {false, true}) {
        // The ground is grey so that black and white dot pixels both differ from it and count as
        // covered.
        QImage image = Canvas(21, 21, Qt::gray);
        {
            QPainter painter(&image);
            EXPECT_TRUE(DrawTypDot(painter, Point{10, 10}, style, hollow));
        }
        Keep(image, hollow ? "dot_hollow" : "dot");
        // The scan goes two pixels past the dot on both sides, so a dot that is too large fails as
        // well as one that is too small. The same index runs along row 10 and down column 10.
        for (int x = 5; x <= 15; ++x) {
            const bool covered = image.pixel(x, 10) != QColor(Qt::gray).rgb();
            EXPECT_EQ(covered, x >= 7 && x <= 13) << "x " << x << (hollow ? " hollow" : "");
            const bool coveredY = image.pixel(10, x) != QColor(Qt::gray).rgb();
            EXPECT_EQ(coveredY, x >= 7 && x <= 13) << "y " << x << (hollow ? " hollow" : "");
        }
        // The centre is black for the hollow dot too.
        EXPECT_EQ(image.pixel(10, 10), qRgb(0, 0, 0));
    }
    QImage image = Canvas(5, 5);
    QPainter painter(&image);
    // A radius of zero is no dot, and the call reports false.
    style.symbolWidth = 0;
    EXPECT_FALSE(DrawTypDot(painter, Point{2, 2}, style, false));
    style.symbolWidth = 2;
    style.symbolHeight = 2;  // an icon style: nothing to draw
    EXPECT_TRUE(DrawTypDot(painter, Point{2, 2}, style, false));
    painter.end();
    // Checks both calls above at once: neither the refused dot nor the icon style, which returns
    // true, may leave a pixel.
    EXPECT_TRUE(IsWhite(image, 2, 2));
}

TEST(TypPrimitivesTest, DotOnAPictureMatchesTheDrawnDot)
{
    // On a picture the dot is laid from a prepared copy; on other devices
    // (here a recording played back) it is drawn. Both give the same pixels,
    // also where the dot meets the picture's edge or the painter is moved.
    struct Case {
        int radius;
        bool hollow;
        Point centre;
        QPoint shift;
    };
    // The third case sits on the top left corner and the fourth, radius 4 at x = 19, crosses the
    // right edge. The last is moved from (20, 20) to (16, 16), so its radius of 6 reaches 22, past
    // the last column, 19.
    const Case cases[] = {{1, false, {10, 10}, {0, 0}}, {2, true, {10, 10}, {0, 0}},  {3, false, {0, 0}, {0, 0}},
                          {4, true, {19, 5}, {0, 0}},   {5, false, {7, 12}, {3, -2}}, {6, true, {20, 20}, {-4, -4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << (c.hollow ? " hollow" : "") << " at " << c.centre.x
                                        << "," << c.centre.y);
        GarminTypStyle style;
        style.symbolWidth = c.radius;
        QImage laid = Canvas(20, 20, Qt::gray);
        {
            QPainter painter(&laid);
            painter.translate(c.shift);
            EXPECT_TRUE(DrawTypDot(painter, c.centre, style, c.hollow));
        }
        // The recording is made without the shift; the shift is set on the painter that plays it
        // back, so both ways end at the same place.
        QPicture recording;
        {
            QPainter painter(&recording);
            EXPECT_TRUE(DrawTypDot(painter, c.centre, style, c.hollow));
        }
        QImage drawn = Canvas(20, 20, Qt::gray);
        {
            QPainter painter(&drawn);
            painter.translate(c.shift);
            recording.play(&painter);
        }
        EXPECT_EQ(laid, drawn);
    }
}

TEST(TypPrimitivesTest, DotMatchesTheLabelEllipse)
{
    // A point label's dot is the ellipse of its radius around the point
    // with a black brush and a white pen; DrawDot gives its pixels, laid on
    // a picture or drawn on a recording, at the edges and on a moved painter.
    struct Case {
        int radius;
        Point centre;
        QPoint shift;
    };
    // The shifts are added to the centre: {7, 12} moved by {3, -2} is drawn around (10, 10). The
    // second and third cases are cut off by the left edge and by the bottom right corner.
    const Case cases[] = {{1, {10, 10}, {0, 0}}, {2, {0, 10}, {0, 0}}, {3, {19, 19}, {0, 0}}, {4, {7, 12}, {3, -2}},
                          {6, {10, 3}, {-4, 4}}, {9, {10, 10}, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " at " << c.centre.x << "," << c.centre.y);
        QImage ellipse = Canvas(20, 20, Qt::gray);
        {
            QPainter painter(&ellipse);
            painter.translate(c.shift);
            painter.setPen(QPen(Qt::white));
            painter.setBrush(Qt::black);
            // This ellipse is the reference for both comparisons below, so the laid and the drawn
            // dot must agree with it and not merely with one another.
            painter.drawEllipse(QPointF(c.centre.x, c.centre.y), c.radius, c.radius);
        }
        QImage laid = Canvas(20, 20, Qt::gray);
        {
            QPainter painter(&laid);
            painter.translate(c.shift);
            // DrawDot takes the radius directly, so no style is needed here, unlike with
            // DrawTypDot.
            DrawDot(painter, c.centre, c.radius, false);
        }
        EXPECT_EQ(laid, ellipse);
        QPicture recording;
        {
            QPainter painter(&recording);
            DrawDot(painter, c.centre, c.radius, false);
        }
        QImage drawn = Canvas(20, 20, Qt::gray);
        {
            QPainter painter(&drawn);
            painter.translate(c.shift);
            recording.play(&painter);
        }
        EXPECT_EQ(drawn, ellipse);
    }
}

TEST(TypPrimitivesTest, PensAndBrushesAreSetWhereTheyDifferAndLeftAsFound)
{
    // Lines and areas set only the pen and brush the painter has not; the
    // pixels are those of setting both each time, and the painter keeps
    // what it had, whether that is another pen and brush, the style's own
    // (as a pass of one style leaves them) or none.
    GarminTyp typ;
    TypQt qt(typ);
    PixelServer server(Rect{0, 0, 40, 40});
    const GarminTypStyle& street = *typ.FindLineStyle(0x06);
    const GarminTypStyle& path = *typ.FindLineStyle(0x16);
    const GarminTypStyle& water = *typ.FindPolygonStyle(0x3C);
    const Point line[] = {{2, 30}, {20, 4}, {38, 30}};
    const TypPosition area[] = {At(5, 5), At(30, 8), At(22, 35)};
    // The pen and brush a painter holds before drawing; the same two must be found on it
    // afterwards.
    struct Start {
        const char* name;
        QPen pen;
        QBrush brush;
    };
    // The pens and brushes are copied out of qt. The first start shares nothing with the styles,
    // the second already holds the pen that street's run uses last, the third has both path's pen
    // and water's brush, and the fourth is exactly what the area needs.
    const Start starts[] = {{"other", QPen(Qt::red, 2), QBrush(Qt::green)},
                            {"street's inner pen", *qt.GetInnerPen(street), QBrush(Qt::green)},
                            {"path's pen", *qt.GetBorderPen(path), qt.GetBrush(water)},
                            {"none, water's brush", QPen(Qt::NoPen), qt.GetBrush(water)}};
    QImage expected = Canvas(40, 40);
    {
        QPainter painter(&expected);
        painter.setPen(Qt::NoPen);
        painter.setBrush(qt.GetBrush(water));
        painter.drawPolygon(QPolygon({QPoint(5, 5), QPoint(30, 8), QPoint(22, 35)}));
        // The order matters: street's inner line must cover the middle of its border, and path
        // comes last and crosses both. The calls checked below draw in the same order, area first.
        for (const QPen* pen : {qt.GetBorderPen(street), qt.GetInnerPen(street), qt.GetBorderPen(path)}) {
            painter.setPen(*pen);
            painter.drawPolyline(QPolygon({QPoint(2, 30), QPoint(20, 4), QPoint(38, 30)}));
        }
    }
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        QImage image = Canvas(40, 40);
        QPainter painter(&image);
        painter.setPen(start.pen);
        painter.setBrush(start.brush);
        EXPECT_TRUE(DrawTypPolygon(qt, 0x3C, painter, server, area, 3, std::nullopt, nullptr));
        // Checked after the area and again after the lines, so a pen or brush left behind by one
        // cannot be hidden by the other.
        EXPECT_EQ(painter.pen(), start.pen);
        EXPECT_EQ(painter.brush(), start.brush);
        DrawTypLineRun(qt, painter, Rect{0, 0, 40, 40}, street, line, 3);
        DrawTypLineRun(qt, painter, Rect{0, 0, 40, 40}, path, line, 3);
        EXPECT_EQ(painter.pen(), start.pen);
        EXPECT_EQ(painter.brush(), start.brush);
        painter.end();
        EXPECT_EQ(image, expected);
    }
}

TEST(TypPrimitivesTest, IconKeepsTheBackgroundUnderClearPixels)
{
    // Declared before the file attached to it, so the bytes outlive the file.
    const auto bytes = ReadCompiledTyp();
    TypFile file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    GarminTyp typ;
    ASSERT_TRUE(typ.Load(file));
    TypQt qt(typ);
    QImage image = Canvas(20, 20, Qt::green);
    {
        QPainter painter(&image);
        // Bank: 4 x 3, "!!.." ".!!." "..!!" in red; placed at (10 - 2, 10 - 6 / 4).
        EXPECT_TRUE(DrawTypIcon(qt, 0x2F06, painter, Point{10, 10}));
        EXPECT_FALSE(DrawTypIcon(qt, 0x2B00, painter, Point{10, 10}));
    }
    Keep(image, "icon");
    // The expected icon, row by row: '!' must be red, and '.' must still show the green ground.
    const char* rows[] = {"!!..", ".!!.", "..!!"};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(8 + x, 9 + y), rows[y][x] == '!' ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) << x << "," << y;
    // The icon covers columns 8 to 11 and rows 9 to 11, so these two pixels lie just left of it
    // and just below it and must be untouched.
    EXPECT_EQ(image.pixel(7, 9), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(8, 12), qRgb(0, 255, 0));
}

TEST(TypPrimitivesTest, PolygonsAndTheirLabels)
{
    GarminTyp typ;
    TypQt qt(typ);
    PixelServer server(Rect{0, 0, 100, 100});

    // A triangle reaching x = 40000 that covers the client area fills it.
    {
        // At x = 99 this triangle still spans y from about -996 to 996, so the whole 100 x 100
        // area lies inside it and the four corners must be filled.
        const TypPosition huge[] = {At(-50, -1000), At(40000, 50), At(-50, 1000)};
        QImage image = Canvas(100, 100);
        QPainter painter(&image);
        Point label;
        EXPECT_TRUE(DrawTypPolygon(qt, 0x3C, painter, server, huge, 3, std::nullopt, &label));
        painter.end();
        Keep(image, "polygon_huge");
        for (const Point p : {Point{0, 0}, Point{99, 0}, Point{0, 99}, Point{99, 99}, Point{50, 50}})
            EXPECT_EQ(image.pixel(p.x, p.y), qRgb(0xA9, 0xEF, 0xFF)) << p.x << "," << p.y;
    }

    // A label of (-1, -1) means that the area has no place for one.
    struct Case {
        const char* what;
        std::vector<TypPosition> positions;
        Point label;
    };
    // The first triangle has twice the area 10 x 8 = 80 and gets no label; the second has 10 x 10
    // = 100 and gets one at its centroid, (10 + 20 + 10) / 3 = 13 on both axes with the fraction
    // dropped. Fewer than three points give no label.
    const Case cases[] = {
        {"twice-area 80", {At(10, 10), At(20, 10), At(10, 18)}, Point{-1, -1}},
        {"twice-area 100", {At(10, 10), At(20, 10), At(10, 20)}, Point{13, 13}},
        {"square", {At(10, 10), At(40, 10), At(40, 40), At(10, 40)}, Point{25, 25}},
        {"two points", {At(10, 10), At(40, 40)}, Point{-1, -1}},
        {"one point", {At(10, 10)}, Point{-1, -1}},
    };
    for (const Case& c : cases) {
        QImage image = Canvas(100, 100);
        QPainter painter(&image);
        // Starts at a value no case expects, so (-1, -1) must have been written by the call and
        // not merely left there.
        Point label{7, 7};
        EXPECT_TRUE(DrawTypPolygon(qt, 0x3C, painter, server, c.positions.data(), c.positions.size(), std::nullopt, &label)) << c.what;
        EXPECT_EQ(label, c.label) << c.what << " " << label.x << "," << label.y;
    }
    // Nothing convertible: true, nothing drawn; no style: false.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both positions have one NaN coordinate, on different axes, so neither can be used.
    const TypPosition lost[] = {At(nan, 1), At(2, nan)};
    QImage image = Canvas(10, 10);
    QPainter painter(&image);
    EXPECT_TRUE(DrawTypPolygon(qt, 0x3C, painter, server, lost, 2, std::nullopt, nullptr));
    // After TYP data without it, a type has no style and is not drawn.
    const kvtest::garmin::Bytes empty = kvtest::garmin::TypBuilder{}.Build();
    TypFile file;
    ASSERT_TRUE(file.Attach(empty.data(), empty.size()));
    ASSERT_TRUE(typ.Load(file));
    // Drops the drawing objects made for the styles that were in force before the load.
    qt.Reset();
    EXPECT_FALSE(DrawTypPolygon(qt, 0x2F, painter, server, cases[2].positions.data(), 4, std::nullopt, nullptr));
    // The positions are null though the count is 4, so the missing style has to be noticed before
    // any position is read.
    EXPECT_FALSE(DrawTypPolygon(qt, 0x01, painter, server, nullptr, 4, std::nullopt, nullptr));
}

TEST(TypPrimitivesTest, PolylineRunsAndLabelSegments)
{
    GarminTyp typ;
    TypQt qt(typ);
    PixelServer server(Rect{0, 0, 100, 100});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // First run: a short segment then an unconvertible point; second run long.
    const TypPosition positions[] = {At(10, 10), At(15, 10), At(nan, 0), At(10, 50), At(90, 50)};
    QImage image = Canvas(100, 100);
    // Receive the label's segment: start is the middle of the chosen line segment, and end is one
    // of its two ends.
    Point start, end;
    {
        QPainter painter(&image);
        EXPECT_TRUE(DrawTypPolyline(qt, 0x1F, painter, server, positions, 5, std::nullopt, &start, &end));
    }
    Keep(image, "polyline_runs");
    // The two runs are drawn, but nothing joins them.
    EXPECT_FALSE(IsWhite(image, 12, 10));
    EXPECT_FALSE(IsWhite(image, 50, 50));
    // A line joining (15, 10) to (10, 50) would pass x = 12.5 at y = 30, so this pixel would be
    // coloured if the gap were bridged.
    EXPECT_TRUE(IsWhite(image, 12, 30));
    // The first run's only segment (squared length 25) cannot carry a label.
    EXPECT_EQ(start, (Point{50, 50}));
    // The long segment runs from x = 10 to 90, so the label goes from its middle, (10 + 90) / 2 =
    // 50, to its right end.
    EXPECT_EQ(end, (Point{90, 50}));

    // With a label in the first run, it wins over a longer one later.
    const TypPosition first[] = {At(10, 10), At(30, 10), At(nan, 0), At(10, 50), At(90, 50)};
    QImage other = Canvas(100, 100);
    QPainter painter(&other);
    EXPECT_TRUE(DrawTypPolyline(qt, 0x1F, painter, server, first, 5, std::nullopt, &start, &end));
    // The first run's segment has squared length 400, enough for a label, and its middle is (10 +
    // 30) / 2 = 20. Start and end still held the previous result and must be overwritten.
    EXPECT_EQ(start, (Point{20, 10}));
    EXPECT_EQ(end, (Point{30, 10}));
}

TEST(TypPrimitivesTest, LabelSegmentChoice)
{
    // The right and bottom edges are outside: a point at x = 100 does not count as inside.
    const Rect clip{0, 0, 100, 100};
    struct Case {
        const char* what;
        std::vector<Point> points;
        bool found;
        Point start, end;
    };
    // 7 x 7 + 1 x 1 = 50 is too short, while 7 x 7 + 2 x 2 = 53 is enough. The result runs from
    // the segment's middle to the end with the larger x, whichever way the points are given: {17,
    // 12}, {10, 10} gives the middle (13, 11) with the half dropped, then (17, 12). For a segment
    // half inside, the middle may itself lie outside the clip, as 275 does.
    const Case cases[] = {
        {"squared length 50 is never chosen", {{10, 10}, {17, 11}}, false, {}, {}},
        {"squared length 53", {{17, 12}, {10, 10}}, true, {13, 11}, {17, 12}},
        {"both ends inside beat a longer half-inside one", {{10, 10}, {30, 10}, {300, 10}}, true, {20, 10}, {30, 10}},
        {"half inside when nothing else", {{50, 50}, {500, 50}}, true, {275, 50}, {500, 50}},
        {"vertical: the smaller y second", {{40, 80}, {40, 20}}, true, {40, 50}, {40, 20}},
        {"the right edge is outside", {{-20, 100}, {100, 100}}, false, {}, {}},
        {"one point", {{10, 10}}, false, {}, {}},
    };
    for (const Case& c : cases) {
        // The points are compared only when a segment is found; what they hold otherwise is not
        // tested.
        Point start{-5, -5}, end{-5, -5};
        EXPECT_EQ(FindLabelSegment(clip, c.points.data(), c.points.size(), &start, &end), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.what << " " << start.x << "," << start.y;
            EXPECT_EQ(end, c.end) << c.what;
        }
    }
}

TEST(TypPrimitivesTest, PatternPhaseCarriesAcrossABend)
{
    // A line pattern of 8 on, 8 off (opaque, black on white), 2 rows.
    GarminTypStyle style;
    TypLinePattern pattern;
    // The low bits come first along the line: 0xFF switches pixels 0 to 7 on, the zero byte above
    // it switches 8 to 15 off, and the 32 pixels then repeat.
    pattern.rows = {0x00FF00FF, 0x00FF00FF};
    pattern.foreground = 0x000000;
    pattern.background = 0xFFFF00;
    style.linePattern = pattern;
    GarminTyp typ;
    TypQt qt(typ);
    QImage image = Canvas(60, 60);
    // The first segment is 20 pixels long, so the second starts at pattern pixel 20, not at 0.
    const Point points[] = {{4, 10}, {24, 10}, {24, 50}};
    {
        QPainter painter(&image);
        DrawTypLineRun(qt, painter, Rect{0, 0, 60, 60}, style, points, 3);
    }
    Keep(image, "pattern_bend");
    // Just pure black counts as on; the pattern's background and the untouched canvas both count
    // as off.
    const auto on = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
    // On the downward segment the two pattern rows may lie on either side of x = 24, so three
    // neighbouring columns are tried.
    const auto onAcross = [&](int x, int y) { return on(x - 1, y) || on(x, y) || on(x + 1, y); };
    // First segment: pattern pixels 0-7 on, 8-15 off, 16-19 on.
    EXPECT_TRUE(on(6, 10) || on(6, 9));
    // x = 16 is 12 pixels from the start at x = 4, within the off stretch 8 to 15.
    EXPECT_FALSE(on(16, 10) || on(16, 9));
    // After the bend the pattern goes on at pixel 20: 20-23 on... no: 16-23 on,
    // 24-31 off, so 4 pixels down are off, 12 down on again.
    EXPECT_TRUE(onAcross(24, 12));
    // y = 18 is 8 pixels past the bend, pattern pixel 20 + 8 = 28, which is off. The next check,
    // 16 past the bend, is at 36, or pixel 4 of the repeated pattern, which is on.
    EXPECT_FALSE(onAcross(24, 18));
    EXPECT_TRUE(onAcross(24, 26));
    // A pattern that restarted at the bend would be on at 6 pixels down.
    EXPECT_FALSE(onAcross(24, 16));
}

TEST(TypPrimitivesTest, PensOfTheStyles)
{
    const auto bytes = ReadCompiledTyp();
    TypFile file;
    ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
    GarminTyp typ;
    ASSERT_TRUE(typ.Load(file));
    const GarminTypStyle* highway = typ.FindLineStyle(0x01);
    // Both lines must exist before they are dereferenced below.
    ASSERT_TRUE(highway && highway->inner && highway->border);
    const QPen inner = TypQt::MakePen(*highway->inner);
    const QPen border = TypQt::MakePen(*highway->border);
    EXPECT_EQ(inner.width(), 3);
    EXPECT_EQ(inner.color(), QColor(255, 0, 0));
    EXPECT_EQ(inner.capStyle(), Qt::FlatCap);
    EXPECT_EQ(border.width(), 5);
    EXPECT_EQ(border.color(), QColor(0, 0, 0));
    EXPECT_EQ(border.capStyle(), Qt::FlatCap);
    const QBrush lake = TypQt::MakeBrush(typ.FindPolygonStyle(0x3C)->brush);
    EXPECT_EQ(lake.style(), Qt::SolidPattern);
    EXPECT_EQ(lake.color(), QColor(0, 0, 255));

    // The built-in dashes: 7 x width on and off; dots 1 on, 3 x width off.
    GarminTyp builtIn;
    const QPen railroad = TypQt::MakePen(*builtIn.FindLineStyle(0x14)->inner);
    // Qt counts dash lengths in pen widths, so {7, 7} means seven widths on and seven off whatever
    // the width is.
    EXPECT_EQ(railroad.dashPattern(), (QList<qreal>{7, 7}));
    const QPen pipeline = TypQt::MakePen(*builtIn.FindLineStyle(0x28)->border);
    // In pen widths again: for a pen 3 wide, 1/3 is a single pixel on and 3 is nine pixels off.
    EXPECT_EQ(pipeline.dashPattern(), (QList<qreal>{1.0 / 3, 3}));
    EXPECT_EQ(pipeline.capStyle(), Qt::RoundCap);

    // A highway drawn across: 5 black pixels with the 3 red ones inside.
    TypQt qt(typ);
    QImage image = Canvas(20, 20);
    {
        QPainter painter(&image);
        const Point line[] = {{0, 10}, {20, 10}};
        DrawTypLineRun(qt, painter, Rect{0, 0, 20, 20}, *highway, line, 2);
    }
    Keep(image, "highway");
    // Counts the colours down column 10, halfway along the line and away from its ends. The red
    // line covers the middle 3 of the 5 border pixels, which leaves 5 - 3 = 2 black ones.
    int black = 0, red = 0;
    for (int y = 0; y < 20; ++y) {
        black += image.pixel(10, y) == qRgb(0, 0, 0);
        red += image.pixel(10, y) == qRgb(255, 0, 0);
    }
    EXPECT_EQ(red, 3);
    EXPECT_EQ(black, 2);
}

TEST(TypPrimitivesTest, TransparentPatternBrushLeavesTheBackground)
{
    TypBrush brush;
    brush.kind = TypBrushKind::Pattern;
    brush.colour = 0xFF0000;
    brush.transparent = true;
    // One 32-bit word per row. The low bits are the left pixels, so the 16 set bits cover columns
    // 0 to 15.
    for (std::size_t i = 0; i < 32; ++i)
        brush.pattern[i] = 0x0000FFFF;  // left half set
    QImage image = Canvas(32, 32, Qt::blue);
    {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(TypQt::MakeBrush(brush));
        painter.drawRect(0, 0, 32, 32);
    }
    // Column 3 is under a set bit and takes the brush's colour. Column 20 is under a clear one
    // and, the brush being transparent, must keep the blue ground.
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 3), qRgb(0, 0, 255));
}

TEST(TypPrimitivesTest, ShieldLabels)
{
    GarminTyp typ;
    TypQt qt(typ);
    const QSize size = GetShieldLabelSize(qt, QStringLiteral("A7"));
    // The width agrees only if the label is measured in this same font; the shield then adds 8
    // pixels to the text's width.
    const QFontMetrics metrics(qt.GetFont(18));
    EXPECT_EQ(size.width(), metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("A7")).width() + 8);
    // Four pixels larger than the shield, which is placed at (2, 2), so a margin of 2 stays around
    // it and its corner pixel can be checked for spill.
    QImage image = Canvas(size.width() + 4, size.height() + 4);
    {
        QPainter painter(&image);
        DrawShieldLabel(qt, painter, QStringLiteral("A7"), QRect(QPoint(2, 2), size), TypNoColor);
    }
    Keep(image, "shield");
    // Halfway across, in the shield's second row: the colour expected when TypNoColor is passed.
    EXPECT_EQ(image.pixel(2 + size.width() / 2, 3), qRgb(0x70, 0x70, 0x70));
    EXPECT_TRUE(IsWhite(image, 0, 0));
}

TEST(TypPrimitivesTest, ToleranceLeavesOutCloseVertices)
{
    GarminTyp typ;
    TypQt qt(typ);
    PixelServer server(Rect{0, 0, 100, 100});
    // A detour of (4, 6) from the last drawn vertex lies within a tolerance of 10.
    const TypPosition positions[] = {At(10, 50), At(14, 56), At(60, 50)};
    for (bool skip : {false, true}) {
        QImage image = Canvas(100, 100);
        {
            QPainter painter(&image);
            // The tolerance is in position units, one value for each axis; without a value no
            // vertex is left out.
            const std::optional<TypPosition> tolerance = skip ? std::optional<TypPosition>(TypPosition{10, 10}) : std::nullopt;
            EXPECT_TRUE(DrawTypPolyline(qt, 0x1F, painter, server, positions, 3, tolerance, nullptr, nullptr));
        }
        // With the tolerance, the line runs straight from (10, 50) to (60, 50) and never comes
        // near this pixel; without it, the vertex is drawn.
        EXPECT_EQ(IsWhite(image, 14, 56), skip) << skip;
        // The far end must be reached either way: leaving out a vertex may not shorten the line.
        EXPECT_FALSE(IsWhite(image, 58, 50)) << skip;
    }
}

TEST(TypPrimitivesTest, FontsMeasureTheSampleText)
{
    GarminTyp typ;
    // Must come before the extents are asked for, as these are to be measured with Qt's fonts.
    TypQt::InstallMeasurer(typ);
    const GarminTyp::Extent large = typ.GetSampleExtent(0);
    const GarminTyp::Extent small = typ.GetSampleExtent(10);
    EXPECT_GT(large.width, small.width);
    EXPECT_GE(large.height, 18);
    EXPECT_GE(small.height, 8);
    // The measurer is not installed again, yet the extent asked for next must already follow the
    // new scale.
    ASSERT_TRUE(typ.SetFontScale(2.0));
    EXPECT_GT(typ.GetSampleExtent(10).width, small.width);
    // Made after the scale was set, so the pixel size of 16 checked next is the one at scale 2.
    TypQt qt(typ);
    EXPECT_EQ(qt.GetFont(10).pixelSize(), 16);
    EXPECT_TRUE(qt.GetFont(0).bold());
    EXPECT_FALSE(qt.GetFont(11).bold());
}

TEST(TypPrimitivesTest, DrawingObjectsFollowNewStyles)
{
    GarminTyp typ;
    TypQt qt(typ);
    // The same typ and qt serve all three passes. From the second on, qt has already made a brush
    // for this type in the previous colour, and returning that one would fail the check.
    for (std::uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        kvtest::garmin::TypBuilder builder;
        kvtest::garmin::Bytes polygon{0x06};
        kvtest::garmin::PutColor(polygon, colour);
        builder.sections[2].push_back({kvtest::garmin::TypeWord(0x3C), polygon});
        const kvtest::garmin::Bytes bytes = builder.Build();
        TypFile file;
        ASSERT_TRUE(file.Attach(bytes.data(), bytes.size()));
        ASSERT_TRUE(typ.Load(file));
        // No Reset: the brush is made again for the new style, wherever it lives.
        EXPECT_EQ(qt.GetBrush(*typ.FindPolygonStyle(0x3C)).color(), TypQt::Colour(colour));
    }
}

// Lines and areas just beside the picture are left out only when none of
// their pixels (wide pens, round caps and joins) would reach into it: the
// picture is the same as one replayed from a recording of every shape.
TEST(TypPrimitivesTest, ShapesBesideThePictureAreLeftOutOnlyWhenTheyStayOut)
{
    GarminTyp typ;
    TypQt qt(typ);
    constexpr int size = 40;
    // Plays the recording onto a fresh canvas, which gives the reference picture.
    const auto replayed = [](const QPicture& recording) {
        QImage image = Canvas(size, size);
        QPainter painter(&image);
        painter.drawPicture(0, 0, recording);
        return image;
    };
    const std::uint64_t lines[] = {0x01, 0x02, 0x06, 0x14, 0x16, 0x28};
    for (const std::uint64_t type : lines) {
        const GarminTypStyle* style = typ.FindLineStyle(type);
        ASSERT_TRUE(style);
        // Here a negative offset is outside: at -12 the left bend's vertices are at x = -12 and
        // -15, and at 2 they are at 2 and -1. The range thus goes from well outside to partly
        // inside, past the reach of the wide pens.
        for (int offset = -12; offset <= 2; ++offset) {
            SCOPED_TRACE(std::to_string(type) + " at " + std::to_string(offset));
            // Bends beside each edge, their vertices offset pixels beyond it.
            const Point left[] = {{offset, 5}, {offset - 3, 20}, {offset, 35}};
            const Point top[] = {{5, offset}, {20, offset - 3}, {35, offset}};
            // Mirrors the left bend, x becoming size - 1 - x: offset -1 puts the outer vertices at
            // 40, the first column outside, and the middle one at 43.
            const Point right[] = {{size - 1 - offset, 5}, {size + 2 - offset, 20}, {size - 1 - offset, 35}};
            const Point bottom[] = {{5, size - 1 - offset}, {20, size + 2 - offset}, {35, size - 1 - offset}};
            QImage picture = Canvas(size, size);
            QPicture recording;
            {
                QPainter painter(&picture);
                QPainter recorder(&recording);
                // The four bends go to the picture and to the recording in the same order, so any
                // overlaps come out alike.
                for (const Point* run : {left, top, right, bottom}) {
                    DrawTypLineRun(qt, painter, Rect{0, 0, size, size}, *style, run, 3);
                    DrawTypLineRun(qt, recorder, Rect{0, 0, size, size}, *style, run, 3);
                }
            }
            ASSERT_EQ(picture, replayed(recording));
        }
    }
    // A square area beside each edge, one pixel in or out.
    PixelServer server(Rect{0, 0, size, size});
    for (int offset = -2; offset <= 2; ++offset) {
        SCOPED_TRACE(offset);
        // The sign is the other way round from the lines above: offset 1 puts the left square at x
        // = -11 to -1, outside, and offset -1 puts it at -9 to 1, one pixel in. The right and
        // bottom squares do the same from size, starting at 41 and at 39.
        const double near = -offset, far = -offset - 10;
        const double nearEnd = size + offset, farEnd = size + offset + 10;
        const std::vector<std::vector<TypPosition>> squares = {
            {At(far, 5), At(near, 5), At(near, 15), At(far, 15)},
            {At(5, far), At(15, far), At(15, near), At(5, near)},
            {At(nearEnd, 5), At(farEnd, 5), At(farEnd, 15), At(nearEnd, 15)},
            {At(5, nearEnd), At(15, nearEnd), At(15, farEnd), At(5, farEnd)},
        };
        QImage picture = Canvas(size, size);
        QPicture recording;
        {
            QPainter painter(&picture);
            QPainter recorder(&recording);
            for (const auto& square : squares) {
                DrawTypPolygon(qt, 0x3C, painter, server, square.data(), square.size(), std::nullopt, nullptr);
                DrawTypPolygon(qt, 0x3C, recorder, server, square.data(), square.size(), std::nullopt, nullptr);
            }
        }
        // Both painters ended with the inner block, so the recording is complete before it is
        // played.
        ASSERT_EQ(picture, replayed(recording));
    }
}
