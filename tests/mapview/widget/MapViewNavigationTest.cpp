// Wheel, keys and the navigation operations of the map view over the default
// world map (scale 1:50,000,000, zoom factor 3: 50 km a pixel), client
// 1000 x 500. Positions are longitude first.

#include "support/mapview/draw/PictureOutput.h"

#include "mapview/core/MapZoom.h"
#include "mapview/draw/OutlineResources.h"
#include "mapview/widget/MapView.h"

#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives a shown map view with synthetic wheel, key and mouse events and checks the scale, zoom
// factor and centre they leave on its server. The fixture asserts one known starting state, so
// expected values follow from pixel arithmetic: metres per pixel are scale times factor over 3000,
// and a larger factor shows more ground. Helpers convert between pixels and positions through the
// same server the events act on, so a test can fix a position first, send input, then ask where
// that position went.
constexpr double DegreesPer50Px = 22.457882; // 2,500 km of the equator

// Counts paint events and still passes them to the base class, so the view draws as usual while a
// test can tell whether input caused a repaint.
class CountingView : public CMapView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CMapView::paintEvent(event);
    }
};

// Writes each menu request down as text, because a null point, recorded as "keyboard", has no
// coordinates to store.
class MenuHost : public IMapViewHost {
public:
    std::vector<std::string> menus;

    void OnContextMenu(const Point* point) override
    {
        menus.push_back(point ? std::to_string(point->x) + "," + std::to_string(point->y) : "keyboard");
    }
};

class WorldNavigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetHost(&host);
        view.resize(1000, 500);
        view.show();
        // The size checks below need a window that is really on screen. A failed assertion in
        // SetUp keeps the test body from running, so no test computes with a wrong start state.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(server().GetClientRect(), (Rect{0, 0, 1000, 500}));
        ASSERT_EQ(server().GetScale(), 50000000);
        ASSERT_EQ(server().GetZoomFactor(), 3.0);
    }

    ProjMapServer& server() { return view.GetDefaultServer(); }

    GeoPos Centre()
    {
        GeoPos c;
        view.GetMapServer()->GetCenter(&c.longitude, &c.latitude);
        return c;
    }

    // EXPECT is used because gtest's ASSERT macros need a function returning void. The pixel may
    // lie outside the client area, as (1010, 250) does in the scrolling test.
    GeoPos At(int x, int y)
    {
        GeoPos p;
        EXPECT_TRUE(server().PixelToGeo(x, y, &p.longitude, &p.latitude, true));
        return p;
    }

    Point PixelOf(const GeoPos& p)
    {
        Point pixel{-1, -1};
        EXPECT_TRUE(server().GeoToPixelPt(p.longitude, p.latitude, &pixel, true));
        return pixel;
    }

    // A wheel turn at a client point, as the window system delivers it.
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The pixel delta stays empty and the turn goes in as an angle delta, where 120 is one
        // notch of a usual wheel.
        QWheelEvent event(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(), QPoint(0, delta), buttons, modifiers,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, so the state can be checked right after the call.
        QApplication::sendEvent(&view, &event);
    }

    // Declared before the view, so it is destroyed after it and the view's host pointer stays
    // valid for the view's whole life.
    MenuHost host;
    CountingView view;
};

