// The tile control: a new mosaic refused for an empty size, rendering of
// rectangles over whole and partly covered tiles, wheel zoom about the mouse
// and panning with the middle button.
#include "dialogs/raster/TileCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A tile whose pixels name the tile and the position: red = tile number,
// green = x, blue = y (within the tile).
QImage NumberedTile(int number, int size = 256)
{
    // RGB32 makes setPixel store plain 0xffRRGGBB values, so a tile can be compared with a
    // rendered picture converted to the same format. The modulo keeps green and blue within a byte
    // for sizes above 256.
    QImage tile(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            tile.setPixel(x, y, qRgb(number, x % 256, y % 256));
    return tile;
}

QRgb RenderedAt(const QImage& image, int x, int y)
{
    // Holds only for the three-byte BGR888 pictures that RenderRect fills: blue lies first, so
    // p[2] is red. Going through constScanLine keeps the row padding out of the sum.
    const std::uint8_t* p = image.constScanLine(y) + x * 3;
    return qRgb(p[2], p[1], p[0]);
}

class TileCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The viewport is smaller than the 512 x 512 mosaic, which leaves room to scroll.
        ctrl.resize(320, 240);
        ctrl.show();
        QApplication::setActiveWindow(&ctrl);
        ctrl.setFocus();
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // mosaic. The loop then lays the tiles row by row: n = 1 gives tile 2 at (256, 0), n = 2
        // gives tile 3 at (0, 256).
        ASSERT_TRUE(ctrl.SetMosaic(512, 512, 0.05, 20.0));
        for (int n = 0; n < 4; ++n)
            ctrl.AddTile(NumberedTile(n + 1), n % 2 * 256, n / 2 * 256);
    }
    // Button is the one that caused the event and buttons are those held down, so a move during a
    // drag passes NoButton with MiddleButton held.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, ctrl.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &event);
    }
    // The delta goes in as the angle, where 120 is one notch; the pixel delta stays null.
    void Wheel(QPoint at, int delta)
    {
        QWheelEvent wheel(at, ctrl.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ctrl.viewport(), &wheel);
    }

    CTileCtrl ctrl;
};

} // namespace

TEST_F(TileCtrlTest, AnEmptySizeKeepsTheOldMosaic)
{
    // Zero and a negative number are both refused, and the refusal must come before anything is
    // cleared: the size and all four tiles are still there afterwards.
    EXPECT_FALSE(ctrl.SetMosaic(0, 100, 0.05, 20.0));
    EXPECT_FALSE(ctrl.SetMosaic(100, -1, 0.05, 20.0));
    EXPECT_EQ(ctrl.GetMosaicWidth(), 512);
    EXPECT_EQ(ctrl.GetMosaicHeight(), 512);
    EXPECT_EQ(ctrl.GetTileCount(), 4u);
}

