/*
 * Collects the points of a way drawn with the mouse, keeps its length and paints it, and can route
 * the leg to the cursor on a worker thread while Ctrl is held. Begin starts the drawing,
 * OnMouseMove starts or stops the worker, OnButtonUp appends the routed leg or the clicked point,
 * and Stop ends it. m_legState, guarded by m_lock, tells both threads how far the leg has come.
 * The worker reads the positions, cursor position and profile without the lock, so it must be
 * joined before they change.
 */
#include "mapview/draw/MapWayStencil.h"

#include "geo/base/WorldPosition.h"

#include "app/docapi/DocCtrl.h"
#include "geo/calc/DistanceAccumulator.h"
#include "geo/calc/Units.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapItemDrawing.h"
#include "platform/qt/MessageBox.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Passed to Route with m_cancel as its user pointer; it returns false once StopLegWorker has set
// the flag.
bool ContinueWhileNotCancelled(void* /*reserved*/, std::size_t /*size*/, void* user)
{
    return !static_cast<std::atomic<bool>*>(user)->load();
}

} // namespace

CMapWayStencil::CMapWayStencil(IDocCtrl* document, int cursor, int commandId)
    : m_document(document), m_plainCursor(cursor), m_currentCursor(cursor), m_commandId(commandId)
{
}

CMapWayStencil::~CMapWayStencil()
{
    // The thread runs on this object's members, so it has to end before they are destroyed.
    StopLegWorker();
}

int CMapWayStencil::DistanceMethod() const
{
    return m_document != nullptr ? m_document->GetDistanceMethod() : 0;
}

bool CMapWayStencil::ToPosition(IMapServer* server, const Point& point, Position* position)
{
    // Where a map's pixels lead past a pole or the 180th meridian there is
    // no position to draw to: the project takes only positions on the globe.
    return server != nullptr && server->PixelToGeoPt(point, &position->longitude, &position->latitude, false) &&
           IsWorldPosition(position->latitude, position->longitude);
}

// A call made during a search is dropped whole, cursors included, and not repeated later. A null
// profile turns routing off, since IsAppendKey then returns false.
void CMapWayStencil::SetRoutingContext(std::unique_ptr<IPathProfile> profile, int routedCursor, int busyCursor)
{
    std::lock_guard guard(m_lock);
    // The worker reads the profile: it stays while a leg is routed.
    if (m_legState == LegRouting)
        return;
    m_profile = std::move(profile);
    m_routedCursor = routedCursor;
    m_busyCursor = busyCursor;
}

int CMapWayStencil::GetLegState() const
{
    std::lock_guard guard(m_lock);
    return m_legState;
}

int CMapWayStencil::GetCursor() const
{
    // This is a cached choice. A state set by the worker reaches it only at the next input or
    // Draw, which call UpdateStateCursor.
    return m_currentCursor;
}

bool CMapWayStencil::IsAppendKey() const
{
    // A leg starts at the last position, so without one, or without a profile, Ctrl has no effect.
    if (!m_profile || m_positions.empty())
        return false;
    bool ctrl = false;
    bool shift = false;
    if (m_modifiers) {
        m_modifiers(&ctrl, &shift);
    } else {
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        ctrl = held.testFlag(Qt::ControlModifier);
        shift = held.testFlag(Qt::ShiftModifier);
    }
    return ctrl && !shift;
}

void CMapWayStencil::UpdateStateCursor() const
{
    std::lock_guard guard(m_lock);
    if (m_legState == LegRouting && m_busyCursor != 0)
        m_currentCursor = m_busyCursor;
    else if (m_legState == LegRouted && m_routedCursor != 0)
        m_currentCursor = m_routedCursor;
    else
        m_currentCursor = m_plainCursor;
}

// Leaves m_legState alone: the caller must set it afterwards, or LegRouted would remain with no
// leg behind it.
void CMapWayStencil::DropPendingLeg()
{
    std::lock_guard guard(m_lock);
    m_pending = RouteResult{};
    m_hasPending = false;
    m_routedLength = 0.0;
    m_currentCursor = m_plainCursor;
}

// --- The leg worker --------------------------------------------------------------------

