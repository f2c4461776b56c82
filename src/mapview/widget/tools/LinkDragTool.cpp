/*
 * Drags a line from a source item and joins it to the item that accepts the drop, as a link or,
 * with m_link false, as a branch. Start supplies the source and its end, Move looks for a target,
 * Release acts on the target last found, and the drawing reads the same three pointers.
 */
#include "mapview/widget/tools/LinkDragTool.h"

#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/MapFootprint.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <numbers>

void CLinkDragTool::Start(CMapItem* source, Waypoint* end)
{
    m_source = source;
    m_end = end;
    m_target = nullptr;
}

void CLinkDragTool::Move(CMapView& view, const Point& point, bool /*moved*/)
{
    m_target = nullptr;
    const std::vector<CMapItem*>& items = view.GetItems();
    // Searches from the back of the list, so where several items accept the point the last one
    // wins. The target was cleared above, so moving off an item drops it.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const bool accepts = m_link ? (*it)->CanLinkTo(view.GetMapServer(), point, m_source, m_end)
                                    : (*it)->CanBranchTo(view.GetMapServer(), point, m_source);
        if (accepts) {
            m_target = *it;
            break;
        }
    }
    view.InvalidateOverlays();
}

bool CLinkDragTool::Release(CMapView& view, const Point& point)
{
    // Relies on the target of the last Move and does not search again at the release point;
    // without a target nothing is joined.
    if (m_source && m_target) {
        if (m_link)
            m_target->LinkTo(view.GetMapServer(), point, m_source, m_end);
        else
            m_target->BranchTo(view.GetMapServer(), point, m_source, m_end);
    }
    return true;
}

void CLinkDragTool::Cancel(CMapView& /*view*/)
{
    Reset();
}

bool CLinkDragTool::WorksOn(const CMapItem* item) const
{
    // The null check matters because an unset source or target would otherwise match a null item.
    return item != nullptr && (item == m_source || item == m_target);
}

void CLinkDragTool::Forget(const CMapItem* item)
{
    CMapTool::Forget(item);
    // The end is used only together with its source, so both are cleared at once.
    if (m_source == item) {
        m_source = nullptr;
        m_end = nullptr;
    }
    if (m_target == item)
        m_target = nullptr;
}

void CLinkDragTool::Reset()
{
    CMapTool::Reset();
    // Start clears the target as well, so this empties all three pointers.
    Start(nullptr, nullptr);
}

Point CLinkDragTool::LineStart(const CMapView& view) const
{
    // The anchor is a map position, so the line's start follows the map; the press pixel serves
    // only when the conversion fails.
    const GeoPos anchor = Tools().ActionAnchor();
    Point a;
    if (!view.GetMapServer()->GeoToPixelPt(anchor.longitude, anchor.latitude, &a, true))
        a = Tools().ActionStart();
    return a;
}

bool CLinkDragTool::AddFeedbackFootprint(const CMapView& view, QRegion* region) const
{
    // Must cover all that DrawFeedback paints: the circle reaches 10 pixels from the line's end,
    // plus half the 3 pixel pen.
    AddPathFootprint(region, {LineStart(view), MousePos(view)}, 14);
    return true;
}

void CLinkDragTool::DrawFeedback(CMapView& view, QPainter* painter)
{
    const Point a = LineStart(view);
    const Point b = MousePos(view);
    if (a == b)
        return;
    painter->save();
    QPen pen(ToQColor(0x0000FF));
    pen.setWidth(3);
    painter->setPen(pen);
    painter->setBrush(ToQColor(0x0000FF));
    painter->drawLine(ToQPoint(a), ToQPoint(b));
    if (m_source && m_end) {
        // The head points at the end that is linked: A when the source's
        // first point is that end, else B.
        const bool headAtA = m_source->GetFirstPoint() == m_end;
        const Point tip = headAtA ? a : b;
        const Point tail = headAtA ? b : a;
        const double angle = std::atan2(tip.y - tail.y, tip.x - tail.x);
        const double half = std::numbers::pi / 8.0; // 45 degrees opening
        // About 10.9 pixels along each slanted side. For a line running right to a tip at (100,
        // 50) the other two corners are (90, 54) and (90, 46).
        const double length = 4.5 / std::tan(half);
        QPolygon head;
        head << ToQPoint(tip)
             << QPoint(static_cast<int>(std::lround(tip.x - length * std::cos(angle - half))),
                       static_cast<int>(std::lround(tip.y - length * std::sin(angle - half))))
             << QPoint(static_cast<int>(std::lround(tip.x - length * std::cos(angle + half))),
                       static_cast<int>(std::lround(tip.y - length * std::sin(angle + half))));
        painter->drawPolygon(head);
    }
    if (m_target) {
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ToQPoint(b), 10, 10);
    }
    painter->restore();
}
