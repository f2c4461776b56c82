// Keys, wheel and scroll bars of the two zoomable picture controls: the tile
// preview and the calibration picture run the same table of cases on a
// picture of the same size, and differ only where one of them means to.
#include "dialogs/raster/CalibrationCtrl.h"
#include "dialogs/raster/TileCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// Large enough that at zoom 2 the 1024 zoomed pixels exceed the 320 x 240 controls both ways, and
// small enough that at zoom 0.5 the 256 pixels fit the width but not the height.
constexpr int PictureSize = 512;

// Supplies a size and zoom limits and paints nothing, as the tests look at zoom and scroll
// position, not at pixels. Its limits of 0.05 and 20 equal those given to SetMosaic in SetUp; if
// they differed, the shared cases would no longer compare like with like.
class BlankPicture : public CCalibrationCtrl::Image {
public:
    int GetHeight() const override { return PictureSize; }
    int GetWidth() const override { return PictureSize; }
    double GetMaxZoom() const override { return 20.0; }
    double GetMinZoom() const override { return 0.05; }
    bool Draw(QPainter&, const QRect&, const QPoint&, double) override { return true; }
};

// What a case does to the control.
struct Input {
    // Decides which of the fields below Deliver reads; the modifiers serve both kinds.
    enum Kind { Key, Wheel } kind = Key;
    int key = 0;                    // Key
    QPoint angle;                   // Wheel: angle delta
    QPoint at;                      // Wheel: client position
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Qt::MouseButtons buttons = Qt::NoButton; // Wheel: buttons held
};

Input KeyInput(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Input input;
    input.key = key;
    input.modifiers = modifiers;
    return input;
}

// A horizontal turn puts the delta into x and leaves y at 0, which tells a sideways wheel from a
// vertical one of the same size.
Input WheelInput(int delta, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButtons buttons = Qt::NoButton, bool horizontal = false)
{
    Input input;
    input.kind = Input::Wheel;
    input.angle = horizontal ? QPoint(delta, 0) : QPoint(0, delta);
    input.at = at;
    input.modifiers = modifiers;
    input.buttons = buttons;
    return input;
}

// Keys go to the control itself, but wheel events go to its viewport, where a scroll area receives
// its mouse input. The position is therefore in viewport coordinates and is mapped to global ones
// from there.
void Deliver(QAbstractScrollArea& ctrl, const Input& input)
{
    if (input.kind == Input::Key) {
        QTest::keyClick(&ctrl, static_cast<Qt::Key>(input.key), input.modifiers);
        return;
    }
    // The pixel delta stays empty, so the angle delta is all the control has to go by. In Qt's
    // units 120 is one notch of a common wheel.
    QWheelEvent wheel(input.at, ctrl.viewport()->mapToGlobal(input.at), QPoint(), input.angle, input.buttons,
                      input.modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(ctrl.viewport(), &wheel);
}

// The scroll position expected after a case: a fixed point plus whole pages
// (the viewport's height), clamped to the vertical bar's range.
struct Offset {
    QPoint fixed;
    // Kept as a count because the viewport's height is known only once the control is laid out;
    // Run multiplies it then. -1 is one page up.
    int pages = 0;
};

struct Case {
    const char* name;
    Input input;
    double zoom;          // expected zoom after the input
    Offset offset;        // expected scroll position after the input
    // Only whether it is set matters: Run reads the maximum from the bars and ignores the point,
    // so the rows pass an empty one.
    std::optional<QPoint> maxOffset{}; // instead of offset: the bars' maximum
};

class RasterPictureCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The casts give both controls one type for the list. They are sized and shown before they
        // get a picture, so that the viewports have their real size.
        for (QAbstractScrollArea* ctrl : {static_cast<QAbstractScrollArea*>(&tile), static_cast<QAbstractScrollArea*>(&calibration)}) {
            ctrl->resize(320, 240);
            ctrl->show();
        }
        ASSERT_TRUE(tile.SetMosaic(PictureSize, PictureSize, 0.05, 20.0));
        calibration.SetImage(&picture);
    }

    // Zoom 2 (a picture of 1024 x 1024 zoomed pixels), scrolled to start.
    template <class Ctrl>
    void Prepare(Ctrl& ctrl, QPoint start)
    {
        // The zoom comes first because it sets the scroll ranges: at zoom 1 they are too short for
        // a start of 300. The assertion then confirms that the start was reached without being
        // cut.
        ctrl.SetZoom(2.0);
        ctrl.SetScrollPosition(start);
        ASSERT_EQ(ctrl.GetScrollPosition(), start);
    }

    template <class Ctrl>
    void Run(Ctrl& ctrl, const Case& c, QPoint start)
    {
        Prepare(ctrl, start);
        Deliver(ctrl, c.input);
        EXPECT_DOUBLE_EQ(ctrl.GetZoom(), c.zoom);
        const QScrollBar* h = ctrl.horizontalScrollBar();
        const QScrollBar* v = ctrl.verticalScrollBar();
        // Worked out after the input was delivered, so the bars already have the ranges of the new
        // zoom.
        QPoint expected = c.maxOffset ? QPoint(h->maximum(), v->maximum())
                                      : c.offset.fixed + QPoint(0, c.offset.pages * ctrl.viewport()->height());
        expected = QPoint(std::clamp(expected.x(), 0, h->maximum()), std::clamp(expected.y(), 0, v->maximum()));
        EXPECT_EQ(ctrl.GetScrollPosition(), expected);
    }

    // Declared before the controls and so destroyed after them, since calibration is given its
    // address in SetUp.
    BlankPicture picture;
    CTileCtrl tile;
    CCalibrationCtrl calibration;
};

} // namespace

