/*
 * Draws one track on the map and finds its points and legs under the mouse. Each segment is turned
 * into pixels, which then serve the line, the arrows and the hit tests. During an edit
 * PreparePiece builds the changed points and their pixels once per paint and SegmentPixels splices
 * them into the segment's plain pixels, so PreparePiece must run before any segment is drawn. When
 * segments are hidden, drawing and hit testing treat consecutive segments as one joined line.
 * Selected points are remembered by segment, index and address, and are checked against the track
 * before they are drawn.
 */
#include "mapview/draw/MapTrackItem.h"

#include "app/docapi/DocCtrl.h"
#include "geo/model/Track.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItemDrawing.h"
#include "mapview/draw/MapTrackStencil.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <algorithm>

// ---------------------------------------------------------------------------
// TrackPointCursor

TrackPointCursor::TrackPointCursor(Track* track) : m_track(track)
{
    if (track == nullptr)
        return;
    for (std::size_t s = 0; s < track->size(); ++s) {
        // Leading empty segments are skipped. The overall index can stay 0, as they add no points
        // to the count.
        if (!(*track)[s]->empty()) {
            m_segment = s;
            m_point = (*(*track)[s])[0];
            return;
        }
    }
}

TrackPointCursor::TrackPointCursor(Track* track, std::size_t segment, std::size_t index) : m_track(track)
{
    // The point stays null here, which also makes Next and Prev return false without touching the
    // track.
    if (track == nullptr || segment >= track->size() || index >= (*track)[segment]->size())
        return;
    m_segment = segment;
    m_index = index;
    m_point = (*(*track)[segment])[index];
    std::size_t before = 0;
    for (std::size_t s = 0; s < segment; ++s)
        before += (*track)[s]->size();
    // With segments of 3, 0 and 4 points, segment 2 and index 1 give 3 + 0 + 1 = 4.
    m_overall = before + index;
}

TrackPointCursor::TrackPointCursor(Track* track, std::size_t overall) : m_track(track)
{
    if (track == nullptr)
        return;
    std::size_t rest = overall;
    for (std::size_t s = 0; s < track->size(); ++s) {
        const std::size_t size = (*track)[s]->size();
        // The strict comparison also steps over empty segments. With sizes 3, 0 and 4, overall
        // index 4 leaves a rest of 1 after the first segment, still 1 after the empty one, and
        // lands on index 1 of segment 2.
        if (rest < size) {
            m_segment = s;
            m_index = rest;
            m_point = (*(*track)[s])[rest];
            m_overall = overall;
            return;
        }
        rest -= size;
    }
}

bool TrackPointCursor::Next()
{
    if (m_point == nullptr)
        return false;
    if (m_index + 1 < (*m_track)[m_segment]->size()) {
        ++m_index;
    } else {
        // The search runs on a local index, so the cursor is unchanged when only empty segments
        // follow.
        std::size_t s = m_segment + 1;
        while (s < m_track->size() && (*m_track)[s]->empty())
            ++s;
        if (s >= m_track->size())
            return false;
        m_segment = s;
        m_index = 0;
    }
    m_point = (*(*m_track)[m_segment])[m_index];
    ++m_overall;
    return true;
}

bool TrackPointCursor::Prev()
{
    if (m_point == nullptr)
        return false;
    if (m_index > 0) {
        --m_index;
    } else {
        // Here s is one past the segment looked at, so the unsigned index cannot run below 0; s at
        // 0 means that no earlier segment has a point.
        std::size_t s = m_segment;
        while (s > 0 && (*m_track)[s - 1]->empty())
            --s;
        if (s == 0)
            return false;
        m_segment = s - 1;
        // The loop stopped at a segment with points, so the subtraction cannot wrap.
        m_index = (*m_track)[m_segment]->size() - 1;
    }
    m_point = (*(*m_track)[m_segment])[m_index];
    // One step back is one point less, however many empty segments were crossed.
    --m_overall;
    return true;
}

// ---------------------------------------------------------------------------
// CMapTrackItem

CMapTrackItem::CMapTrackItem(IDocCtrl* document, Track* track) : m_document(document), m_track(track)
{
    m_item.SetTrack(track);
    // Drawing, HitTest and HitSegment read this one copy, so they agree on whether segments are
    // joined.
    m_segmentsHidden = document != nullptr && document->GetTrackSegmentsHidden();
}

