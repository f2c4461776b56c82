#include "mapview/draw/MapItem.h"

#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/LabelPictures.h"
#include "mapview/draw/MapItemDrawing.h"
#include "mapview/draw/PlaneProjectionWorker.h"
#include "platform/memory/PrefaultQueue.h"
#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// The pen position that a continuing path starts from.
const QPainter* s_positionPainter = nullptr;
Point s_position;

// Distances to the next arrow and the next dot, carried from one path to the
// one that continues it. Drawing happens on one thread only.
double s_arrowDistance = 0.0;
double s_dotDistance = 0.0;

constexpr double ArrowSpacing = 175.0;
// How far an arrowhead reaches from its point, with its pen.
constexpr int ArrowReach = 12;
constexpr double DotSpacing = 10.0;

int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Calls draw(run, count, continuing) for every run of shown pixels between
// NoPixel entries. Only the first run may continue the previous path; a
// break forgets the pen position, so nothing joins across it. True when any
// call answered true.
// How far outside the client rectangle lines and markers are still drawn.
constexpr int CullMargin = 128;

template <class Draw>
bool ForEachShownRun(const Point* pixels, std::size_t n, bool continuing, Draw draw)
{
    bool any = false;
    bool carry = continuing;
    std::size_t i = 0;
    while (i < n) {
        if (pixels[i] == NoPixel) {
            MapPathForgetPosition();
            carry = false;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && pixels[end] != NoPixel)
            ++end;
        if (draw(pixels + i, end - i, carry))
            any = true;
        carry = false;
        i = end;
    }
    return any;
}

} // namespace

void MapPathMoveTo(QPainter* painter, Point p)
{
    s_positionPainter = painter;
    s_position = p;
}

bool MapPathCurrentPosition(const QPainter* painter, Point* p)
{
    if (painter == nullptr || painter != s_positionPainter)
        return false;
    if (p != nullptr)
        *p = s_position;
    return true;
}

void MapPathForgetPosition() { s_positionPainter = nullptr; }

bool IsPrinting(const QPainter* painter)
{
    if (painter == nullptr || painter->device() == nullptr)
        return false;
    if (painter->device()->devType() == QInternal::Printer)
        return true;
    const QPaintEngine* engine = painter->paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Pdf;
}

