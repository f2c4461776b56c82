// The calibration control: points added by clicks, moved and deleted by
// drags, the hit rule, pixel rounding at high zoom and wheel zoom.
#include "dialogs/raster/CalibrationCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A grey picture with a darker checker of 10-pixel squares.
class GreyPicture : public CCalibrationCtrl::Image {
public:
    GreyPicture(int width, int height) : width_(width), height_(height) {}
    int GetHeight() const override { return height_; }
    int GetWidth() const override { return width_; }
    // The control takes its zoom limits from the picture; a test below asks for 25 and gets this
    // 20.
    double GetMaxZoom() const override { return 20.0; }
    double GetMinZoom() const override { return 0.05; }
    bool Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom) override
    {
        // The scaled picture shifted by the scroll position: at zoom 2 and scroll (10, 5) its 200
        // x 150 pixels cover 400 x 300 starting at (-10, -5). Only the part inside the given
        // rectangle is painted.
        const QRect extent(-scroll.x(), -scroll.y(), int(width_ * zoom), int(height_ * zoom));
        painter.fillRect(extent.intersected(rect), QColor(200, 200, 200));
        return true;
    }

private:
    int width_, height_;
};

class CalibrationCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Larger than the 200 x 150 picture, so at zoom 1 the whole picture is in view and the
        // tests can use client positions as picture pixels.
        ctrl.resize(320, 240);
        ctrl.show();
        // A widget gets the keyboard focus only in the active window, so this comes before
        // setFocus().
        QApplication::setActiveWindow(&ctrl);
        ctrl.setFocus();
        ctrl.SetImage(&picture);
        ASSERT_TRUE(ctrl.hasFocus());
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // In a Qt mouse event the first button is the one that changed and the second value holds
        // those still down. A move therefore has no changed button, and a release no longer lists
        // the left one. Sent straight to the viewport, an event may also lie outside it.
        QMouseEvent event(type, at, ctrl.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &event);
    }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) { Send(QEvent::MouseMove, at, Qt::NoButton, buttons); }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // A press, moves through the points and a release at the last.
    void Drag(QPoint from, std::initializer_list<QPoint> through)
    {
        Move(from);
        Press(from);
        QPoint last = from;
        for (const QPoint& p : through) {
            Move(p, Qt::LeftButton);
            last = p;
        }
        Release(last);
    }

    // Declared before the control, which keeps a pointer to it, and so destroyed after it.
    GreyPicture picture{200, 150};
    CCalibrationCtrl ctrl;
};

} // namespace

TEST_F(CalibrationCtrlTest, ClicksAddPointsAndSmallDragsAreClicks)
{
    QSignalSpy added(&ctrl, &CCalibrationCtrl::pointAdded);
    Drag({50, 40}, {});
    // The pointer travels just 3 pixels each way, which still counts as a click. The point is set
    // where the button is released, (83, 63), and not where it was pressed.
    Drag({80, 60}, {{82, 61}, {83, 63}});
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).toInt(), 0);
    EXPECT_EQ(added.at(1).at(0).toInt(), 1);
    ASSERT_EQ(ctrl.GetPointCount(), 2);
    ReferencePoint p;
    ASSERT_TRUE(ctrl.GetPoint(p, 1));
    EXPECT_EQ(p.x, 83);
    EXPECT_EQ(p.y, 63);
    EXPECT_FALSE(p.valid);
    EXPECT_FALSE(p.HasCoordinates());
    // A click off the picture adds nothing.
    Drag({250, 200}, {});
    EXPECT_EQ(ctrl.GetPointCount(), 2);
}

