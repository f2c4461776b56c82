// The world-map control: picking outlines (cycling where they overlap, the
// drag rule), zooming around the cursor, panning, keys and the view-state
// text. The control is 600 x 400 over the default world map; the outlines
// are squares in degrees. Zoom factors start on the grid of tenths of a
// decade, where one step is exactly 10^(1/10).

#include "mapview/core/Sheetline.h"
#include "mapview/widget/WorldMapCtrl.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A closed outline through the (latitude, longitude) vertices.
class TestSheetline : public Sheetline {
public:
    TestSheetline(std::string name, std::vector<std::pair<double, double>> vertices)
        : m_name(std::move(name)), m_vertices(std::move(vertices))
    {
    }
    // The bounds come longitude first, but the vertices store latitude first, so the arguments
    // cross over on the way in. Square("B", 10, 30, -10, 10) yields (-10, 10), (10, 10), (10, 30),
    // (-10, 30). The first corner is not repeated at the end.
    static TestSheetline Square(std::string name, double lonMin, double lonMax, double latMin, double latMax)
    {
        return TestSheetline(std::move(name), {{latMin, lonMin}, {latMax, lonMin}, {latMax, lonMax}, {latMin, lonMax}});
    }
    std::size_t GetVertexCount() const override { return m_vertices.size(); }
    // Both pointers must be valid. An index past the end returns false and leaves them unwritten.
    bool GetVertex(std::size_t index, double* latitude, double* longitude) const override
    {
        if (index >= m_vertices.size())
            return false;
        *latitude = m_vertices[index].first;
        *longitude = m_vertices[index].second;
        return true;
    }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::pair<double, double>> m_vertices;
};

// The cast is unchecked, so it holds only while every outline handed to the control is a
// TestSheetline. Null, meaning nothing selected or nothing hit, becomes "none".
std::string NameOf(const Sheetline* sheetline)
{
    return sheetline == nullptr ? "none" : static_cast<const TestSheetline*>(sheetline)->Name();
}

class WorldMapCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctrl.resize(600, 400);
        ctrl.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
        // Plays the parent's part: each proposal is recorded as "selected>picked" before the
        // selection changes, and the picked outline is selected only while accept is true. A null
        // pick goes the same way and clears the selection.
        QObject::connect(&ctrl, &CWorldMapCtrl::SheetlinePicked, [this](Sheetline* selected, Sheetline* picked) {
            proposals.push_back(NameOf(selected) + ">" + NameOf(picked));
            if (accept)
                ctrl.SelectSheetline(picked);
        });
        // A, B and C all pass through 10 E 5 N: A's east edge, B's and C's west edge.
        for (TestSheetline* sheetline : {&a, &b, &c})
            ctrl.AddSheetline(sheetline);
    }

    // Longitude comes first here, the reverse of the vertex order. The check is the non-fatal kind
    // because a fatal one cannot be used in a function that returns a value.
    QPoint PixelOf(double longitude, double latitude) const
    {
        Point pixel;
        EXPECT_TRUE(ctrl.GetMapServer()->GeoToPixelPt(longitude, latitude, &pixel, true));
        return {pixel.x, pixel.y};
    }

    // A move event is sent only if the release point differs from the press point, so a plain
    // click consists of press and release alone.
    void Click(const QPoint& at, const QPoint& release)
    {
        QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, at);
        if (release != at)
            QTest::mouseMove(&ctrl, release);
        QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, release);
    }

    TestSheetline a = TestSheetline::Square("A", -10.0, 10.0, -10.0, 10.0);
    TestSheetline b = TestSheetline::Square("B", 10.0, 30.0, -10.0, 10.0);
    TestSheetline c = TestSheetline::Square("C", 10.0, 30.0, 0.0, 20.0);
    // Declared after the outlines, so it is destroyed before them. The control keeps plain
    // pointers to them, which must stay valid as long as it lives.
    CWorldMapCtrl ctrl;
    std::vector<std::string> proposals;
    bool accept = true;
};

