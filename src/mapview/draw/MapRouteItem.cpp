/*
 * Draws one route on the map, hit-tests it and turns the view's edit gestures into document
 * commands. A gesture runs through m_editState: 0 is idle, 1 a point being dragged, 2 a point
 * being inserted. While it runs the new position is held in the item alone, and ProjectPoint puts
 * it in place of the stored one; the End call hands the change to the document and returns to 0.
 * Operations on whole routes (split, link, branch, delete) build copies first and address the
 * project's route list by index. Most edits need the item selected and no gesture running.
 */
#include "mapview/draw/MapRouteItem.h"

#include "app/docapi/DocCtrl.h"
#include "filters/core/DeviceTraits.h"
#include "geo/base/Geodesy.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/calc/Units.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItemDrawing.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/SymbolServer.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPolygon>

#include <cstdio>

CMapRouteItem::CMapRouteItem(IDocCtrl* document, Route* route) : m_document(document), m_route(route)
{
    // m_item names this route to the document in the commands that change or select its points;
    // commands that replace or delete whole routes name the project's route list instead.
    m_item.SetRoute(route);
}

MetaItem CMapRouteItem::GetMetaItem() const { return m_item; }

// Deselecting goes through CancelDrag, which resets the edit state that dragging and inserting
// share, so a running insertion is dropped as well.
bool CMapRouteItem::SetSelected(bool selected)
{
    const bool old = m_selected;
    m_selected = selected;
    if (!selected)
        CancelDrag();
    return old;
}

int CMapRouteItem::SetHitRadius(int radius)
{
    const int old = m_hitRadius;
    m_hitRadius = radius;
    return old;
}

// A missing route or document counts as a colour that is not set, so the choice falls through to
// the next one and the method works without either.
COLORREF CMapRouteItem::GetColor() const
{
    return ResolveItemColour(m_route != nullptr ? m_route->colour : DefaultItemColour,
                             m_document != nullptr ? m_document->GetDefaultRouteColor() : DefaultItemColour);
}

COLORREF CMapRouteItem::GetHaloColor() const { return MapItemHaloColour; }

// An empty route gives a null first point, for which GetPointPosition answers false and leaves
// position as it was.
bool CMapRouteItem::GetFirstPosition(double position[2]) const
{
    return GetPointPosition(GetFirstPoint(), position);
}

Waypoint* CMapRouteItem::GetFirstPoint() const
{
    return m_route == nullptr || m_route->empty() ? nullptr : m_route->front();
}

Waypoint* CMapRouteItem::GetLastPoint() const
{
    return m_route == nullptr || m_route->empty() ? nullptr : m_route->back();
}

// Writes the length followed by the number of points, such as " (12)" for twelve. The caption is
// left untouched whenever the answer is false, which includes the time while a long route's length
// is still being summed.
bool CMapRouteItem::GetCaption(std::wstring* caption) const
{
    if (m_document == nullptr || m_route == nullptr || caption == nullptr)
        return false;
    double length = 0.0;
    if (!KeptLength({m_route}, false, static_cast<GeodesyMethod>(m_document->GetDistanceMethod()), &length))
        return false;
    const UnitSystem units(m_document->GetSystemOfMeasurement());
    const std::wstring distance = units.FormatDistance(length, 3);
    // The longest text an int can give here, " (-2147483648)", has 14 characters, so 64 leave
    // ample room.
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L" (%i)", static_cast<int>(m_route->size()));
    *caption = distance + buffer;
    return true;
}

bool CMapRouteItem::DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* /*symbols*/,
                             bool* /*incomplete*/)
{
    // With no label pending, the DrawPath calls made for the halo draw the line alone; the name
    // belongs to Draw.
    m_labelPending = false;
    m_labelRect = Rect{};
    if (!m_selected || m_route == nullptr)
        return false;
    overlay->save();
    // The extra 10 pixels of width leave about 5 showing on each side once Draw has put the line
    // itself over the halo.
    overlay->setPen(MapSolidPen(GetHaloColor(), m_penWidth + 10));
    // Without this the halo could start from where another item's path ended.
    MapPathForgetPosition();
    const std::size_t n = DrawPointList(overlay, server, *m_route, false);
    overlay->restore();
    return n > 0;
}

