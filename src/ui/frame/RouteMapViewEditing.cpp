// The map view's Edit, Project and Device commands on its selection, and
// its context menu. The view changes nothing itself: the selection becomes a
// selection list for one document operation.

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/MenuIterator.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapServerCapabilities.h"

#include <algorithm>

namespace {

bool IsWay(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track;
}

bool ClipboardOffers(CAppDoc& document, ClipboardFormat format)
{
    IDocClipboard* clipboard = document.GetUi().GetClipboard();
    return clipboard != nullptr && clipboard->HasFormat(format);
}

} // namespace

// --- The canvas hands the selection over --------------------------------------------

void CRouteMapCanvas::OnCopyItems(const std::vector<CMapItem*>& items)
{
    const ItemPointSelections list = m_owner.MakeSelectionList(items, CRouteMapView::SelectionRule::ByParent);
    if (!list.empty())
        m_owner.m_document.CopyItems(list);
}

void CRouteMapCanvas::OnDeleteItems(const std::vector<CMapItem*>& items, bool cut)
{
    const ItemPointSelections list = m_owner.MakeSelectionList(items, CRouteMapView::SelectionRule::ByParent);
    if (!list.empty())
        m_owner.m_document.DeleteItems(list, cut);
}

void CRouteMapCanvas::OnItemProperties(const std::vector<CMapItem*>& items)
{
    if (items.size() == 1)
        m_owner.m_document.EditItemProperties(items.front()->GetMetaItem());
}

void CRouteMapCanvas::OnOpenItemLink(const std::vector<CMapItem*>& items)
{
    if (items.size() == 1)
        m_owner.m_document.OpenPointLink(items.front()->GetMetaItem());
}

void CRouteMapCanvas::OnContextMenu(const Point* point)
{
    m_owner.ShowContextMenu(point);
}

// --- Selection lists ------------------------------------------------------------------

std::vector<CMapItem*> CRouteMapView::SelectedItems() const
{
    std::vector<CMapItem*> selected;
    const std::vector<CMapItem*>& items = m_map->GetItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if ((*it)->IsSelected())
            selected.push_back(*it);
    }
    return selected;
}

ItemPointSelections CRouteMapView::MakeSelectionList(const std::vector<CMapItem*>& items, SelectionRule rule) const
{
    ProjectContent& project = m_document.GetProject();
    ItemPointSelections list;
    for (const CMapItem* mapItem : items) {
        const MetaItem item = mapItem->GetMetaItem();
        const bool way = IsWay(item.kind);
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
            std::ptrdiff_t index = -1;
            if (item.GetParent(project, parent, index) && index >= 0)
                FindOrAddSelection(list, parent).insert(static_cast<IndexSet::Index>(index));
            break;
        }
        case SelectionRule::PointsByParentWaysWhole:
            if (item.kind == MetaItemKind::Point) {
                const auto index = project.waypoints.IndexOf(item.GetPoint());
                if (index >= 0)
                    FindOrAddSelection(list, MetaItem::WaypointList(&project.waypoints))
                        .insert(static_cast<IndexSet::Index>(index));
                break;
            }
            [[fallthrough]];
        case SelectionRule::WaysWhole:
        case SelectionRule::WaysAndSegmentsWhole:
            FindOrAddSelection(list, item).InsertRange(0, item.GetChildCount());
            break;
        case SelectionRule::WaysIndexZero:
        case SelectionRule::AllIndexZero: FindOrAddSelection(list, item).insert(0); break;
        }
    }
    return list;
}

// --- Commands -----------------------------------------------------------------------------

bool CRouteMapView::IsFree() const
{
    return !m_map->IsDrawingRunning() && !m_map->IsActionRunning();
}

bool CRouteMapView::GetConvertSource(bool toRoute, MetaItem& list, IndexSet& children) const
{
    const std::vector<CMapItem*> selected = SelectedItems();
    const MetaItemKind way = toRoute ? MetaItemKind::Track : MetaItemKind::Route;
    for (const CMapItem* mapItem : selected) {
        const MetaItem item = mapItem->GetMetaItem();
        if (item.kind != way && item.kind != MetaItemKind::Point)
            return false;
    }
    const ItemPointSelections byParent = MakeSelectionList(selected, SelectionRule::ByParent);
    if (byParent.size() != 1 || byParent.front().indices.empty())
        return false;
    list = byParent.front().item;
    children = byParent.front().indices;
    return true;
}