TEST_F(WorldMapCtrlTest, ClicksWhereOutlinesOverlapProposeTheOneAfterTheSelected)
{
    ctrl.SelectSheetline(&a);
    const QPoint common = PixelOf(10.0, 5.0);
    // The point lies on an edge of all three squares. With A selected the first click proposes B,
    // the handler selects B, the next click proposes C, and the third wraps round to A, which is
    // again the start the refused proposal below relies on.
    for (int i = 0; i < 3; ++i)
        Click(common, common);
    EXPECT_EQ(proposals, (std::vector<std::string>{"A>B", "B>C", "C>A"}));
    EXPECT_EQ(ctrl.GetSelectedSheetline(), &a);

    // Only the parent selects: a refused proposal leaves the selection.
    accept = false;
    Click(common, common);
    EXPECT_EQ(proposals.back(), "A>B");
    EXPECT_EQ(ctrl.GetSelectedSheetline(), &a);

    // Where only A lies, with A selected, there is nothing new to propose.
    proposals.clear();
    // B and C begin at 10 E, so A's edge at 10 W is hit alone.
    const QPoint westEdge = PixelOf(-10.0, 0.0);
    Click(westEdge, westEdge);
    EXPECT_TRUE(proposals.empty());
}

TEST_F(WorldMapCtrlTest, AClickOnEmptyMapProposesNone)
{
    ctrl.SelectSheetline(&b);
    // The squares span 10 W to 30 E and 10 S to 20 N, so this point is far from every edge.
    const QPoint empty = PixelOf(-60.0, 40.0);
    Click(empty, empty);
    EXPECT_EQ(proposals, std::vector<std::string>{"B>none"});
    EXPECT_EQ(ctrl.GetSelectedSheetline(), nullptr);

    // Nothing selected and nothing hit: no proposal.
    Click(empty, empty);
    // The count still includes the proposal from the first click; a second one would make it 2.
    EXPECT_EQ(proposals.size(), 1u);
}

TEST_F(WorldMapCtrlTest, APressThatMovesFourPixelsIsADragAndPicksNothing)
{
    const struct {
        int dx;
        int dy;
        // The limit applies to each axis, not to the distance: (3, -3) is about 4.2 pixels long
        // and still picks, while (4, 0) does not.
        bool picks;
    } cases[] = {
        {3, 0, true},   {0, 3, true},   {-3, -3, true}, {3, -3, true},
        {4, 0, false},  {0, 4, false},  {-4, 0, false}, {0, -4, false}, {4, 4, false},
    };
    const QPoint common = PixelOf(10.0, 5.0);
    // Each row that picks leaves B selected through the handler. Without selecting A anew and
    // emptying the list, the next picking row would propose "B>C".
    for (const auto& move : cases) {
        SCOPED_TRACE(testing::Message() << move.dx << "," << move.dy);
        // A drag neither picks nor clears the selection.
        ctrl.SelectSheetline(&a);
        proposals.clear();
        Click(common, common + QPoint(move.dx, move.dy));
        EXPECT_EQ(proposals, move.picks ? std::vector<std::string>{"A>B"} : std::vector<std::string>{});
    }

    // The same on empty map: no proposal to clear the selection.
    ctrl.SelectSheetline(&a);
    proposals.clear();
    const QPoint empty = PixelOf(-60.0, 40.0);
    Click(empty, empty + QPoint(0, 6));
    EXPECT_TRUE(proposals.empty());

    // Moving away and back still counts as a drag.
    ctrl.SelectSheetline(&a);
    proposals.clear();
    QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, common);
    // Press and release share one point in this case, so only the move between them can reveal the
    // drag.
    QTest::mouseMove(&ctrl, common + QPoint(10, 0));
    QTest::mouseMove(&ctrl, common);
    QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, common);
    EXPECT_TRUE(proposals.empty());

    // Losing the focus during the press (another window took the input)
    // cancels it.
    QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, common);
    // Without the focus, clearFocus would cause no focus loss and the check below would prove
    // nothing about cancelling.
    ASSERT_TRUE(ctrl.hasFocus());
    ctrl.clearFocus();
    // This release is at the press point, so an uncancelled press would end as a click and propose
    // "A>B".
    QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, common);
    EXPECT_TRUE(proposals.empty());
}