TEST_F(WorldNavigation, WheelNotchZoomsAroundTheCursor)
{
    // 200 pixels right of the centre is four times 22.457882 degrees, and 50 pixels down is one
    // such step south.
    const GeoPos before = At(700, 300);
    EXPECT_NEAR(before.longitude, 89.831528, 1e-6);
    EXPECT_NEAR(before.latitude, -DegreesPer50Px, 1e-6);

    Wheel(QPoint(700, 300), 120);
    // A step goes to the next lower tenth of the base-ten logarithm: log10(3) is about 0.477, so
    // the first step lands on 10^0.4 = 2.511886 and not on 3 / 10^0.1.
    EXPECT_NEAR(server().GetZoomFactor(), 2.511886, 1e-6);
    // The position under the cursor stays put, so the centre moves towards it by 1 - 2.511886 / 3,
    // about 0.1627 of the distance: 89.831528 * 0.1627 gives 14.616.
    EXPECT_NEAR(Centre().longitude, 14.615996, 1e-5);
    EXPECT_NEAR(Centre().latitude, -3.653999, 1e-5);
    Point p;
    // Pixels are whole numbers, so the position may come back one pixel off.
    ASSERT_TRUE(server().GeoToPixelPt(before.longitude, before.latitude, &p, false));
    EXPECT_LE(std::abs(p.x - 700), 1);
    EXPECT_LE(std::abs(p.y - 300), 1);
}

TEST_F(WorldNavigation, TouchPadDeltasAreSummedToANotch)
{
    for (int i = 0; i < 3; ++i) {
        Wheel(QPoint(700, 300), 30);
        // 30, 60 and 90 stay short of 120; the fourth event completes the notch and must give
        // exactly the result of a single full turn.
        EXPECT_EQ(server().GetZoomFactor(), 3.0) << "zoomed after " << (i + 1) * 30;
    }
    Wheel(QPoint(700, 300), 30);
    EXPECT_NEAR(server().GetZoomFactor(), 2.511886, 1e-6);
    EXPECT_NEAR(Centre().longitude, 14.615996, 1e-5);
    EXPECT_NEAR(Centre().latitude, -3.653999, 1e-5);
}

TEST_F(WorldNavigation, WheelWithCtrlOrTheRightButtonStepsTheScale)
{
    Wheel(QPoint(500, 250), 120, Qt::ControlModifier);
    // A scale step also sets the factor to 1, so the step back below ends at 1:50,000,000 with
    // factor 1 and not with the initial 3.
    EXPECT_EQ(server().GetScale(), 10000000);
    EXPECT_EQ(server().GetZoomFactor(), 1.0);

    // Right button held: a scale step, and its release opens no menu.
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(500, 250));
    ASSERT_TRUE(view.IsActionRunning());
    Wheel(QPoint(500, 250), -120, Qt::NoModifier, Qt::RightButton);
    // The wheel ends the action the press began, which is why the later release finds nothing to
    // finish and asks for no menu.
    EXPECT_FALSE(view.IsActionRunning());
    EXPECT_EQ(server().GetScale(), 50000000);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(500, 250));
    EXPECT_TRUE(host.menus.empty());

    // Middle button held: the wheel does nothing.
    Wheel(QPoint(500, 250), 120, Qt::NoModifier, Qt::MiddleButton);
    EXPECT_EQ(server().GetScale(), 50000000);
    EXPECT_EQ(server().GetZoomFactor(), 1.0);
}

TEST_F(WorldNavigation, WheelInScrollModeScrollsAndZoomsWithCtrl)
{
    view.SetMoveZoomMode(1);
    // In this mode the delta counts as pixels: -50 moves the centre 50 pixels south without
    // waiting for a full notch.
    Wheel(QPoint(500, 250), -50);
    EXPECT_NEAR(Centre().latitude, -DegreesPer50Px, 1e-6);
    EXPECT_EQ(server().GetZoomFactor(), 3.0);
    Wheel(QPoint(500, 250), 120, Qt::ControlModifier);
    EXPECT_NEAR(server().GetZoomFactor(), 2.511886, 1e-6);
}