// Draws in layers: the line with its name label, then the direction arrows, then the point markers
// on top. The answer counts line and arrows, not markers.
bool CMapRouteItem::Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* /*incomplete*/,
                         LabelRectList* labels)
{
    m_labelPending = false;
    m_labelRect = Rect{};
    if (m_route == nullptr)
        return false;
    // The list belongs to the caller's paint. It is held just long enough for DrawPath to place
    // the name among the labels already there, and let go below.
    m_labels = labels;
    const COLORREF colour = GetColor();

    painter->save();
    painter->setPen(MapSolidPen(colour, m_penWidth));
    painter->setBrush(Qt::NoBrush);
    // Asks DrawPath for the name label. The request has to stand before DrawPointList runs,
    // because that call leads to DrawPath for each run of shown pixels.
    m_labelPending = m_document != nullptr && m_document->GetLabelsShow() && !m_route->name.empty();
    std::vector<Point> pixels;
    MapPathForgetPosition();
    // The projected pixels are kept for the arrows below, which so follow the very line drawn
    // here, breaks included, without a second projection.
    const bool path = DrawPointList(painter, server, *m_route, false, &pixels) > 0;
    painter->restore();
    // Still set when no run had a place for the label; cleared so that a later DrawPath call does
    // not draw a name.
    m_labelPending = false;
    // The rectangle is added after the label is placed, so the label does not have to avoid
    // itself, while items painted later avoid it.
    if (!m_labelRect.IsEmpty() && m_labels != nullptr)
        m_labels->push_back(m_labelRect);
    m_labels = nullptr;

    bool arrows = false;
    if (m_document != nullptr && m_document->GetDirectionalArrowsShow()) {
        painter->save();
        painter->setPen(MapSolidPen(colour, 1));
        painter->setBrush(Qt::white);
        arrows = DrawDirectionArrows(painter, server, pixels.data(), pixels.size(), false);
        painter->restore();
    }
    // A selected route shows its point handles even when symbols are hidden, but not on paper.
    // DrawPointMarker makes the same distinction for each point.
    if (symbols != nullptr || (m_selected && !IsPrinting(painter))) {
        painter->save();
        painter->setPen(MapSolidPen(colour, 1));
        painter->setBrush(Qt::white);
        DrawPointMarkers(painter, server, *m_route, symbols);
        painter->restore();
    }
    return path || arrows;
}

// The name label is asked first, which spares projecting the whole route when it is hit.
bool CMapRouteItem::HitTest(IMapServer* server, Point pt)
{
    if (HitTestMarker(server, pt))
        return true;
    if (m_route == nullptr)
        return false;
    const std::vector<Point> pixels = ProjectPointList(server, *m_route);
    return HitPixelPath(pixels.data(), pixels.size(), pt, m_hitRadius);
}

// One point that cannot be converted to a pixel is enough for false. A route without points
// answers true, as nothing lies outside.
bool CMapRouteItem::IsInsideRect(IMapServer* server, const Rect* rect)
{
    if (m_route == nullptr || rect == nullptr)
        return false;
    for (const Waypoint* p : *m_route) {
        Point q;
        if (!server->GeoToPixelPt(p->lon, p->lat, &q, true) || !rect->Contains(q))
            return false;
    }
    return true;
}

bool CMapRouteItem::GetLink(std::wstring* /*link*/) const { return false; }

void CMapRouteItem::OnClickSelected(IMapServer* /*server*/, Point /*pt*/) {}