TEST_F(WorldMapCtrlTest, AWheelNotchZoomsOneStepAroundTheCursor)
{
    ProjMapServer& server = *ctrl.GetMapServer();
    const struct {
        // In the wheel event's eighths of a degree: 120 is one notch of 15 degrees, 240 two
        // notches in a single event.
        int delta;
        // Zooming in shrinks it: about 0.794 for one notch, 0.631 for two, and 1.259 for one notch
        // out.
        double ratio; // of the metres a pixel shows
    } notches[] = {{120, std::pow(10.0, -0.1)}, {-120, std::pow(10.0, 0.1)}, {240, std::pow(10.0, -0.2)}};
    // Well off the centre at (300, 200), so a zoom around the centre would shift the point under
    // the cursor and fail.
    const QPoint cursor(451, 97);
    for (const auto& notch : notches) {
        SCOPED_TRACE(notch.delta);
        // Scale and centre are set again for each row, so no row starts from the zoom the previous
        // one left.
        ASSERT_TRUE(server.SetScale(50000000, std::pow(10.0, 0.5)));
        ASSERT_TRUE(server.SetCenter(20.0, 10.0));
        double lon = 0.0;
        double lat = 0.0;
        ASSERT_TRUE(server.PixelToGeo(cursor.x(), cursor.y(), &lon, &lat, true));
        // Only the product of scale and zoom factor is compared, so the check does not depend on
        // how a step is shared between the two.
        const double before = server.GetScale() * server.GetZoomFactor();

        // The pixel delta is left empty, so the angle delta alone carries the rotation.
        QWheelEvent wheel(QPointF(cursor), QPointF(ctrl.mapToGlobal(cursor)), QPoint(), QPoint(0, notch.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&ctrl, &wheel);

        EXPECT_NEAR(server.GetScale() * server.GetZoomFactor() / before, notch.ratio, 1e-9);
        double x = 0.0;
        double y = 0.0;
        // The place that lay under the cursor before the zoom must still project to the same
        // pixel, within one pixel.
        ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, true));
        EXPECT_NEAR(x, cursor.x(), 1.0);
        EXPECT_NEAR(y, cursor.y(), 1.0);
    }
}