TEST_F(RasterPictureCtrlTest, KeysAndWheelScrollAndZoomBothControlsAlike)
{
    // Far enough from every edge that a 50-pixel step or a page is not cut short, which would hide
    // a wrong distance.
    const QPoint start(300, 300);
    const QPoint at(100, 100);
    // The wheel keeps the picture pixel under the mouse: (300 + 100) / 2 =
    // 200, then 200 x 2.6 - 100 = 420 or 200 x 2 / 1.3 - 100 = 207.7.
    const double in = 2.0 * 1.3;
    const double out = 2.0 / 1.3;
    // Fractions are cut off, so 207.7 is expected as 207. Two notches multiply the zoom by 2 x
    // 1.3, not by 1.3 twice: 2 x 2.6 = 5.2, and 200 x 5.2 - 100 = 940. Zooming by key leaves the
    // scroll position as it was, unlike the wheel, and half a notch does nothing.
    const Case cases[] = {
        {"Left", KeyInput(Qt::Key_Left), 2.0, {{250, 300}}},
        {"Right", KeyInput(Qt::Key_Right), 2.0, {{350, 300}}},
        {"Up", KeyInput(Qt::Key_Up), 2.0, {{300, 250}}},
        {"Down", KeyInput(Qt::Key_Down), 2.0, {{300, 350}}},
        // With Ctrl or Shift the arrows go to the scroll bars: one pixel.
        {"Ctrl+Right", KeyInput(Qt::Key_Right, Qt::ControlModifier), 2.0, {{301, 300}}},
        {"Shift+Down", KeyInput(Qt::Key_Down, Qt::ShiftModifier), 2.0, {{300, 301}}},
        {"Ctrl+Up", KeyInput(Qt::Key_Up, Qt::ControlModifier), 2.0, {{300, 299}}},
        {"PageDown", KeyInput(Qt::Key_PageDown), 2.0, {{300, 300}, 1}},
        {"PageUp", KeyInput(Qt::Key_PageUp), 2.0, {{300, 300}, -1}},
        {"Home", KeyInput(Qt::Key_Home), 2.0, {{300, 300}}},
        {"End", KeyInput(Qt::Key_End), 2.0, {{300, 300}}},
        {"Plus", KeyInput(Qt::Key_Plus), in, {{300, 300}}},
        {"Ctrl+Plus", KeyInput(Qt::Key_Plus, Qt::ControlModifier), in, {{300, 300}}},
        {"Minus", KeyInput(Qt::Key_Minus), out, {{300, 300}}},
        {"Ctrl+Minus", KeyInput(Qt::Key_Minus, Qt::ControlModifier), 2.0, {{300, 300}}},
        {"wheel up", WheelInput(120, at), in, {{420, 420}}},
        {"wheel down", WheelInput(-120, at), out, {{207, 207}}},
        {"two notches up", WheelInput(240, at), 2.0 * 2.6, {{940, 940}}},
        {"Ctrl+wheel up", WheelInput(120, at, Qt::ControlModifier), in, {{420, 420}}},
        {"Shift+wheel down", WheelInput(-120, at, Qt::ShiftModifier), out, {{207, 207}}},
        {"wheel with the middle button held", WheelInput(120, at, Qt::NoModifier, Qt::MiddleButton), 2.0, {{300, 300}}},
        {"half a notch", WheelInput(60, at), 2.0, {{300, 300}}},
        {"horizontal wheel", WheelInput(120, at, Qt::NoModifier, Qt::NoButton, true), 2.0, {{300, 300}}},
    };
    // Run puts zoom and position back before each input, so no row depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("tile");
            Run(tile, c, start);
        }
        {
            SCOPED_TRACE("calibration");
            Run(calibration, c, start);
        }
    }
}

