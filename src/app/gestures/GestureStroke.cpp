/*
 * Turns a drawn mouse stroke into a fixed number of direction angles, and turns such angles back
 * into a polyline that fits a rectangle. encodeStroke spaces points evenly along the stroke with
 * PointAlong and reads the direction between neighbours with DirectionAngle. MakeGesturePath goes
 * the other way, one equal step per angle through PolarPoint, then scales and centres the result.
 * The functions keep no state between calls, and conversions to integers go through helpers that
 * clamp instead of overflowing.
 */
#include "app/gestures/GestureStroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Casting a double outside the int range is undefined, so such values end at the nearest limit.
// The negated comparisons also catch NaN, which fails every ordered comparison and becomes the
// lowest int.
int TruncToInt(double v)
{
    if (!(v > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(v < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// trunc(v * s) kept in 64 bits: a huge scale on a flat figure must not overflow.
int64_t ScaledTrunc(int v, double s)
{
    const double scaled = static_cast<double>(v) * s;
    constexpr double limit = 9.0e18;
    if (!(scaled < limit))
        return static_cast<int64_t>(limit);
    if (!(scaled > -limit))
        return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(scaled);
}

int ClampToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

double DirectionAngle(double x0, double y0, double x1, double y1)
{
    // atan2 gives 0 for right and grows clockwise because y grows downwards; the 90 added moves
    // zero to up. Sums run from -90 to 270, so only the up-left quarter wraps: a step of (-1, -1)
    // gives -135 + 90 = -45, hence 315.
    double a = std::atan2(y1 - y0, x1 - x0) * 180.0 / kPi + 90.0;
    if (a < 0)
        a += 360.0;
    return a;
}

GesturePointF PointAlong(double x0, double y0, double x1, double y1, double distance)
{
    const double theta = std::atan2(y1 - y0, x1 - x0);
    return {x0 + distance * std::cos(theta), y0 + distance * std::sin(theta)};
}

GesturePointF PolarPoint(double x0, double y0, double degrees, double distance)
{
    // Undoes the shift of DirectionAngle: 315 becomes 225 and then -135, the atan2 angle of
    // up-left.
    double a = degrees - 90.0;
    if (a > 180.0)
        a -= 360.0;
    const double phi = kPi * a / 180.0;
    return {x0 + distance * std::cos(phi), y0 + distance * std::sin(phi)};
}

double PointDistance(double x0, double y0, double x1, double y1)
{
    return std::hypot(x1 - x0, y1 - y0);
}

double Sigmoid(double x)
{
    return 1.0 / (1.0 + std::exp(-x));
}

bool encodeStroke(const std::vector<Point>& stroke, std::size_t n, AngleVector& angles, std::vector<Point>& resampled)
{
    angles.clear();
    resampled.clear();
    if (stroke.empty())
        return false;
    double total = 0;
    for (std::size_t i = 1; i < stroke.size(); ++i)
        total += PointDistance(stroke[i - 1].x, stroke[i - 1].y, stroke[i].x, stroke[i].y);
    if (total == 0 || n == 0) {
        resampled.assign(n + 1, stroke.front());
        return false;
    }

    const double step = total / static_cast<double>(n);
    std::vector<GesturePointF> points;
    points.reserve(n + 1);
    double before = 0;
    std::size_t k = 0;
    // Walks the segments once, with before as the length up to the current segment's start. Each k
    // * step is computed afresh, so no rounding piles up from adding steps. For (0,0), (3,0),
    // (3,3) and n = 3 the step is 2: the points are (0,0), (2,0), (3,1), (3,3) and the angles 90,
    // 135, 180.
    for (std::size_t i = 1; i < stroke.size() && k <= n; ++i) {
        const Point& a = stroke[i - 1];
        const Point& b = stroke[i];
        const double h = before + PointDistance(a.x, a.y, b.x, b.y);
        while (k <= n && static_cast<double>(k) * step <= h) {
            points.push_back(PointAlong(a.x, a.y, b.x, b.y, static_cast<double>(k) * step - before));
            ++k;
        }
        before = h;
    }
    // Rounding of the running sum may leave the stroke's end a hair beyond
    // the last segment: it is the stroke's last point.
    while (points.size() < n + 1)
        points.push_back({static_cast<double>(stroke.back().x), static_cast<double>(stroke.back().y)});

    angles.reserve(n);
    for (std::size_t i = 1; i <= n; ++i)
        angles.push_back(DirectionAngle(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
    resampled.reserve(points.size());
    for (const GesturePointF& p : points)
        resampled.push_back({TruncToInt(p.x), TruncToInt(p.y)});
    return true;
}

bool encodeStrokeAngles(const std::vector<Point>& stroke, std::size_t n, AngleVector& angles)
{
    std::vector<Point> resampled;
    return encodeStroke(stroke, n, angles, resampled);
}

bool MakeGesturePath(const AngleVector& angles, const Rect& rect, std::vector<Point>& points)
{
    points.clear();
    if (angles.empty())
        return false;
    points.reserve(angles.size() + 1);
    Point current{0, 0};
    points.push_back(current);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (double angle : angles) {
        const GesturePointF next = PolarPoint(current.x, current.y, angle, 1000.0);
        current = {TruncToInt(std::floor(next.x + 0.5)), TruncToInt(std::floor(next.y + 0.5))};
        points.push_back(current);
        minX = std::min(minX, current.x);
        maxX = std::max(maxX, current.x);
        minY = std::min(minY, current.y);
        maxY = std::max(maxY, current.y);
    }

    constexpr double kNoLimit = 2147483647.0;
    const double width = static_cast<double>(rect.right) - rect.left;
    const double height = static_cast<double>(rect.bottom) - rect.top;
    const double extentX = static_cast<double>(maxX) - minX;
    const double extentY = static_cast<double>(maxY) - minY;
    // A flat figure sets no limit on its flat axis; a rectangle without room
    // on an axis shrinks the figure to a point rather than blowing it up.
    const double sx = width <= 0 ? 0.0 : extentX == 0 ? kNoLimit : width / extentX;
    const double sy = height <= 0 ? 0.0 : extentY == 0 ? kNoLimit : height / extentY;
    // The tighter axis decides. Angles 90 and 180 span 1000 by 1000; in a rectangle of 100 by 50
    // the scales are 0.1 and 0.05, so the figure becomes 50 by 50 and is moved 25 to the right.
    const double s = std::min(sx, sy);

    const int64_t x0 = ScaledTrunc(minX, s);
    const int64_t y0 = ScaledTrunc(minY, s);
    const int64_t offsetX = rect.left + ((static_cast<int64_t>(rect.right) - rect.left) - (ScaledTrunc(maxX, s) - x0)) / 2;
    const int64_t offsetY = rect.top + ((static_cast<int64_t>(rect.bottom) - rect.top) - (ScaledTrunc(maxY, s) - y0)) / 2;
    for (Point& p : points) {
        p.x = ClampToInt(ScaledTrunc(p.x, s) - x0 + offsetX);
        p.y = ClampToInt(ScaledTrunc(p.y, s) - y0 + offsetY);
    }
    return true;
}