void CMapWayStencil::StartLegWorker(IMapServer* server)
{
    // OnMouseMove calls this, and DropPendingLeg, with m_lock already held, so the mutex has to be
    // recursive.
    std::lock_guard guard(m_lock);
    if (m_worker.IsHeld())
        return;
    m_workerServer = server;
    // Reset before the thread starts; a flag left from the previous StopLegWorker would end the
    // new search at once.
    m_cancel = false;
    m_legState = LegRouting;
    if (!m_worker.Start([this] { RunLegWorker(); }))
        m_legState = LegDrawing;
}

void CMapWayStencil::RunLegWorker()
{
    // Read without the lock: nothing of this changes while the worker runs.
    if (!m_profile || m_workerServer == nullptr || m_positions.empty()) {
        std::lock_guard guard(m_lock);
        m_legState = LegDrawing;
        return;
    }
    const Position last = m_positions.back();
    const Position to = m_cursorPos;
    // Route takes latitude first and the offer's elements come back in the same order, while
    // DistanceAccumulator::Add takes longitude first. That is why element[1] is passed before
    // element[0] below.
    const double from[2] = {last.latitude, last.longitude};
    const double target[2] = {to.latitude, to.longitude};
    RouteResult result = m_workerServer->Route(from, target, m_profile.get(), &ContinueWhileNotCancelled, &m_cancel);

    std::unique_lock guard(m_lock);
    if (result.status == RouteStatus::Found && result.offer) {
        // The leg is published only if nobody cancelled meanwhile; otherwise a found route is
        // discarded and the leg stays straight.
        if (m_legState == LegRouting && !m_cancel) {
            DistanceAccumulator length(static_cast<GeodesyMethod>(DistanceMethod()));
            for (std::size_t i = 0; i < result.offer->GetCount(); ++i) {
                const double* element = result.offer->GetElement(i);
                length.Add(element[1], element[0]);
            }
            m_routedLength = length.GetSum();
            m_pending = std::move(result);
            m_hasPending = true;
            m_legState = LegRouted;
            m_noRoadRoute.Clear();
        } else if (m_legState == LegRouting) {
            m_legState = LegDrawing;
        }
    } else if (m_legState == LegRouting) {
        // Only the status is kept, for CollectLegResult to report. A cancelled search can land
        // here too, but StopLegWorker resets the state right after the join, so it is not
        // reported.
        m_pending = RouteResult{result.status};
        m_hasPending = true;
        m_legState = LegFailed;
    }
    // A search that was stopped found nothing to tell.
    const bool news = (m_legState == LegRouted || m_legState == LegFailed) && !m_cancel;
    // The callback runs on the worker's thread without the lock, so another thread can enter
    // GetStatusText meanwhile. It must not wait for a thread that may be joining this worker in
    // StopLegWorker, or both would hang.
    guard.unlock();
    // The status text changed without any input: whoever shows it is told.
    if (news && m_notifyStatus)
        m_notifyStatus();
}

// Cancels the search and waits for the thread to end. The wait comes before the lock because the
// worker needs m_lock to publish its result; a caller that held m_lock here while a search runs
// would deadlock.
void CMapWayStencil::StopLegWorker()
{
    if (m_worker.IsHeld()) {
        m_cancel = true;
        m_worker.Wait(ThreadHandle::WaitForever);
    }
    std::lock_guard guard(m_lock);
    // A finished leg survives, as OnButtonUp calls this first and then appends that leg. Every
    // other state falls back to straight drawing, or to idle when nothing is drawn.
    if (m_legState != LegRouted)
        m_legState = m_drawing ? LegDrawing : LegIdle;
}

void CMapWayStencil::WaitForWorker()
{
    // Unlike StopLegWorker this does not cancel, so the search runs to its end and its result is
    // kept.
    m_worker.Wait(ThreadHandle::WaitForever);
}

void CMapWayStencil::CollectLegResult() const
{
    RouteStatus status = RouteStatus::Found;
    {
        // The status is taken under the lock; the box (which runs paints and
        // timers) is shown after it is released.
        std::lock_guard guard(m_lock);
        if (m_legState != LegFailed)
            return;
        // Leaving LegFailed before the box opens means that a paint or timer calling back in here
        // finds nothing to report, so each failure is told once.
        m_legState = m_drawing ? LegDrawing : LegIdle;
        status = m_pending.status;
        // The leg stays straight.
        m_noRoadRoute.NotRouted(status);
    }
    // Only these two statuses open a message; for the others the note in m_noRoadRoute, which
    // GetStatusText appends, is enough.
    const wchar_t* text = nullptr;
    if (status == RouteStatus::NoRouting)
        text = NoRoutingText;
    else if (status == RouteStatus::Failed)
        text = NoMemoryText;
    if (text == nullptr)
        return;
    if (m_reportFailure)
        m_reportFailure(text);
    else
        ShowMessageBox(nullptr, text, {}, MessageIcon::Warning);
}