QPen MapSolidPen(COLORREF colour, int width)
{
    QPen pen(ToQColor(colour));
    pen.setWidth(width < 1 ? 1 : width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void MapEllipse(QPainter* painter, int left, int top, int right, int bottom)
{
    // The pixels left..right-1 and top..bottom-1, outline included.
    painter->drawEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
}

// ---------------------------------------------------------------------------
// CMapItem

bool CMapItem::HitTestMarker(IMapServer*, Point) { return false; }
bool CMapItem::CanDragAt(IMapServer*, Point, bool*) { return false; }
bool CMapItem::BeginDrag(IMapServer*, Point, std::unique_ptr<RoutingContext>&) { return false; }
void CMapItem::DragTo(IMapServer*, Point, bool) {}
void CMapItem::EndDrag(IMapServer*, Point) {}
void CMapItem::CancelDrag() {}
void CMapItem::EndInsert(IMapServer*, Point) {}
void CMapItem::CancelInsert() {}
bool CMapItem::CanInsertAt2(IMapServer*, Point) { return false; }
bool CMapItem::HitTestBranchStart(IMapServer*, Point, Waypoint**) { return false; }
bool CMapItem::CanSyncAt(IMapServer*, Point) { return false; }
bool CMapItem::CanInsertAt(IMapServer*, Point) { return false; }
bool CMapItem::BeginInsert(IMapServer*, Point, std::unique_ptr<RoutingContext>&) { return false; }
void CMapItem::InsertDragTo(IMapServer*, Point, bool) {}
bool CMapItem::ReturnFalse() { return false; }
bool CMapItem::EraseInRect(IMapServer*, const Rect*) { return false; }
bool CMapItem::EraseAt(IMapServer*, const Point*) { return false; }
bool CMapItem::DeleteObject() { return false; }
bool CMapItem::SplitAt(IMapServer*, Point) { return false; }
bool CMapItem::HitTestEnd(IMapServer*, Point, Waypoint**) { return false; }
bool CMapItem::CanLinkTo(IMapServer*, Point, CMapItem*, Waypoint*) { return false; }
bool CMapItem::LinkTo(IMapServer*, Point, CMapItem*, Waypoint*) { return false; }
bool CMapItem::CanBranchTo(IMapServer*, Point, CMapItem*) { return false; }
bool CMapItem::BranchTo(IMapServer*, Point, CMapItem*, Waypoint*) { return false; }
bool CMapItem::SyncAt(IMapServer*, Point) { return false; }
bool CMapItem::AttachStencil(IMapServer*, Point, CMapStencil*) { return false; }

bool CMapItem::DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                        bool continuing)
{
    if (n == 0 || pixels == nullptr)
        return false;
    // Points on neighbouring pixels only cost the stroker
    // (round joins) without changing what the pen covers.
    thread_local std::vector<Point> merged;
    merged.assign(pixels, pixels + n);
    MergeNearPixels(merged);
    // Nor do points that lie, with their neighbours, beyond the reach of the
    // pen outside the window (the path keeps them for its arrows and label).
    if (server != nullptr) {
        const int reach = static_cast<int>(std::ceil(std::max(1.0, painter->pen().widthF()) / 2.0)) + 2;
        Rect keep = server->GetClientRect();
        keep.Inflate(reach, reach);
        CullPixelPath(merged, keep);
    }
    const Point last = pixels[n - 1];
    pixels = merged.data();
    n = merged.size();
    Point from;
    if (continuing && MapPathCurrentPosition(painter, &from)) {
        QPolygon poly(static_cast<int>(n + 1));
        poly.setPoint(0, from.x, from.y);
        for (std::size_t i = 0; i < n; ++i)
            poly.setPoint(static_cast<int>(i + 1), pixels[i].x, pixels[i].y);
        painter->drawPolyline(poly);
    } else if (n == 1) {
        painter->drawPoint(ToQPoint(pixels[0]));
    } else {
        QPolygon poly(static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            poly.setPoint(static_cast<int>(i), pixels[i].x, pixels[i].y);
        painter->drawPolyline(poly);
    }
    MapPathMoveTo(painter, last);
    return true;
}

const CMapItem::PlanePoints* CMapItem::PlanePixels(IMapServer* server, const Wpts& points)
{
    return ProjectsPlainly() ? KeptPlanePixels(server, points) : nullptr;
}

const CMapItem::PlanePoints* CMapItem::KeptPlanePixels(IMapServer* server, const Wpts& points)
{
    MapPlaneTransform transform;
    if (!server->GetPlaneTransform(&transform) || transform.planeId == 0)
        return nullptr;
    PlanePoints& plane = m_planes[&points];
    const Waypoint* first = points.empty() ? nullptr : points.front();
    const Waypoint* last = points.empty() ? nullptr : points.back();
    // A copy for the worker under way goes on in drawings that take an
    // unfinished list; a drawing that must be finished projects at once, and
    // any other use goes without the list, as while the worker projects.
    if (plane.planeId != transform.planeId || plane.count != points.size() || plane.first != first ||
        plane.last != last || (plane.copying && m_finishProjection)) {
        plane.planeId = transform.planeId;
        plane.count = points.size();
        plane.first = first;
        plane.last = last;
        plane.pixelsValid = false;
        plane.job.reset(); // a projection under way is for other points or another plane
        plane.copying = false;
        plane.projector.held.reset();
        std::vector<double>().swap(plane.lonLat);
        std::unique_ptr<IPlaneProjector> projector;
        if (m_deferProjection && points.size() >= WorkerProjectionMinimum)
            projector = server->MakePlaneProjector();
        if (projector) {
            std::vector<double>().swap(plane.xy);
            plane.symbols.clear();
            plane.symbols.reserve(points.size());
            plane.lonLat.reserve(2 * points.size());
            plane.projector.held = std::move(projector);
            plane.copying = true;
        } else {
            plane.symbols.resize(points.size());
            std::int16_t* symbol = plane.symbols.data();
            for (const Waypoint* p : points)
                *symbol++ = p->symbol;
            plane.xy.resize(2 * points.size());
            double* out = plane.xy.data();
            for (const Waypoint* p : points) {
                // GeoToPixelPt refuses what is not finite before asking the server.
                if (!std::isfinite(p->lon) || !std::isfinite(p->lat) ||
                    !server->GeoToPlane(p->lon, p->lat, out, out + 1))
                    out[0] = std::nan("");
                out += 2;
            }
        }
    }
    if (plane.copying) {
        CopyForProjection(server, plane, points);
        if (plane.copying) {
            plane.pixels.clear();
            m_listLeftOut = true;
            return &plane;
        }
    }
    if (plane.job) {
        if (!plane.job->IsDone()) {
            plane.pixels.clear();
            m_listLeftOut = true;
            return &plane;
        }
        plane.xy = plane.job->TakePlane();
        plane.pixels = plane.job->TakePixelRoom();
        plane.job.reset();
    }
    if (!plane.pixelsValid || !(plane.pixelsFor == transform)) {
        // Written once each: no clearing pass over the pixels before.
        plane.pixels.clear();
        plane.pixels.reserve(plane.count);
        const double* xy = plane.xy.data();
        for (std::size_t i = 0; i < plane.count; ++i, xy += 2) {
            Point pixel;
            if (std::isnan(xy[0]) || !transform.ToPixelPt(xy[0], xy[1], &pixel))
                pixel = NoPixel;
            plane.pixels.push_back(pixel);
        }
        plane.pixelsFor = transform;
        plane.pixelsValid = true;
    }
    return &plane;
}

void CMapItem::CopyForProjection(IMapServer* server, PlanePoints& plane, const Wpts& points)
{
    // The list is the one the copy began with: a change of its size or ends
    // starts anew, and a change in place forgets the planes.
    const std::size_t from = plane.symbols.size();
    const std::size_t to = from + std::min(m_copyBudget, points.size() - from);
    // Faulted in here, a step's 2 MB of fresh room cost a busy virtual
    // machine tens of milliseconds of this thread: the prefault thread
    // faults it in, and a drawing whose step would find it not faulted in
    // yet copies nothing and asks for the next drawing a little later (see
    // PrefaultQueue::StepWaits).
    auto roomFaultedIn = [from, to](const auto& list, std::size_t perPoint) {
        const auto [at, bytes] = PrefaultQueue::StepRoom(list, from, to, perPoint);
        return PrefaultQueue::IsFaultedIn(at, bytes);
    };
    if (to > from && plane.roomWaits < PrefaultQueue::StepWaits &&
        !(roomFaultedIn(plane.symbols, 1) && roomFaultedIn(plane.lonLat, 2))) {
        // Counted once a drawing, whose passes each ask.
        if (!std::exchange(m_roomAwaited, true))
            ++plane.roomWaits;
        return;
    }
    plane.roomWaits = 0;
    for (std::size_t i = from; i < to; ++i) {
        const Waypoint* p = points[i];
        plane.symbols.push_back(p->symbol);
        plane.lonLat.push_back(p->lon);
        plane.lonLat.push_back(p->lat);
    }
    m_copyBudget -= to - from;
    if (to < points.size())
        return;
    plane.copying = false;
    std::unique_ptr<IPlaneProjector> projector = std::move(plane.projector.held);
    if (!projector)
        projector = server->MakePlaneProjector();
    if (projector) {
        plane.job = std::make_shared<PlaneProjectionJob>(std::move(projector), std::move(plane.lonLat));
        PlaneProjectionJob::Post(plane.job);
    } else {
        // No projector for a copied item: the window's thread projects.
        plane.xy.resize(plane.lonLat.size());
        for (std::size_t i = 0; i < plane.lonLat.size(); i += 2) {
            double* out = plane.xy.data() + i;
            const double lon = plane.lonLat[i];
            const double lat = plane.lonLat[i + 1];
            if (!std::isfinite(lon) || !std::isfinite(lat) || !server->GeoToPlane(lon, lat, out, out + 1))
                out[0] = std::nan("");
        }
    }
    std::vector<double>().swap(plane.lonLat);
}

void CMapItem::BeginListDrawing(const bool* incomplete)
{
    m_deferProjection = incomplete != nullptr;
    m_finishProjection = incomplete == nullptr;
    m_copyBudget = incomplete != nullptr ? ProjectionCopyStep : 0;
    m_listLeftOut = false;
    m_roomAwaited = false;
    if (incomplete == nullptr && IsProjectionPending())
        PlaneProjectionJob::WaitUntilIdle();
}

void CMapItem::EndListDrawing(bool* incomplete)
{
    m_deferProjection = false;
    m_finishProjection = false;
    m_copyBudget = 0;
    // A list is left out of a drawing for as long as its projection runs,
    // and a projection that arrives during the drawing is taken by the next
    // pass that asks (the line after the halo, the markers after the line):
    // the drawing lacks the list in the passes before, even when nothing is
    // under way any more at its end.
    const bool leftOut = std::exchange(m_listLeftOut, false);
    const bool roomAwaited = std::exchange(m_roomAwaited, false);
    if (incomplete == nullptr || !leftOut)
        return;
    if (!m_projectionNotice) {
        *incomplete = true;
        return;
    }
    // Nothing of a list under way is drawn until it is done: the view paints
    // again when it is told so, not before; at once when every projection
    // arrived during this drawing.
    // A copy that goes on (and no job) asks for the next drawing at once,
    // or a little later while its next step waits for its room.
    bool waiting = false;
    for (auto& [points, plane] : m_planes) {
        if (plane.job) {
            plane.job->SetNotice(m_projectionNotice);
            waiting = true;
        }
    }
    if (waiting)
        return;
    if (!roomAwaited) {
        m_projectionNotice->Tell();
        return;
    }
    QTimer::singleShot(PrefaultQueue::StepWaitMs, [notice = std::weak_ptr(m_projectionNotice)] {
        if (auto held = notice.lock())
            held->Tell();
    });
}

bool CMapItem::IsProjectionPending() const
{
    // A finished job counts until a paint has taken its points; a copy for
    // the worker under way counts too.
    for (const auto& [points, plane] : m_planes) {
        if (plane.job || plane.copying)
            return true;
    }
    return false;
}

std::vector<Point> CMapItem::ProjectPointList(IMapServer* server, const Wpts& points)
{
    std::vector<Point> pixels;
    if (const PlanePoints* plane = PlanePixels(server, points)) {
        // The kept pixels without their consecutive duplicates, in one pass.
        for (const Point& p : plane->pixels) {
            if (pixels.empty() || pixels.back() != p)
                pixels.push_back(p);
        }
        return pixels;
    }
    std::size_t total = 0;
    for (Waypoint* p : points)
        total += ProjectPoint(server, p, nullptr, 0);
    pixels.resize(total);
    std::size_t n = 0;
    for (Waypoint* p : points) {
        if (n >= total)
            break;
        n += ProjectPoint(server, p, pixels.data() + n, total - n);
    }
    pixels.resize(n);
    DropRepeatedPixels(pixels);
    return pixels;
}

void CMapItem::PlainPixels(IMapServer* server, const Wpts& points, std::vector<Point>& pixels)
{
    // Callers index these pixels by point: a plane still being projected on
    // the worker is waited for rather than projected a second time here.
    const PlanePoints* plane = KeptPlanePixels(server, points);
    if (plane != nullptr && plane->job) {
        PlaneProjectionJob::WaitUntilIdle();
        plane = KeptPlanePixels(server, points);
    }
    if (plane != nullptr && plane->pixels.size() == points.size()) {
        pixels.assign(plane->pixels.begin(), plane->pixels.end());
        return;
    }
    pixels.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Waypoint* p = points[i];
        if (!server->GeoToPixelPt(p->lon, p->lat, &pixels[i], true))
            pixels[i] = NoPixel;
    }
}

bool CMapItem::KeptPositionPixel(IMapServer* server, double longitude, double latitude, Point* pixel)
{
    MapPlaneTransform transform;
    if (!std::isfinite(longitude) || !std::isfinite(latitude) || !server->GetPlaneTransform(&transform) ||
        transform.planeId == 0)
        return server->GeoToPixelPt(longitude, latitude, pixel, true);
    PlanePosition& kept = m_position;
    if (kept.planeId != transform.planeId || kept.longitude != longitude || kept.latitude != latitude) {
        kept.planeId = transform.planeId;
        kept.longitude = longitude;
        kept.latitude = latitude;
        kept.shown = server->GeoToPlane(longitude, latitude, &kept.x, &kept.y);
    }
    return kept.shown && transform.ToPixelPt(kept.x, kept.y, pixel);
}

void DropRepeatedPixels(std::vector<Point>& pixels)
{
    // One NoPixel stands for several.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (kept == 0 || pixels[i] != pixels[kept - 1])
            pixels[kept++] = pixels[i];
    }
    pixels.resize(kept);
}