MetaItem CMapTrackItem::GetMetaItem() const { return m_item; }

bool CMapTrackItem::SetSelected(bool selected)
{
    const bool old = m_selected;
    m_selected = selected;
    // This runs even when the item was not selected before, so CancelDrag must bear a call without
    // a running drag.
    if (!selected)
        CancelDrag();
    // Setting the value the flag already has keeps the selected points.
    if (old != selected)
        m_selectedPoints.clear();
    return old;
}

int CMapTrackItem::SetHitRadius(int radius)
{
    const int old = m_hitRadius;
    m_hitRadius = radius;
    return old;
}

COLORREF CMapTrackItem::GetColor() const
{
    return ResolveItemColour(m_track != nullptr ? m_track->colour : DefaultItemColour,
                             m_document != nullptr ? m_document->GetDefaultTrackColor() : DefaultItemColour);
}

COLORREF CMapTrackItem::GetHaloColor() const { return MapItemHaloColour; }

bool CMapTrackItem::GetFirstPosition(double position[2]) const
{
    return GetPointPosition(GetFirstPoint(), position);
}

Waypoint* CMapTrackItem::GetFirstPoint() const
{
    if (m_track == nullptr)
        return nullptr;
    for (const TrkSeg* segment : *m_track) {
        if (!segment->empty())
            return segment->front();
    }
    return nullptr;
}

Waypoint* CMapTrackItem::GetLastPoint() const
{
    if (m_track == nullptr)
        return nullptr;
    // Counting from one past the last segment lets the unsigned loop end at 0.
    for (std::size_t s = m_track->size(); s > 0; --s) {
        if (!(*m_track)[s - 1]->empty())
            return (*m_track)[s - 1]->back();
    }
    return nullptr;
}

int CMapTrackItem::LineType() const
{
    // A line type of 0 in the track defers to the document's default.
    if (m_track != nullptr && m_track->lineType != 0)
        return m_track->lineType;
    return m_document != nullptr ? m_document->GetDefaultTrackLine() : 0;
}

bool CMapTrackItem::DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* /*symbols*/,
                             bool* incomplete)
{
    // With no label pending, DrawPath leaves the name out of the halo. The emptied rectangle also
    // means the label cannot be hit until Draw places it again.
    m_labelPending = false;
    m_labelRect = Rect{};
    if (!m_selected || m_track == nullptr)
        return false;
    BeginListDrawing(incomplete);
    if (IsEditing())
        PreparePiece(server, incomplete);
    overlay->save();
    overlay->setPen(MapSolidPen(GetHaloColor(), m_penWidth + 10));
    MapPathForgetPosition();
    bool any = false;
    for (std::size_t s = 0; s < m_track->size(); ++s) {
        // A segment continues the line only once an earlier one has drawn something, so leading
        // empty segments leave nothing to join to.
        if (DrawSegment(overlay, server, s, m_segmentsHidden && any, nullptr) > 0)
            any = true;
    }
    overlay->restore();
    EndListDrawing(incomplete);
    return any;
}

std::size_t CMapTrackItem::DrawSegment(QPainter* painter, IMapServer* server, std::size_t segment, bool continuing,
                                       std::vector<Point>* pixelsOut)
{
    if (!IsEditing())
        return DrawPointList(painter, server, *(*m_track)[segment], continuing, pixelsOut);
    std::vector<Point> pixels;
    SegmentPixels(server, segment, pixels);
    if (pixels.empty()) {
        // The caller may read this list whatever the count returned, so it must not keep old
        // pixels.
        if (pixelsOut != nullptr)
            pixelsOut->clear();
        return 0;
    }
    // Neighbouring points of the piece and the track can fall on the same pixel once spliced
    // together.
    DropRepeatedPixels(pixels);
    return DrawPixelList(painter, server, std::move(pixels), continuing, pixelsOut);
}