TEST_F(WorldMapCtrlTest, TheMiddleButtonDragsTheMapAlongAndTheLeftActionBlocksIt)
{
    ProjMapServer& server = *ctrl.GetMapServer();
    const QPoint from(200, 150);
    const QPoint to(320, 230);
    double lon = 0.0;
    double lat = 0.0;
    // The place under the press is remembered; after the drag it must lie under the release point,
    // 120 pixels right and 80 down.
    ASSERT_TRUE(server.PixelToGeo(from.x(), from.y(), &lon, &lat, true));
    QTest::mousePress(&ctrl, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(&ctrl, QPoint(250, 160));
    EXPECT_EQ(ctrl.cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(&ctrl, to);
    QTest::mouseRelease(&ctrl, Qt::MiddleButton, Qt::NoModifier, to);
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(server.GeoToPixel(lon, lat, &x, &y, true));
    EXPECT_NEAR(x, to.x(), 1.0);
    EXPECT_NEAR(y, to.y(), 1.0);
    EXPECT_EQ(ctrl.cursor().shape(), Qt::ArrowCursor);

    // While the left button's action runs the middle button pans nothing.
    double centreLon = 0.0;
    double centreLat = 0.0;
    ASSERT_TRUE(server.GetCenter(&centreLon, &centreLat));
    QTest::mousePress(&ctrl, Qt::LeftButton, Qt::NoModifier, from);
    // The left button is already down, so this press and the following move must leave the centre
    // as it was instead of shifting it by 120 by 80 pixels.
    QTest::mousePress(&ctrl, Qt::MiddleButton, Qt::NoModifier, from);
    QTest::mouseMove(&ctrl, to);
    QTest::mouseRelease(&ctrl, Qt::MiddleButton, Qt::NoModifier, to);
    QTest::mouseRelease(&ctrl, Qt::LeftButton, Qt::NoModifier, to);
    double afterLon = 0.0;
    double afterLat = 0.0;
    ASSERT_TRUE(server.GetCenter(&afterLon, &afterLat));
    EXPECT_DOUBLE_EQ(afterLon, centreLon);
    EXPECT_DOUBLE_EQ(afterLat, centreLat);
}

TEST_F(WorldMapCtrlTest, KeysScrollByFiftyPixelsOrEightyPercentAndZoomByOneStep)
{
    ProjMapServer& server = *ctrl.GetMapServer();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Scrolling left shows what lies to the west, so the old centre moves right and dx is
        // positive. The Control and page steps are 80 percent of the control: 480 of 600 across,
        // 320 of 400 down. The last two combinations must scroll nothing.
        int dx; // how far the old centre moves on the screen
        int dy;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 50, 0},     {Qt::Key_Right, Qt::NoModifier, -50, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, 50},       {Qt::Key_Down, Qt::NoModifier, 0, -50},
        {Qt::Key_Left, Qt::ControlModifier, 480, 0}, {Qt::Key_Down, Qt::ControlModifier, 0, -320},
        {Qt::Key_Right, Qt::ControlModifier, -480, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 320},  {Qt::Key_PageDown, Qt::NoModifier, 0, -320},
        {Qt::Key_Left, Qt::ShiftModifier, 0, 0},   {Qt::Key_PageUp, Qt::ControlModifier, 0, 0},
    };
    ctrl.setFocus();
    for (const auto& press : cases) {
        SCOPED_TRACE(testing::Message() << press.key << " " << press.modifiers.toInt());
        ASSERT_TRUE(server.SetScale(5000000, 3.0));
        ASSERT_TRUE(server.SetCenter(0.0, 0.0));
        QTest::keyClick(&ctrl, press.key, press.modifiers);
        double x = 0.0;
        double y = 0.0;
        ASSERT_TRUE(server.GeoToPixel(0.0, 0.0, &x, &y, true));
        // The centre starts at (300, 200). After Control and Left it is expected at x = 780,
        // beyond the control's edge, so the projection must also work for points outside it.
        EXPECT_NEAR(x, 300 + press.dx, 1.0);
        EXPECT_NEAR(y, 200 + press.dy, 1.0);
    }

    // From 1:5,000,000 x 10^0.5, one tenth of a decade each.
    ASSERT_TRUE(server.SetScale(5000000, std::pow(10.0, 0.5)));
    QTest::keyClick(&ctrl, Qt::Key_Plus);
    EXPECT_NEAR(server.GetScale() * server.GetZoomFactor(), 5e6 * std::pow(10.0, 0.4), 1.0);
    QTest::keyClick(&ctrl, Qt::Key_Minus);
    // The first minus undoes the plus and returns to 10^0.5; the second reaches 10^0.6.
    QTest::keyClick(&ctrl, Qt::Key_Minus);
    EXPECT_NEAR(server.GetScale() * server.GetZoomFactor(), 5e6 * std::pow(10.0, 0.6), 1.0);
}

