// The commands of the document's map view, one row each: the Map menu, the
// Garmin map tools, the Map Scale switch and the box tools first, then the
// Edit commands on the map's selection and live tracking. Each
// row gives the rule of the menu entry and the handler that runs the
// command; the commands the views share come after these
// (app/doc/SelectionCommands.h).

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/SelectionCommands.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapServerCapabilities.h"

namespace {

using View = CRouteMapView;
using Row = CommandRow<View>;
using Rule = void (*)(const View&, unsigned, DocCommandState&);
using Handler = void (*)(View&, unsigned);
using Answers = bool (*)(const View&, unsigned);

// The map commands run whatever their rule says: the rule marks the menu
// entry, and the handler copes with a state the entry shows disabled (the
// status pane's Map Info, for one).
constexpr Row RunsAlways(unsigned id, Rule rule, Handler run, Answers answers = nullptr)
{
    return Row{.first = id, .last = id, .update = rule, .run = run, .runsAlways = true, .answersNow = answers};
}

// The commands on the selection do nothing while their rule disables them
// (a shortcut typed anyway).
constexpr Row WhenEnabled(unsigned id, Rule rule, Handler run)
{
    return Row{.first = id, .last = id, .update = rule, .run = run};
}

} // namespace

const CommandHandlers<CRouteMapView>& CRouteMapView::Commands()
{
    using State = DocCommandState;
    static constexpr auto always = [](const View&, unsigned, State& s) { s.enabled = true; };
    static constexpr auto never = [](const View&, unsigned, State& s) { s.enabled = false; };
    static constexpr auto draw = [](const View& v, unsigned id, State& s) { v.UpdateDrawCommand(id, s); };
    // The tool modes: their state and their entry come from the map view's tool table.
    static constexpr auto mode = [](const View& v, unsigned id, State& s) { v.m_map->UpdateModeCommand(id, s); };
    static constexpr auto enterMode = [](View& v, unsigned id) { v.m_map->RunModeCommand(id); };
    static constexpr auto mapFamily = [](const View& v, unsigned id, State& s) { v.UpdateMapFamilyCommand(id, s); };
    static constexpr auto showMapFamily = [](View& v, unsigned id) { v.ShowMapFamily(id); };
    static constexpr auto hasMapFamily = [](const View& v, unsigned id) { return v.HasMapFamilyCommand(id); };
    static constexpr auto anyBookmark = [](const View& v, unsigned, State& s) { s.enabled = !v.m_bookmarks.empty(); };
    static constexpr auto bookmarkInMap = [](const View& v, unsigned, State& s) {
        s.enabled = v.HasBookmarkInCurrentMap();
    };
    // Free: neither a drawing nor a tool action runs.
    static constexpr auto freeWithSelection = [](const View& v, unsigned, State& s) {
        s.enabled = v.IsFree() && !v.SelectedItems().empty();
    };

    static constexpr Row rows[] = {
        // --- Map: drawing and tool modes (a drawing running is asked first) ---
        RunsAlways(CmdId::MapDrawWaypoint, draw, [](View& v, unsigned) { v.DrawWaypoint(); }),
        RunsAlways(CmdId::MapDrawRoute, draw, [](View& v, unsigned) { v.DrawRoute(); }),
        RunsAlways(CmdId::MapDrawTrack, draw, [](View& v, unsigned) { v.DrawTrack(); }),
        RunsAlways(CmdId::MapModeSelect, mode, enterMode),
        RunsAlways(CmdId::MapModeMove, mode, enterMode),
        RunsAlways(CmdId::MapModeZoom, mode, enterMode),
        RunsAlways(CmdId::MapModeErase, mode, enterMode),
        RunsAlways(CmdId::MapModeSplit, mode, enterMode),
        RunsAlways(CmdId::MapModeLink, mode, enterMode),
        RunsAlways(CmdId::MapModeInsert, mode, enterMode),
        RunsAlways(CmdId::MapModeSync, mode, enterMode),
        RunsAlways(CmdId::MapModeBranch, mode, enterMode),
        RunsAlways(CmdId::MapModeMapSelect, mode, enterMode),
        // --- Map/Zoom ---
        RunsAlways(CmdId::MapZoomIn,
                   [](const View& v, unsigned, State& s) {
                       const IMapServer* server = v.m_map->GetMapServer();
                       const double zoom = server->GetZoomFactor();
                       s.enabled = zoom != 0.0 && zoom > server->GetMinZoomFactor();
                   },
                   [](View& v, unsigned) { v.ZoomMap(-1); }),
        RunsAlways(CmdId::MapZoomOut,
                   [](const View& v, unsigned, State& s) {
                       const IMapServer* server = v.m_map->GetMapServer();
                       const double zoom = server->GetZoomFactor();
                       s.enabled = zoom != 0.0 && zoom < server->GetMaxZoomFactor();
                   },
                   [](View& v, unsigned) { v.ZoomMap(1); }),
        RunsAlways(CmdId::MapZoom100,
                   [](const View& v, unsigned, State& s) {
                       const double zoom = v.m_map->GetMapServer()->GetZoomFactor();
                       s.enabled = zoom != 0.0 && zoom != 1.0;
                   },
                   [](View& v, unsigned) { v.ResetMapZoom(); }),
        RunsAlways(CmdId::MapScaleIn, [](const View& v, unsigned, State& s) { s.enabled = v.HasScaleStep(false); },
                   [](View& v, unsigned) { v.StepScale(false); }),
        RunsAlways(CmdId::MapScaleOut, [](const View& v, unsigned, State& s) { s.enabled = v.HasScaleStep(true); },
                   [](View& v, unsigned) { v.StepScale(true); }),
        // --- Map/Navigation: the map families' entries answer while their family is there ---
        RunsAlways(CmdId::MapWorldMap, mapFamily, showMapFamily, hasMapFamily),
        RunsAlways(CmdId::MapRasterMaps, mapFamily, showMapFamily, hasMapFamily),
        RunsAlways(CmdId::MapGarminMap, mapFamily, showMapFamily, hasMapFamily),
        // Next Map steps back in the list: for the Garmin map that is the next
        // more detailed level.
        RunsAlways(CmdId::MapNextMap,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = v.CanSwitchMapSheet(true);
                   },
                   [](View& v, unsigned) { v.SwitchMapSheet(nullptr, true, false); }),
        RunsAlways(CmdId::MapPrevMap,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = v.CanSwitchMapSheet(false);
                   },
                   [](View& v, unsigned) { v.SwitchMapSheet(nullptr, false, false); }),
        RunsAlways(CmdId::MapGotoHome,
                   [](const View& v, unsigned, State& s) { s.enabled = v.m_map->IsHomePositionValid(); },
                   [](View& v, unsigned) { v.GotoHome(); }),
        RunsAlways(CmdId::MapGotoSelectedMap,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = v.m_map->GetToolMode() == CMapView::ModeMapSelect &&
                                   v.m_map->GetHighlightedSheetline() != nullptr;
                   },
                   [](View& v, unsigned) { v.GotoSelectedMap(); }),
        RunsAlways(CmdId::MapGotoPosition, always, [](View& v, unsigned) { v.GotoPosition(); }),
        RunsAlways(CmdId::MapSetHome, always, [](View& v, unsigned) { v.SetHomeAt(v.ContextMenuPoint()); }),
        RunsAlways(CmdId::MapLock, [](const View& v, unsigned, State& s) { v.UpdateMapLock(s); },
                   [](View& v, unsigned) { v.ToggleMapLock(); }),
        // --- Map/Management ---
        RunsAlways(CmdId::MapRasterExplorer,
                   [](const View& v, unsigned, State& s) { s.enabled = v.CanExploreRasterMaps(); },
                   [](View& v, unsigned) { v.ExploreRasterMaps(); }),
        RunsAlways(CmdId::MapExport, [](const View& v, unsigned, State& s) { s.enabled = v.CanExportMap(); },
                   [](View& v, unsigned) { v.ExportMap(); }),
        RunsAlways(CmdId::MapDownload, always, [](View& v, unsigned) { v.OpenMapDownload(nullptr); }),
        RunsAlways(CmdId::MapRecalibrate,
                   [](const View& v, unsigned, State& s) { s.enabled = v.CanRecalibrateMap(); },
                   [](View& v, unsigned) { v.RecalibrateMap(); }),
        // --- Map/Relief Shading: the quality steps answer whether shading is on or off ---
        RunsAlways(CmdId::MapShadingEnable,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = v.m_shading.GetElevationSource() != nullptr;
                       s.checked = s.enabled && v.m_document.GetSettings().ShadingEnable;
                   },
                   [](View& v, unsigned) { v.ToggleShading(); }),
        RunsAlways(CmdId::MapShadingImprove,
                   [](const View& v, unsigned, State& s) { s.enabled = v.m_shading.GetQuality() != 0; },
                   [](View& v, unsigned) { v.StepShadingQuality(true); }),
        RunsAlways(CmdId::MapShadingReduce,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = v.m_shading.GetQuality() + 1 < ReliefShading::QualityCount;
                   },
                   [](View& v, unsigned) { v.StepShadingQuality(false); }),
        // --- Map ---
        RunsAlways(CmdId::MapRefresh, always, [](View& v, unsigned) { v.RefreshMap(); }),
        RunsAlways(CmdId::MapInfo, [](const View& v, unsigned, State& s) { s.enabled = v.HasMapInfo(); },
                   [](View& v, unsigned) { v.ShowMapInfo(); }),
        // --- Tools/Garmin Map Tools ---
        RunsAlways(CmdId::ToolsMapItemInfo,
                   [](const View& v, unsigned, State& s) { s.enabled = v.CanShowMapItemInfo(); },
                   [](View& v, unsigned) { v.ShowMapItemInfo(); }),
        RunsAlways(CmdId::ToolsShowSubdivisions,
                   [](const View& v, unsigned, State& s) {
                       const auto* subdivisions = v.CurrentCapability<IMapSubdivisions>();
                       s.enabled = subdivisions != nullptr;
                       s.checked = s.enabled && subdivisions->GetShowSubdivisions();
                   },
                   [](View& v, unsigned) { v.ToggleSubdivisions(); }),
        // --- View/Toolbars/Map Scale ---
        RunsAlways(CmdId::ViewMapScale,
                   [](const View& v, unsigned, State& s) {
                       s.enabled = true;
                       s.checked = v.m_document.GetSettings().ScaleBarEnable;
                   },
                   [](View& v, unsigned) { v.ToggleScaleBar(); }),
        // --- Edit/Copy Special: the box tools ---
        RunsAlways(CmdId::EditCopyCoordinatesBox, always,
                   [](View& v, unsigned) { v.m_map->SetModeBox(CRouteMapCanvas::BoxCoordinates); }),
        RunsAlways(CmdId::EditCopyMapSnapshot, always,
                   [](View& v, unsigned) { v.m_map->SetModeBox(CRouteMapCanvas::BoxSnapshot); }),

        // --- Edit ---
        WhenEnabled(CmdId::EditCopy, freeWithSelection, [](View& v, unsigned) { v.m_map->CopySelectedItems(); }),
        WhenEnabled(CmdId::EditCut, freeWithSelection, [](View& v, unsigned) { v.m_map->DeleteSelectedItems(true); }),
        WhenEnabled(CmdId::EditDelete, freeWithSelection,
                    [](View& v, unsigned) { v.m_map->DeleteSelectedItems(false); }),
        WhenEnabled(CmdId::EditPaste, [](const View& v, unsigned, State& s) { s.enabled = v.IsFree() && v.CanPaste(); },
                    [](View& v, unsigned) { v.m_document.Paste(MetaItem::Project(&v.m_document.GetProject()), -1); }),
        WhenEnabled(CmdId::EditProperties,
                    [](const View& v, unsigned, State& s) { s.enabled = v.IsFree() && v.SelectedItems().size() == 1; },
                    [](View& v, unsigned) { v.m_map->ShowSelectedItemProperties(); }),
        WhenEnabled(CmdId::EditSelectAll,
                    [](const View& v, unsigned, State& s) { s.enabled = v.IsFree() && !v.m_map->GetItems().empty(); },
                    [](View& v, unsigned) { v.SelectAllItems(); }),
        WhenEnabled(CmdId::EditOpenLink,
                    [](const View& v, unsigned, State& s) {
                        const std::vector<CMapItem*> selected = v.SelectedItems();
                        s.enabled = selected.size() == 1 && selected.front()->GetLink(nullptr);
                    },
                    [](View& v, unsigned) { v.m_map->OpenSelectedItemLink(); }),
        // Disabled while a drawing runs; otherwise the document decides.
        Row{.first = CmdId::EditUndo,
            .last = CmdId::EditRedo,
            .update = never,
            .answersNow = [](const View& v, unsigned) { return v.m_map->IsDrawingRunning(); }},
        // Always there while the map is: the middle is copied when the point is not a position.
        RunsAlways(CmdId::EditCopyCoordinates, always,
                   [](View& v, unsigned) { v.CopyCoordinatesAt(v.ContextMenuPoint()); }),
        RunsAlways(CmdId::EditCopyCoordinatesAtCursor, always, [](View& v, unsigned) { v.CopyCoordinatesAtCursor(); }),
        // --- Edit/Bookmarks ---
        RunsAlways(CmdId::BookmarkToggle, always, [](View& v, unsigned) { v.ToggleBookmark(v.ContextMenuPoint()); }),
        RunsAlways(CmdId::BookmarkPrevious, anyBookmark, [](View& v, unsigned) { v.GotoNextBookmark(false, false); }),
        RunsAlways(CmdId::BookmarkNext, anyBookmark, [](View& v, unsigned) { v.GotoNextBookmark(true, false); }),
        RunsAlways(CmdId::BookmarkClear, anyBookmark, [](View& v, unsigned) { v.ClearBookmarks(); }),
        RunsAlways(CmdId::BookmarkPreviousInMap, bookmarkInMap,
                   [](View& v, unsigned) { v.GotoNextBookmark(false, true); }),
        RunsAlways(CmdId::BookmarkNextInMap, bookmarkInMap, [](View& v, unsigned) { v.GotoNextBookmark(true, true); }),


        // --- Device: live tracking; the menu closes before the receiver is waited for ---
        WhenEnabled(CmdId::DeviceStartLiveTracking,
                    [](const View& v, unsigned, State& s) { s.enabled = !v.IsLiveTracking(); },
                    [](View& v, unsigned) {
                        v.window()->repaint();
                        v.StartLiveTracking();
                    }),
        WhenEnabled(CmdId::DeviceStopLiveTracking,
                    [](const View& v, unsigned, State& s) { s.enabled = v.IsLiveTracking(); },
                    [](View& v, unsigned) {
                        v.window()->repaint();
                        v.StopLiveTracking();
                    }),
    };
    static constexpr CommandHandlers<CRouteMapView> table(rows);
    return table;
}

bool CRouteMapView::OnCmdMsg(unsigned id)
{
    return Commands().Run(*this, id) || RunSelectionCommand(m_document, *this, id) || CFrameView::OnCmdMsg(id);
}

bool CRouteMapView::OnUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    return Commands().Update(*this, id, state) || UpdateSelectionCommand(m_document, *this, id, state) ||
           CFrameView::OnUpdateCmdUI(id, state);
}