bool CRouteMapView::GetTrackToMerge(MetaItem& track) const
{
    const std::vector<CMapItem*> selected = SelectedItems();
    if (selected.size() != 1)
        return false;
    track = selected.front()->GetMetaItem();
    return track.kind == MetaItemKind::Track && track.GetChildCount() > 1;
}

bool CRouteMapView::OnEditingUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    const std::vector<CMapItem*> selected = SelectedItems();
    const bool drawing = m_map->IsDrawingRunning();
    const bool anyWay = std::any_of(selected.begin(), selected.end(),
                                    [](const CMapItem* item) { return IsWay(item->GetMetaItem().kind); });
    const bool anyWayOrSegment = std::any_of(selected.begin(), selected.end(), [](const CMapItem* item) {
        const MetaItemKind kind = item->GetMetaItem().kind;
        return IsWay(kind) || kind == MetaItemKind::TrackSegment;
    });
    MetaItem list;
    IndexSet children;
    switch (id) {
    case CmdId::EditCopy:
    case CmdId::EditCut:
    case CmdId::EditDelete: state.enabled = IsFree() && !selected.empty(); return true;
    case CmdId::EditPaste:
        // Segments alone have no place in the project.
        state.enabled = IsFree() && (ClipboardOffers(m_document, ClipboardFormat::Project) ||
                                     ClipboardOffers(m_document, ClipboardFormat::Waypoints) ||
                                     ClipboardOffers(m_document, ClipboardFormat::Tracks) ||
                                     ClipboardOffers(m_document, ClipboardFormat::Routes));
        return true;
    case CmdId::EditSelectAll: state.enabled = IsFree() && !m_map->GetItems().empty(); return true;
    case CmdId::EditOpenLink:
        state.enabled = selected.size() == 1 && selected.front()->GetLink(nullptr);
        return true;
    case CmdId::EditUndo:
    case CmdId::EditRedo:
        if (!drawing)
            return false; // the document decides
        state.enabled = false;
        return true;
    case CmdId::ProjectInvert: state.enabled = !drawing && anyWay; return true;
    case CmdId::ProjectStraighten:
    case CmdId::ProjectSimplify:
    case CmdId::ProjectSplit: state.enabled = !drawing && anyWay; return true;
    case CmdId::ProjectShowExclusively:
    case CmdId::ProjectClearElevation:
    case CmdId::ProjectTimestampCorrection: state.enabled = !drawing && !selected.empty(); return true;
    case CmdId::ProjectObtainElevation:
        state.enabled = !drawing && m_document.HasElevationSource(false) && !selected.empty();
        return true;
    case CmdId::ProjectSmoothElevation: state.enabled = !drawing && anyWayOrSegment; return true;
    case CmdId::ProjectConvertToRoute:
    case CmdId::ProjectCopyToRoute:
        state.enabled = !drawing && GetConvertSource(true, list, children);
        return true;
    case CmdId::ProjectConvertToTrack:
    case CmdId::ProjectCopyToTrack:
        state.enabled = !drawing && GetConvertSource(false, list, children);
        return true;
    case CmdId::ProjectMergeTrackSegments: state.enabled = !drawing && GetTrackToMerge(list); return true;
    // Their dialogs (the property and tool dialogs, the wizards) or their
    // operations (routing, the device) are still to come.
    case CmdId::EditProperties:
    case CmdId::ProjectPointRenaming:
    case CmdId::ProjectRouting:
    case CmdId::ProjectCreateMilestones:
    case CmdId::ProjectCourseWizard:
    case CmdId::ProjectTimePlanner:
    case CmdId::DeviceSendWaypoint:
    case CmdId::DeviceSendRoute:
    case CmdId::DeviceSendTrack: state.enabled = false; return true;
    default: return false;
    }
}