TEST_F(WorldMapCtrlTest, ViewStateRoundTripsInEveryLocale)
{
    ProjMapServer& server = *ctrl.GetMapServer();
    ASSERT_TRUE(server.SetScale(50000000, 2.5));
    ASSERT_TRUE(server.SetCenter(-12.345678, 47.25));
    // Copied into a string because later setlocale calls may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // German writes a decimal comma, which would clash with the commas between the fields if the
    // text followed the locale.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (std::setlocale(LC_NUMERIC, locale) == nullptr)
            continue; // not installed
        const QString text = ctrl.GetViewState();
        // Latitude comes before longitude here, the reverse of SetCenter. The centre has no more
        // than six decimals, so the text loses none of it.
        EXPECT_EQ(text, "47.250000,-12.345678,50000000,2.500000,0");
        CWorldMapCtrl other;
        other.resize(600, 400);
        ASSERT_TRUE(other.SetViewState(text));
        EXPECT_EQ(other.GetViewState(), text);
        double lon = 0.0;
        double lat = 0.0;
        ASSERT_TRUE(other.GetMapServer()->GetCenter(&lon, &lat));
        EXPECT_NEAR(lon, -12.345678, 1e-9);
        EXPECT_NEAR(lat, 47.25, 1e-9);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(WorldMapCtrlTest, AMalformedViewStateIsRefusedAndTheViewKept)
{
    const QString before = ctrl.GetViewState();
    ASSERT_FALSE(before.isEmpty());
    // In turn: no text, a field too few, decimal commas with semicolons, a field that is no
    // number, not-a-number, infinity, and a scale too large for 32 bits.
    for (const char* text : {"", "47.25,-12.5,50000000,2.5", "47,25;-12,5;50000000;2,5;0", "47.25,x,50000000,2.5,0",
                             "nan,0,50000000,2.5,0", "47.25,-12.5,50000000,inf,0", "47.25,-12.5,99999999999999,2.5,0"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ctrl.SetViewState(QString::fromLatin1(text)));
        // Several of these texts begin with valid fields, so this also shows that none of them is
        // applied before the rest is checked.
        EXPECT_EQ(ctrl.GetViewState(), before);
    }
}

TEST_F(WorldMapCtrlTest, RemovingTheSelectedOutlineClearsTheSelection)
{
    ctrl.SelectSheetline(&b);
    EXPECT_TRUE(ctrl.RemoveSheetline(&b));
    EXPECT_EQ(ctrl.GetSelectedSheetline(), nullptr);
    // The outline is no longer listed, so a second removal reports false.
    EXPECT_FALSE(ctrl.RemoveSheetline(&b));
    EXPECT_EQ(ctrl.GetSheetlines(), (std::vector<Sheetline*>{&a, &c}));
    // Selecting an outline not listed adds it; a second add changes nothing.
    ctrl.SelectSheetline(&b);
    ctrl.AddSheetline(&b);
    ctrl.AddSheetline(nullptr);
    // B comes last because its removal gave up its old place and selecting it appended it again.
    // The null added above leaves no entry.
    EXPECT_EQ(ctrl.GetSheetlines(), (std::vector<Sheetline*>{&a, &c, &b}));
}

} // namespace

namespace {

// A page zooms its preview before the page is first shown, when the control
// has its size but has not had its resize event yet.
TEST(WorldMapCtrlZoom, ZoomToOutlinesFitsTheWorldIntoAControlNotShownYet)
{
    CWorldMapCtrl ctrl;
    ctrl.setFixedSize(400, 200);
    ASSERT_FALSE(ctrl.isVisible());
    ctrl.ZoomToOutlines();
    ProjMapServer& server = *ctrl.GetMapServer();
    // The map server must already have the control's width, although no resize event has delivered
    // it.
    EXPECT_EQ(server.GetClientRect().Width(), 400);
    // Drawn without a target, only so that the extent read next is that of the current view.
    ASSERT_TRUE(server.Draw(nullptr, nullptr));
    const Rect& drawn = server.GetDrawnExtent();
    EXPECT_GE(drawn.left, 0);
    EXPECT_LE(drawn.right, 400);
    EXPECT_GE(drawn.top, 0);
    EXPECT_LE(drawn.bottom, 200);
    // The bounds above would also pass for a tiny map. The larger of the two shares must exceed
    // 0.8, that is more than 320 of 400 pixels across or 160 of 200 down.
    EXPECT_GT(std::max(drawn.Width() / 400.0, drawn.Height() / 200.0), 0.8);
}

} // namespace