// exclusive is written only when the answer is true; a caller must not read it after false.
bool CMapRouteItem::CanDragAt(IMapServer* server, Point pt, bool* exclusive)
{
    if (!m_selected)
        return false;
    std::vector<PointHit> hits;
    if (!HitPoints(server, pt, hits))
        return false;
    if (exclusive != nullptr)
        *exclusive = true;
    return true;
}

// Everything that can fail comes before the first change, so after false the context still belongs
// to the caller and the edit state is as it was.
bool CMapRouteItem::BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context)
{
    if (!m_selected)
        return false;
    std::vector<PointHit> hits;
    if (!HitPoints(server, pt, hits))
        return false;
    double start[2] = {0.0, 0.0};
    if (!server->PixelToGeoPt(pt, &start[0], &start[1], true))
        return false;
    // A route point is dragged straight; the view's routing context is not needed.
    context.reset();
    m_editState = 1;
    // Of several points under the cursor the one drawn last (on top) moves.
    m_dragged = hits.back();
    // The drag starts from the cursor's position, not the point's own. EndDrag uses this value if
    // no DragTo comes in between.
    m_dragPosition[0] = start[0];
    m_dragPosition[1] = start[1];
    return true;
}

void CMapRouteItem::DragTo(IMapServer* server, Point pt, bool /*ctrl*/)
{
    if (m_editState != 1)
        return;
    double position[2] = {0.0, 0.0};
    // Where the pixel has no position on the map, the last good one stays and the point waits
    // there.
    if (server->PixelToGeoPt(pt, &position[0], &position[1], true)) {
        m_dragPosition[0] = position[0];
        m_dragPosition[1] = position[1];
    }
}

// Drops the point at the position last stored by BeginDrag or DragTo; the pixel given here is not
// used. The index is checked against the present size, since the route may have become shorter
// during the drag.
void CMapRouteItem::EndDrag(IMapServer* /*server*/, Point /*pt*/)
{
    if (m_editState == 1 && m_document != nullptr && m_route != nullptr && m_dragged.index < m_route->size()) {
        // Only the position changes; the point keeps its name, time and the rest.
        Route copy(*m_route);
        copy[m_dragged.index]->lon = m_dragPosition[0];
        copy[m_dragged.index]->lat = m_dragPosition[1];
        // The copy holds the whole route, and the index set tells the document which of its points
        // is the changed one.
        m_document->SetItems(m_item, MetaItem::OfRoute(&copy), IndexSet::FromIndex(m_dragged.index));
    }
    CancelDrag();
}

// Removes one point even if several lie under the cursor: the last in route order, the same one
// BeginDrag would pick.
bool CMapRouteItem::EraseAt(IMapServer* server, const Point* pt)
{
    if (pt == nullptr || !m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<PointHit> hits;
    if (!HitPoints(server, *pt, hits))
        return false;
    m_document->DeleteItem(m_item, IndexSet::FromIndex(hits.back().index), false);
    return true;
}

// Gathers all points in the rectangle into one index set, so that they go in one command. Deleting
// them one by one would shift the indexes of those still to come.
bool CMapRouteItem::EraseInRect(IMapServer* server, const Rect* rect)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<PointHit> hits;
    if (!PointsInRect(server, rect, hits))
        return false;
    IndexSet erased;
    for (const PointHit& hit : hits)
        erased.insert(hit.index);
    // An emptied route stays in the project.
    m_document->DeleteItem(m_item, erased, false);
    return true;
}
// Nothing else needs undoing: the project was not touched, and ProjectPoint reads the drag
// position in state 1 alone.
void CMapRouteItem::CancelDrag() { m_editState = 0; }
bool CMapRouteItem::DeleteObject()
{
    if (m_document == nullptr)
        return false;
    SmartArray<Route>& routes = m_document->GetProject().routes;
    // A negative index means that the route is not in the project's list, and then nothing is
    // deleted.
    const auto index = routes.IndexOf(m_route);
    if (index < 0)
        return false;
    return m_document->DeleteItem(MetaItem::RouteList(&routes), IndexSet::FromIndex(static_cast<IndexSet::Index>(index)),
                                  false);
}