bool CMapTrackItem::Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
                         LabelRectList* labels)
{
    m_labelPending = false;
    m_labelRect = Rect{};
    if (m_track == nullptr)
        return true;
    BeginListDrawing(incomplete);
    if (IsEditing())
        PreparePiece(server, incomplete);
    m_labels = labels;
    const COLORREF colour = GetColor();
    const int penWidth = LineType() == 2 ? 1 : m_penWidth;

    painter->save();
    painter->setPen(MapSolidPen(colour, penWidth));
    painter->setBrush(ToQColor(colour));
    // DrawPath tries to place the name on each path until one attempt succeeds, so a track of
    // several segments is labelled at most once per paint.
    m_labelPending = m_document != nullptr && m_document->GetLabelsShow() && !m_track->name.empty();
    // Limits the dotted style to this pass: a DrawPath call made outside it, such as one for the
    // halo, goes to the base class whatever the line type.
    m_drawingLine = true;
    MapPathForgetPosition();
    // One list per segment is kept because the arrows below are placed on the same pixels as the
    // line.
    std::vector<std::vector<Point>> pixels(m_track->size());
    bool any = false;
    for (std::size_t s = 0; s < m_track->size(); ++s) {
        if (DrawSegment(painter, server, s, m_segmentsHidden && any, &pixels[s]) > 0)
            any = true;
    }
    m_drawingLine = false;
    painter->restore();
    // If no path had room for the name, later passes must not place it.
    m_labelPending = false;
    if (!m_labelRect.IsEmpty() && m_labels != nullptr)
        m_labels->push_back(m_labelRect);
    // The list is the caller's and is held for this one paint only.
    m_labels = nullptr;

    if (m_document != nullptr && m_document->GetDirectionalArrowsShow()) {
        painter->save();
        painter->setPen(MapSolidPen(colour, 1));
        painter->setBrush(Qt::white);
        bool arrow = false;
        for (const std::vector<Point>& segment : pixels) {
            // As with the line, a segment joins on only after an earlier one has drawn an arrow.
            if (DrawDirectionArrows(painter, server, segment.data(), segment.size(), m_segmentsHidden && arrow))
                arrow = true;
        }
        painter->restore();
    }
    // Point markers and selection rings are for the screen; a printout gets the line, label and
    // arrows alone.
    if (m_selected && !IsPrinting(painter)) {
        painter->save();
        painter->setPen(MapSolidPen(colour, 1));
        painter->setBrush(Qt::white);
        std::vector<Point> markers;
        for (std::size_t s = 0; s < m_track->size(); ++s) {
            if (!IsEditing()) {
                DrawPointMarkers(painter, server, *(*m_track)[s], symbols);
                continue;
            }
            // The line pass dropped repeated pixels from its own list, so the markers take a fresh
            // splice. It uses the piece pixels PreparePiece made at the start of this paint.
            SegmentPixels(server, s, markers);
            DrawPixelMarkers(painter, server, markers.data(), markers.size(), nullptr, nullptr, symbols);
        }
        painter->restore();
        DrawSelectedPoints(painter, server);
    }
    EndListDrawing(incomplete);
    return true;
}

bool CMapTrackItem::DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                             bool continuing)
{
    if (m_labelPending && m_track != nullptr) {
        if (DrawPathNameLabel(painter, server, pixels, n, m_track->name, GetColor(), m_selected, m_labels,
                              &m_labelRect))
            m_labelPending = false;
    }
    if (n == 0)
        return false;
    if (m_drawingLine && LineType() == 2)
        return DrawDottedPath(painter, server, pixels, n, continuing);
    return CMapItem::DrawPath(painter, server, pixels, n, continuing);
}

bool CMapTrackItem::HitTest(IMapServer* server, Point pt)
{
    // A hit on the name label counts as a hit on the track. The label's rectangle is the one left
    // by the last paint.
    if (HitTestMarker(server, pt))
        return true;
    if (m_track == nullptr)
        return false;
    // The pixels as Draw draws them: with hidden segments a segment goes on
    // from the last pixel of the one before, unless that pixel is not shown.
    Point joined = NoPixel;
    for (const TrkSeg* segment : *m_track) {
        if (segment->empty())
            continue;
        std::vector<Point> pixels = ProjectPointList(server, *segment);
        // The last pixel of the segment before becomes the first of this one, which makes the join
        // clickable. If one segment ends at (10,10) and the next starts at (50,10), a click at
        // (30,12) is 2 pixels from the join and within the default radius of 5.
        if (m_segmentsHidden && joined != NoPixel)
            pixels.insert(pixels.begin(), joined);
        if (HitPixelPath(pixels.data(), pixels.size(), pt, m_hitRadius))
            return true;
        if (!pixels.empty())
            joined = pixels.back();
    }
    return false;
}

