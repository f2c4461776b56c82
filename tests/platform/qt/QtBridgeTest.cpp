/*
 * Converts colours, rectangles and strings to their Qt counterparts and back, and checks both the
 * converted values and the round trip.
 */
#include "platform/qt/QtBridge.h"

#include <gtest/gtest.h>

TEST(QtBridge, ColoursKeepTheirChannels)
{
    const COLORREF blue = 0xFF0000;
    QColor q = ToQColor(blue);
    EXPECT_EQ(q.red(), 0);
    EXPECT_EQ(q.green(), 0);
    EXPECT_EQ(q.blue(), 255);
    // COLORREF keeps red in the lowest byte, so red 0x12, green 0x34, blue 0x56 gives 0x563412.
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(FromQColor(ToQColor(0x00A1B2C3)), 0x00A1B2C3u);
}

TEST(QtBridge, RectanglesKeepTheirArea)
{
    const Rect r{10, 20, 30, 60};
    QRect q = ToQRect(r);
    EXPECT_EQ(q.left(), 10);
    EXPECT_EQ(q.top(), 20);
    EXPECT_EQ(q.right(), 29); // QRect's right edge is inside
    EXPECT_EQ(q.bottom(), 59);
    EXPECT_EQ(q.width(), 20);
    EXPECT_EQ(q.height(), 40);
    EXPECT_EQ(FromQRect(q), r);
    // A QRect of no width at 0 has its right edge at -1.
    EXPECT_EQ(FromQRect(ToQRect(Rect{})), Rect{});
}

TEST(QtBridge, TextRoundTripsBeyondTheBasicPlane)
{
    const std::wstring text = L"Z\u00fcrich \u20ac \U0001F6B2";
    QString q = ToQString(text);
    EXPECT_EQ(q.size(), 11); // the bicycle takes two UTF-16 units
    EXPECT_EQ(FromQString(q), text);
}
