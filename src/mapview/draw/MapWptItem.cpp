/*
 * Paints, hit-tests, drags and erases one waypoint of the project on the map. Draw records the
 * marker and label rectangles, and HitTest judges presses against them before it tries the
 * waypoint's own position. A drag leaves the waypoint alone: BeginDrag and DragTo keep a separate
 * position, which VisiblePixel shows while the drag state is 1. EndDrag then passes a changed copy
 * to the document. Moving, deleting and syncing all find the waypoint by its index in the
 * project's list and do nothing there without one.
 */
#include "mapview/draw/MapWptItem.h"

#include "app/docapi/DocCtrl.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Waypoint.h"
#include "platform/core/HitTest.h"
#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItemDrawing.h"
#include "mapview/draw/SymbolServer.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPolygon>

CMapWptItem::CMapWptItem(IDocCtrl* document, Waypoint* waypoint) : m_document(document), m_waypoint(waypoint)
{
    // The waypoint is borrowed, not owned, so it must outlive this item.
    m_item.SetPoint(waypoint);
}

MetaItem CMapWptItem::GetMetaItem() const { return m_item; }

bool CMapWptItem::SetSelected(bool selected)
{
    const bool old = m_selected;
    m_selected = selected;
    // A drag can't outlive the selection; dropping it makes the next paint use the stored position
    // again.
    if (!selected)
        CancelDrag();
    return old;
}

int CMapWptItem::SetHitRadius(int radius)
{
    const int old = m_hitRadius;
    m_hitRadius = radius;
    return old;
}

COLORREF CMapWptItem::GetColor() const
{
    return ResolveItemColour(DefaultItemColour,
                             m_document != nullptr ? m_document->GetDefaultWptColor() : DefaultItemColour);
}

COLORREF CMapWptItem::GetHaloColor() const { return MapItemHaloColour; }

bool CMapWptItem::GetFirstPosition(double position[2]) const
{
    return GetPointPosition(m_waypoint, position);
}

bool CMapWptItem::GetCaption(std::wstring* /*caption*/) const { return false; }

// While a drag runs, the dragged position takes the place of the stored one, so the halo and the
// marker move together.
bool CMapWptItem::VisiblePixel(IMapServer* server, MapSymbolServer* symbols, Point* p)
{
    const double lon = m_dragState == 1 ? m_dragPosition[0] : m_waypoint->lon;
    const double lat = m_dragState == 1 ? m_dragPosition[1] : m_waypoint->lat;
    if (!KeptPositionPixel(server, lon, lat, p))
        return false;
    Rect visible = server->GetClientRect();
    if (symbols != nullptr) {
        Size size;
        symbols->GetSymbolSize(&size);
        // A whole symbol size of margin keeps a marker in view while its centre is just outside.
        // With a symbol 16 wide and a client area ending at x = 800, a centre at 810 is still
        // painted.
        visible.Inflate(size.cx, size.cy);
    } else {
        visible.Inflate(10, 10);
    }
    return visible.Contains(*p);
}

bool CMapWptItem::DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* /*incomplete*/)
{
    // Clearing both rectangles even when no halo is drawn leaves HitTest with only the position
    // test until Draw fills them again.
    m_labelRect = Rect{};
    m_markerRect = Rect{};
    if (!m_selected)
        return false;
    Point p;
    if (!VisiblePixel(server, symbols, &p))
        return false;
    if (symbols != nullptr && m_waypoint->symbol != -1 && symbols->DrawSymbol(overlay, p, m_waypoint->symbol)) {
        Size size;
        symbols->GetSymbolSize(&size);
        // Adding the full size to the left edge keeps odd sizes exact: a width of 15 at x = 100
        // gives 93 to 108, where half the size on both sides would lose a pixel. The inflation
        // then makes it 90 to 111.
        Rect halo{p.x - size.cx / 2, p.y - size.cy / 2, p.x - size.cx / 2 + size.cx, p.y - size.cy / 2 + size.cy};
        halo.Inflate(3, 3);
        overlay->fillRect(ToQRect(halo), ToQColor(GetHaloColor()));
        return true;
    }
    overlay->save();
    overlay->setPen(MapSolidPen(GetHaloColor(), m_penWidth + 10));
    MapEllipse(overlay, p.x - 7, p.y - 7, p.x + 8, p.y + 8);
    overlay->restore();
    return true;
}

