#include "platform/core/HitTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(HitTest, PointTests)
{
    struct Case {
        Point p, q;
        int r;
        bool hit;
    } cases[] = {
        {{0, 0}, {3, 4}, 5, true},    // 25 <= 25
        {{0, 0}, {4, 4}, 5, false},   // 32 > 25
        {{0, 0}, {0, 0}, 0, true},
        {{0, 0}, {0, 0}, -1, false},  // a negative radius hits nothing
        {{10, 10}, {5, 10}, 5, true}, // on the box edge
        {{10, 10}, {4, 10}, 5, false},
        {{INT_MIN, 0}, {INT_MAX, 0}, INT_MAX, false}, // no overflow at the ends of the range
        {{0, 0}, {INT_MAX, INT_MAX}, INT_MAX, false},
        {{0, 0}, {INT_MAX, 0}, INT_MAX, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitTestPoint(c.p, c.q, c.r), c.hit) << c.q.x << "," << c.q.y << " r " << c.r;
}

TEST(HitTest, PointTestsWithTwoRadii)
{
    EXPECT_TRUE(HitTestPointXY({0, 0}, {4, 4}, 4, 9));   // 32 <= 36
    EXPECT_FALSE(HitTestPointXY({0, 0}, {0, 10}, 4, 9)); // outside the box
    EXPECT_FALSE(HitTestPointXY({0, 0}, {5, 0}, 4, 9));
    EXPECT_TRUE(HitTestPointXY({0, 0}, {0, 4}, 4, 9));
    EXPECT_FALSE(HitTestPointXY({0, 0}, {4, 5}, 4, 9)); // in the box, 41 > 36
}

TEST(HitTest, SegmentTestsHandOutTheFoot)
{
    struct Case {
        Point p, a, b;
        int r;
        bool hit;
        Point foot;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3, true, {5, 0}},
        {{5, 3}, {0, 0}, {10, 0}, 2, false, {}},
        {{12, 0}, {0, 0}, {10, 0}, 5, false, {}}, // the foot lies beyond the end
        {{5, 0}, {0, 0}, {5, 5}, 4, true, {2, 2}}, // foot (2.5, 2.5) truncated
        {{-5, 0}, {0, 0}, {-5, -5}, 4, true, {-2, -2}}, // truncated toward zero
        {{3, 7}, {0, 0}, {0, 10}, 3, true, {0, 7}},    // vertical segment
        {{4, 7}, {0, 0}, {0, 10}, 3, false, {}},
        {{0, 11}, {0, 0}, {0, 10}, 3, false, {}},
        {{10, 0}, {0, 0}, {10, 0}, 0, true, {10, 0}}, // the end itself
    };
    for (const Case& c : cases) {
        Point foot{-99, -99};
        EXPECT_EQ(HitTestSegment(c.p, c.a, c.b, c.r, &foot), c.hit) << c.p.x << "," << c.p.y;
        if (c.hit)
            EXPECT_EQ(foot, c.foot) << c.p.x << "," << c.p.y;
        else
            EXPECT_EQ(foot, (Point{-99, -99}));
    }
    EXPECT_TRUE(HitTestSegment({5, 3}, {0, 0}, {10, 0}, 3, nullptr));

    double fx = 0.0, fy = 0.0;
    ASSERT_TRUE(HitTestSegmentD({5, 0}, 0.0, 0.0, 5.0, 5.0, 4, &fx, &fy));
    EXPECT_DOUBLE_EQ(fx, 2.5);
    EXPECT_DOUBLE_EQ(fy, 2.5);
}

TEST(HitTest, PolylineGivesTheFirstSegmentHit)
{
    const Point line[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    Point hit{};
    EXPECT_FALSE(HitTestPolyline({5, 5}, line, 0, 50, &hit));
    ASSERT_TRUE(HitTestPolyline({1, 1}, line, 1, 2, &hit));
    EXPECT_EQ(hit, (Point{0, 0}));
    EXPECT_FALSE(HitTestPolyline({2, 2}, line, 1, 2, &hit));
    ASSERT_TRUE(HitTestPolyline({11, 5}, line, 4, 2, &hit));
    EXPECT_EQ(hit, (Point{10, 5}));
    // (9, 1) is near the first and the second segment: the first wins.
    ASSERT_TRUE(HitTestPolyline({9, 1}, line, 4, 2, &hit));
    EXPECT_EQ(hit, (Point{9, 0}));
    // The polyline is open: no edge from the last point back to the first.
    EXPECT_FALSE(HitTestPolyline({0, 5}, line, 4, 1, &hit));
}

TEST(HitTest, OrientationAndIntersection)
{
    EXPECT_EQ(OrientationSign({0, 0}, {10, 0}, {5, 5}), 1);
    EXPECT_EQ(OrientationSign({0, 0}, {10, 0}, {5, -5}), -1);
    EXPECT_EQ(OrientationSign({0, 0}, {10, 0}, {20, 0}), -1); // collinear
    EXPECT_EQ(OrientationSign({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}), 1);

    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}));  // an X
    EXPECT_FALSE(SegmentsIntersect({0, 0}, {10, 0}, {0, 5}, {10, 5}));   // parallel
    EXPECT_FALSE(SegmentsIntersect({0, 0}, {4, 4}, {10, 0}, {6, 4}));    // apart
    EXPECT_TRUE(SegmentsIntersect({0, 0}, {10, 0}, {10, 0}, {10, 10}));  // shared end
}