TEST_F(TileCtrlTest, RendersExactlyTheTilesInTheRectangle)
{
    // The lower-right quarter is exactly tile 4.
    QImage out;
    const QRect quarter(256, 256, 256, 256);
    ASSERT_EQ(ctrl.RenderRect(out, &quarter, nullptr, nullptr), ITiledImage::RenderOk);
    ASSERT_EQ(out.size(), QSize(256, 256));
    EXPECT_EQ(out.format(), QImage::Format_BGR888);
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32), NumberedTile(4));

    // A rectangle across the middle takes the parts of all four, and the part
    // of the window outside the mosaic keeps the fill colour.
    const QRect across(200, 250, 400, 10);
    ASSERT_EQ(ctrl.RenderRect(out, &across, nullptr, nullptr), ITiledImage::RenderOk);
    // Positions count from the rectangle's corner, so (56, 6) is mosaic pixel (256, 256), the
    // first of tile 4, and (55, 5) is (255, 255), the last of tile 1. The mosaic ends at 512,
    // hence 312 is the first column of fill.
    struct Probe {
        int x, y;
        QRgb expected;
    } const probes[] = {
        {0, 0, qRgb(1, 200, 250)},   {55, 5, qRgb(1, 255, 255)},   {56, 5, qRgb(2, 0, 255)},
        {56, 6, qRgb(4, 0, 0)},      {55, 6, qRgb(3, 255, 0)},     {311, 9, qRgb(4, 255, 3)},
        {312, 0, qRgb(235, 235, 235)}, {399, 9, qRgb(235, 235, 235)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(RenderedAt(out, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(TileCtrlTest, ACallbackStopsTheRenderingAfterItsTile)
{
    struct Counter {
        unsigned calls = 0;
    } counter;
    // Captures nothing; the counter travels through the context pointer. The first call raises
    // calls to 1, and 1 < 1 is false, which asks for the stop.
    const auto stopAfterFirst = [](unsigned, unsigned count, void* context) {
        EXPECT_EQ(count, 4u);
        return ++static_cast<Counter*>(context)->calls < 1;
    };
    QImage out(QSize(512, 512), QImage::Format_BGR888);
    EXPECT_EQ(ctrl.RenderRect(out, nullptr, stopAfterFirst, &counter), ITiledImage::RenderStopped);
    EXPECT_EQ(counter.calls, 1u);
    // The callback runs after its tile is drawn, so tile 1 is in the picture, while the place of
    // tile 2 shows only the fill colour.
    EXPECT_EQ(RenderedAt(out, 10, 10), qRgb(1, 10, 10));
    EXPECT_EQ(RenderedAt(out, 300, 10), qRgb(235, 235, 235));
}

TEST_F(TileCtrlTest, WheelZoomKeepsTheMosaicPixelUnderTheMouseAndStopsAtTheLimit)
{
    const QPoint at(150, 100);
    // ClientToImage converts the point in place, so it works on a copy and the mouse position
    // stays usable.
    QPoint before = at;
    ASSERT_TRUE(ctrl.ClientToImage(before));
    Wheel(at, 120);
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 1.3);
    // Two notches in one event multiply by 2 x 1.3 = 2.6, not by 1.3 twice, which would be 1.69.
    Wheel(at, 240);
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 1.3 * 2.6);
    QPoint after = at;
    ASSERT_TRUE(ctrl.ClientToImage(after));
    EXPECT_EQ(after, before);
    // From 3.38 the seventh notch would pass 20 (3.38 x 1.3^7 is about 21.2), so the remaining
    // ones push against the limit.
    for (int i = 0; i < 20; ++i)
        Wheel(at, 120);
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 20.0);
    Wheel(at, 60); // less than a notch
    EXPECT_DOUBLE_EQ(ctrl.GetZoom(), 20.0);
}

TEST_F(TileCtrlTest, TheMiddleButtonPansAndEscCancels)
{
    ctrl.SetZoom(2.0);
    ctrl.SetScrollPosition(QPoint(100, 100));
    Send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::MiddleButton, Qt::MiddleButton);
    ASSERT_TRUE(ctrl.IsDragging());
    Send(QEvent::MouseMove, QPoint(80, 70), Qt::NoButton, Qt::MiddleButton);
    // The content follows the mouse, so the scroll position moves the other way, in screen pixels
    // whatever the zoom: 20 left and 30 up turn (100, 100) into (120, 130).
    EXPECT_EQ(ctrl.GetScrollPosition(), QPoint(120, 130));
    QTest::keyClick(&ctrl, Qt::Key_Escape);
    EXPECT_FALSE(ctrl.IsDragging());
    // Esc ends the drag but keeps the position reached; a later move without a button must not
    // scroll.
    Send(QEvent::MouseMove, QPoint(0, 0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(ctrl.GetScrollPosition(), QPoint(120, 130));
    QTest::keyClick(&ctrl, Qt::Key_Right);
    EXPECT_EQ(ctrl.GetScrollPosition(), QPoint(170, 130));
}
