#include "mapview/widget/MapFootprint.h"

#include "mapview/draw/MapItem.h"

#include <QRect>

#include <algorithm>
#include <cmath>

// Adds the segments of the path, widened by margin pixels, as boxes that
// reach at most about 64 pixels each way: a long diagonal line does not
// stand for the whole view, and a path of many short steps (a routed leg)
// makes few boxes. A point alone adds its square.
void AddPathFootprint(QRegion* region, const std::vector<Point>& path, int margin)
{
    constexpr int Piece = 64;
    QRegion boxes;
    bool open = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    auto flush = [&] {
        if (open)
            boxes |= QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin));
        open = false;
    };
    auto start = [&](int x, int y) {
        left = right = x;
        top = bottom = y;
        open = true;
    };
    auto extend = [&](int x, int y) {
        if (!open) {
            start(x, y);
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        if (right - left > Piece || bottom - top > Piece) {
            // The box ends here; the next one starts at this point.
            flush();
            start(x, y);
        }
    };
    const Point* previous = nullptr;
    for (const Point& p : path) {
        if (p == NoPixel) {
            flush();
            previous = nullptr;
            continue;
        }
        if (previous == nullptr) {
            flush();
            extend(p.x, p.y);
        } else {
            // A long segment is walked in steps of at most a piece.
            const double dx = static_cast<double>(p.x) - previous->x;
            const double dy = static_cast<double>(p.y) - previous->y;
            const int steps = static_cast<int>(
                std::clamp(std::ceil(std::max(std::abs(dx), std::abs(dy)) / Piece), 1.0, 4096.0));
            for (int i = 1; i <= steps; ++i) {
                const double t = static_cast<double>(i) / steps;
                extend(static_cast<int>(std::lround(previous->x + dx * t)), static_cast<int>(std::lround(previous->y + dy * t)));
            }
        }
        previous = &p;
    }
    flush();
    *region |= boxes;
}