bool CMapWptItem::Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* /*incomplete*/,
                       LabelRectList* labels)
{
    m_labelRect = Rect{};
    m_markerRect = Rect{};
    Point p;
    if (!VisiblePixel(server, symbols, &p))
        return false;
    painter->save();
    painter->setPen(MapSolidPen(GetColor(), m_penWidth));
    painter->setBrush(Qt::white);
    // The marker comes first because DrawLabel anchors the label on the rectangle set here.
    const bool marker = DrawPointMarker(painter, &p, symbols, m_waypoint->symbol);
    bool label = false;
    if (marker && m_document != nullptr && m_document->GetLabelsShow())
        label = DrawLabel(painter, labels);
    if (marker || label) {
        // With no label to show the link, a line under the marker does. The rectangle grows by one
        // row first, which sets the line below the marker.
        if (!label && m_waypoint->GetLink(nullptr) && !m_markerRect.IsEmpty()) {
            m_markerRect.bottom += 1;
            painter->setPen(MapSolidPen(0xFF0000, 1));
            painter->drawLine(QPoint(m_markerRect.left, m_markerRect.bottom),
                              QPoint(m_markerRect.right - 1, m_markerRect.bottom));
        }
        if (labels != nullptr) {
            // Added only after this waypoint's own label is placed, so the list that DrawLabel
            // passes on holds just the rectangles that were there before this item.
            labels->push_back(m_markerRect);
            if (label)
                labels->push_back(m_labelRect);
        }
    }
    painter->restore();
    return marker || label;
}

bool CMapWptItem::DrawLabel(QPainter* painter, LabelRectList* labels)
{
    if (m_waypoint->name.empty() || m_waypoint->displayMode == 1)
        return false;
    PathLabel label;
    label.anchor = m_markerRect;
    label.text = m_waypoint->name;
    label.colour = GetColor();
    // The thicker frame marks a selection on screen only; a printout looks the same whether or not
    // the waypoint is selected.
    label.frameWidth = m_selected && !IsPrinting(painter) ? 2 : 1;
    label.link = m_waypoint->GetLink(nullptr);
    PathLabelGeometry geometry;
    // The last placement goes in and the one chosen is kept below, so the next paint starts from
    // where the label was.
    PlacePathLabel(label, painter, m_labelPlacement, nullptr, labels, &geometry);
    const bool drawn = label.Draw(painter, &geometry);
    m_labelPlacement = geometry.position;
    m_labelRect = geometry.bounds;
    return drawn;
}

bool CMapWptItem::DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol)
{
    const Point p = *pixel;
    if (symbols != nullptr && symbol != -1 && symbols->DrawSymbol(painter, p, symbol)) {
        Size size;
        symbols->GetSymbolSize(&size);
        m_markerRect = Rect{p.x - size.cx / 2, p.y - size.cy / 2, p.x - size.cx / 2 + size.cx,
                            p.y - size.cy / 2 + size.cy};
        return true;
    }
    MapPathMoveTo(painter, p);
    QPolygon flag;
    flag << QPoint(p.x, p.y) << QPoint(p.x, p.y - 20) << QPoint(p.x + 10, p.y - 15) << QPoint(p.x, p.y - 10);
    painter->drawPolygon(flag);
    MapEllipse(painter, p.x - 4, p.y - 4, p.x + 5, p.y + 5);
    // Covers flag and circle together. For a pixel at (100, 100) the flag reaches x = 110 and y =
    // 80 and the circle spans 96 to 105, giving 96, 80, 111, 105.
    m_markerRect = Rect{p.x - 4, p.y - 20, p.x + 11, p.y + 5};
    return true;
}

bool CMapWptItem::HitTest(IMapServer* server, Point pt)
{
    if (!m_labelRect.IsEmpty() && m_labelRect.Contains(pt))
        return true;
    if (!m_markerRect.IsEmpty() && m_markerRect.Contains(pt))
        return true;
    // Also reached when the rectangles exist but miss, so the hit radius still counts around the
    // position.
    return HitWaypoint(server, m_waypoint, pt, m_hitRadius);
}

bool CMapWptItem::IsInsideRect(IMapServer* server, const Rect* rect)
{
    Point p;
    return rect != nullptr && server->GeoToPixelPt(m_waypoint->lon, m_waypoint->lat, &p, true) &&
           rect->Contains(p);
}

bool CMapWptItem::GetLink(std::wstring* link) const { return m_waypoint->GetLink(link); }

void CMapWptItem::OnClickSelected(IMapServer* /*server*/, Point /*pt*/) {}

bool CMapWptItem::CanDragAt(IMapServer* server, Point pt, bool* exclusive)
{
    if (!m_selected || !HitTest(server, pt))
        return false;
    // Written only on success; a refused press leaves the caller's value as it was.
    if (exclusive != nullptr)
        *exclusive = false;
    return true;
}