void MergeNearPixels(std::vector<Point>& pixels)
{
    const std::size_t n = pixels.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point p = pixels[i];
        const bool runEnd = i + 1 == n || pixels[i + 1] == NoPixel;
        if (kept > 0 && p != NoPixel && !runEnd) {
            const Point last = pixels[kept - 1];
            if (last != NoPixel && std::abs(p.x - last.x) + std::abs(p.y - last.y) <= 1)
                continue;
        }
        pixels[kept++] = p;
    }
    pixels.resize(kept);
}

void CullPixelPath(std::vector<Point>& pixels, const Rect& keep)
{
    const std::size_t n = pixels.size();
    if (n < 3)
        return;
    // Which edges of the rectangle a pixel lies beyond; none for a break.
    auto beyond = [&keep](const Point& p) {
        if (p == NoPixel)
            return 0u;
        unsigned code = 0;
        if (p.x < keep.left)
            code |= 1u;
        else if (p.x >= keep.right)
            code |= 2u;
        if (p.y < keep.top)
            code |= 4u;
        else if (p.y >= keep.bottom)
            code |= 8u;
        return code;
    };
    // A pixel goes when the last kept one, it and the next lie beyond one
    // edge: both lines, and the line that replaces them, stay out there.
    std::size_t kept = 1;
    unsigned keptCode = beyond(pixels[0]);
    unsigned code = beyond(pixels[1]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const unsigned nextCode = beyond(pixels[i + 1]);
        if ((keptCode & code & nextCode) == 0) {
            pixels[kept++] = pixels[i];
            keptCode = code;
        }
        code = nextCode;
    }
    pixels[kept++] = pixels[n - 1];
    pixels.resize(kept);
}