bool CMapRouteItem::CanInsertAt(IMapServer* server, Point pt)
{
    return m_selected && m_editState == 0 && HitSegment(server, pt, nullptr);
}

bool CMapRouteItem::BeginInsert(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context)
{
    if (!m_selected)
        return false;
    // HitSegment fills m_insert only on a hit. If an insertion is already running, a miss
    // therefore keeps the segment and position found before, and the answer is still true.
    if (HitSegment(server, pt, &m_insert))
        m_editState = 2;
    else if (m_editState != 2)
        return false;
    // A new route point goes in straight; the routing context is not needed.
    context.reset();
    return true;
}

// Moves the new point but keeps the segment chosen by BeginInsert, so the point goes between the
// same two neighbours wherever it is dropped.
void CMapRouteItem::InsertDragTo(IMapServer* server, Point pt, bool /*ctrl*/)
{
    if (m_editState != 2)
        return;
    double position[2] = {0.0, 0.0};
    if (server->PixelToGeoPt(pt, &position[0], &position[1], true)) {
        m_insert.longitude = position[0];
        m_insert.latitude = position[1];
    }
}

// Builds a route of one point and has the document insert it at the index of the segment's end.
// For a segment from point 2 to point 3 the new point becomes number 3 and the old one moves to 4,
// counted from 0.
void CMapRouteItem::EndInsert(IMapServer* /*server*/, Point /*pt*/)
{
    if (m_editState == 2 && m_document != nullptr && m_route != nullptr) {
        auto point = std::make_unique<Waypoint>();
        point->lon = m_insert.longitude;
        point->lat = m_insert.latitude;
        if (const DeviceTraits* traits = m_document->GetDeviceTraits()) {
            // Named after the point count, counted up past names the route already has.
            int number = static_cast<int>(m_route->size());
            std::wstring name;
            traits->GetDefaultWaypointName(name, number);
            auto taken = [this](const std::wstring& name) {
                for (const Waypoint* p : *m_route) {
                    if (p->name == name)
                        return true;
                }
                return false;
            };
            // Of size + 1 numbers one is free.
            const int last = number + static_cast<int>(m_route->size());
            // With 3 points in the route the numbers tried are 3, 4, 5 and 6. Three points can
            // hold at most three of these names, provided that different numbers give different
            // names.
            while (taken(name) && number < last)
                traits->GetDefaultWaypointName(name, ++number);
            point->name = std::move(name);
        }
        Route inserted;
        inserted.Append(std::move(point));
        m_document->InsertItems(m_item, MetaItem::OfRoute(&inserted), static_cast<std::int64_t>(m_insert.endIndex));
    }
    CancelInsert();
}

void CMapRouteItem::CancelInsert() { m_editState = 0; }
bool CMapRouteItem::CanInsertAt2(IMapServer* server, Point pt) { return CanInsertAt(server, pt); }
bool CMapRouteItem::HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end)
{
    return HitTestEnd(server, pt, end);
}

// Finds the point to select for a place on the route. A point under the cursor goes before the
// line; on the line between points 4 and 5 the answer is 4. index is written only on success.
bool CMapRouteItem::SyncIndexAt(IMapServer* server, Point pt, std::size_t* index)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<PointHit> hits;
    if (HitPoints(server, pt, hits)) {
        *index = hits.back().index;
        return true;
    }
    RouteSegmentHit hit;
    if (!HitSegment(server, pt, &hit))
        return false;
    *index = hit.startIndex;
    return true;
}

bool CMapRouteItem::CanSyncAt(IMapServer* server, Point pt)
{
    std::size_t index = 0;
    return SyncIndexAt(server, pt, &index);
}

