#include "garmin/render/TypPrimitives.h"

#include "garmin/render/TypQt.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"
#include "mapview/core/ViewPixels.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// The font of shield labels: the 11-pixel line font.
constexpr int ShieldFont = 18;

std::vector<Point>& Buffer()
{
    thread_local std::vector<Point> points;
    return points;
}

bool Differs(const TypPosition& a, const TypPosition& b, const TypPosition& tolerance)
{
    return std::fabs(a.latitude - b.latitude) > tolerance.latitude || std::fabs(a.longitude - b.longitude) > tolerance.longitude;
}

bool Inside(const Rect& r, const Point& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A shape's pixels: from the plane points when given and the server has a
// plane (ToPixelPt refuses the NaN of a position GeoToPlane refused, as
// ViewPixels does), else converted by ViewPixels.
class ShapePixels {
public:
    ShapePixels(const IMapServer& server, const TypPlanePoint* plane)
        : pixels_(server), plane_(pixels_.HasPlane() ? plane : nullptr)
    {
    }
    bool ToPixel(std::size_t i, const TypPosition& p, Point* pixel) const
    {
        if (plane_)
            return pixels_.PlaneToPixel(plane_[i].x, plane_[i].y, pixel);
        return pixels_.ToPixel(p.longitude, p.latitude, pixel);
    }

private:
    ViewPixels pixels_;
    const TypPlanePoint* plane_;
};

// The points as Qt's, in a buffer kept from call to call.
const std::vector<QPoint>& ToQPoints(const Point* points, std::size_t count)
{
    thread_local std::vector<QPoint> buffer;
    buffer.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = QPoint(points[i].x, points[i].y);
    return buffer;
}

// Whether a shape within the points' bounds widened by the margin leaves
// every pixel of the painter's picture untouched. False whenever that is not
// plain to see (no picture in memory, such as a printer or a recording whose
// size is what is drawn on it; a transformation beyond a shift).
bool OutsideDevice(const QPainter& painter, const Point* points, std::size_t count, int margin)
{
    const QPaintDevice* device = painter.device();
    const QTransform& t = painter.transform();
    if (!device || device->devType() != QInternal::Image || count == 0 || t.type() > QTransform::TxTranslate)
        return false;
    int left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    // The device's pixels in the painter's coordinates.
    const double x0 = -t.dx(), y0 = -t.dy();
    const double x1 = x0 + device->width(), y1 = y0 + device->height();
    return double(right) + margin < x0 || double(left) - margin > x1 || double(bottom) + margin < y0 ||
           double(top) - margin > y1;
}

// The dot of radius r as DrawTypDot draws it, on a clear picture with one
// pixel to spare on each side: its centre is at (r + 1, r + 1). The dot is
// drawn without antialiasing, so its pixels are opaque or untouched and
// laying the picture over a map gives the same pixels as drawing the dot.
const QImage& DotPicture(int r, bool hollow)
{
    thread_local std::map<std::pair<int, bool>, QImage> pictures;
    auto [it, added] = pictures.try_emplace({r, hollow});
    if (added) {
        QImage& picture = it->second;
        picture = QImage(2 * r + 3, 2 * r + 3, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setBrush(Qt::black);
        painter.setPen(QPen(hollow ? Qt::black : Qt::white, 1));
        painter.drawEllipse(QRect(1, 1, 2 * r, 2 * r));
    }
    return it->second;
}

// Whether a picture laid with whole-pixel offsets gives the same pixels as
// drawing on the painter.
bool LaysPicturesAsDrawn(const QPainter& painter)
{
    const QTransform& t = painter.transform();
    return painter.device() && painter.device()->devType() == QInternal::Image &&
           t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy()) &&
           painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

bool DrawTypDot(QPainter& painter, Point centre, const GarminTypStyle& style, bool hollow)
{
    const int r = style.symbolWidth;
    if (r == 0)
        return false;
    if (style.symbolHeight != 0)
        return true;
    DrawDot(painter, centre, r, hollow);
    return true;
}

void DrawDot(QPainter& painter, Point centre, int r, bool hollow)
{
    if (r > 0 && LaysPicturesAsDrawn(painter)) {
        painter.drawImage(QPoint(centre.x - r - 1, centre.y - r - 1), DotPicture(r, hollow));
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The outline is a one-pixel pen on the ellipse's edge: white, or black
    // as the fill when hollow, so both cover x - r to x + r.
    painter.setBrush(Qt::black);
    painter.setPen(QPen(hollow ? Qt::black : Qt::white, 1));
    painter.drawEllipse(QRect(centre.x - r, centre.y - r, 2 * r, 2 * r));
    painter.restore();
}

bool DrawTypIcon(TypQt& qt, std::uint64_t code, QPainter& painter, Point centre)
{
    const GarminTypStyle* style = qt.GetTyp().FindPointStyle(code);
    if (!style || !style->icon)
        return false;
    const QImage& icon = qt.GetIcon(*style);
    const int w = icon.width();
    const int h2 = 2 * icon.height();
    painter.drawImage(QPoint(centre.x - w / 2, centre.y - h2 / 4), icon);
    return true;
}

bool DrawTypPolygon(TypQt& qt, std::uint64_t code, QPainter& painter, const IMapServer& server, const TypPosition* positions,
                    std::size_t count, const std::optional<TypPosition>& tolerance, Point* label,
                    const TypPlanePoint* plane)
{
    if (label)
        *label = Point{-1, -1};
    if (!positions)
        return false;
    const GarminTypStyle* style = qt.GetTyp().FindPolygonStyle(code);
    if (!style)
        return false;
    std::vector<Point>& points = Buffer();
    points.clear();
    const ShapePixels pixels(server, plane);
    bool far = false;
    const TypPosition* last = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const TypPosition& p = positions[i];
        const bool keep = i == 0 || i + 1 == count || !tolerance || !last || Differs(p, *last, *tolerance) ||
                          Differs(p, positions[i + 1], *tolerance);
        if (!keep)
            continue;
        Point pixel;
        if (!pixels.ToPixel(i, p, &pixel))
            continue;
        last = &p;
        points.push_back(pixel);
        far = far || pixel.x < -32767 || pixel.x > 32767 || pixel.y < -32767 || pixel.y > 32767;
    }
    if (points.empty())
        return true;
    const Rect& client = server.GetClientRect();
    // A polygon wholly beside the picture leaves it as it is.
    if (!OutsideDevice(painter, points.data(), points.size(), 1)) {
        // No pen and the style's brush; each is set, and set back, only
        // where the painter's differs (a pass over many areas of one style
        // sets them once).
        const QBrush& fill = qt.GetBrush(*style);
        const bool penSet = painter.pen().style() != Qt::NoPen;
        const bool brushSet = !(painter.brush() == fill);
        const QPen pen = penSet ? painter.pen() : QPen();
        const QBrush brush = brushSet ? painter.brush() : QBrush();
        if (penSet)
            painter.setPen(Qt::NoPen);
        if (brushSet)
            painter.setBrush(fill);
        bool covered = false;
        if (far) {
            const Point corners[4] = {{client.left, client.top}, {client.right, client.top}, {client.right, client.bottom}, {client.left, client.bottom}};
            covered = PolygonContainsPoints(points.data(), points.size(), corners, 4);
        }
        if (covered) {
            painter.drawRect(QRect(client.left, client.top, client.Width(), client.Height()));
        } else {
            const std::vector<QPoint>& polygon = ToQPoints(points.data(), points.size());
            painter.drawPolygon(polygon.data(), static_cast<int>(polygon.size()));
        }
        if (penSet)
            painter.setPen(pen);
        if (brushSet)
            painter.setBrush(brush);
    }

    if (label && points.size() >= 3) {
        double a2 = 0.0, cx = 0.0, cy = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % points.size()];
            const double cross = static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
            a2 += cross;
            cx += (static_cast<double>(p.x) + q.x) * cross;
            cy += (static_cast<double>(p.y) + q.y) * cross;
        }
        if (std::fabs(a2) >= 100.0)
            *label = Point{static_cast<int>(cx / (3.0 * a2)), static_cast<int>(cy / (3.0 * a2))};
    }
    return true;
}