std::size_t CMapItem::DrawPointList(QPainter* painter, IMapServer* server, const Wpts& points, bool continuing,
                                    std::vector<Point>* pixelsOut)
{
    if (pixelsOut != nullptr)
        pixelsOut->clear();
    if (points.empty())
        return 0;
    return DrawPixelList(painter, server, ProjectPointList(server, points), continuing, pixelsOut);
}

std::size_t CMapItem::DrawPixelList(QPainter* painter, IMapServer* server, std::vector<Point> pixels, bool continuing,
                                    std::vector<Point>* pixelsOut)
{
    // What lies far outside the window is not drawn; the margin covers wide
    // pens, the halo and the markers along the line.
    Rect keep = server->GetClientRect();
    keep.Inflate(CullMargin, CullMargin);
    CullPixelPath(pixels, keep);
    std::size_t drawn = 0;
    ForEachShownRun(pixels.data(), pixels.size(), continuing,
                    [&](const Point* run, std::size_t n, bool carry) {
                        drawn += n;
                        return DrawPath(painter, server, run, n, carry);
                    });
    if (pixelsOut != nullptr)
        *pixelsOut = std::move(pixels);
    return drawn;
}

std::size_t CMapItem::DrawPointMarkers(QPainter* painter, IMapServer* server, const Wpts& points,
                                       MapSymbolServer* symbols)
{
    // Pixels with the symbol of the point they belong to (-1 for the extra
    // pixels an item gives a point).
    std::vector<Point> ownPixels;
    std::vector<int> ownSymbols;
    const Point* pixels = nullptr;
    std::size_t count = 0;
    const std::int16_t* planeSymbols = nullptr;
    if (const PlanePoints* plane = PlanePixels(server, points)) {
        pixels = plane->pixels.data();
        count = plane->pixels.size();
        planeSymbols = plane->symbols.data();
    } else {
        for (Waypoint* p : points) {
            const unsigned n = ProjectPoint(server, p, nullptr, 0);
            if (n == 0)
                continue;
            const std::size_t at = ownPixels.size();
            ownPixels.resize(at + n);
            const unsigned written = ProjectPoint(server, p, ownPixels.data() + at, n);
            ownPixels.resize(at + written);
            for (unsigned i = 0; i < written; ++i)
                ownSymbols.push_back(i + 1 == written ? p->symbol : -1);
        }
        pixels = ownPixels.data();
        count = ownPixels.size();
    }
    return DrawPixelMarkers(painter, server, pixels, count, planeSymbols, ownSymbols.data(), symbols);
}