bool CMapRouteItem::SyncAt(IMapServer* server, Point pt)
{
    std::size_t index = 0;
    if (!SyncIndexAt(server, pt, &index))
        return false;
    // m_document needs no check here, because SyncIndexAt has already refused without one.
    return m_document->SelectPoint(m_item, static_cast<int>(index));
}

namespace {

// A route with the header of the given one (name, comment, colour,
// visibility) and no points.
std::unique_ptr<Route> EmptyCopy(const Route& route)
{
    auto copy = std::make_unique<Route>();
    copy->name = route.name;
    copy->comment = route.comment;
    copy->colour = route.colour;
    copy->visible = route.visible;
    return copy;
}

// A route and another one in the project's route list. The document's answer
// to a change of them removes the item from the view, so the change works
// with this copy of what it needs.
struct RoutePair {
    IDocCtrl* document = nullptr;
    SmartArray<Route>* routes = nullptr;
    IndexSet::Index target = 0; // the route's index
    IndexSet::Index from = 0;   // the other's index
};

// Both routes must be in the project's list; pair is left alone otherwise.
bool FindRoutePair(IDocCtrl* document, const Route* route, const Route* other, RoutePair* pair)
{
    SmartArray<Route>& routes = document->GetProject().routes;
    const auto a = routes.IndexOf(route);
    const auto b = routes.IndexOf(other);
    if (a < 0 || b < 0)
        return false;
    *pair = RoutePair{document, &routes, static_cast<IndexSet::Index>(a), static_cast<IndexSet::Index>(b)};
    return true;
}

} // namespace

// Divides the source at the hit and gives both parts a point of their own there. With five points
// and a hit between 1 and 2, first gets 0, 1 and the new point, second the new point, 2, 3 and 4.
// Both parts are expected empty of points; source is only read.
void CMapRouteItem::SplitWay(Route* first, Route* second, const Route* source, const RouteSegmentHit& hit)
{
    first->InsertCopies(*source, IndexSet::FromRange(0, hit.startIndex + 1));
    second->InsertCopies(*source, IndexSet::FromRange(hit.endIndex, source->size()));
    auto end = std::make_unique<Waypoint>();
    end->lon = hit.longitude;
    end->lat = hit.latitude;
    auto start = std::make_unique<Waypoint>(*end);
    if (const DeviceTraits* traits = m_document != nullptr ? m_document->GetDeviceTraits() : nullptr) {
        std::wstring name;
        // Each name is numbered by the new point's index in its part. first has not received its
        // point yet, so its size is that index: 2 in the example above.
        traits->GetDefaultWaypointName(name, static_cast<int>(first->size()));
        end->name = name;
        traits->GetDefaultWaypointName(name, 0);
        start->name = std::move(name);
    }
    first->Append(std::move(end));
    // InsertAt takes an array of raw pointers, so the unique_ptr has to give up the point here, or
    // it would be deleted while second still refers to it.
    Waypoint* front = start.release();
    second->InsertAt(&front, 1, 0);
}

// Replaces the route by two parts that share the place of the cut. A route with fewer than two
// points has no segment and is refused by HitSegment.
bool CMapRouteItem::SplitAt(IMapServer* server, Point pt)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr || m_route == nullptr)
        return false;
    RouteSegmentHit hit;
    if (!HitSegment(server, pt, &hit))
        return false;
    SmartArray<Route> parts;
    {
        std::unique_ptr<Route> first = EmptyCopy(*m_route);
        std::unique_ptr<Route> second = EmptyCopy(*m_route);
        first->name += L"_1";
        second->name += L"_2";
        SplitWay(first.get(), second.get(), m_route, hit);
        parts.Append(std::move(first));
        parts.Append(std::move(second));
    }
    // The document's answer removes this item from the view: only locals from here on.
    IDocCtrl* document = m_document;
    // The index is looked up before the command, while m_route is still in the list.
    SmartArray<Route>& routes = document->GetProject().routes;
    const auto index = routes.IndexOf(m_route);
    if (index < 0)
        return false;
    if (!document->SplitItem(MetaItem::RouteList(&routes), index, MetaItem::RouteList(&parts)))
        return false;
    // The old index is read anew, because the route that stood there has been replaced.
    document->SelectItem(MetaItem::OfRoute(routes[static_cast<std::size_t>(index)]), nullptr);
    return true;
}