// --- Input -------------------------------------------------------------------------------

bool CMapWayStencil::Begin(IMapServer* server, const Point& point)
{
    if (m_drawing)
        return false;
    std::lock_guard guard(m_lock);
    // Stop has to have brought the state back to idle before a new way can begin.
    if (m_legState != LegIdle)
        return false;
    m_drawnLength = 0.0;
    m_positions.clear();
    m_noRoadRoute.Clear();
    if (!ToPosition(server, point, &m_start))
        return false;
    m_drawing = true;
    // The start only becomes the cursor position. m_positions stays empty until OnButtonUp adds
    // the first point.
    m_cursorPos = m_start;
    m_legState = LegDrawing;
    return true;
}

void CMapWayStencil::OnMouseMove(IMapServer* server, const Point& point)
{
    if (!m_drawing)
        return;
    // Must come before StopLegWorker, which turns LegFailed into LegDrawing and would lose the
    // report.
    CollectLegResult();
    Position p;
    if (!ToPosition(server, point, &p))
        return;
    const bool append = IsAppendKey();
    // A running search is kept only while Ctrl is held and the mouse still maps to the same
    // position, so repeated events at one spot do not restart it.
    if (!(p == m_cursorPos && append))
        StopLegWorker();
    {
        std::lock_guard guard(m_lock);
        // Without Ctrl the piece is meant straight.
        if (!append)
            m_noRoadRoute.Clear();
        switch (m_legState) {
        case LegDrawing:
            // Set before the worker starts, because the worker takes m_cursorPos as the target of
            // its search.
            m_cursorPos = p;
            if (append)
                StartLegWorker(server);
            break;
        case LegRouted:
            if (append && !(p == m_cursorPos)) {
                // The old leg leads to the old cursor position. It is dropped and a new search
                // starts from the same last point.
                DropPendingLeg();
                m_cursorPos = p;
                StartLegWorker(server);
            } else if (!append) {
                DropPendingLeg();
                m_legState = LegDrawing;
            }
            break;
        // Reached only when the search was left running above, so the cursor position it reads
        // must not be touched.
        case LegRouting: break;
        default: m_cursorPos = p; break;
        }
    }
    UpdateStateCursor();
}

bool CMapWayStencil::OnButtonUp(IMapServer* server, const Point& point)
{
    if (!m_drawing)
        return false;
    CollectLegResult();
    // A click that comes before the route is found cancels the search and adds a straight piece.
    StopLegWorker();
    Position p;
    if (ToPosition(server, point, &p)) {
        std::lock_guard guard(m_lock);
        m_cursorPos = p;
        if (m_legState == LegRouted && m_hasPending && m_pending.offer) {
            const IRouteOffer& leg = *m_pending.offer;
            // The leg's own points replace the clicked one. Its first element is skipped when it
            // repeats the last position: with {A} drawn and a leg {A, X, B}, the way becomes {A,
            // X, B}.
            for (std::size_t i = 0; i < leg.GetCount(); ++i) {
                const double* element = leg.GetElement(i);
                const Position e{element[1], element[0]};
                // A damaged map's road may lead off the globe: such a point
                // of the leg is left out.
                if ((i == 0 && !m_positions.empty() && m_positions.back() == e) ||
                    !IsWorldPosition(e.latitude, e.longitude))
                    continue;
                m_positions.push_back(e);
            }
        } else {
            m_positions.push_back(p);
        }
    }
    // Also reached when the click has no position on the globe: no point is added then, but a
    // pending leg is still dropped.
    UpdateLength();
    DropPendingLeg();
    {
        std::lock_guard guard(m_lock);
        m_legState = LegDrawing;
    }
    UpdateStateCursor();
    return true;
}

bool CMapWayStencil::RemoveLastPoint()
{
    if (!m_drawing)
        return false;
    CollectLegResult();
    StopLegWorker();
    DropPendingLeg();
    {
        std::lock_guard guard(m_lock);
        m_legState = LegDrawing;
        m_noRoadRoute.Clear();
    }
    UpdateStateCursor();
    // The first point cannot be removed. With a single point the result is false, although a
    // pending leg has already been dropped by then.
    if (m_positions.size() < 2)
        return false;
    m_positions.pop_back();
    UpdateLength();
    return true;
}

