/*
 * Turns a press and release on the map into one new waypoint. Begin and OnButtonUp only record a
 * position, and the project changes in Finish alone. The placed flag links the steps: Begin sets
 * it and refuses a second press, while Finish or Stop clears it.
 */
#include "mapview/draw/MapWptStencil.h"

#include "app/docapi/DocCtrl.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "mapview/core/IMapServer.h"

CMapWptStencil::CMapWptStencil(IDocCtrl* document, int cursor, int commandId)
    : m_document(document), m_cursor(cursor), m_commandId(commandId)
{
}

void CMapWptStencil::SetRoutingContext(std::unique_ptr<IPathProfile> /*profile*/, int, int)
{
    // Waypoints are never routed: the profile goes.
}

COLORREF CMapWptStencil::GetColor() const
{
    // The document's colour counts only when it differs from the default value; otherwise the
    // fixed colour below is used.
    if (m_document != nullptr && m_document->GetDefaultWptColor() != DefaultItemColour)
        return m_document->GetDefaultWptColor();
    return 0xFF0000;
}

bool CMapWptStencil::Begin(IMapServer* server, const Point& point)
{
    if (m_placed || !server->PixelToGeoPt(point, &m_longitude, &m_latitude, false))
        return false;
    m_placed = true;
    return true;
}

bool CMapWptStencil::OnButtonUp(IMapServer* server, const Point& point)
{
    if (m_placed) {
        // Converting into locals keeps the press position intact when the release fails to
        // convert.
        double longitude = 0.0;
        double latitude = 0.0;
        if (server->PixelToGeoPt(point, &longitude, &latitude, false)) {
            m_longitude = longitude;
            m_latitude = latitude;
        }
    }
    return false; // the release ends the drawing
}

void CMapWptStencil::Finish(int /*code*/)
{
    if (!m_placed)
        return;
    // Cleared before the checks, so the stencil is idle again even when no waypoint is inserted.
    m_placed = false;
    // A map whose pixels lead off the globe places no waypoint there.
    if (m_document == nullptr || m_document->GetDeviceTraits() == nullptr ||
        !IsWorldPosition(m_latitude, m_longitude))
        return;
    // The waypoint is built completely, name included, before the document receives it.
    auto point = std::make_unique<Waypoint>();
    point->lat = m_latitude;
    point->lon = m_longitude;
    std::wstring name;
    m_document->MakeUniqueWaypointName(name);
    point->name = std::move(name);
    Wpts list;
    list.Append(std::move(point));
    Wpts& waypoints = m_document->GetProject().waypoints;
    if (!waypoints.visible)
        m_document->SetVisibleState(MetaItem::WaypointList(&waypoints), true);
    m_document->InsertItems(MetaItem::WaypointList(&waypoints), MetaItem::WaypointList(&list), -1);
}
