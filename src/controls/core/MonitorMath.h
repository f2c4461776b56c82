#pragma once

#include "platform/core/Geometry.h"

#include <vector>

// Monitor arithmetic on plain rectangles (virtual-screen coordinates, right
// and bottom exclusive).

// Moves the rectangle, keeping its size, so that it is centred in the area:
// left = area.left + (area width - width) / 2, top likewise, the halving
// truncated toward zero (a rectangle wider than the area sticks out equally
// on both sides).
void CenterRectInArea(Rect& rect, const Rect& area);

// Moves the rectangle, keeping its size, into the area:
// left = max(area.left, min(left, area.right - width)), top likewise. A
// rectangle larger than the area ends up at the area's left or top edge.
void ClipRectToArea(Rect& rect, const Rect& area);

// The monitor nearest the rectangle: the one it overlaps most, else the one
// at the least distance; the first wins a tie. -1 without monitors.
int NearestMonitorToRect(const std::vector<Rect>& monitors, const Rect& rect);
// The monitor that holds the point, else the one at the least distance. -1
// without monitors.
int NearestMonitorToPoint(const std::vector<Rect>& monitors, Point point);
// Whether the rectangle overlaps any monitor.
bool RectTouchesAnyMonitor(const std::vector<Rect>& monitors, const Rect& rect);