void CMapWayStencil::Stop()
{
    CollectLegResult();
    StopLegWorker();
    DropPendingLeg();
    {
        std::lock_guard guard(m_lock);
        // StopLegWorker leaves LegDrawing because m_drawing is still set, so idle is set here, as
        // Begin requires. The positions themselves are kept until the next Begin clears them.
        m_legState = LegIdle;
        m_noRoadRoute.Clear();
    }
    m_drawing = false;
    UpdateStateCursor();
}

// --- Lengths ------------------------------------------------------------------------------

bool CMapWayStencil::UpdateLength()
{
    // Without positions m_drawnLength keeps its old value; a single point sets it to zero.
    if (m_positions.empty())
        return false;
    if (m_positions.size() == 1) {
        m_drawnLength = 0.0;
        return true;
    }
    DistanceAccumulator length(static_cast<GeodesyMethod>(DistanceMethod()));
    for (const Position& p : m_positions)
        length.Add(p.longitude, p.latitude);
    m_drawnLength = length.GetSum();
    return true;
}

bool CMapWayStencil::GetStatusText(std::wstring* text) const
{
    if (!m_drawing)
        return false;
    CollectLegResult();
    std::lock_guard guard(m_lock);
    double total = m_drawnLength;
    std::size_t count = m_positions.size();
    if (!m_positions.empty()) {
        DistanceAccumulator length(static_cast<GeodesyMethod>(DistanceMethod()));
        // Only the straight connections are measured here: from the last position to the start of
        // the leg, and from its end to the cursor. Restart keeps the straight jump across the leg
        // out of the sum, as m_routedLength already covers it. With 5000 drawn, 10 to the leg,
        // 1200 routed and 20 to the cursor, the total is 6230 plus the start length.
        length.Add(m_positions.back().longitude, m_positions.back().latitude);
        if (m_legState == LegRouted && m_hasPending && m_pending.offer && m_pending.offer->GetCount() > 0) {
            const IRouteOffer& leg = *m_pending.offer;
            const double* first = leg.GetElement(0);
            const double* last = leg.GetElement(leg.GetCount() - 1);
            length.Add(first[1], first[0]);
            length.Restart();
            length.Add(last[1], last[0]);
            total += m_routedLength;
            // The leg's points count as if already added; the cursor position does not count.
            count += leg.GetCount();
        }
        length.Add(m_cursorPos.longitude, m_cursorPos.latitude);
        total = GetStartLength() + (length.GetSum() + total);
    }
    const UnitSystem units(m_document != nullptr ? m_document->GetSystemOfMeasurement() : 0);
    *text = units.FormatDistance(total, 3) + L" (" + std::to_wstring(count) + L")";
    m_noRoadRoute.AppendTo(text);
    return true;
}

// --- Drawing --------------------------------------------------------------------------------

bool CMapWayStencil::DrawOverlay(QPainter* /*overlay*/, IMapServer* /*server*/, bool* /*incomplete*/)
{
    return false;
}

bool CMapWayStencil::Draw(QPainter* painter, IMapServer* server, bool* incomplete)
{
    if (!m_drawing)
        return false;
    UpdateStateCursor();
    painter->save();
    painter->setPen(MapSolidPen(GetColor(), m_penWidth));
    painter->setBrush(Qt::NoBrush);
    std::unique_lock guard(m_lock);
    if (m_legState == LegRouting && incomplete == nullptr) {
        // A picture that must be complete (a printout) waits for the leg.
        guard.unlock();
        // The lock is released around the wait because the worker needs it to publish its result;
        // waiting with it held would never end.
        m_worker.Wait(ThreadHandle::WaitForever);
        guard.lock();
    } else if ((m_legState == LegRouting || m_legState == LegFailed) && incomplete != nullptr) {
        *incomplete = true;
    }
    // Runs with m_lock still held and takes it again. Markers are painted after the legs so that
    // their white fill covers the line.
    DrawLegs(painter, server);
    painter->setPen(MapSolidPen(GetColor(), 1));
    painter->setBrush(Qt::white);
    DrawPointMarkers(painter, server);
    painter->restore();
    return true;
}