std::size_t CMapItem::DrawPixelMarkers(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t count,
                                       const std::int16_t* planeSymbols, const int* ownSymbols,
                                       MapSymbolServer* symbols)
{
    auto symbolOf = [&](std::size_t i) {
        if (planeSymbols != nullptr)
            return static_cast<int>(planeSymbols[i]);
        return ownSymbols != nullptr ? ownSymbols[i] : -1;
    };
    Rect keep = server->GetClientRect();
    keep.Inflate(CullMargin, CullMargin);
    std::size_t drawn = 0;
    Point last;
    int lastSymbol = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Point& q = pixels[i];
        if (q == NoPixel || !keep.Contains(q))
            continue;
        const int symbol = symbolOf(i);
        if (drawn > 0 && std::abs(q.x - last.x) <= 2 && std::abs(q.y - last.y) <= 2 && symbol == lastSymbol)
            continue;
        last = q;
        lastSymbol = symbol;
        ++drawn;
        DrawPointMarker(painter, &q, symbols, symbol);
    }
    return drawn;
}

// ---------------------------------------------------------------------------
// Arrows and dots

bool DrawArrowhead(QPainter* painter, double x, double y, double sine, double cosine)
{
    static constexpr std::array<std::array<int, 2>, 6> Corners{
        {{-7, -7}, {0, -7}, {7, 0}, {0, 7}, {-7, 7}, {0, 0}}};
    QPolygon poly(6);
    for (int i = 0; i < 6; ++i) {
        const double cx = Corners[static_cast<std::size_t>(i)][0];
        const double cy = Corners[static_cast<std::size_t>(i)][1];
        poly.setPoint(i, Round(cx * cosine - cy * sine + x), Round(cx * sine + cy * cosine + y));
    }
    painter->drawPolygon(poly);
    return true;
}

