/*
 * Holds the default answers of a tool and the helpers the concrete tools share. An action fills
 * the picks on its press, and its release turns them into a selection or a drag consumes them. The
 * picks are plain pointers to the view's items, so Forget has to run before an item goes. The
 * rectangle helpers work from the action's start in the tool set and the mouse's present position,
 * so drawing and footprint have to agree on both.
 */
#include "mapview/widget/tools/MapTool.h"

#include "mapview/core/MapServerDecorators.h"
#include "mapview/draw/MapItem.h"

#include <QPainter>

#include <algorithm>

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

bool CMapTool::Recall(CMapView& /*view*/)
{
    const MapToolRow* row = m_tools.FindRow(GetMode());
    // A mode without a command exists only inside an action, and a tool of no row has mode -1,
    // which finds no row here. Neither can be recalled.
    if (row == nullptr || row->commandId == 0)
        return false;
    m_tools.Enter(GetMode());
    return true;
}

bool CMapTool::WorksOn(const CMapItem* /*item*/) const
{
    return false;
}

void CMapTool::Forget(const CMapItem* item)
{
    std::erase(m_picks, item);
}

void CMapTool::Reset()
{
    m_picks.clear();
}

void CMapTool::PickItemsAt(CMapView& view, const Point& point)
{
    const std::vector<CMapItem*> hits = view.ItemsAt(point);
    // The hits are appended, so the picks must have been emptied by Reset when the action began.
    m_picks.insert(m_picks.end(), hits.begin(), hits.end());
}

CMapItem* CMapTool::SelectedPick() const
{
    for (CMapItem* item : m_picks) {
        if (item->IsSelected())
            return item;
    }
    return nullptr;
}

void CMapTool::SelectFirstPick(CMapView& view)
{
    // The picks must not be empty here; the caller checks that.
    CMapItem* first = m_picks.front();
    view.ClearSelection();
    view.ToggleItemSelection(first);
}

void CMapTool::SelectClick(CMapView& view, const Point& point)
{
    if (m_picks.empty()) {
        view.ClearSelection();
    } else if (IsCtrlHeld(view)) {
        // Ctrl acts on the topmost pick alone and leaves the rest of the selection as it is.
        view.ToggleItemSelection(m_picks.front());
    } else if (m_picks.size() == 1 && m_picks.front()->IsSelected()) {
        m_picks.front()->OnClickSelected(view.GetMapServer(), point);
    } else {
        // With two stacked items and one of them selected, the size test above fails and the click
        // comes here, so repeated clicks can reach the lower item. The choice is made while the
        // items still show their selected state, before the selection is cleared.
        CMapItem* chosen = CMapView::ChooseNextItem(m_picks);
        view.ClearSelection();
        view.ToggleItemSelection(chosen);
    }
    m_picks.clear();
}

bool CMapTool::ReleaseAsSelectClick(CMapView& view, const Point& point)
{
    // Only the current mode changes; the mode before the action stays, so the end of the action
    // still returns to the tool's own mode.
    m_tools.SetMode(CMapView::ModeSelect);
    SelectClick(view, point);
    return true;
}

int CMapTool::PickedEditCursor() const
{
    for (const CMapItem* item : m_picks) {
        if (const int edit = item->GetEditCursor(); edit != 0)
            return edit;
    }
    return CMapView::CursorDefault;
}

bool CMapTool::IsCtrlHeld(const CMapView& view)
{
    constexpr std::uint16_t VkControl = 0x11;
    return view.IsKeyHeld(VkControl);
}

IMapServer* CMapTool::InputServer(const CMapView& view)
{
    SnappingMapServer* snapping = view.GetSnappingServer();
    return snapping != nullptr ? static_cast<IMapServer*>(snapping) : view.GetMapServer();
}

Point CMapTool::MousePos(const CMapView& view)
{
    Point p{};
    view.GetCursorClientPos(&p);
    return p;
}

void CMapTool::DrawDragRect(const CMapView& view, QPainter* painter) const
{
    const Point a = m_tools.ActionStart();
    const Point b = MousePos(view);
    if (a == b)
        return;
    // QRect counts both corners as inside, hence the -1: a drag from (10,10) to (30,20) gives
    // columns 10 to 29 and rows 10 to 19, 20 by 10 pixels.
    const QRect r(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
    painter->save();
    // XOR with white inverts what lies below, so a pixel filled twice would show its old colour
    // again.
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(Qt::white);
    const int e = 2;
    painter->fillRect(QRect(r.left(), r.top(), r.width(), std::min(e, r.height())), invert);
    if (r.height() > e)
        painter->fillRect(QRect(r.left(), r.bottom() - e + 1, r.width(), e), invert);
    // The side bars leave out the corners: with rows 10 to 19 the top bar takes 10 and 11, the
    // bottom bar 18 and 19, and the sides 12 to 17.
    if (r.height() > 2 * e) {
        painter->fillRect(QRect(r.left(), r.top() + e, std::min(e, r.width()), r.height() - 2 * e), invert);
        if (r.width() > e)
            painter->fillRect(QRect(r.right() - e + 1, r.top() + e, e, r.height() - 2 * e), invert);
    }
    painter->restore();
}

// The bands are 4 pixels wide to enclose the 2 pixel bars with a margin. For a right edge at x =
// 30 the bar covers columns 28 and 29, the band 27 to 30.
void CMapTool::AddDragRectFootprint(const CMapView& view, QRegion* region) const
{
    const Point start = m_tools.ActionStart();
    const Point mouse = MousePos(view);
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
