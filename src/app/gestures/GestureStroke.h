#pragma once

#include "platform/core/Geometry.h"

#include <vector>

// Strokes and angle vectors. A stroke is the list of client pixels the mouse
// passed while a gesture was drawn; its angle vector holds n directions in
// degrees in [0, 360) in screen orientation (y grows downwards): 0 is up, 90
// right, 180 down, 270 left.

struct GesturePointF {
    double x = 0;
    double y = 0;
};

using AngleVector = std::vector<double>;

// Resamples the stroke into n + 1 points evenly spaced along its length and
// gives the n directions between them. A stroke without length (one point, or
// only equal points) gives n + 1 copies of its first point, no angles and
// false; an empty stroke gives nothing and false. The resampled points are
// truncated toward zero; the angles come from the unrounded points.
bool encodeStroke(const std::vector<Point>& stroke, std::size_t n, AngleVector& angles, std::vector<Point>& resampled);
bool encodeStrokeAngles(const std::vector<Point>& stroke, std::size_t n, AngleVector& angles);

// A polyline that draws the angle vector (steps of equal length), scaled
// uniformly and centred in the rectangle. False, and no points, for an empty
// vector.
bool MakeGesturePath(const AngleVector& angles, const Rect& rect, std::vector<Point>& points);

// Direction from (x0, y0) to (x1, y1) in degrees, 0 up, 90 right.
double DirectionAngle(double x0, double y0, double x1, double y1);
// The point at a distance from (x0, y0) toward (x1, y1).
GesturePointF PointAlong(double x0, double y0, double x1, double y1, double distance);
// The point at a distance from (x0, y0) in the direction of the angle.
GesturePointF PolarPoint(double x0, double y0, double degrees, double distance);
double PointDistance(double x0, double y0, double x1, double y1);
double Sigmoid(double x);