namespace {

// The painter's clip widened by margin pixels; false when the painter has no
// clip (everything is drawn).
bool ClipBounds(const QPainter* painter, int margin, Rect* bounds)
{
    if (!painter->hasClipping())
        return false;
    // QRect::right() is the last pixel inside, so 1 is added to make the edge exclusive. A clip
    // from x 0 with width 100 and margin 4 gives left -4 and right 104.
    const QRect clip = painter->clipBoundingRect().toAlignedRect();
    *bounds = Rect{clip.left() - margin, clip.top() - margin, clip.right() + 1 + margin, clip.bottom() + 1 + margin};
    return true;
}

// Compares bounding boxes only: a diagonal that passes a corner of the bounds may be accepted
// without touching them, but a segment that crosses them is not rejected.
bool SegmentNear(const Point& a, const Point& b, const Rect& bounds)
{
    return std::max(a.x, b.x) >= bounds.left && std::min(a.x, b.x) < bounds.right &&
           std::max(a.y, b.y) >= bounds.top && std::min(a.y, b.y) < bounds.bottom;
}

// How far a stroke of the way, a point marker or an arrowhead reaches from
// the pixel it belongs to.
constexpr int LiveMargin = 16;

} // namespace

void CMapWayStencil::DrawPixelRuns(QPainter* painter, const Point* points, std::size_t count)
{
    Rect near{};
    // The margin grows with the pen, so a thick line whose centre lies just outside the clip is
    // still drawn.
    const bool clipped = ClipBounds(painter, painter->pen().width() + 2, &near);
    QPolygon run;
    auto flush = [&] {
        if (run.size() >= 2)
            painter->drawPolyline(run);
        run.clear();
    };
    // With a clip, a point enters the run only as an end of a near segment. For A, B, C, D with
    // just B-C near, B adds nothing, C adds B and C, and D flushes, which draws B-C.
    for (std::size_t i = 0; i < count; ++i) {
        const Point& p = points[i];
        if (p == NoPixel) {
            flush();
        } else if (!clipped) {
            run << QPoint(p.x, p.y);
        } else if (i > 0 && points[i - 1] != NoPixel && SegmentNear(points[i - 1], p, near)) {
            // Segments far from the clip are left out; the run restarts at
            // the next one that comes near.
            if (run.isEmpty())
                run << QPoint(points[i - 1].x, points[i - 1].y);
            run << QPoint(p.x, p.y);
        } else {
            flush();
        }
    }
    flush();
}

Point CMapWayStencil::ToPixel(IMapServer* server, double longitude, double latitude)
{
    Point p;
    // A position the server cannot show breaks the line there.
    if (!server->GeoToPixelPt(longitude, latitude, &p, true))
        return NoPixel;
    return p;
}

// Projects positions to plane coordinates once and keeps them, so a repaint after panning or
// zooming in the same plane needs only the cheap step from plane to pixels. The returned reference
// is to m_pixels, which the next call overwrites.
const std::vector<Point>& CMapWayStencil::PositionPixels(IMapServer* server) const
{
    const std::size_t n = m_positions.size();
    m_pixels.resize(n);
    MapPlaneTransform transform;
    if (!server->GetPlaneTransform(&transform) || transform.planeId == 0) {
        // Without a plane each position is asked of the server, and the zero id keeps the next
        // call from reusing old plane coordinates.
        m_planeId = 0;
        for (std::size_t i = 0; i < n; ++i)
            m_pixels[i] = ToPixel(server, m_positions[i].longitude, m_positions[i].latitude);
        return m_pixels;
    }
    // Plane coordinates stay valid for the positions that did not change.
    std::size_t same = 0;
    if (m_planeId == transform.planeId) {
        // Finds the unchanged start of the list. With 10 positions cached and one appended, same
        // becomes 10 and only the new one is projected; a change at index 4 projects again from
        // there on.
        const std::size_t kept = std::min(n, m_planePositions.size());
        while (same < kept && m_planePositions[same] == m_positions[same])
            ++same;
    }
    m_planeId = transform.planeId;
    m_planePositions.assign(m_positions.begin(), m_positions.end());
    m_planeXY.resize(2 * n);
    for (std::size_t i = same; i < n; ++i) {
        const Position& p = m_positions[i];
        double* xy = &m_planeXY[2 * i];
        if (!std::isfinite(p.longitude) || !std::isfinite(p.latitude) ||
            !server->GeoToPlane(p.longitude, p.latitude, xy, xy + 1))
            xy[0] = std::nan("");
    }
    // Every pixel is computed again, since the transform can differ between calls even when the
    // plane is the same.
    for (std::size_t i = 0; i < n; ++i) {
        if (!transform.ToPixelPt(m_planeXY[2 * i], m_planeXY[2 * i + 1], &m_pixels[i]))
            m_pixels[i] = NoPixel;
    }
    return m_pixels;
}