// Where the first and last point lie together, as on a round trip, the first one is found. end is
// written only on a hit and may be null.
bool CMapRouteItem::HitTestEnd(IMapServer* server, Point pt, Waypoint** end)
{
    if (!m_selected || m_editState != 0 || m_route == nullptr || m_route->empty())
        return false;
    Waypoint* hit = nullptr;
    if (HitWaypoint(server, m_route->front(), pt, m_hitRadius))
        hit = m_route->front();
    else if (HitWaypoint(server, m_route->back(), pt, m_hitRadius))
        hit = m_route->back();
    if (hit == nullptr)
        return false;
    if (end != nullptr)
        *end = hit;
    return true;
}

// Accepts only joins that keep both directions: the source's last point onto this route's first,
// or the source's first onto this route's last. If both ends of this route lie under the cursor,
// the first alone decides.
bool CMapRouteItem::CanLinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd)
{
    if (m_editState != 0 || source == nullptr || source == this || m_route == nullptr || m_route->empty() ||
        source->GetMetaItem().kind != MetaItemKind::Route)
        return false;
    if (HitWaypoint(server, m_route->front(), pt, m_hitRadius))
        return sourceEnd == source->GetLastPoint();
    if (HitWaypoint(server, m_route->back(), pt, m_hitRadius))
        return sourceEnd == source->GetFirstPoint();
    return false;
}

bool CMapRouteItem::LinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd)
{
    if (m_document == nullptr || source == nullptr || m_route == nullptr)
        return false;
    Route* other = source->GetMetaItem().GetRoute();
    if (other == nullptr || other == m_route || other->empty() || m_route->empty())
        return false;
    // The picked ends are joined: the source's last point onto this route's
    // first gives source then this route. Decided by this route's end under
    // pt, so that a one-point source (whose first point is its last) joins
    // where the user dropped it.
    const bool sourceFirst = HitWaypoint(server, m_route->front(), pt, m_hitRadius)
                                 ? sourceEnd != other->back()
                                 : sourceEnd == other->front();
    // Go by the use here: when sourceFirst is true, this route's points come first and the
    // source's follow.
    const Route& head = sourceFirst ? *m_route : *other;
    const Route& tail = sourceFirst ? *other : *m_route;
    SmartArray<Route> merged;
    {
        // The merged route takes name, comment, colour and visibility from the head. Both joined
        // ends stay as points, so 3 and 2 points give 5.
        std::unique_ptr<Route> route = EmptyCopy(head);
        route->InsertCopiesAll(head);
        route->InsertCopiesAll(tail);
        merged.Append(std::move(route));
    }
    RoutePair pair;
    if (!FindRoutePair(m_document, m_route, other, &pair))
        return false;
    const IndexSet both{pair.target, pair.from};
    if (!pair.document->LinkPoints(MetaItem::RouteList(pair.routes), both, MetaItem::RouteList(&merged)))
        return false;
    pair.document->SelectItem(MetaItem::OfRoute((*pair.routes)[*both.begin()]), nullptr);
    return true;
}

// At least two points are required because BranchTo has to cut a segment.
bool CMapRouteItem::CanBranchTo(IMapServer* server, Point pt, CMapItem* source)
{
    return m_editState == 0 && source != nullptr && source != this &&
           source->GetMetaItem().kind == MetaItemKind::Route && m_route != nullptr && m_route->size() >= 2 &&
           HitTest(server, pt);
}

