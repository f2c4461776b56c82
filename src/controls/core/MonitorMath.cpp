/*
 * Positions rectangles within areas and picks monitors by plain integer geometry, without calling
 * the system or keeping state. The choice of a monitor takes two passes: the largest overlap first
 * and, if nothing overlaps, the smallest squared distance. The point query goes through the
 * rectangle query. Areas and distances are computed in 64 bits, as products of int coordinates can
 * exceed int.
 */
#include "controls/core/MonitorMath.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

std::int64_t Area(const Rect& r)
{
    // Emptiness is tested first, since a negative width times a negative height would come out as
    // a positive area.
    return r.IsEmpty() ? 0 : static_cast<std::int64_t>(r.Width()) * r.Height();
}

// Distance along one axis between the spans [a0, a1) and [b0, b1); 0 when they meet.
std::int64_t Gap(int a0, int a1, int b0, int b1)
{
    // Spans that touch share no pixel, so the added 1 keeps them apart from overlapping ones: [0,
    // 100) and [100, 200) are 1 apart, the step from pixel 99 to pixel 100.
    if (a1 <= b0)
        return static_cast<std::int64_t>(b0) - a1 + 1;
    if (b1 <= a0)
        return static_cast<std::int64_t>(a0) - b1 + 1;
    return 0;
}

// Squared distance between two rectangles.
std::int64_t DistanceSquared(const Rect& a, const Rect& b)
{
    const std::int64_t dx = Gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = Gap(a.top, a.bottom, b.top, b.bottom);
    // Squares order the same way as the distances themselves, so no root is needed for comparing.
    return dx * dx + dy * dy;
}

} // namespace

void CenterRectInArea(Rect& rect, const Rect& area)
{
    const int width = rect.Width();
    const int height = rect.Height();
    rect.left = area.left + (area.Width() - width) / 2;
    rect.top = area.top + (area.Height() - height) / 2;
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

void ClipRectToArea(Rect& rect, const Rect& area)
{
    const int width = rect.Width();
    const int height = rect.Height();
    // max is applied last, so the near edge wins over the far one: with an area from 0 to 100 and
    // a width of 150, min gives at most -50 and max brings it back to 0.
    rect.left = std::max(area.left, std::min(rect.left, area.right - width));
    rect.top = std::max(area.top, std::min(rect.top, area.bottom - height));
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

int NearestMonitorToRect(const std::vector<Rect>& monitors, const Rect& rect)
{
    int best = -1;
    std::int64_t bestOverlap = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const std::int64_t overlap = Area(monitors[i].Intersected(rect));
        // Starting from 0 with a strict comparison leaves best at -1 when nothing overlaps, and
        // keeps the earlier monitor on a tie.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        return best;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const std::int64_t distance = DistanceSquared(monitors[i], rect);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int NearestMonitorToPoint(const std::vector<Rect>& monitors, Point point)
{
    // Right and bottom are exclusive, so this rectangle covers exactly the one pixel; an empty one
    // would overlap no monitor.
    return NearestMonitorToRect(monitors, Rect{point.x, point.y, point.x + 1, point.y + 1});
}

bool RectTouchesAnyMonitor(const std::vector<Rect>& monitors, const Rect& rect)
{
    return std::any_of(monitors.begin(), monitors.end(),
                       [&rect](const Rect& m) { return !m.Intersected(rect).IsEmpty(); });
}
