// The sheets and levels of the document's map view.

#include "ui/frame/RouteMapSheets.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "mapview/core/Sheetline.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "ui/frame/RouteMapView.h"

const CommandHandlers<CRouteMapSheets>& CRouteMapSheets::Commands()
{
    using Self = CRouteMapSheets;
    using State = DocCommandState;
    // The map commands run whatever their rule says: the rule marks the menu entry.
    static constexpr CommandRow<Self> rows[] = {
        // --- Map/Navigation ---
        // Next Map steps back in the list: for a map of levels that is the
        // next more detailed level.
        {.first = CmdId::MapNextMap,
         .last = CmdId::MapNextMap,
         .update = [](const Self& m, unsigned, State& s) { s.enabled = m.CanSwitchMapSheet(true); },
         .run = [](Self& m, unsigned) { m.SwitchMapSheet(nullptr, true, false); },
         .runsAlways = true},
        {.first = CmdId::MapPrevMap,
         .last = CmdId::MapPrevMap,
         .update = [](const Self& m, unsigned, State& s) { s.enabled = m.CanSwitchMapSheet(false); },
         .run = [](Self& m, unsigned) { m.SwitchMapSheet(nullptr, false, false); },
         .runsAlways = true},
        {.first = CmdId::MapGotoSelectedMap,
         .last = CmdId::MapGotoSelectedMap,
         .update =
             [](const Self& m, unsigned, State& s) {
                 CRouteMapCanvas& map = m.m_view.GetMap();
                 // GotoSelectedMap depends on the same two conditions; change them together.
                 s.enabled = map.GetToolMode() == CMapView::ModeMapSelect && map.GetHighlightedSheetline() != nullptr;
             },
         .run = RunMember<&Self::GotoSelectedMap>,
         .runsAlways = true},
        {.first = CmdId::MapLock,
         .last = CmdId::MapLock,
         .update = [](const Self& m, unsigned, State& s) { m.UpdateMapLock(s); },
         .run = RunMember<&Self::ToggleMapLock>,
         .runsAlways = true},
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// The work is left to the current map's IMapSheetStep. A map without that capability has no step,
// so the answer is false for a query and a real step alike.
bool CRouteMapSheets::SwitchMapSheet(const Point* point, bool previousInList, bool queryOnly)
{
    auto* step = m_view.CurrentCapability<IMapSheetStep>();
    if (step == nullptr)
        return false;
    // A query returns before the repaint and the signal, so asking leaves the display alone.
    if (queryOnly)
        return step->StepSheet(point, previousInList, true);
    if (!step->StepSheet(point, previousInList, false))
        return false;
    m_view.GetMap().update();
    emit m_view.paneTextChanged();
    return true;
}

bool CRouteMapSheets::CanSwitchMapSheet(bool previousInList) const
{
    // Calls the capability directly because SwitchMapSheet is not const. The null point stands for
    // the middle of the view.
    auto* step = m_view.CurrentCapability<IMapSheetStep>();
    return step != nullptr && step->StepSheet(nullptr, previousInList, true);
}

bool CRouteMapSheets::ActivateSheetline(Sheetline* outline)
{
    if (outline == nullptr || outline->GetSheet() == nullptr)
        return false;
    // The wait cursor lasts until the function returns, on whichever path.
    DocWaitCursor wait(m_view.GetDocument().GetUi());
    CRouteMapCanvas& map = m_view.GetMap();
    // The outline does not say which map it came from, so the servers are asked in list order and
    // the first that accepts the sheet wins.
    for (IMapServer* server : m_view.GetServers()) {
        if (server->ShowSheet(outline->GetSheet())) {
            // The server has already moved to the sheet when it becomes current. If it is current
            // already, the switch is skipped.
            if (map.GetMapServer() != server)
                map.SetMapServer(server);
            map.update();
            emit m_view.paneTextChanged();
            return true;
        }
    }
    return false;
}

void CRouteMapSheets::LoadSheetlines()
{
    CRouteMapCanvas& map = m_view.GetMap();
    // Outlines are added one by one, so the old ones go first; otherwise each reload after a map
    // reopened would add them a second time.
    map.ClearSheetlines();
    for (IMapServer* server : m_view.GetServers()) {
        std::vector<std::unique_ptr<Sheetline>> outlines;
        server->GetSheetlines(outlines);
        // Ownership of each outline passes to the canvas.
        for (auto& outline : outlines)
            map.AddSheetline(std::move(outline));
    }
    map.update();
}

void CRouteMapSheets::GotoSelectedMap()
{
    CRouteMapCanvas& map = m_view.GetMap();
    // The command also runs while its entry is disabled, so the mode is tested again here. A
    // missing highlighted outline is turned away by ActivateSheetline.
    if (map.GetToolMode() == CMapView::ModeMapSelect)
        ActivateSheetline(map.GetHighlightedSheetline());
}

void CRouteMapSheets::ToggleMapLock()
{
    if (auto* lock = m_view.CurrentCapability<IMapLockToggle>()) {
        // Written into the settings record in place: saved with it at exit.
        lock->ToggleLock(m_view.GetDocument().GetSettingsForUpdate());
        m_view.GetMap().update();
        emit m_view.paneTextChanged();
    }
}

void CRouteMapSheets::UpdateMapLock(DocCommandState& state) const
{
    // Reading the lock and toggling it are separate capabilities, and the entry needs both. A map
    // that has a lock but cannot toggle it shows the entry disabled and unchecked.
    const auto* lock = m_view.CurrentCapability<IMapLevelLock>();
    state.enabled = lock != nullptr && m_view.CurrentCapability<IMapLockToggle>() != nullptr;
    // Testing enabled first also keeps a null lock from being dereferenced.
    state.checked = state.enabled && lock->IsLevelLocked();
}
