#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>

// Picking geometry in client pixels: does the mouse hit a point, a segment, a
// polyline or a polygon drawn on the screen. Nothing here allocates.

// +1 or -1 by the side of the line a->b on which c lies; collinear points give -1.
int OrientationSign(const Point& a, const Point& b, const Point& c);

// Whether segment a-b meets segment c-d: each has the ends of the other on
// opposite sides, a collinear end counting as the -1 side.
bool SegmentsIntersect(const Point& a, const Point& b, const Point& c, const Point& d);

// q lies within radius r of p (box test, then the circle).
bool HitTestPoint(const Point& p, const Point& q, int r);

// q lies within the box rx x ry around p and dx^2 + dy^2 <= rx * ry.
bool HitTestPointXY(const Point& p, const Point& q, int rx, int ry);

// p lies within radius r of the segment (x1, y1)-(x2, y2): the foot of the
// perpendicular from p is near enough and on the segment (within half a
// pixel). On a hit the foot is handed out where asked.
bool HitTestSegmentD(const Point& p, double x1, double y1, double x2, double y2, int r, double* footX,
                     double* footY);

// HitTestSegmentD for integer ends; the foot is truncated toward zero.
bool HitTestSegment(const Point& p, const Point& a, const Point& b, int r, Point* foot);

// p hits the polyline: one point is a point test, otherwise the first segment
// that is hit gives its foot.
bool HitTestPolyline(const Point& p, const Point* points, std::size_t count, int r, Point* hit);

// The polygon's bounding rectangle (left/top the smallest, right/bottom the
// largest coordinates; nothing for no points) and whether pt lies in it, the
// right and bottom edges excluded.
bool PointInPolygonBounds(const Point* points, std::size_t count, const Point& pt, Rect* bounds);

// pt lies inside the closed polygon (odd number of edge crossings of a ray to
// the right), and inside its bounding rectangle.
bool PointInPolygon(const Point* points, std::size_t count, const Point& pt);

// Every test point lies inside the polygon (true for no test points).
bool PolygonContainsPoints(const Point* points, std::size_t count, const Point* tests, std::size_t testCount);

// Whether segment (x1, y1)-(x2, y2) meets segment (x3, y3)-(x4, y4), ends
// included; parallel and zero-length segments never do.
bool SegmentsCross(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// Whether segment a-b touches the rectangle: an end inside it (right and
// bottom edges outside), or a crossing with one of its four edges.
bool SegmentTouchesRect(const Point& a, const Point& b, const Rect& rect);