bool DrawTypPolyline(TypQt& qt, std::uint64_t code, QPainter& painter, const IMapServer& server, const TypPosition* positions,
                     std::size_t count, const std::optional<TypPosition>& tolerance, Point* labelStart, Point* labelEnd,
                     const TypPlanePoint* plane)
{
    if (labelStart)
        *labelStart = Point{-1, -1};
    if (labelEnd)
        *labelEnd = Point{-1, -1};
    if (!positions)
        return false;
    const GarminTypStyle* style = qt.GetTyp().FindLineStyle(code);
    if (!style)
        return false;
    const Rect& clip = server.GetClientRect();
    std::vector<Point>& points = Buffer();
    points.clear();
    bool found = false;
    const auto flush = [&] {
        if (points.empty())
            return;
        DrawTypLineRun(qt, painter, clip, *style, points.data(), points.size());
        if (!found && labelStart && labelEnd)
            found = FindLabelSegment(clip, points.data(), points.size(), labelStart, labelEnd);
        points.clear();
    };
    const ShapePixels pixels(server, plane);
    const TypPosition* last = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const TypPosition& p = positions[i];
        const bool keep = i == 0 || i + 1 == count || !tolerance || !last || Differs(p, *last, *tolerance);
        if (!keep)
            continue;
        Point pixel;
        if (!pixels.ToPixel(i, p, &pixel)) {
            flush();
            last = nullptr;
            continue;
        }
        last = &p;
        points.push_back(pixel);
    }
    flush();
    return true;
}

