/*
 * Tests points against points, segments, polylines and polygons, and segments against each other
 * and rectangles. Polygon tests start from the bounding box; the exact ones then count the edges
 * crossed by a horizontal ray, using orientation signs in wide integers. Segment distances and
 * SegmentsCross use double instead. No state is kept, and a foot or hit point is written only on a
 * hit.
 */
#include "platform/core/HitTest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Points with room for coordinates beyond int (the ray end of the polygon tests).
struct Pt {
    std::int64_t x;
    std::int64_t y;
};

Pt Wide(const Point& p) { return {p.x, p.y}; }

// Products of coordinate differences need more than 64 bits at the ends of
// the int range.
int Orientation(const Pt& a, const Pt& b, const Pt& c)
{
    const __int128 t1 = static_cast<__int128>(b.y - a.y) * (c.x - a.x);
    const __int128 t2 = static_cast<__int128>(c.y - a.y) * (b.x - a.x);
    // Points on one line give -1, never 0. For a (0,0), b (10,0) and c (5,5), t1 is 0 and t2 is
    // 50, so the sign is 1.
    return t1 < t2 ? 1 : -1;
}

bool Intersect(const Pt& a, const Pt& b, const Pt& c, const Pt& d)
{
    // A product below 1 can only be -1: the two ends lie on opposite sides.
    return Orientation(a, b, c) * Orientation(a, b, d) < 1 && Orientation(c, d, a) * Orientation(c, d, b) < 1;
}

struct Bounds {
    // Starts inside out, so without points the box contains nothing.
    std::int64_t left = 2147483647;
    std::int64_t top = 2147483647;
    std::int64_t right = -2147483647;
    std::int64_t bottom = -2147483647;

    bool Contains(const Point& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

Bounds BoundsOf(const Point* points, std::size_t count)
{
    Bounds b;
    for (std::size_t i = 0; i < count; ++i) {
        if (points[i].x < b.left)
            b.left = points[i].x;
        if (points[i].x > b.right)
            b.right = points[i].x;
        if (points[i].y < b.top)
            b.top = points[i].y;
        if (points[i].y > b.bottom)
            b.bottom = points[i].y;
    }
    return b;
}

// Odd number of crossings of the ray from pt to the right, past the bounds,
// with the edges of the closed polygon.
bool OddCrossings(const Point* points, std::size_t count, const Bounds& bounds, const Point& pt)
{
    const Pt from = Wide(pt);
    // Ends outside the polygon; the sum may exceed the int range.
    const Pt to{bounds.right + 50, pt.y};
    std::size_t crossings = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // A vertex level with the ray counts as on the side of smaller y, so an outline passing
        // through the ray at a corner counts once and an edge along the ray not at all.
        if (Intersect(from, to, Wide(points[i]), Wide(points[i + 1])))
            ++crossings;
    }
    if (count > 0 && Intersect(from, to, Wide(points[count - 1]), Wide(points[0])))
        ++crossings;
    return crossings % 2 == 1;
}

} // namespace

int OrientationSign(const Point& a, const Point& b, const Point& c)
{
    return Orientation(Wide(a), Wide(b), Wide(c));
}

bool SegmentsIntersect(const Point& a, const Point& b, const Point& c, const Point& d)
{
    return Intersect(Wide(a), Wide(b), Wide(c), Wide(d));
}

bool HitTestPoint(const Point& p, const Point& q, int r)
{
    const std::int64_t dx = static_cast<std::int64_t>(q.x) - p.x;
    const std::int64_t dy = static_cast<std::int64_t>(q.y) - p.y;
    if (std::llabs(dx) > r || std::llabs(dy) > r)
        return false;
    return static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy <= static_cast<__int128>(r) * r;
}

bool HitTestPointXY(const Point& p, const Point& q, int rx, int ry)
{
    const std::int64_t dx = static_cast<std::int64_t>(q.x) - p.x;
    const std::int64_t dy = static_cast<std::int64_t>(q.y) - p.y;
    if (std::llabs(dx) > rx || std::llabs(dy) > ry)
        return false;
    // Within the box the limit is a circle of squared radius rx * ry: for 4 and 9, an offset of
    // (4,4) hits with 32 against 36, while (0,7) misses with 49.
    return static_cast<__int128>(dx) * dx + static_cast<__int128>(dy) * dy <= static_cast<__int128>(rx) * ry;
}