TEST_F(WorldNavigation, MiddleDragPansAndZoomRectangleZooms)
{
    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(500, 250));
    // The press switches to Move only for the drag; the release must restore Select. The map
    // follows the mouse, so 100 pixels to the left move the centre 100 pixels east.
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeMove);
    QTest::mouseMove(&view, QPoint(450, 250));
    QTest::mouseMove(&view, QPoint(400, 250));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(400, 250));
    EXPECT_NEAR(Centre().longitude, 2 * DegreesPer50Px, 1e-6);
    EXPECT_NEAR(Centre().latitude, 0.0, 1e-9);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeSelect);
    EXPECT_FALSE(view.IsActionRunning());

    // In Move mode the middle button zooms a rectangle; 5 x 5 pixels do nothing.
    view.EnterMode(CMapView::ModeMove);
    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(450, 225));
    QTest::mouseMove(&view, QPoint(455, 230));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(455, 230));
    EXPECT_EQ(server().GetScale(), 50000000);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeMove);

    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(450, 225));
    QTest::mouseMove(&view, QPoint(500, 250));
    QTest::mouseMove(&view, QPoint(550, 275));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(550, 275));
    // The rectangle is 100 x 50 pixels, 5,000 x 2,500 km at 50 km a pixel. Filling 1000 x 500
    // takes 5 km a pixel, and 2,000,000 * 7.5 / 3000 is 5,000 m.
    EXPECT_EQ(server().GetScale(), 2000000);
    EXPECT_NEAR(server().GetZoomFactor(), 7.5, 1e-9);
    EXPECT_EQ(view.GetToolMode(), CMapView::ModeMove);
}

TEST_F(WorldNavigation, ArrowKeysScrollAndOppositeKeysCancel)
{
    view.setFocus();
    QTest::keyPress(&view, Qt::Key_Left);
    EXPECT_NEAR(Centre().longitude, -DegreesPer50Px, 1e-6);
    // Up pressed while Left is still held: both directions at once.
    QTest::keyPress(&view, Qt::Key_Up);
    // The second press moves west again as well as north, since Left was not released; hence two
    // steps of longitude but one of latitude.
    EXPECT_NEAR(Centre().longitude, -2 * DegreesPer50Px, 1e-6);
    EXPECT_NEAR(Centre().latitude, DegreesPer50Px, 1e-6);
    QTest::keyRelease(&view, Qt::Key_Up);
    QTest::keyRelease(&view, Qt::Key_Left);

    const GeoPos before = Centre();
    QTest::keyPress(&view, Qt::Key_Left);
    QTest::keyPress(&view, Qt::Key_Right); // Left still held: no move
    QTest::keyRelease(&view, Qt::Key_Right);
    QTest::keyRelease(&view, Qt::Key_Left);
    // Only the first press of Left counts: one step west, although two keys were pressed.
    EXPECT_NEAR(Centre().longitude, before.longitude - DegreesPer50Px, 1e-6);

    // Ctrl+Right: 80 % of the width; Page Down 80 % of the height (at a scale
    // where that stays inside the world).
    ASSERT_TRUE(server().SetScale(10000000, 1.0));
    const GeoPos east = At(900, 250);
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
    // 80 % of 1000 is 800 pixels, so what was at x = 900 ends at 100; Page Down moves 400 of 500,
    // from 450 to 50.
    EXPECT_EQ(PixelOf(east).x, 100);
    const GeoPos south = At(500, 450);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(PixelOf(south).y, 50);
}

TEST_F(WorldNavigation, ZoomStepsStopAtTheLargestFactorWithoutPainting)
{
    ASSERT_TRUE(server().SetScale(50000000, 100.0));
    ASSERT_EQ(server().GetZoomFactor(), 100.0);
    // Pending paints from the scale change are handled before the count is taken, or they would be
    // charged to the refused zoom steps.
    QApplication::processEvents();
    const int paints = view.paints;
    // The direct call, the key and the wheel all try to step out from the limit, and none may
    // repaint.
    EXPECT_FALSE(ZoomBySteps(server(), 1, nullptr));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Minus);
    Wheel(QPoint(700, 300), -120);
    QApplication::processEvents();
    EXPECT_EQ(server().GetZoomFactor(), 100.0);
    EXPECT_EQ(view.paints, paints);

    // Plus: one step in, around the centre.
    const GeoPos centre = Centre();
    QTest::keyClick(&view, Qt::Key_Plus);
    EXPECT_NEAR(server().GetZoomFactor(), std::pow(10.0, 1.9), 1e-9);
    EXPECT_EQ(Centre().longitude, centre.longitude);
}

