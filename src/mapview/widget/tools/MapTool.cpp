#include "mapview/widget/tools/MapTool.h"

#include "mapview/core/IMapServer.h"
#include "mapview/draw/MapItem.h"
#include "geo/model/Waypoint.h"
#include "platform/qt/QtBridge.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

bool CMapTool::Step(CMapView& view, bool previous)
{
    return previous ? view.SelectPreviousItem() : view.SelectNextItem();
}

void CMapTool::Activate(CMapView& view)
{
    view.ShowSelectedItemProperties();
}

void CMapTool::DeleteKey(CMapView& view)
{
    view.DeleteSelectedItems(false);
}

void CMapTool::PickItemsAt(CMapView& view, const Point& point)
{
    const std::vector<CMapItem*> hits = view.ItemsAt(point);
    view.m_pickList.insert(view.m_pickList.end(), hits.begin(), hits.end());
}

CMapItem* CMapTool::SelectedPick(CMapView& view)
{
    for (CMapItem* item : view.m_pickList) {
        if (item->IsSelected())
            return item;
    }
    return nullptr;
}

void CMapTool::SelectFirstPick(CMapView& view)
{
    CMapItem* first = view.m_pickList.front();
    view.ClearSelection();
    view.ToggleItemSelection(first);
}

int CMapTool::PickedEditCursor(const CMapView& view)
{
    for (const CMapItem* item : view.m_pickList) {
        if (const int edit = item->GetEditCursor(); edit != 0)
            return edit;
    }
    return CMapView::CursorDefault;
}

void CMapTool::DrawDragRect(QPainter* painter, const Point& a, const Point& b)
{
    const QRect r(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(Qt::white);
    const int e = 2;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), std::min(e, r.height())), invert);
    if (r.height() > e)
        painter->fillRect(QRect(r.left(), r.bottom() - e + 1, r.width(), e), invert);
    if (r.height() > 2 * e) {
        painter->fillRect(QRect(r.left(), r.top() + e, std::min(e, r.width()), r.height() - 2 * e), invert);
        if (r.width() > e)
            painter->fillRect(QRect(r.right() - e + 1, r.top() + e, e, r.height() - 2 * e), invert);
    }
    painter->restore();
}

void CMapTool::AddDragRectFootprint(const CMapView& view, QRegion* region)
{
    const Point& start = view.m_actionStart;
    const Point& mouse = view.m_mousePos;
    if (mouse == start)
        return;
    // The four edges of the drag rectangle.
    const QRect box(QPoint(std::min(start.x, mouse.x), std::min(start.y, mouse.y)),
                    QPoint(std::max(start.x, mouse.x), std::max(start.y, mouse.y)));
    *region |= QRect(box.left() - 1, box.top() - 1, box.width() + 2, 4);
    *region |= QRect(box.left() - 1, box.bottom() - 3, box.width() + 2, 4);
    *region |= QRect(box.left() - 1, box.top() - 1, 4, box.height() + 2);
    *region |= QRect(box.right() - 3, box.top() - 1, 4, box.height() + 2);
}

namespace {

// Where the link line starts: the anchor, or the action start beside the map.
Point LinkStart(IMapServer* server, const GeoPos& anchor, const Point& start)
{
    Point a;
    if (!server->GeoToPixelPt(anchor.longitude, anchor.latitude, &a, true))
        a = start;
    return a;
}

} // namespace

void CMapTool::AddLinkFootprint(const CMapView& view, QRegion* region)
{
    const Point a = LinkStart(view.m_server, view.m_actionAnchor, view.m_actionStart);
    CMapView::AddPathFootprint(region, {a, view.m_mousePos}, 14);
}

void CMapTool::DrawLinkFeedback(CMapView& view, QPainter* painter)
{
    const Point a = LinkStart(view.m_server, view.m_actionAnchor, view.m_actionStart);
    const Point b = view.m_mousePos;
    if (a == b)
        return;
    painter->save();
    QPen pen(ToQColor(0x0000FF));
    pen.setWidth(3);
    painter->setPen(pen);
    painter->setBrush(ToQColor(0x0000FF));
    painter->drawLine(ToQPoint(a), ToQPoint(b));
    if (view.m_linkSource && view.m_linkEnd) {
        // The head points at the end that is linked: A when the source's
        // first point is that end, else B.
        const bool headAtA = view.m_linkSource->GetFirstPoint() == view.m_linkEnd;
        const Point tip = headAtA ? a : b;
        const Point tail = headAtA ? b : a;
        const double angle = std::atan2(tip.y - tail.y, tip.x - tail.x);
        const double half = std::numbers::pi / 8.0; // 45 degrees opening
        const double length = 4.5 / std::tan(half);
        QPolygon head;
        head << ToQPoint(tip)
             << QPoint(static_cast<int>(std::lround(tip.x - length * std::cos(angle - half))),
                       static_cast<int>(std::lround(tip.y - length * std::sin(angle - half))))
             << QPoint(static_cast<int>(std::lround(tip.x - length * std::cos(angle + half))),
                       static_cast<int>(std::lround(tip.y - length * std::sin(angle + half))));
        painter->drawPolygon(head);
    }
    if (view.m_linkTarget) {
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ToQPoint(b), 10, 10);
    }
    painter->restore();
}