// Cuts this route at pt and joins one part to the source; the other part remains as a route. Take
// A B C D cut at X between B and C, and a source P Q. Picked at P, it gives A B X P Q and leaves X
// C D; picked at Q, it gives P Q X C D and leaves A B X.
bool CMapRouteItem::BranchTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd)
{
    if (m_document == nullptr || source == nullptr || m_route == nullptr)
        return false;
    Route* other = source->GetMetaItem().GetRoute();
    if (other == nullptr || other == m_route || other->empty())
        return false;
    RouteSegmentHit hit;
    if (!HitSegment(server, pt, &hit))
        return false;
    std::unique_ptr<Route> first = EmptyCopy(*m_route);
    std::unique_ptr<Route> second = EmptyCopy(*m_route);
    SplitWay(first.get(), second.get(), m_route, hit);
    std::unique_ptr<Route> joined;
    std::unique_ptr<Route> remainder;
    if (sourceEnd == other->front()) {
        // Backwards from the source's start to this route's start.
        first->InsertCopiesAll(*other);
        joined = std::move(first);
        remainder = std::move(second);
    } else {
        // From the source's end on to this route's end.
        second->InsertCopies(*other, IndexSet::FromRange(0, other->size()), 0);
        joined = std::move(second);
        remainder = std::move(first);
    }
    // The joined route goes on under the source's name; its comment, colour and visibility are
    // those of this route, from EmptyCopy.
    joined->name = other->name;

    RoutePair pair;
    if (!FindRoutePair(m_document, m_route, other, &pair))
        return false;
    // The new routes in the order of the routes they replace.
    SmartArray<Route> replacements;
    // Indexes run upwards, so the lower one's replacement goes first. With this route at 1 and the
    // source at 3 the order is remainder, joined; the joined route thus takes the source's place,
    // which is the one selected below.
    if (pair.target < pair.from) {
        replacements.Append(std::move(remainder));
        replacements.Append(std::move(joined));
    } else {
        replacements.Append(std::move(joined));
        replacements.Append(std::move(remainder));
    }
    if (!pair.document->BranchPoints(MetaItem::RouteList(pair.routes), IndexSet{pair.target, pair.from},
                                     MetaItem::RouteList(&replacements), IndexSet::FromRange(0, 2)))
        return false;
    pair.document->SelectItem(MetaItem::OfRoute((*pair.routes)[pair.from]), nullptr);
    return true;
}

// Draws the symbol, if there is one (-1 stands for none), and over it a triangle as the handle of
// a selected route. The triangle uses the pen and brush set by the caller.
bool CMapRouteItem::DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol)
{
    bool drawn = false;
    if (symbols != nullptr && symbol != -1)
        drawn = symbols->DrawSymbol(painter, *pixel, symbol);
    if (m_selected && !IsPrinting(painter)) {
        const int x = pixel->x;
        const int y = pixel->y;
        QPolygon triangle;
        triangle << QPoint(x - 6, y + 4) << QPoint(x, y - 5) << QPoint(x + 6, y + 4);
        painter->drawPolygon(triangle);
        drawn = true;
    }
    return drawn;
}

// Feeds a running edit into the pixels without touching the route. The count given for a null
// buffer has to match what is written later, so both passes make the same test for the insertion.
unsigned CMapRouteItem::ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity)
{
    auto convert = [server](double lon, double lat) {
        Point p;
        if (!server->GeoToPixelPt(lon, lat, &p, true))
            p = NoPixel;
        return p;
    };
    if (m_editState == 2 && point == m_insert.end) {
        if (out == nullptr)
            return 2;
        if (capacity < 2)
            return 0;
        // The new point's pixel goes before that of the segment's end, so the line runs from the
        // start through the cursor to the end.
        out[0] = convert(m_insert.longitude, m_insert.latitude);
        out[1] = convert(point->lon, point->lat);
        return 2;
    }
    if (out == nullptr)
        return 1;
    if (capacity < 1)
        return 0;
    if (m_editState == 1 && point == m_dragged.point)
        out[0] = convert(m_dragPosition[0], m_dragPosition[1]);
    else
        out[0] = convert(point->lon, point->lat);
    return 1;
}