TEST_F(CalibrationCtrlTest, MovedPointsReportAndDroppedOffTheEdgeAreDeleted)
{
    // At zoom 4 the picture measures 800 x 600 and no longer fits, so the view can scroll. Picture
    // point (20, 10) now shows at client (80, 40), where the drag starts.
    ctrl.SetZoom(4.0);
    ASSERT_EQ(ctrl.AddPointAt(20, 10), 0);
    QSignalSpy moved(&ctrl, &CCalibrationCtrl::pointMoved);
    QSignalSpy removed(&ctrl, &CCalibrationCtrl::pointRemoved);
    Drag({80, 40}, {{90, 40}, {100, 48}});
    // Two moves but one signal, as the new place is reported on the drop: (100, 48) / 4 = (25,
    // 12).
    ASSERT_EQ(moved.count(), 1);
    ReferencePoint p;
    ASSERT_TRUE(ctrl.GetPoint(p, 0));
    EXPECT_EQ(p.x, 25);
    EXPECT_EQ(p.y, 12);

    // Beyond the right edge the view scrolls toward the pointer.
    const int width = ctrl.viewport()->width();
    Move({100, 48});
    Press({100, 48});
    Move({width + 40, 48}, Qt::LeftButton);
    // With the pointer 40 pixels past the edge, a single move scrolls by 40 / 5 + 5 = 13 pixels.
    EXPECT_EQ(ctrl.GetScrollPosition().x(), 40 / 5 + 5);
    Release({width + 40, 48});
    // One dropped point gives two pointRemoved signals.
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(ctrl.GetPointCount(), 0);
}

TEST_F(CalibrationCtrlTest, NearerPointIsHitTheEarlierOnATie)
{
    ctrl.AddPointAt(100, 50);
    ctrl.AddPointAt(105, 50);
    ctrl.AddPointAt(104, 60);
    // A hit of -1 means no point. (104, 50) lies 4 from the first point and 1 from the second,
    // (101, 50) the other way round, and (103, 59) about 1.4 from the third. (120, 50) is 15 from
    // the nearest and out of reach.
    struct Case {
        QPoint at;
        int hit;
    };
    // (100, 70) lies 10.8 from the third point: cut to 10, not within reach.
    for (const Case& c : {Case{{104, 50}, 1}, Case{{101, 50}, 0}, Case{{103, 59}, 2}, Case{{120, 50}, -1},
                          Case{{100, 70}, -1}})
        EXPECT_EQ(ctrl.HitTestPoint(c.at), c.hit) << c.at.x() << "," << c.at.y();
    // 103 lies 3 from both: the earlier wins.
    ctrl.RemoveAllPoints();
    ctrl.AddPointAt(100, 50);
    ctrl.AddPointAt(106, 50);
    EXPECT_EQ(ctrl.HitTestPoint({103, 50}), 0);
}

TEST_F(CalibrationCtrlTest, HighZoomClickTakesTheNearestPixel)
{
    ASSERT_TRUE(ctrl.SetZoom(25.0));  // clamped to the picture's 20
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 20.0);
    int x = -1, y = -1;
    // At zoom 20 the position is 29 / 20 = 1.45 and 31 / 20 = 1.55, rounded to 1 and 2. Cutting
    // off would give row 1.
    ASSERT_TRUE(ctrl.ClientToImage({29, 31}, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    Drag({29, 31}, {});
    ReferencePoint p;
    ASSERT_TRUE(ctrl.GetPoint(p, 0));
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    QPoint client;
    // The way back gives the pixel's place at 20 times its coordinates, not the position that was
    // clicked.
    ASSERT_TRUE(ctrl.ImageToClient(1, 2, &client));
    EXPECT_EQ(client, QPoint(20, 40));
}

TEST_F(CalibrationCtrlTest, TwoWheelNotchesZoomByTwoPointSix)
{
    const QPoint at(60, 40);
    // One wheel notch is 120 units in Qt, so 240 makes two.
    QWheelEvent wheel(at, ctrl.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(ctrl.viewport(), &wheel);
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 2.6);
    // The picture pixel under the cursor stays there.
    int x = -1, y = -1;
    // At zoom 2.6 pixel (60, 40) lies at (156, 104) in the scaled picture. To keep it under the
    // cursor the view has to scroll by about (96, 64).
    ASSERT_TRUE(ctrl.ClientToImage(at, &x, &y));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 40);
    QTest::keyClick(&ctrl, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 2.0);
}