bool CMapTrackItem::IsInsideRect(IMapServer* server, const Rect* rect)
{
    if (m_track == nullptr || rect == nullptr)
        return false;
    for (const TrkSeg* segment : *m_track) {
        for (const Point& q : ProjectPointList(server, *segment)) {
            // A point that has no pixel counts as outside. A track without points passes, as
            // nothing in it lies outside.
            if (q == NoPixel || !rect->Contains(q))
                return false;
        }
    }
    return true;
}

bool CMapTrackItem::GetLink(std::wstring* /*link*/) const { return false; }

void CMapTrackItem::OnClickSelected(IMapServer* server, Point pt)
{
    // The raw state is tested, not IsEditing, so an edit whose points no longer stand also blocks
    // the selection until it is ended.
    if (!m_selected || m_editState != 0)
        return;
    std::vector<TrackPointHit> hits;
    if (!HitPoints(server, pt, hits))
        return;
    // Hits come in track order, so among overlapping points the one furthest along the track is
    // taken.
    const TrackPointHit hit = hits.back();
    auto same = [&hit](const TrackPointHit& entry) { return entry.point == hit.point; };
    auto it = std::find_if(m_selectedPoints.begin(), m_selectedPoints.end(), same);
    if (it != m_selectedPoints.end()) {
        m_selectedPoints.erase(it);
        return;
    }
    m_selectedPoints.push_back(hit);
    // The oldest choice gives way: with A and B selected, a click on C leaves B and C.
    if (m_selectedPoints.size() > 2)
        m_selectedPoints.erase(m_selectedPoints.begin());
}

bool CMapTrackItem::DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* /*symbols*/,
                                    int /*symbol*/)
{
    MapEllipse(painter, pixel->x - 3, pixel->y - 3, pixel->x + 4, pixel->y + 4);
    return true;
}

// Works in two calls: a null out asks for the number of pixels, then a second call writes them.
// Most points give one pixel, a hidden point none, and the moved or inserted point those of the
// whole piece.
unsigned CMapTrackItem::ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity)
{
    auto convert = [server](const Waypoint& p, Point* pixel) {
        // A failed conversion still fills its slot, so the number written matches the number
        // counted.
        if (!server->GeoToPixelPt(p.lon, p.lat, pixel, true))
            *pixel = NoPixel;
    };
    const bool editing = IsEditing();
    // The new points are hung on the end point of the leg they are inserted into, since they have
    // no place in the track yet.
    const bool inserting = editing && m_editState == 2 && point == m_insert.end.point;
    const bool moving = editing && m_editState == 1 && point == m_drag.moved.point;
    if (inserting || moving) {
        // The piece is built by the count query, so that the write that
        // follows gives the same number whatever the router did meanwhile.
        if (out == nullptr || !m_pieceCounted) {
            if (inserting)
                BuildInsertPiece(m_piece);
            else
                BuildDragPiece(m_piece);
        }
        // Only the first write after a count reuses the piece; a write without a count before it
        // builds its own.
        m_pieceCounted = out == nullptr;
        // An insertion keeps the leg's end point after the piece, while a drag replaces the moved
        // point. A piece of 3 points thus gives 4 pixels when inserting and 3 when dragging.
        const std::size_t n = m_piece.size() + (inserting ? 1 : 0);
        if (out == nullptr)
            return static_cast<unsigned>(n);
        if (capacity < n)
            return 0;
        for (std::size_t i = 0; i < m_piece.size(); ++i)
            convert(*m_piece[i], &out[i]);
        if (inserting)
            convert(*point, &out[n - 1]);
        return static_cast<unsigned>(n);
    }
    // The hidden set holds the moved point too, so this test must come after the branch above,
    // which gives that point the pixels of the piece.
    if (editing && m_editState == 1 && m_drag.hidden.count(point) != 0)
        return 0;
    if (out == nullptr)
        return 1;
    if (capacity < 1)
        return 0;
    convert(*point, out);
    return 1;
}

