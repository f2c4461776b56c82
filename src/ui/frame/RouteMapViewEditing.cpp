// The map view's selection as the Edit, Project and Device commands read
// it, and its context menu. The view changes nothing itself: the selection
// becomes a selection list for one document operation.

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/MenuIterator.h"
#include "app/docapi/DocUi.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapServerCapabilities.h"

#include <algorithm>

namespace {

// Track segments don't count as ways here; MakeSelectionList tests for them separately where a
// rule admits them.
bool IsWay(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track;
}

} // namespace

// --- The map widget hands the selection over ---------------------------------------

void CRouteMapHost::OnDeleteItems(const std::vector<CMapItem*>& items, bool cut)
{
    // By parent, each item is expressed as an index within the object that holds it, which is the
    // form the delete operation receives.
    const ItemPointSelections list = m_view.MakeSelectionList(items, CRouteMapView::SelectionRule::ByParent);
    // Items without a parent index drop out of the list. If none is left, no document operation is
    // started.
    if (!list.empty())
        m_view.GetDocument().DeleteItems(list, cut);
}

void CRouteMapHost::OnItemProperties(const std::vector<CMapItem*>& items)
{
    // Properties belong to exactly one item; an empty or multiple selection is ignored.
    if (items.size() == 1)
        m_view.GetDocument().EditItemProperties(items.front()->GetMetaItem());
}

void CRouteMapHost::OnOpenItemLink(const std::vector<CMapItem*>& items)
{
    if (items.size() == 1)
        m_view.GetDocument().OpenPointLink(items.front()->GetMetaItem());
}

// --- Selection lists ------------------------------------------------------------------

std::vector<CMapItem*> CRouteMapView::SelectedItems() const
{
    return m_map->GetSelectedTopmostFirst();
}

// Turns map items into entries of an owner plus child indices, in two steps for each item: the
// first switch drops kinds the rule doesn't admit, the second chooses the owner and the indices.
// Items with the same owner share one entry.
ItemPointSelections CRouteMapView::MakeSelectionList(const std::vector<CMapItem*>& items, SelectionRule rule) const
{
    ProjectContent& project = m_document.GetProject();
    ItemPointSelections list;
    for (const CMapItem* mapItem : items) {
        const MetaItem item = mapItem->GetMetaItem();
        const bool way = IsWay(item.kind);
        // In these cases continue goes on to the next map item, while break only leaves the switch
        // and lets the item through to the second one.
        switch (rule) {
        case SelectionRule::WaysByParent:
        case SelectionRule::WaysWhole:
        case SelectionRule::WaysIndexZero:
            if (!way)
                continue;
            break;
        case SelectionRule::WaysAndSegmentsWhole:
            if (!way && item.kind != MetaItemKind::TrackSegment)
                continue;
            break;
        default: break;
        }
        switch (rule) {
        case SelectionRule::ByParent:
        case SelectionRule::WaysByParent: {
            MetaItem parent;
            // Starting at -1 makes a lookup that sets no index count as a failure. The test for a
            // negative value must come before the cast to the index type.
            std::ptrdiff_t index = -1;
            // Two waypoints at places 2 and 5 of one list end up in a single entry with the
            // indices 2 and 5, not in two entries.
            if (item.GetParent(project, parent, index) && index >= 0)
                FindOrAddSelection(list, parent).insert(static_cast<IndexSet::Index>(index));
            break;
        }
        case SelectionRule::PointsByParentWaysWhole:
            if (item.kind == MetaItemKind::Point) {
                // The point is looked up in the project's waypoint list itself. One that isn't
                // found there has a negative index and adds nothing.
                const auto index = project.waypoints.IndexOf(item.GetPoint());
                if (index >= 0)
                    FindOrAddSelection(list, MetaItem::WaypointList(&project.waypoints))
                        .insert(static_cast<IndexSet::Index>(index));
                // Leaves the switch for each point, found or not, so only other kinds fall through
                // to being taken whole.
                break;
            }
            [[fallthrough]];
        case SelectionRule::WaysWhole:
        case SelectionRule::WaysAndSegmentsWhole:
            // The item itself is the owner and all its children are included: a track with 10
            // children gets the indices 0 to 9.
            FindOrAddSelection(list, item).InsertRange(0, item.GetChildCount());
            break;
        case SelectionRule::WaysIndexZero:
        // A single index 0 is entered whatever the number of children, so the entry names the item
        // without listing its contents.
        case SelectionRule::AllIndexZero: FindOrAddSelection(list, item).insert(0); break;
        }
    }
    return list;
}

// --- The selection the shared commands act on ----------------------------------------------

ItemPointSelections CRouteMapView::GetSelection() const
{
    ItemPointSelections selection;
    // One entry per selected item, topmost first, with an empty index set: here the items
    // themselves matter, not their children.
    for (const CMapItem* item : SelectedItems())
        selection.push_back(ItemPointSelection{item->GetMetaItem(), {}});
    return selection;
}