// Called for each run of shown pixels. The name is tried on each run until one has a place for it,
// and is drawn before the run's line.
bool CMapRouteItem::DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                             bool continuing)
{
    if (m_labelPending && m_route != nullptr) {
        if (DrawPathNameLabel(painter, server, pixels, n, m_route->name, GetColor(), m_selected, m_labels,
                              &m_labelRect))
            m_labelPending = false;
    }
    return CMapItem::DrawPath(painter, server, pixels, n, continuing);
}

// Appends the points under the cursor in route order, which is why callers take the last as the
// topmost. It tests the stored positions, not that of a running drag, and finds nothing outside
// the client area.
bool CMapRouteItem::HitPoints(IMapServer* server, Point pt, std::vector<PointHit>& hits)
{
    if (m_route == nullptr || !server->GetClientRect().Contains(pt))
        return false;
    bool found = false;
    for (std::size_t i = 0; i < m_route->size(); ++i) {
        if (HitWaypoint(server, (*m_route)[i], pt, m_hitRadius)) {
            hits.push_back(PointHit{i, (*m_route)[i]});
            found = true;
        }
    }
    return found;
}

bool CMapRouteItem::PointsInRect(IMapServer* server, const Rect* rect, std::vector<PointHit>& hits)
{
    if (m_route == nullptr || rect == nullptr)
        return false;
    // Clipping to the client area keeps points outside the window from being picked, and erased,
    // unseen.
    const Rect area = rect->Intersected(server->GetClientRect());
    if (area.IsEmpty())
        return false;
    bool found = false;
    for (std::size_t i = 0; i < m_route->size(); ++i) {
        const Waypoint* p = (*m_route)[i];
        Point q;
        if (server->GeoToPixelPt(p->lon, p->lat, &q, false) && area.Contains(q)) {
            hits.push_back(PointHit{i, (*m_route)[i]});
            found = true;
        }
    }
    return found;
}

// Finds the first segment in route order within the hit radius and the position on it. startIndex
// and endIndex are neighbours, such as 2 and 3. hit may be null for a mere test and is untouched
// on false, which BeginInsert relies on.
bool CMapRouteItem::HitSegment(IMapServer* server, Point pt, RouteSegmentHit* hit)
{
    if (m_route == nullptr || m_route->empty())
        return false;
    for (std::size_t i = 1; i < m_route->size(); ++i) {
        const Waypoint* a = (*m_route)[i - 1];
        const Waypoint* b = (*m_route)[i];
        double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
        // A segment with an end that cannot be shown is passed over; later ones can still be hit.
        if (!server->GeoToPixel(a->lon, a->lat, &ax, &ay, true) || !server->GeoToPixel(b->lon, b->lat, &bx, &by, true))
            continue;
        double fx = 0.0, fy = 0.0;
        if (!HitTestSegmentD(pt, ax, ay, bx, by, m_hitRadius, &fx, &fy))
            continue;
        double lon = 0.0, lat = 0.0;
        // A place found on the line but without a map position ends the search; no later segment
        // is tried.
        if (!server->PixelToGeo(fx, fy, &lon, &lat, true))
            return false;
        if (hit != nullptr)
            *hit = RouteSegmentHit{i - 1, (*m_route)[i - 1], i, (*m_route)[i], lon, lat};
        return true;
    }
    return false;
}

bool CMapRouteItem::AttachStencil(IMapServer* server, Point pt, CMapStencil* stencil)
{
    // The cast gives null for a null stencil and for one of another kind, so a stencil not made
    // for routes is refused here.
    auto* way = dynamic_cast<CMapRouteStencil*>(stencil);
    if (way == nullptr || m_editState != 0 || !IsSelected() || !HitTest(server, pt))
        return false;
    way->AttachRoute(m_route);
    return true;
}