void CMapTrackItem::PreparePiece(IMapServer* server, bool* incomplete)
{
    // The router's legs join the drawing: while it routes the picture is
    // unfinished (the view paints again soon); a printout waits for them.
    if (m_router.IsBusy()) {
        if (incomplete != nullptr)
            *incomplete = true;
        else
            m_router.WaitForWorker();
    }
    // Callers check IsEditing first, so any state but 1 is an insertion here. Only a drag replaces
    // points and needs the range.
    if (m_editState == 1) {
        BuildDragPiece(m_piece);
        ReplacedRange(&m_replacedFirst, &m_replacedLast);
    } else {
        BuildInsertPiece(m_piece);
    }
    // The piece was built here and not by a count query, so a ProjectPoint write must not take it
    // for one.
    m_pieceCounted = false;
    m_piecePixels.resize(m_piece.size());
    for (std::size_t i = 0; i < m_piece.size(); ++i) {
        // Pixel i must stay with piece point i, so a point that cannot be converted is marked and
        // not left out.
        if (!server->GeoToPixelPt(m_piece[i]->lon, m_piece[i]->lat, &m_piecePixels[i], true))
            m_piecePixels[i] = NoPixel;
    }
}

void CMapTrackItem::SegmentPixels(IMapServer* server, std::size_t segment, std::vector<Point>& pixels)
{
    PlainPixels(server, *(*m_track)[segment], pixels);
    if (m_editState == 2) {
        // The piece goes in just before the leg's end point. With the end at index 3 and two new
        // pixels, these take places 3 and 4 and the end moves to 5. For a leg across two joined
        // segments the end has index 0, so the piece opens the later segment.
        if (segment == m_insert.end.segment && m_insert.end.index <= pixels.size())
            pixels.insert(pixels.begin() + static_cast<std::ptrdiff_t>(m_insert.end.index), m_piecePixels.begin(),
                          m_piecePixels.end());
        return;
    }
    if (m_editState != 1 || m_replacedFirst.GetPoint() == nullptr || m_replacedLast.GetPoint() == nullptr)
        return;
    // The replaced points are one run; the piece stands where the moved
    // point stood, the other points of the run have no pixel.
    if (segment < m_replacedFirst.GetSegment() || segment > m_replacedLast.GetSegment())
        return;
    // The range is half open and covers only this segment's share of the run. For a run from
    // segment 0, index 3 to segment 2, index 1, segment 0 loses its pixels from 3 on, segment 1
    // all of them and segment 2 its first two.
    const std::size_t first = segment == m_replacedFirst.GetSegment() ? m_replacedFirst.GetIndex() : 0;
    const std::size_t last =
        segment == m_replacedLast.GetSegment() ? m_replacedLast.GetIndex() + 1 : pixels.size();
    // Keeps the iterators below inside the list if the range does not fit the segment.
    if (first > last || last > pixels.size())
        return;
    const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = pixels.begin() + static_cast<std::ptrdiff_t>(last);
    // Only the moved point's segment receives the piece; otherwise a run over several segments
    // would draw it more than once.
    if (segment == m_drag.moved.segment) {
        const auto at = pixels.erase(from, to);
        pixels.insert(at, m_piecePixels.begin(), m_piecePixels.end());
    } else {
        pixels.erase(from, to);
    }
}

bool CMapTrackItem::Stands(const TrackPointHit& hit) const
{
    // The bounds are checked before indexing, and the remembered point is compared by address
    // without being read, as it may have been deleted since it was selected.
    return m_track != nullptr && hit.point != nullptr && hit.segment < m_track->size() &&
           hit.index < (*m_track)[hit.segment]->size() && (*(*m_track)[hit.segment])[hit.index] == hit.point;
}

void CMapTrackItem::DropStaleSelection()
{
    for (const TrackPointHit& entry : m_selectedPoints) {
        if (!Stands(entry)) {
            m_selectedPoints.clear();
            return;
        }
    }
}

bool CMapTrackItem::DrawSelectedPoints(QPainter* painter, IMapServer* server)
{
    if (m_track == nullptr)
        return false;
    // This must come before the loop, which reads each remembered point and would otherwise reach
    // one the track no longer holds.
    DropStaleSelection();
    if (m_selectedPoints.empty())
        return false;
    const COLORREF colour = GetColor();
    painter->save();
    painter->setPen(MapSolidPen(colour, 1));
    bool drawn = false;
    for (const TrackPointHit& entry : m_selectedPoints) {
        Point p;
        if (!server->GeoToPixelPt(entry.point->lon, entry.point->lat, &p, true))
            continue;
        painter->setBrush(Qt::white);
        // The white ring is drawn first and the coloured dot over it. For a pixel at x 100 the
        // ring's box runs from 93 to 108 and the dot's from 97 to 104.
        MapEllipse(painter, p.x - 7, p.y - 7, p.x + 8, p.y + 8);
        painter->setBrush(ToQColor(colour));
        MapEllipse(painter, p.x - 3, p.y - 3, p.x + 4, p.y + 4);
        drawn = true;
    }
    painter->restore();
    return drawn;
}