TEST_F(WorldNavigation, ShowPositionScrollsTheMarginPastTheEdge)
{
    ASSERT_TRUE(server().SetScale(10000000, 1.0));
    // 10 pixels right of the view: it ends 100 pixels inside.
    const GeoPos outside = At(1010, 250);
    EXPECT_TRUE(view.ShowPosition(outside.longitude, outside.latitude, false));
    EXPECT_EQ(PixelOf(outside).x, 900);
    EXPECT_EQ(PixelOf(outside).y, 250);

    // Inside: nothing moves.
    const GeoPos centre = Centre();
    // Ten pixels from the corner is within the 100-pixel margin but still visible, so the margin
    // matters only once a scroll is needed.
    const GeoPos inside = At(10, 10);
    EXPECT_TRUE(view.ShowPosition(inside.longitude, inside.latitude, false));
    EXPECT_EQ(Centre().longitude, centre.longitude);
    EXPECT_EQ(Centre().latitude, centre.latitude);

    // A 150-pixel view: the margin is 75.
    view.resize(150, 500);
    QApplication::processEvents();
    ASSERT_EQ(server().GetClientRect().Width(), 150);
    const GeoPos narrow = At(160, 250);
    EXPECT_TRUE(view.ShowPosition(narrow.longitude, narrow.latitude, false));
    // The full margin of 100 would not fit twice into 150 pixels; half the width puts the position
    // in the middle.
    EXPECT_EQ(PixelOf(narrow).x, 75);

    // Centred on request.
    EXPECT_TRUE(view.ShowPosition(12.0, 47.0, true));
    EXPECT_NEAR(Centre().longitude, 12.0, 1e-9);
}

TEST_F(WorldNavigation, GoHomeNeedsAValidHome)
{
    // 1e25 marks an unset coordinate. GoHome must refuse it and leave the centre alone, also when
    // it was set explicitly.
    EXPECT_FALSE(view.GoHome()); // unset: 1e25
    EXPECT_EQ(Centre().longitude, 0.0);
    view.SetHomePosition(1e25, 1e25);
    EXPECT_FALSE(view.GoHome());
    view.SetHomePosition(11.5, 48.1);
    EXPECT_TRUE(view.GoHome());
    EXPECT_NEAR(Centre().longitude, 11.5, 1e-9);
    EXPECT_NEAR(Centre().latitude, 48.1, 1e-9);
}

TEST_F(WorldNavigation, FourNotchesOverEurope)
{
    ASSERT_GT(AddCoastlineLayers(server()), 0);
    // Longitude 10, latitude 50 falls on pixel (522, 139): 22.26 rounds to 22 and 111.32 to 111,
    // and y grows southwards.
    const QPoint europe(500 + static_cast<int>(std::lround(10.0 / DegreesPer50Px * 50)),
                        250 - static_cast<int>(std::lround(50.0 / DegreesPer50Px * 50)));
    const GeoPos before = At(europe.x(), europe.y());
    for (int i = 0; i < 4; ++i)
        Wheel(europe, 120);
    // Four steps pass 10^0.4, 10^0.3 and 10^0.2 to reach 10^0.1. The pixel check after them shows
    // that rounding does not add up over repeated notches.
    EXPECT_NEAR(server().GetZoomFactor(), std::pow(10.0, 0.1), 1e-9);
    Point p;
    ASSERT_TRUE(server().GeoToPixelPt(before.longitude, before.latitude, &p, false));
    EXPECT_LE(std::abs(p.x - europe.x()), 1);
    EXPECT_LE(std::abs(p.y - europe.y()), 1);
    const QImage picture = view.grab().toImage();
    EXPECT_TRUE(kvtest::SavePicture(picture, "mapview-four-notches-europe"));
}

} // namespace