TEST(HitTest, PointInPolygon)
{
    const Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon(square, 4, {5, 5}));
    EXPECT_FALSE(PointInPolygon(square, 4, {10, 5})); // right edge of the bounds
    EXPECT_FALSE(PointInPolygon(square, 4, {5, 10})); // bottom edge
    EXPECT_FALSE(PointInPolygon(square, 4, {-1, 5}));
    EXPECT_FALSE(PointInPolygon(square, 0, {5, 5}));

    // A U: the notch is inside the bounds but outside the polygon.
    const Point u[] = {{0, 0}, {3, 0}, {3, 7}, {7, 7}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PointInPolygon(u, 8, {1, 3}));
    EXPECT_FALSE(PointInPolygon(u, 8, {5, 3}));
    EXPECT_TRUE(PointInPolygon(u, 8, {8, 3}));
    EXPECT_TRUE(PointInPolygon(u, 8, {5, 8}));

    Rect bounds;
    EXPECT_TRUE(PointInPolygonBounds(u, 8, {5, 3}, &bounds));
    EXPECT_EQ(bounds, (Rect{0, 0, 10, 10}));
    EXPECT_FALSE(PointInPolygonBounds(u, 0, {0, 0}, &bounds));
    EXPECT_EQ(bounds, (Rect{2147483647, 2147483647, -2147483647, -2147483647}));
    EXPECT_FALSE(PointInPolygonBounds(u, 0, {INT_MAX - 1, INT_MAX - 1}, nullptr));
}

TEST(HitTest, PolygonContainsPoints)
{
    const Point u[] = {{0, 0}, {3, 0}, {3, 7}, {7, 7}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Point inside[] = {{1, 3}, {8, 3}, {5, 8}};
    const Point mixed[] = {{1, 3}, {5, 3}, {5, 8}};
    EXPECT_TRUE(PolygonContainsPoints(u, 8, inside, 0));
    EXPECT_TRUE(PolygonContainsPoints(u, 8, inside, 3));
    EXPECT_FALSE(PolygonContainsPoints(u, 8, mixed, 3));
    EXPECT_TRUE(PolygonContainsPoints(u, 8, mixed, 1));
}

// Map polygons come from files and may be large: edges beyond index 65,535
// count like every other.
TEST(HitTest, PolygonsOfMoreThan65536Points)
{
    constexpr std::size_t n = 70000;
    constexpr double radius = 1000000.0;
    std::vector<Point> circle(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / n;
        circle[i] = {static_cast<int>(std::lround(radius * std::cos(a))),
                     static_cast<int>(std::lround(radius * std::sin(a)))};
    }
    // The ray of (0, -250000) crosses the circle near 345.5 degrees: the edge
    // about 67,200 of 70,000.
    EXPECT_TRUE(PointInPolygon(circle.data(), n, {0, -250000}));
    EXPECT_TRUE(PointInPolygon(circle.data(), n, {0, 250000}));
    EXPECT_FALSE(PointInPolygon(circle.data(), n, {900000, -900000}));

    const Point tests[] = {{0, 250000}, {0, -250000}, {-500000, -500000}};
    EXPECT_TRUE(PolygonContainsPoints(circle.data(), n, tests, 3));
    const Point outside[] = {{0, 0}, {900000, -900000}};
    EXPECT_FALSE(PolygonContainsPoints(circle.data(), n, outside, 2));
}

TEST(HitTest, SegmentsCross)
{
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 0, 10, 0, 10, 10));  // ends included
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 0, 5, 0, 5, 10));    // T
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 11, -5, 11, 5)); // just short
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 0, 0, 10, 0));   // collinear overlap: parallel
    EXPECT_FALSE(SegmentsCross(5, 5, 5, 5, 0, 0, 10, 10));   // zero length
}

TEST(HitTest, SegmentTouchesRect)
{
    const Rect rect{0, 0, 10, 10};
    struct Case {
        Point a, b;
        bool touches;
    } cases[] = {
        {{5, 5}, {50, 50}, true},     // an end inside
        {{5, 5}, {5, 5}, true},       // zero length, inside
        {{-5, 5}, {15, 5}, true},     // through, both ends outside
        {{-5, -5}, {-1, 20}, false},  // beside
        {{10, 5}, {10, 5}, false},    // a point on the right edge is outside
        {{12, 5}, {10, 5}, true},     // reaches the right edge (ends of the edge included)
        {{20, -5}, {20, 15}, false},
        {{0, 0}, {0, 0}, true},       // the top-left corner is inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentTouchesRect(c.a, c.b, rect), c.touches)
            << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
}

} // namespace