namespace {

// Walks the polyline and calls mark at every spacing pixels, carrying the
// distance in carried. Segments that miss the client rectangle reset it.
template <class Mark>
bool WalkPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, std::size_t start,
              Point prev, double& carried, double spacing, Mark mark)
{
    const Rect client = server != nullptr ? server->GetClientRect() : Rect{};
    bool drawn = false;
    for (std::size_t i = start; i < n; ++i) {
        const Point q = pixels[i];
        if (!SegmentTouchesRect(prev, q, client)) {
            carried = 0.0;
        } else {
            const double dx = q.x - prev.x;
            const double dy = q.y - prev.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            if (carried >= length) {
                carried -= length;
            } else {
                const double a = std::atan2(dy, dx);
                const double c = std::cos(a);
                const double s = std::sin(a);
                while (carried < length) {
                    const Point at{prev.x + Round(carried * c), prev.y + Round(carried * s)};
                    if (client.Contains(at) && mark(at, s, c))
                        drawn = true;
                    carried += spacing;
                }
                carried -= length;
            }
        }
        prev = q;
    }
    MapPathMoveTo(painter, pixels[n - 1]);
    return drawn;
}

} // namespace

namespace {

bool DrawArrowRun(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing)
{
    Point prev;
    std::size_t start = 0;
    if (!continuing || !MapPathCurrentPosition(painter, &prev)) {
        s_arrowDistance = 0.0;
        prev = pixels[0];
        start = 1;
    }
    // Under a clip (a repaint of part of the view) heads far from it are
    // skipped; where they stand does not depend on the clip.
    QRect near;
    if (painter->hasClipping())
        near = painter->clipBoundingRect().toAlignedRect().adjusted(-ArrowReach, -ArrowReach, ArrowReach, ArrowReach);
    return WalkPath(painter, server, pixels, n, start, prev, s_arrowDistance, ArrowSpacing,
                    [painter, near](Point at, double s, double c) {
                        if (!near.isNull() && !near.contains(at.x, at.y))
                            return false;
                        return DrawArrowhead(painter, at.x, at.y, s, c);
                    });
}

bool DrawDotRun(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing)
{
    auto dot = [painter](Point at, double, double) {
        MapEllipse(painter, at.x - 2, at.y - 2, at.x + 3, at.y + 3);
        return true;
    };
    Point prev;
    std::size_t start = 0;
    bool drawn = false;
    if (!continuing || !MapPathCurrentPosition(painter, &prev)) {
        drawn = dot(pixels[0], 0.0, 0.0);
        s_dotDistance = DotSpacing;
        prev = pixels[0];
        start = 1;
    }
    if (WalkPath(painter, server, pixels, n, start, prev, s_dotDistance, DotSpacing, dot))
        drawn = true;
    return drawn;
}

} // namespace

bool DrawDirectionArrows(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing)
{
    if (n == 0 || pixels == nullptr)
        return false;
    return ForEachShownRun(pixels, n, continuing, [painter, server](const Point* run, std::size_t m, bool carry) {
        return DrawArrowRun(painter, server, run, m, carry);
    });
}

bool DrawDottedPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n, bool continuing)
{
    if (n == 0 || pixels == nullptr)
        return false;
    return ForEachShownRun(pixels, n, continuing, [painter, server](const Point* run, std::size_t m, bool carry) {
        return DrawDotRun(painter, server, run, m, carry);
    });
}

// ---------------------------------------------------------------------------
// Labels

int LabelDirection(const Point& p, const Point* first, const Point* end)
{
    static constexpr std::array<int, 16> Table{7, 8, 6, 7, 2, 5, 8, 8, 0, 2, 3, 6, 1, 2, 0, 7};
    unsigned mask = 0;
    for (const Point* q = first; q != nullptr && q < end; ++q) {
        if (q == &p)
            continue;
        unsigned v = q->x > p.x ? 10u : q->x < p.x ? 5u : 15u;
        if (q->y > p.y)
            v &= 12u;
        else if (q->y < p.y)
            v &= 3u;
        if (v == 15u)
            continue;
        mask |= v;
    }
    return Table[mask & 15u];
}