bool CMapTrackItem::HitPoints(IMapServer* server, Point pt, std::vector<TrackPointHit>& hits)
{
    if (m_track == nullptr || !server->GetClientRect().Contains(pt))
        return false;
    // The points' kept pixels: a long track is not converted anew per click.
    bool found = false;
    std::vector<Point> pixels;
    for (std::size_t s = 0; s < m_track->size(); ++s) {
        const TrkSeg& segment = *(*m_track)[s];
        PlainPixels(server, segment, pixels);
        for (std::size_t i = 0; i < segment.size(); ++i) {
            // The hits are added to what the caller's list already holds; the result tells only
            // whether this call found any.
            if (pixels[i] != NoPixel && HitTestPoint(pixels[i], pt, m_hitRadius)) {
                hits.push_back(TrackPointHit{s, i, segment[i]});
                found = true;
            }
        }
    }
    return found;
}

bool CMapTrackItem::PointsInRect(IMapServer* server, const Rect* rect, std::vector<TrackPointHit>& hits)
{
    if (m_track == nullptr || rect == nullptr)
        return false;
    // A rectangle that reaches past the edge of the view takes no points the user cannot see.
    const Rect area = rect->Intersected(server->GetClientRect());
    if (area.IsEmpty())
        return false;
    bool found = false;
    std::vector<Point> pixels;
    for (std::size_t s = 0; s < m_track->size(); ++s) {
        const TrkSeg& segment = *(*m_track)[s];
        PlainPixels(server, segment, pixels);
        for (std::size_t i = 0; i < segment.size(); ++i) {
            if (pixels[i] != NoPixel && area.Contains(pixels[i])) {
                hits.push_back(TrackPointHit{s, i, segment[i]});
                found = true;
            }
        }
    }
    return found;
}

bool CMapTrackItem::HitSegment(IMapServer* server, Point pt, TrackSegmentHit* hit)
{
    if (m_track == nullptr)
        return false;
    bool havePrev = false;
    TrackPointHit prev;
    for (std::size_t s = 0; s < m_track->size(); ++s) {
        const TrkSeg& segment = *(*m_track)[s];
        // Unless segments are joined, the gap between two of them is no leg. When they are, the
        // previous point is carried over, also past empty segments.
        if (!m_segmentsHidden)
            havePrev = false;
        for (std::size_t i = 0; i < segment.size(); ++i) {
            const TrackPointHit cur{s, i, segment[i]};
            if (havePrev) {
                double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0, fx = 0.0, fy = 0.0;
                // The nearest place on the leg is found in fractional pixels, so the position
                // converted back below is not rounded to a whole pixel.
                if (server->GeoToPixel(prev.point->lon, prev.point->lat, &ax, &ay, true) &&
                    server->GeoToPixel(cur.point->lon, cur.point->lat, &bx, &by, true) &&
                    HitTestSegmentD(pt, ax, ay, bx, by, m_hitRadius, &fx, &fy)) {
                    double lon = 0.0, lat = 0.0;
                    if (!server->PixelToGeo(fx, fy, &lon, &lat, true))
                        return false;
                    // A caller that only asks whether a leg is there may pass null.
                    if (hit != nullptr) {
                        hit->start = prev;
                        hit->end = cur;
                        hit->position.lon = lon;
                        hit->position.lat = lat;
                    }
                    return true;
                }
            }
            prev = cur;
            havePrev = true;
        }
    }
    return false;
}

bool CMapTrackItem::AttachStencil(IMapServer* server, Point pt, CMapStencil* stencil)
{
    // The cast gives null for a drawing of another kind, which is then refused.
    auto* way = dynamic_cast<CMapTrackStencil*>(stencil);
    if (way == nullptr || m_editState != 0 || !IsSelected() || !HitTest(server, pt))
        return false;
    way->AttachTrack(m_track);
    return true;
}