SelectionKinds CRouteMapView::GetSelectionKinds() const
{
    SelectionKinds kinds;
    // What the view can hold is stated independently of the selection, so it is filled in even
    // when nothing is selected.
    kinds.holds = SelectionKind::Waypoint | SelectionKind::Route | SelectionKind::Track;
    for (const CMapItem* item : SelectedItems()) {
        const MetaItem element = item->GetMetaItem();
        // The increment after the comparison lets only the first, topmost item become the element,
        // while the count covers the whole selection. Two tracks and a waypoint give a count of 3
        // and the bits of both kinds.
        if (kinds.count++ == 0)
            kinds.element = element;
        kinds.selected |= SelectionKind::Of(element.kind);
    }
    kinds.selectable = m_map->GetItems().size();
    if (kinds.count == 1 && kinds.element.kind == MetaItemKind::Point)
        kinds.point = kinds.element;
    return kinds;
}

ViewBusy CRouteMapView::GetBusy() const
{
    // Drawing is tested first, so it is reported even if an action is running as well.
    if (m_map->IsDrawingRunning())
        return ViewBusy::Drawing;
    return m_map->IsActionRunning() ? ViewBusy::Acting : ViewBusy::Free;
}

void CRouteMapView::SelectAll()
{
    bool added = false;
    // The loop walks a copy of the item list, so it stays valid whatever toggling does to the
    // map's own list.
    for (CMapItem* item : std::vector<CMapItem*>(m_map->GetItems())) {
        // Toggling an item that is already selected would deselect it. The quiet toggles are
        // followed by one repaint at the end, and by none if nothing changed.
        if (!item->IsSelected()) {
            m_map->ToggleItemSelectionQuiet(item);
            added = true;
        }
    }
    if (added)
        m_map->update();
}

// --- Context menu -----------------------------------------------------------------------

const Point* CRouteMapView::ContextMenuPoint() const
{
    // Non-null only while a menu opened by a click is up; a menu from the keyboard has no point.
    // The pointer refers to a member that the next click overwrites, so it should not be kept.
    return m_contextMenuOpen && m_contextAtPoint ? &m_contextPoint : nullptr;
}

// Assembles the menu from copies of the main menu's popups. An empty menu is returned if the Map
// popup is missing, and ShowContextMenu then opens nothing.
Menu CRouteMapView::BuildContextMenu(const Point* clientPoint) const
{
    Menu main;
    LoadMenuResource(kMainMenuResource, main);
    // The shortcuts must be applied before the popups are copied, or the copies would lack them.
    m_document.GetShortcuts().ApplyToMenu(main);
    Menu menu;
    const Menu* map = main.FindPopup(L"&Map");
    if (map == nullptr)
        return menu;
    if (const Menu* edit = main.FindPopup(L"&Edit"))
        menu.AppendPopup(L"&Edit") = *edit;
    if (const Menu* project = main.FindPopup(L"&Project"))
        menu.AppendPopup(L"&Project") = *project;
    menu.AppendSeparator();
    menu.AppendItemsOf(*map);
    // The entries below concern the clicked place, so a menu opened from the keyboard ends here.
    if (clientPoint == nullptr)
        return menu;
    const IMapServer* server = m_map->GetMapServer();
    if (const auto* info = CurrentCapability<IMapItemInfo>(); info != nullptr && info->HasItemInfo())
        menu.AppendCommand(CmdId::ToolsMapItemInfo, L"Map Item Info...");
    double longitude = 0.0;
    double latitude = 0.0;
    // The conversion serves only as a test: without a position under the pointer there are no
    // coordinates to copy. The two values themselves are not used.
    if (server->PixelToGeo(clientPoint->x, clientPoint->y, &longitude, &latitude, false)) {
        // The main menu is searched for the command so that the entry carries the same text there
        // and here. The first match ends the walk.
        CMenuIterator walk(static_cast<const Menu&>(main));
        while (walk.Next()) {
            std::wstring text;
            if (walk.GetItemId() == CmdId::EditCopyCoordinates && walk.GetItemText(text)) {
                menu.AppendSeparator();
                menu.AppendCommand(CmdId::EditCopyCoordinates, text);
                break;
            }
        }
    }
    return menu;
}

void CRouteMapView::ShowContextMenu(const Point* clientPoint)
{
    const Menu menu = BuildContextMenu(clientPoint);
    if (menu.GetItemCount() == 0)
        return;
    // From the keyboard the menu opens at the view's top left corner.
    const QPoint global = m_map->mapToGlobal(clientPoint != nullptr ? QPoint(clientPoint->x, clientPoint->y)
                                                                     : QPoint(0, 0));
    // The commands that act at a point take the clicked one while the menu is open.
    m_contextMenuOpen = true;
    m_contextAtPoint = clientPoint != nullptr;
    if (clientPoint != nullptr)
        m_contextPoint = *clientPoint;
    // The point must stay set until this call returns, since ContextMenuPoint() reads it for
    // commands chosen from the menu. Clearing the flags afterwards keeps later commands from using
    // an old point.
    PopUpContextMenu(menu, global, m_document);
    m_contextMenuOpen = false;
    m_contextAtPoint = false;
}
