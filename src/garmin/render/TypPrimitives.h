#pragma once

#include "platform/core/Geometry.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

class IMapServer;
class QPainter;
class QRect;
class TypQt;
struct GarminTypStyle;

// Puts one Garmin map object on a painter in its style: a point as a dot or
// an icon, a polygon filled with its brush, a polyline with its pens or its
// pattern, and the box of a road-shield label; plus where the labels of
// polygons and polylines go. Positions are (latitude, longitude) pairs in
// degrees, converted with the server's GeoToPixelPt; its client rectangle
// clips. The projected points go into one buffer per thread that grows as
// needed, so shapes of any length are safe on the render thread.

struct TypPosition {
    double latitude = 0.0;
    double longitude = 0.0;
};

// A position on the server's plane (see MapPlaneTransform): what its
// GeoToPlane gave, or NaN where that refused the position.
struct TypPlanePoint {
    double x = 0.0;
    double y = 0.0;
};

// A dot of the style's radius (false when it has none; true without drawing
// for an icon style): black, with a white outline unless hollow.
bool DrawTypDot(QPainter& painter, Point centre, const GarminTypStyle& style, bool hollow);
// A dot of radius r (above 0) as DrawTypDot draws it, never antialiased: the
// pixels of drawEllipse(centre, r, r) with a black brush and a one-pixel
// white pen (black when hollow) on a painter without antialiasing.
void DrawDot(QPainter& painter, Point centre, int r, bool hollow);
// The point style's icon centred on the point; false without icon.
bool DrawTypIcon(TypQt& qt, std::uint64_t code, QPainter& painter, Point centre);
// Fills the polygon; label (when given) receives the centroid, or (-1, -1)
// when the polygon's area is too small for a label. With plane (the
// positions on the server's plane, as many) the pixels are taken from there
// rather than converted anew, where the server has a plane.
bool DrawTypPolygon(TypQt& qt, std::uint64_t code, QPainter& painter, const IMapServer& server, const TypPosition* positions,
                    std::size_t count, const std::optional<TypPosition>& tolerance, Point* label,
                    const TypPlanePoint* plane = nullptr);
// Draws the line in runs between positions that cannot be converted; the
// label segment (midpoint, right end) comes from the first run that has one.
// Plane as for DrawTypPolygon.
bool DrawTypPolyline(TypQt& qt, std::uint64_t code, QPainter& painter, const IMapServer& server, const TypPosition* positions,
                     std::size_t count, const std::optional<TypPosition>& tolerance, Point* labelStart, Point* labelEnd,
                     const TypPlanePoint* plane = nullptr);
// One run of projected points: the border pen, then the inner pen, or the
// pattern stretched along each segment with its phase carried on.
void DrawTypLineRun(TypQt& qt, QPainter& painter, const Rect& clip, const GarminTypStyle& style, const Point* points, std::size_t count);
// The longest segment with both ends inside the clip rectangle (else one end)
// whose squared length exceeds 50; start is its midpoint, end its right end.
bool FindLabelSegment(const Rect& clip, const Point* points, std::size_t count, Point* start, Point* end);

void DrawShieldLabel(TypQt& qt, QPainter& painter, const QString& text, const QRect& box, std::uint32_t colour);
QSize GetShieldLabelSize(TypQt& qt, const QString& text);
