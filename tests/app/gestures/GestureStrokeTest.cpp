#include "app/gestures/GestureStroke.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StrokeCase {
    const char* name;
    std::vector<Point> stroke;
    bool encoded;
    double angle; // every angle, when encoded
};

TEST(GestureStroke, StraightStrokesAndClicks)
{
    const StrokeCase cases[] = {
        {"right", {{10, 20}, {170, 20}}, true, 90},
        {"up", {{10, 200}, {10, 40}}, true, 0},
        {"left", {{300, 5}, {140, 5}}, true, 270},
        {"down", {{7, 7}, {7, 50}, {7, 100}}, true, 180},
        {"one point", {{4, 9}}, false, 0},
        {"two equal points", {{4, 9}, {4, 9}}, false, 0},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AngleVector angles{1, 2, 3};
        std::vector<Point> resampled{{1, 1}};
        EXPECT_EQ(encodeStroke(c.stroke, 16, angles, resampled), c.encoded);
        ASSERT_EQ(resampled.size(), 17u);
        if (!c.encoded) {
            EXPECT_TRUE(angles.empty());
            for (const Point& p : resampled)
                EXPECT_EQ(p, c.stroke.front());
            continue;
        }
        ASSERT_EQ(angles.size(), 16u);
        for (double a : angles)
            EXPECT_NEAR(a, c.angle, 1e-9);
        EXPECT_EQ(resampled.front(), c.stroke.front());
        EXPECT_EQ(resampled.back(), c.stroke.back());
    }
}

TEST(GestureStroke, ResamplesEvenlyAlongABentStroke)
{
    // 80 pixels right, then 80 down: eight steps of 10 each way.
    const std::vector<Point> stroke{{0, 0}, {30, 0}, {80, 0}, {80, 80}};
    AngleVector angles;
    std::vector<Point> resampled;
    ASSERT_TRUE(encodeStroke(stroke, 16, angles, resampled));
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(angles[i], 90, 1e-9) << i;
        EXPECT_NEAR(angles[8 + i], 180, 1e-9) << i;
    }
    EXPECT_EQ(resampled[4], (Point{40, 0}));
    EXPECT_EQ(resampled[12], (Point{80, 40}));
    EXPECT_EQ(resampled[16], (Point{80, 80}));
}

TEST(GestureStroke, AnglesStayInTheCircle)
{
    EXPECT_NEAR(DirectionAngle(0, 0, -1, -1), 315, 1e-9);
    EXPECT_NEAR(DirectionAngle(0, 0, -1, 1), 225, 1e-9);
    EXPECT_NEAR(DirectionAngle(0, 0, 1, 1), 135, 1e-9);
    const GesturePointF p = PolarPoint(10, 10, 270, 5);
    EXPECT_NEAR(p.x, 5, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
}

TEST(GestureStroke, PathFigureIsCentredInItsRectangle)
{
    // The box: 5 right, 4 down, 4 left, 3 up, in a wide rectangle.
    AngleVector box;
    box.insert(box.end(), 5, 90);
    box.insert(box.end(), 4, 180);
    box.insert(box.end(), 4, 270);
    box.insert(box.end(), 3, 0);
    const Rect rect{100, 50, 300, 130};
    std::vector<Point> points;
    ASSERT_TRUE(MakeGesturePath(box, rect, points));
    ASSERT_EQ(points.size(), 17u);
    int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Scale 80 / 4000: the figure is 100 wide and 80 high, centred.
    EXPECT_EQ(maxY - minY, 80);
    EXPECT_EQ(maxX - minX, 100);
    EXPECT_EQ(minY, 50);
    EXPECT_EQ(minX - rect.left, rect.right - maxX);
    // The figure starts at the top left corner and ends one step right of and below it.
    EXPECT_EQ(points.front(), (Point{minX, minY}));
    EXPECT_EQ(points.back(), (Point{minX + 20, minY + 20}));

    // A straight line has no height: centred vertically, full width.
    std::vector<Point> line;
    ASSERT_TRUE(MakeGesturePath(AngleVector(16, 90), rect, line));
    EXPECT_EQ(line.front(), (Point{100, 90}));
    EXPECT_EQ(line.back(), (Point{300, 90}));

    EXPECT_FALSE(MakeGesturePath({}, rect, points));
    EXPECT_TRUE(points.empty());
    // An empty rectangle gives a figure in its place, never an overflow.
    ASSERT_TRUE(MakeGesturePath(box, Rect{5, 5, 5, 5}, points));
    for (const Point& p : points)
        EXPECT_EQ(p, (Point{5, 5}));
}

} // namespace