bool CMapWayStencil::DrawLegs(QPainter* painter, IMapServer* server)
{
    if (m_positions.empty())
        return false;
    std::lock_guard guard(m_lock);
    const std::vector<Point>& pixels = PositionPixels(server);
    std::vector<Point> points;
    points.reserve(pixels.size() + 2);
    // Neighbours on the same pixel are merged, but NoPixel is always kept because it marks a break
    // in the line.
    auto add = [&](const Point& p) {
        if (points.empty() || !(points.back() == p) || p == NoPixel)
            points.push_back(p);
    };
    for (const Point& p : pixels)
        add(p);
    if (m_legState == LegRouted && m_hasPending && m_pending.offer) {
        for (std::size_t i = 0; i < m_pending.offer->GetCount(); ++i) {
            const double* element = m_pending.offer->GetElement(i);
            add(ToPixel(server, element[1], element[0]));
        }
    }
    // Added without the duplicate test, so DrawPolyline gets at least two points even when the
    // cursor is on the last position's pixel.
    points.push_back(ToPixel(server, m_cursorPos.longitude, m_cursorPos.latitude));
    DrawPolyline(painter, server, points.data(), points.size());
    if (m_document != nullptr && m_document->GetDirectionalArrowsShow()) {
        painter->save();
        painter->setPen(MapSolidPen(GetColor(), 1));
        DrawDirectionArrows(painter, server, points.data(), points.size(), false);
        painter->restore();
    }
    return true;
}

// Returns only the part that follows the mouse: the last fixed position, a routed leg if there is
// one, and the cursor. A way of 500 points without a leg gives two entries, and an entry may be
// NoPixel. When nothing is being drawn the result is true with an empty path.
bool CMapWayStencil::GetLivePath(IMapServer* server, std::vector<Point>* pixels, int* margin) const
{
    pixels->clear();
    *margin = LiveMargin;
    if (!m_drawing || m_positions.empty())
        return true;
    std::lock_guard guard(m_lock);
    const Position& last = m_positions.back();
    pixels->push_back(ToPixel(server, last.longitude, last.latitude));
    if (m_legState == LegRouted && m_hasPending && m_pending.offer) {
        for (std::size_t i = 0; i < m_pending.offer->GetCount(); ++i) {
            const double* element = m_pending.offer->GetElement(i);
            pixels->push_back(ToPixel(server, element[1], element[0]));
        }
    }
    pixels->push_back(ToPixel(server, m_cursorPos.longitude, m_cursorPos.latitude));
    return true;
}

bool CMapWayStencil::DrawPointMarkers(QPainter* painter, IMapServer* server)
{
    if (m_positions.empty())
        return false;
    Rect near{};
    const bool clipped = ClipBounds(painter, LiveMargin, &near);
    MapPlaneTransform transform;
    const bool kept = server->GetPlaneTransform(&transform) && transform.planeId != 0;
    const std::vector<Point>* pixels = kept ? &PositionPixels(server) : nullptr;
    // Starts far off the picture so that the first visible position gets its marker.
    Point last{-1000, -1000};
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        Point p;
        if (pixels != nullptr) {
            p = (*pixels)[i];
            if (p == NoPixel)
                continue;
        } else if (!server->GeoToPixelPt(m_positions[i].longitude, m_positions[i].latitude, &p, false)) {
            continue;
        }
        // Markers within 2 pixels of the last one in both directions are skipped: after one at x
        // 100, a point at 102 on the same row gets none and one at 103 does. Counting clipped
        // markers as drawn makes a partial repaint choose the same points as a full one.
        if (std::abs(p.x - last.x) > 2 || std::abs(p.y - last.y) > 2) {
            // A marker far from the clip is not drawn, but counts as drawn.
            if (!clipped || near.Contains(p))
                DrawPointMarker(painter, p);
            last = p;
        }
    }
    return true;
}