bool CRouteMapView::OnEditingCmdMsg(unsigned id)
{
    DocCommandState state;
    if (!OnEditingUpdateCmdUI(id, state))
        return false;
    // A command whose rule does not hold (a shortcut typed anyway) does nothing.
    if (!state.enabled)
        return true;
    switch (id) {
    case CmdId::EditCopy: m_map->CopySelectedItems(); break;
    case CmdId::EditCut: m_map->DeleteSelectedItems(true); break;
    case CmdId::EditDelete: m_map->DeleteSelectedItems(false); break;
    case CmdId::EditPaste: m_document.Paste(MetaItem::Project(&m_document.GetProject()), -1); break;
    case CmdId::EditOpenLink: m_map->OpenSelectedItemLink(); break;
    case CmdId::EditSelectAll: {
        // The document is not told: the other views keep their selection.
        bool added = false;
        for (CMapItem* item : std::vector<CMapItem*>(m_map->GetItems())) {
            if (!item->IsSelected()) {
                m_map->ToggleItemSelectionQuiet(item);
                added = true;
            }
        }
        if (added)
            m_map->update();
        break;
    }
    case CmdId::ProjectInvert: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::WaysIndexZero);
        if (!list.empty())
            m_document.InvertOrderMulti(list);
        break;
    }
    case CmdId::ProjectShowExclusively: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::AllIndexZero);
        if (!list.empty())
            m_document.ShowExclusively(list);
        break;
    }
    case CmdId::ProjectStraighten: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::WaysWhole);
        if (!list.empty())
            m_document.StraightenMulti(list);
        break;
    }
    case CmdId::ProjectClearElevation:
    case CmdId::ProjectObtainElevation:
    case CmdId::ProjectTimestampCorrection: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::PointsByParentWaysWhole);
        if (list.empty())
            break;
        if (id == CmdId::ProjectClearElevation)
            m_document.ClearElevationMulti(list);
        else if (id == CmdId::ProjectObtainElevation)
            m_document.ObtainElevationMulti(list);
        else
            m_document.CorrectTimestamps(list);
        break;
    }
    case CmdId::ProjectSmoothElevation: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::WaysAndSegmentsWhole);
        if (!list.empty())
            m_document.SmoothElevation(list);
        break;
    }
    case CmdId::ProjectSimplify:
    case CmdId::ProjectSplit: {
        const ItemPointSelections list = MakeSelectionList(SelectedItems(), SelectionRule::WaysByParent);
        if (list.empty())
            break;
        if (id == CmdId::ProjectSimplify)
            m_document.SimplifyByMaxPoints(list);
        else
            m_document.SplitByMaxPoints(list);
        break;
    }
    case CmdId::ProjectConvertToRoute:
    case CmdId::ProjectCopyToRoute:
    case CmdId::ProjectConvertToTrack:
    case CmdId::ProjectCopyToTrack: {
        const bool toRoute = id == CmdId::ProjectConvertToRoute || id == CmdId::ProjectCopyToRoute;
        const bool remove = id == CmdId::ProjectConvertToRoute || id == CmdId::ProjectConvertToTrack;
        MetaItem list;
        IndexSet children;
        if (!GetConvertSource(toRoute, list, children))
            break;
        if (toRoute)
            m_document.ConvertToRoutes(list, children, remove);
        else
            m_document.ConvertToTracks(list, children, remove);
        break;
    }
    case CmdId::ProjectMergeTrackSegments: {
        MetaItem track;
        if (GetTrackToMerge(track))
            m_document.MergeItems(track, IndexSet::FromRange(0, track.GetChildCount()));
        break;
    }
    default: break;
    }
    return true;
}

// --- Context menu -----------------------------------------------------------------------

const Point* CRouteMapView::ContextMenuPoint() const
{
    return m_contextMenuOpen && m_contextAtPoint ? &m_contextPoint : nullptr;
}

Menu CRouteMapView::BuildContextMenu(const Point* clientPoint) const
{
    Menu main;
    LoadMenuResource(kMainMenuResource, main);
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
    if (clientPoint == nullptr)
        return menu;
    const IMapServer* server = m_map->GetMapServer();
    if (const auto* info = CurrentCapability<IMapItemInfo>(); info != nullptr && info->HasItemInfo())
        menu.AppendCommand(CmdId::ToolsMapItemInfo, L"Map Item Info...");
    double longitude = 0.0;
    double latitude = 0.0;
    if (server->PixelToGeo(clientPoint->x, clientPoint->y, &longitude, &latitude, false)) {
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
    PopUpContextMenu(menu, global, m_document);
    m_contextMenuOpen = false;
    m_contextAtPoint = false;
}