bool CMapWptItem::BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context)
{
    double press[2] = {0.0, 0.0};
    // All checks come before the first change, so a refused press leaves both the context and the
    // drag state untouched.
    if (!m_selected || !HitTest(server, pt) || !server->PixelToGeoPt(pt, &press[0], &press[1], true))
        return false;
    // A waypoint is never routed.
    context.reset();
    m_dragState = 1;
    // Shown under the cursor at once, not where the waypoint was.
    m_dragPosition[0] = press[0];
    m_dragPosition[1] = press[1];
    return true;
}

void CMapWptItem::DragTo(IMapServer* server, Point pt, bool /*ctrl*/)
{
    if (m_dragState != 1)
        return;
    double lon = 0.0;
    double lat = 0.0;
    // A pixel that does not convert keeps the last good position, which is then what EndDrag
    // drops.
    if (server->PixelToGeoPt(pt, &lon, &lat, true)) {
        m_dragPosition[0] = lon;
        m_dragPosition[1] = lat;
    }
}

std::ptrdiff_t CMapWptItem::IndexInProject() const
{
    return m_document != nullptr ? m_document->GetProject().waypoints.IndexOf(m_waypoint) : -1;
}

void CMapWptItem::EndDrag(IMapServer* /*server*/, Point /*pt*/)
{
    // The release point is not used: the drop takes the position stored by the last successful
    // DragTo, or by BeginDrag. An index of -1 falls through to CancelDrag.
    const std::ptrdiff_t index = m_dragState == 1 ? IndexInProject() : -1;
    if (index >= 0) {
        Wpts moved;
        // Copying the whole waypoint keeps its name, symbol and other data; only the coordinates
        // differ in the replacement.
        auto copy = std::make_unique<Waypoint>(*m_waypoint);
        copy->lon = m_dragPosition[0];
        copy->lat = m_dragPosition[1];
        moved.Append(std::move(copy));
        // The drag ends before SetItem, so a paint during that call no longer uses the dragged
        // position.
        m_dragState = 0;
        m_document->SetItem(MetaItem::WaypointList(&m_document->GetProject().waypoints), index,
                            MetaItem::WaypointList(&moved), 0);
        return;
    }
    CancelDrag();
}

bool CMapWptItem::DeleteObject()
{
    // A negative index also covers a null document, so m_document can be used below without its
    // own test.
    const std::ptrdiff_t index = IndexInProject();
    if (index < 0)
        return false;
    return m_document->DeleteItem(MetaItem::WaypointList(&m_document->GetProject().waypoints),
                                  IndexSet::FromIndex(static_cast<IndexSet::Index>(index)), false);
}

bool CMapWptItem::EraseAt(IMapServer* server, const Point* pt)
{
    if (!m_selected || pt == nullptr || m_dragState != 0 || m_document == nullptr || !HitTest(server, *pt))
        return false;
    DeleteObject();
    return true;
}

bool CMapWptItem::EraseInRect(IMapServer* server, const Rect* rect)
{
    if (!m_selected || rect == nullptr || m_dragState != 0 || m_document == nullptr)
        return false;
    // Clipping to the client area spares a waypoint that is out of view, even if the rectangle
    // reaches past the window. The test is on the position alone: a marker that merely overlaps
    // the area is not erased.
    const Rect area = rect->Intersected(server->GetClientRect());
    Point p;
    if (area.IsEmpty() || !server->GeoToPixelPt(m_waypoint->lon, m_waypoint->lat, &p, false) || !area.Contains(p))
        return false;
    DeleteObject();
    return true;
}

bool CMapWptItem::SyncAt(IMapServer* server, Point pt)
{
    if (!CanSyncAt(server, pt))
        return false;
    const std::ptrdiff_t index = IndexInProject();
    if (index < 0)
        return false;
    return m_document->SelectPoint(MetaItem::WaypointList(&m_document->GetProject().waypoints),
                                   static_cast<int>(index));
}
// The dragged position may stay stale, since it is read only in state 1 and BeginDrag sets it
// afresh.
void CMapWptItem::CancelDrag() { m_dragState = 0; }

bool CMapWptItem::CanSyncAt(IMapServer* server, Point pt)
{
    return m_selected && m_dragState == 0 && m_document != nullptr && HitTest(server, pt);
}


// A null output asks how many points there are, which is 1. A position that cannot be converted
// still fills its slot, with NoPixel, and counts.
unsigned CMapWptItem::ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity)
{
    if (out == nullptr)
        return 1;
    if (capacity == 0)
        return 0;
    if (!server->GeoToPixelPt(point->lon, point->lat, out, true))
        *out = NoPixel;
    return 1;
}
