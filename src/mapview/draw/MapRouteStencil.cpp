/*
 * Turns a finished series of map clicks into a route in the document, or into extra points at the
 * end of an existing one. AttachRoute chooses the second case and has to come before the first
 * click, since OnButtonUp then seeds the positions with that route's last point. Finish builds the
 * waypoints, hands them to the document and calls Stop, which drops the attachment, so the next
 * drawing makes a new route unless one is attached again.
 */
#include "mapview/draw/MapRouteStencil.h"

#include "app/docapi/DocCtrl.h"
#include "filters/core/DeviceTraits.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "mapview/draw/MapItem.h"

#include <QPainter>
#include <QPolygon>

CMapRouteStencil::CMapRouteStencil(IDocCtrl* document, int cursor, int commandId)
    : CMapWayStencil(document, cursor, commandId)
{
}

void CMapRouteStencil::AttachRoute(Route* route)
{
    // The route is borrowed, not owned, so it must outlive the drawing. Its length is measured
    // once here and is zero for null.
    m_attached = route;
    m_attachedLength = route != nullptr ? route->GetLength(static_cast<GeodesyMethod>(DistanceMethod())) : 0.0;
}

COLORREF CMapRouteStencil::GetColor() const
{
    if (m_attached != nullptr && m_attached->colour != DefaultItemColour)
        return m_attached->colour;
    if (m_document != nullptr && m_document->GetDefaultRouteColor() != DefaultItemColour)
        return m_document->GetDefaultRouteColor();
    // COLORREF keeps blue in the high byte, so this last fallback is pure blue.
    return 0xFF0000;
}

bool CMapRouteStencil::OnButtonUp(IMapServer* server, const Point& point)
{
    // The first release on a non-empty attached route only anchors the drawing at its last point;
    // the clicked place moves the cursor position but adds no point.
    if (m_drawing && m_positions.empty() && m_attached != nullptr) {
        if (!ToPosition(server, point, &m_cursorPos))
            return false;
        if (m_attached->size() > 0) {
            const Waypoint* last = (*m_attached)[m_attached->size() - 1];
            m_positions.push_back(Position{last->lon, last->lat});
            return true;
        }
    }
    return CMapWayStencil::OnButtonUp(server, point);
}

void CMapRouteStencil::Finish(int /*code*/)
{
    if (!m_drawing)
        return;
    // Cleared first, so a second call returns at the check above and inserts nothing twice.
    m_drawing = false;
    DeviceTraits* traits = m_document != nullptr ? m_document->GetDeviceTraits() : nullptr;
    if (!m_positions.empty() && traits != nullptr) {
        if (m_attached == nullptr) {
            auto route = std::make_unique<Route>();
            for (std::size_t i = 0; i < m_positions.size(); ++i) {
                auto point = std::make_unique<Waypoint>();
                std::wstring name;
                traits->GetDefaultWaypointName(name, static_cast<int>(i));
                point->name = std::move(name);
                point->lat = m_positions[i].latitude;
                point->lon = m_positions[i].longitude;
                route->Append(std::move(point));
            }
            m_document->MakeUniqueRouteName(route->name);
            SmartArray<Route> list;
            list.Append(std::move(route));
            m_document->InsertItems(MetaItem::RouteList(&m_document->GetProject().routes), MetaItem::RouteList(&list),
                                    -1);
        } else {
            Route extension;
            const std::size_t count = m_attached->size();
            // Position 0 is the anchor, already in the route. With 3 attached points, positions 1
            // and 2 get name indexes 3 and 4.
            for (std::size_t i = 1; i < m_positions.size(); ++i) {
                auto point = std::make_unique<Waypoint>();
                std::wstring name;
                traits->GetDefaultWaypointName(name, static_cast<int>(count + i - 1));
                point->name = std::move(name);
                point->lat = m_positions[i].latitude;
                point->lon = m_positions[i].longitude;
                extension.Append(std::move(point));
            }
            m_document->InsertItems(MetaItem::OfRoute(m_attached), MetaItem::OfRoute(&extension), -1);
        }
    }
    // Must follow the insert, which still needs the attached route as its target.
    Stop();
}

void CMapRouteStencil::Stop()
{
    CMapWayStencil::Stop();
    m_attached = nullptr;
    m_attachedLength = 0.0;
}

bool CMapRouteStencil::DrawPolyline(QPainter* painter, IMapServer* /*server*/, const Point* points, std::size_t count)
{
    DrawPixelRuns(painter, points, count);
    return true;
}

bool CMapRouteStencil::DrawPointMarker(QPainter* painter, const Point& p)
{
    QPolygon triangle;
    // Pixel y grows downwards, so the tip points up: p at (100, 100) gives (94, 104), (100, 95)
    // and (106, 104).
    triangle << QPoint(p.x - 6, p.y + 4) << QPoint(p.x, p.y - 5) << QPoint(p.x + 6, p.y + 4);
    painter->drawPolygon(triangle);
    return true;
}
