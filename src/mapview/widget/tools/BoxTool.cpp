/*
 * Keeps a drag as two pixels and, in on-map mode, also as two geographic corners obtained from the
 * map server. Press sets both ends to one point, Move shifts the second, and Box turns the stored
 * pair back into client pixels whenever it is asked, so an on-map box keeps its place on the
 * ground when the view changes. Release ends the view's action before the derived tool's Finish
 * runs.
 */
#include "mapview/widget/tools/BoxTool.h"

#include "mapview/core/IMapServer.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>

#include <algorithm>

void CBoxTool::Press(CMapView& view, const Point& point)
{
    if (m_onMap) {
        if (!view.GetMapServer()->PixelToGeoPt(point, &m_corner1.longitude, &m_corner1.latitude, false)) {
            // No box beside the map: the mode waits for another press.
            Tools().Enter(GetMode());
            return;
        }
        m_corner2 = m_corner1;
    }
    m_start = point;
    m_end = point;
}

void CBoxTool::Move(CMapView& view, const Point& point, bool /*moved*/)
{
    if (m_onMap)
        MoveCorner(view, point);
    else
        m_end = point;
    view.update();
}

bool CBoxTool::Release(CMapView& view, const Point& point)
{
    view.CancelToolAction();
    Finish(view, point);
    return true;
}

bool CBoxTool::MoveCorner(const CMapView& view, const Point& point)
{
    if (!view.GetMapServer()->PixelToGeoPt(point, &m_corner2.longitude, &m_corner2.latitude, false))
        return false;
    // Moves only along with the corner, so it stays at the last pixel that had a map position.
    m_end = point;
    return true;
}

Rect CBoxTool::Normalised(const Point& a, const Point& b)
{
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Rect CBoxTool::Box(const CMapView& view) const
{
    if (!m_onMap)
        return Normalised(m_start, m_end);
    // Press makes both corners equal, so until the corner moves the box is empty and DrawFeedback
    // paints nothing.
    if (m_corner1.longitude == m_corner2.longitude && m_corner1.latitude == m_corner2.latitude)
        return {};
    // A corner the map cannot show lies beyond the client edge it points to.
    const IMapServer* server = view.GetMapServer();
    const Rect client = server->GetClientRect();
    Point a;
    Point b;
    if (!server->GeoToPixelPt(m_corner1.longitude, m_corner1.latitude, &a, false)) {
        // With the second corner north-east of the first, the first is put at the left and bottom
        // edges.
        a.x = m_corner2.longitude > m_corner1.longitude ? client.left : client.right;
        a.y = m_corner2.latitude > m_corner1.latitude ? client.bottom : client.top;
    }
    if (!server->GeoToPixelPt(m_corner2.longitude, m_corner2.latitude, &b, false))
        b = Point{client.right, client.top};
    return Normalised(a, b);
}

void CBoxTool::DrawFeedback(CMapView& view, QPainter* painter)
{
    const Rect box = Box(view);
    if (box.IsEmpty())
        return;
    // The tint: the box filled light red and combined with the map by AND.
    painter->save();
    // White map pixels take the tint while black ones stay black.
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter->fillRect(ToQRect(box), ToQColor(0xC4C4FF));
    painter->restore();
}