TEST_F(RasterPictureCtrlTest, ScrollingStopsAtTheEdgesOfThePicture)
{
    // From 20 a step of 50 would pass the edge and must stop at 0. The wheel row has the mouse at
    // the corner: (20 + 0) / 2 = 10, then 10 x 2 / 1.3 = 15.4, cut to 15.
    const Case cases[] = {
        {"Left at the left edge", KeyInput(Qt::Key_Left), 2.0, {{0, 20}}},
        {"Up at the top", KeyInput(Qt::Key_Up), 2.0, {{20, 0}}},
        {"PageUp at the top", KeyInput(Qt::Key_PageUp), 2.0, {{20, 0}}},
        {"zoom out about the corner", WheelInput(-120, QPoint(0, 0)), 2.0 / 1.3, {{15, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(tile, c, QPoint(20, 20));
        Run(calibration, c, QPoint(20, 20));
    }
    // At the far corner Right and Down stay at the bars' maximum.
    for (const Case& c : {Case{"Right at the right edge", KeyInput(Qt::Key_Right), 2.0, {}, QPoint()},
                          Case{"Down at the bottom", KeyInput(Qt::Key_Down), 2.0, {}, QPoint()},
                          Case{"PageDown at the bottom", KeyInput(Qt::Key_PageDown), 2.0, {}, QPoint()}}) {
        SCOPED_TRACE(c.name);
        // The start is already the maximum, the 1024 zoomed pixels less the viewport, and is taken
        // from each control's own viewport.
        Run(tile, c, QPoint(1024 - tile.viewport()->width(), 1024 - tile.viewport()->height()));
        Run(calibration, c, QPoint(1024 - calibration.viewport()->width(), 1024 - calibration.viewport()->height()));
    }
}

TEST_F(RasterPictureCtrlTest, ScrollBarsSpanTheZoomedPictureBeyondTheViewport)
{
    const auto check = [](QAbstractScrollArea& ctrl, double zoom, bool picture) {
        SCOPED_TRACE(zoom);
        const QSize view = ctrl.viewport()->size();
        // The zoomed size is cut to whole pixels: 512 x 3.7 = 1894.4 counts as 1894. Without a
        // picture it is 0, which leaves both bars disabled with a maximum of 0.
        const int extent = picture ? static_cast<int>(PictureSize * zoom) : 0;
        const QScrollBar* h = ctrl.horizontalScrollBar();
        const QScrollBar* v = ctrl.verticalScrollBar();
        EXPECT_EQ(h->minimum(), 0);
        EXPECT_EQ(h->maximum(), std::max(0, extent - view.width()));
        EXPECT_EQ(h->pageStep(), view.width());
        EXPECT_EQ(h->isEnabled(), extent > view.width());
        EXPECT_EQ(v->minimum(), 0);
        EXPECT_EQ(v->maximum(), std::max(0, extent - view.height()));
        EXPECT_EQ(v->pageStep(), view.height());
        EXPECT_EQ(v->isEnabled(), extent > view.height());
    };
    // 0.5 x 512 = 256 lies between the viewport's height and width.
    ASSERT_LT(tile.viewport()->height(), 256);
    // With both assertions met, zoom 0.5 is the case where the vertical bar is enabled and the
    // horizontal one is not. At 0.3 the picture is 153 pixels and neither is.
    ASSERT_GT(tile.viewport()->width(), 256);
    for (const double zoom : {1.0, 2.0, 0.5, 0.3, 3.7}) {
        tile.SetZoom(zoom);
        check(tile, zoom, true);
        calibration.SetZoom(zoom);
        check(calibration, zoom, true);
    }
    // A bigger window shortens the ranges.
    tile.SetZoom(1.0);
    calibration.SetZoom(1.0);
    tile.resize(400, 300);
    calibration.resize(400, 300);
    check(tile, 1.0, true);
    check(calibration, 1.0, true);
    // Without a picture nothing scrolls.
    calibration.SetImage(nullptr);
    check(calibration, 1.0, false);
    EXPECT_EQ(calibration.GetScrollPosition(), QPoint(0, 0));
    // A tile control that never got a mosaic; the fixture's own already has one.
    CTileCtrl empty;
    empty.resize(320, 240);
    empty.show();
    check(empty, 1.0, false);
    EXPECT_EQ(empty.GetScrollPosition(), QPoint(0, 0));
}

TEST_F(RasterPictureCtrlTest, ANewPictureStartsAtZoomOneFromTheTopLeft)
{
    // Moves zoom and position away from their starting values first, as otherwise the reset below
    // could not be seen.
    Prepare(tile, QPoint(200, 100));
    Prepare(calibration, QPoint(200, 100));
    ASSERT_TRUE(tile.SetMosaic(PictureSize, PictureSize, 0.05, 20.0));
    // The same picture object as before: setting it again still resets the view.
    calibration.SetImage(&picture);
    EXPECT_DOUBLE_EQ(tile.GetZoom(), 1.0);
    EXPECT_DOUBLE_EQ(calibration.GetZoom(), 1.0);
    EXPECT_EQ(tile.GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(calibration.GetScrollPosition(), QPoint(0, 0));
}

// While the middle button pans, the tile preview takes no key but Esc; the
// calibration picture still scrolls and zooms by keys.
TEST_F(RasterPictureCtrlTest, KeysDuringAPanDifferOnPurpose)
{
    // The button is the one that changed, while buttons are those held after the event, so a
    // release passes none.
    const auto pan = [](QAbstractScrollArea& ctrl, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint at(100, 100);
        QMouseEvent event(type, at, ctrl.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &event);
    };
    struct Expect {
        QPoint afterRight;
        double afterPlus;
    };
    const auto run = [&](auto& ctrl, Expect expect) {
        Prepare(ctrl, QPoint(300, 300));
        // A widget has the keyboard focus only in the active window, so the window is activated
        // before setFocus().
        QApplication::setActiveWindow(&ctrl);
        ctrl.setFocus();
        ASSERT_TRUE(ctrl.hasFocus());
        pan(ctrl, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
        ASSERT_EQ(ctrl.GetMode(), CTileCtrl::ModePan);
        QTest::keyClick(&ctrl, Qt::Key_Right);
        EXPECT_EQ(ctrl.GetScrollPosition(), expect.afterRight);
        QTest::keyClick(&ctrl, Qt::Key_Plus);
        EXPECT_DOUBLE_EQ(ctrl.GetZoom(), expect.afterPlus);
        // Esc ends the pan while the middle button is still down; the release afterwards completes
        // the press and comes after the mode was checked.
        QTest::keyClick(&ctrl, Qt::Key_Escape);
        EXPECT_EQ(ctrl.GetMode(), CTileCtrl::ModeNone);
        pan(ctrl, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
    };
    {
        SCOPED_TRACE("tile");
        run(tile, {QPoint(300, 300), 2.0});
    }
    {
        SCOPED_TRACE("calibration");
        // The calibration picture moves by the usual 50 pixels and zooms by 1.3, from 2 to 2.6,
        // although it is in pan mode; the tile preview above keeps its start values.
        run(calibration, {QPoint(350, 300), 2.6});
    }
}