bool HitTestSegmentD(const Point& p, double x1, double y1, double x2, double y2, int r, double* footX,
                     double* footY)
{
    const double px = p.x;
    const double py = p.y;
    double fx = 0.0;
    double fy = 0.0;
    if (x1 == x2) {
        fx = x1;
        fy = py;
    } else if (y1 == y2) {
        fx = px;
        fy = y1;
    } else {
        // Meets the line with its perpendicular through p. For (0,0) to (10,10) and p (4,0), m is
        // 1 and o is -1, which puts the foot at (2,2).
        const double m = (y2 - y1) / (x2 - x1);
        const double o = -1.0 / m;
        fx = (py - o * px - (y1 - m * x1)) / (m - o);
        fy = o * fx + (py - o * px);
    }
    if (std::hypot(fx - px, fy - py) > r)
        return false;
    // This is 0 between the ends and twice the overshoot beyond them, so the foot may lie a
    // quarter pixel outside. The negated test below makes a NaN a miss.
    const double onSegment =
        std::hypot(fx - x1, fy - y1) + std::hypot(fx - x2, fy - y2) - std::hypot(x2 - x1, y2 - y1);
    if (!(onSegment <= 0.5))
        return false;
    if (footX != nullptr)
        *footX = fx;
    if (footY != nullptr)
        *footY = fy;
    return true;
}

bool HitTestSegment(const Point& p, const Point& a, const Point& b, int r, Point* foot)
{
    double fx = 0.0;
    double fy = 0.0;
    if (!HitTestSegmentD(p, a.x, a.y, b.x, b.y, r, &fx, &fy))
        return false;
    if (foot != nullptr) {
        // The foot lies on the segment within half a pixel, so inside the int range.
        foot->x = static_cast<int>(fx);
        foot->y = static_cast<int>(fy);
    }
    return true;
}

bool HitTestPolyline(const Point& p, const Point* points, std::size_t count, int r, Point* hit)
{
    if (count == 0)
        return false;
    if (count == 1) {
        if (!HitTestPoint(p, points[0], r))
            return false;
        if (hit != nullptr)
            *hit = points[0];
        return true;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        // The first segment hit in list order wins, even if a later one is nearer.
        if (HitTestSegment(p, points[i], points[i + 1], r, hit))
            return true;
    }
    return false;
}

bool PointInPolygonBounds(const Point* points, std::size_t count, const Point& pt, Rect* bounds)
{
    const Bounds b = BoundsOf(points, count);
    // Filled on a miss too; without points, left comes out greater than right.
    if (bounds != nullptr) {
        bounds->left = static_cast<int>(b.left);
        bounds->top = static_cast<int>(b.top);
        bounds->right = static_cast<int>(b.right);
        bounds->bottom = static_cast<int>(b.bottom);
    }
    return b.Contains(pt);
}

bool PointInPolygon(const Point* points, std::size_t count, const Point& pt)
{
    const Bounds b = BoundsOf(points, count);
    return b.Contains(pt) && OddCrossings(points, count, b, pt);
}

bool PolygonContainsPoints(const Point* points, std::size_t count, const Point* tests, std::size_t testCount)
{
    const Bounds b = BoundsOf(points, count);
    for (std::size_t i = 0; i < testCount; ++i) {
        if (!b.Contains(tests[i]) || !OddCrossings(points, count, b, tests[i]))
            return false;
    }
    return true;
}

bool SegmentsCross(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const double ax = x1, ay = y1, bx = x2, by = y2, cx = x3, cy = y3, dx = x4, dy = y4;
    const double d = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
    // Parallel segments never cross here, even when they overlap on one line.
    if (d == 0.0)
        return false;
    // Positions along the first and second segment, ends included: (0,0) to (10,10) and (0,10) to
    // (10,0) give 0.5 for both.
    const double t = ((ay - cy) * (dx - cx) - (ax - cx) * (dy - cy)) / d;
    const double u = ((ay - cy) * (bx - ax) - (ax - cx) * (by - ay)) / d;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

bool SegmentTouchesRect(const Point& a, const Point& b, const Rect& rect)
{
    // A segment wholly inside crosses no edge, so its ends are checked first.
    if (rect.Contains(a) || rect.Contains(b))
        return true;
    const int l = rect.left, t = rect.top, r = rect.right, btm = rect.bottom;
    // The right and bottom lines count here, though Contains leaves them out: with edges at 0 and
    // 10, (10,5) to (20,5) touches.
    return SegmentsCross(a.x, a.y, b.x, b.y, l, t, r, t) || SegmentsCross(a.x, a.y, b.x, b.y, r, t, r, btm) ||
           SegmentsCross(a.x, a.y, b.x, b.y, r, btm, l, btm) || SegmentsCross(a.x, a.y, b.x, b.y, l, btm, l, t);
}