void PathLabel::Layout(QPainter* painter, int position, PathLabelGeometry* geometry) const
{
    // A label is laid out at up to nine places in a row, and the same labels
    // again at the next paint: a text is measured once for its font.
    struct Measured {
        QFont font;
        std::unordered_map<std::wstring, QRect> rects;
        bool valid = false;
    };
    constexpr std::size_t MostKept = 4096;
    thread_local Measured kept;
    if (!kept.valid || kept.font != painter->font()) {
        kept.font = painter->font();
        kept.rects.clear();
        kept.valid = true;
    }
    auto found = kept.rects.find(text);
    if (found == kept.rects.end()) {
        if (kept.rects.size() >= MostKept)
            kept.rects.clear();
        const QFontMetrics metrics(painter->font());
        found = kept.rects
                    .emplace(text, metrics.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                                        ToQString(text)))
                    .first;
    }
    const QRect measured = found->second;
    const int w = frameWidth;
    const int g = gap;
    Rect textRect{0, 0, measured.width(), measured.height()};
    Rect frame{textRect.left - (margin + (w - 1) / 2), textRect.top - (margin + (w - 1) / 2),
               textRect.right + margin + w / 2, textRect.bottom + margin + w / 2 + (link ? 1 : 0)};
    Rect bounds{frame.left - w / 2, frame.top - w / 2, frame.right + (w - 1) / 2, frame.bottom + (w - 1) / 2};
    const int width = bounds.Width();
    const int height = bounds.Height();
    const Rect& a = anchor;
    const int centreLeft = (a.left + a.right - width) / 2;
    const int centreTop = (a.top + a.bottom - height) / 2;
    int left = 0;
    int top = 0;
    switch (position) {
    case 0: left = a.left - g / 2 - width; top = a.top - g / 2 - height; break;
    case 1: left = centreLeft; top = a.top - g - height; break;
    case 2: left = a.right + g / 2; top = a.top - g / 2 - height; break;
    case 3: left = a.left - g - width; top = centreTop; break;
    case 5: left = a.right + g; top = centreTop; break;
    case 6: left = a.left - g / 2 - width; top = a.bottom + g / 2; break;
    case 7: left = centreLeft; top = a.bottom + g; break;
    case 8: left = a.right + g / 2; top = a.bottom + g / 2; break;
    default: position = 4; left = centreLeft; top = centreTop; break;
    }
    const int dx = left - bounds.left;
    const int dy = top - bounds.top;
    textRect.Offset(dx, dy);
    frame.Offset(dx, dy);
    bounds.Offset(dx, dy);
    geometry->position = position;
    geometry->bounds = bounds;
    geometry->frame = frame;
    geometry->text = textRect;
}

bool PathLabel::Draw(QPainter* painter, const PathLabelGeometry* geometry) const
{
    painter->save();
    const COLORREF textColour = link ? 0xFF0000 : colour;

    // The frame and the text look the same at every paint: they are copied
    // from a picture where that gives the same pixels.
    auto drawFramedText = [this, geometry, textColour](QPainter* onto) {
        QPen framePen(ToQColor(colour));
        framePen.setWidth(frameWidth);
        framePen.setCapStyle(Qt::SquareCap);
        framePen.setJoinStyle(Qt::MiterJoin);
        onto->setPen(framePen);
        onto->setBrush(Qt::white);
        const Rect& f = geometry->frame;
        QPolygon frame;
        // The outline's centre runs on the frame's last column and row (right
        // and bottom are exclusive), so a pen of any width stays inside the bounds.
        frame << QPoint(f.left, f.top) << QPoint(f.right - 1, f.top) << QPoint(f.right - 1, f.bottom - 1)
              << QPoint(f.left, f.bottom - 1);
        onto->drawPolygon(frame);

        onto->setPen(ToQColor(textColour));
        onto->drawText(ToQRect(geometry->text), Qt::AlignLeft | Qt::AlignTop, ToQString(text));

        if (link) {
            onto->setPen(MapSolidPen(0xFF0000, 1));
            onto->drawLine(QPoint(geometry->text.left, geometry->text.bottom),
                           QPoint(geometry->text.right - 1, geometry->text.bottom));
        }
    };
    LabelPictures::Look look;
    look.text = text;
    look.colour = colour;
    look.frameWidth = frameWidth;
    look.link = link;
    look.area = geometry->bounds;
    look.area.Offset(-geometry->text.left, -geometry->text.top);
    LabelPictures::ForThread().Draw(painter, look, geometry->bounds, drawFramedText);
    const int g = gap;
    const Rect& b = geometry->bounds;
    const int cx = (b.left + b.right) / 2;
    const int cy = (b.top + b.bottom) / 2;
    QPolygon pointer;
    switch (geometry->position) {
    case 0: {
        const int x = b.right + g / 2, y = b.bottom + g / 2;
        pointer << QPoint(x, y) << QPoint(x - g, y) << QPoint(x, y - g);
        break;
    }
    case 2: {
        const int x = b.left - g / 2, y = b.bottom + g / 2;
        pointer << QPoint(x, y) << QPoint(x + g, y) << QPoint(x, y - g);
        break;
    }
    case 6: {
        const int x = b.right + g / 2, y = b.top - g / 2;
        pointer << QPoint(x, y) << QPoint(x - g, y) << QPoint(x, y + g);
        break;
    }
    case 8: {
        const int x = b.left - g / 2, y = b.top - g / 2;
        pointer << QPoint(x, y) << QPoint(x + g, y) << QPoint(x, y + g);
        break;
    }
    case 1: pointer << QPoint(cx - g, b.bottom) << QPoint(cx, b.bottom + g) << QPoint(cx + g, b.bottom); break;
    case 7: pointer << QPoint(cx - g, b.top) << QPoint(cx, b.top - g) << QPoint(cx + g, b.top); break;
    case 3: pointer << QPoint(b.right, cy - g) << QPoint(b.right + g, cy) << QPoint(b.right, cy + g); break;
    case 5: pointer << QPoint(b.left, cy - g) << QPoint(b.left - g, cy) << QPoint(b.left, cy + g); break;
    default: break;
    }
    if (!pointer.isEmpty()) {
        QPen pen(ToQColor(textColour));
        pen.setWidth(1);
        painter->setPen(pen);
        painter->setBrush(ToQColor(colour));
        painter->drawPolygon(pointer);
    }
    painter->restore();
    return true;
}