void DrawTypLineRun(TypQt& qt, QPainter& painter, const Rect& clip, const GarminTypStyle& style, const Point* points, std::size_t count)
{
    if (count == 0)
        return;
    if (!style.linePattern) {
        const QPen* border = qt.GetBorderPen(style);
        const QPen* inner = qt.GetInnerPen(style);
        // A line wholly beside the picture, even with its widest pen, its
        // caps and joins, leaves it as it is.
        const int widest = std::max(style.border ? style.border->width : 1, style.inner ? style.inner->width : 1);
        if ((!border && !inner) || OutsideDevice(painter, points, count, 2 * widest + 2))
            return;
        const std::vector<QPoint>& polyline = ToQPoints(points, count);
        // A pen is set, and the painter's set back, only where they differ
        // (a pass over many lines of one style sets its pen once).
        const QPen old = painter.pen();
        for (const QPen* pen : {border, inner}) {
            if (!pen)
                continue;
            if (!(painter.pen() == *pen))
                painter.setPen(*pen);
            painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
        }
        if (!(painter.pen() == old))
            painter.setPen(old);
        return;
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QImage& pattern = qt.GetLinePattern(style);
    const int h = pattern.height();
    painter.setPen(Qt::NoPen);
    double phase = 0.0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Point a = points[i];
        const Point b = points[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double length = std::round(std::hypot(dx, dy));
        // The segment widened by the pattern height must touch the clip rectangle.
        const int left = std::min(a.x, b.x) - h, right = std::max(a.x, b.x) + h;
        const int top = std::min(a.y, b.y) - h, bottom = std::max(a.y, b.y) + h;
        if (length <= 0.0 || right < clip.left || left >= clip.right || bottom < clip.top || top >= clip.bottom)
            continue;
        QTransform transform;
        transform.translate(a.x, a.y);
        transform.rotateRadians(std::atan2(dy, dx));
        painter.setTransform(transform);
        QBrush brush(pattern);
        // The pattern starts where the previous segment left off.
        brush.setTransform(QTransform::fromTranslate(-phase, -h / 2.0));
        painter.setBrush(brush);
        painter.drawRect(QRectF(0.0, -h / 2.0, length, h));
        phase = std::fmod(phase + length, 32.0);
    }
    painter.restore();
}

bool FindLabelSegment(const Rect& clip, const Point* points, std::size_t count, Point* start, Point* end)
{
    long long best[2] = {50, 50};  // squared lengths must exceed 50
    std::size_t bestAt[2] = {count, count};
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[i + 1];
        const int inside = (Inside(clip, a) ? 1 : 0) + (Inside(clip, b) ? 1 : 0);
        if (inside == 0)
            continue;
        const long long dx = b.x - a.x, dy = b.y - a.y;
        const long long squared = dx * dx + dy * dy;
        const int k = inside == 2 ? 0 : 1;
        if (squared > best[k]) {
            best[k] = squared;
            bestAt[k] = i;
        }
    }
    const std::size_t at = bestAt[0] < count ? bestAt[0] : bestAt[1];
    if (at >= count)
        return false;
    Point a = points[at];
    Point b = points[at + 1];
    if (a.x > b.x || (a.x == b.x && a.y < b.y))
        std::swap(a, b);
    if (start)
        *start = Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (end)
        *end = b;
    return true;
}

void DrawShieldLabel(TypQt& qt, QPainter& painter, const QString& text, const QRect& box, std::uint32_t colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TypQt::Colour(colour == TypNoColor ? 0x707070 : colour));
    painter.drawRoundedRect(QRectF(box.left(), box.top(), box.width() - 1, box.height() - 1), 3, 3);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRoundedRect(QRectF(box.left() + 2.5, box.top() + 2.5, box.width() - 6, box.height() - 6), 3, 3);
    painter.setFont(qt.GetFont(ShieldFont));
    painter.drawText(QRect(box.left() + 4, box.top() + 2, box.width(), box.height()), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

QSize GetShieldLabelSize(TypQt& qt, const QString& text)
{
    const QFontMetrics metrics(qt.GetFont(ShieldFont));
    const QRect box = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, text);
    return QSize(box.width() + 8, box.height() + 4);
}