void PlacePathLabel(const PathLabel& label, QPainter* painter, int preferred, const Rect* client,
                    const LabelRectList* placed, PathLabelGeometry* geometry)
{
    const std::array<int, 9> order{preferred, 2, 8, 0, 6, 1, 3, 5, 7};
    PathLabelGeometry best;
    int bestScore = INT_MAX;
    bool haveBest = false;
    for (int position : order) {
        PathLabelGeometry tryGeometry;
        label.Layout(painter, position, &tryGeometry);
        Rect grown = tryGeometry.bounds;
        grown.Inflate(label.gap, label.gap);
        int score = 0;
        if (client != nullptr && (grown.left < client->left || grown.top < client->top ||
                                  grown.right > client->right || grown.bottom > client->bottom)) {
            score = INT_MAX;
        } else if (placed != nullptr) {
            score = static_cast<int>(std::min<std::size_t>(placed->CountOverlaps(grown), INT_MAX - 1));
        }
        if (score == 0) {
            *geometry = tryGeometry;
            return;
        }
        if (!haveBest || score < bestScore) {
            best = tryGeometry;
            bestScore = score;
            haveBest = true;
        }
    }
    *geometry = best;
}

bool DrawPathNameLabel(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                       const std::wstring& name, COLORREF colour, bool selected, const LabelRectList* placed,
                       Rect* labelRect)
{
    const Rect client = server->GetClientRect();
    std::size_t k = 0;
    while (k < n && !client.Contains(pixels[k]))
        ++k;
    if (k >= n)
        return false;
    std::array<Point, 6> neighbours{};
    std::size_t count = 0;
    const std::size_t first = k >= 3 ? k - 3 : 0;
    const std::size_t last = std::min(n - 1, k + 3);
    for (std::size_t i = first; i <= last; ++i) {
        if (i != k)
            neighbours[count++] = pixels[i];
    }
    const Point p = pixels[k];
    const int preferred = LabelDirection(p, neighbours.data(), neighbours.data() + count);
    PathLabel label;
    label.anchor = Rect{p.x - 7, p.y - 7, p.x + 7, p.y + 7};
    label.frameWidth = selected && !IsPrinting(painter) ? 2 : 1;
    label.text = name;
    label.colour = colour;
    label.link = false;
    PathLabelGeometry geometry;
    PlacePathLabel(label, painter, preferred, &client, placed, &geometry);
    const bool drawn = label.Draw(painter, &geometry);
    *labelRect = geometry.bounds;
    return drawn;
}

// ---------------------------------------------------------------------------
// Hit tests

bool HitWaypoint(IMapServer* server, const Waypoint* point, Point pt, int radius)
{
    if (server == nullptr || point == nullptr)
        return false;
    Point p;
    if (!server->GeoToPixelPt(point->lon, point->lat, &p, true))
        return false;
    return HitTestPoint(p, pt, radius);
}

bool HitPixelPath(const Point* pixels, std::size_t n, Point pt, int radius)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (pixels[i] == NoPixel)
            continue;
        if (HitTestPoint(pixels[i], pt, radius))
            return true;
        if (i > 0 && pixels[i - 1] != NoPixel && HitTestSegment(pt, pixels[i - 1], pixels[i], radius, nullptr))
            return true;
    }
    return false;
}
