// The commands of the document's map view, one row each: drawing and the box
// tools first, then Undo and Redo while a drawing runs. Each row gives
// the rule of the menu entry and the handler that runs the command. The tool
// modes' commands are the rows of the map's tool table (RouteMapToolTable.h),
// asked next; the view's features answer theirs from tables of their own,
// asked after those; the commands the views share come last
// (app/doc/SelectionCommands.h).

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/doc/SelectionCommands.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "ui/frame/CoordinatesBoxTool.h"
#include "ui/frame/SnapshotBoxTool.h"

#include <type_traits>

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

} // namespace

const CommandHandlers<CRouteMapView>& CRouteMapView::Commands()
{
    using State = DocCommandState;
    static constexpr auto always = [](const View&, unsigned, State& s) { s.enabled = true; };
    static constexpr auto never = [](const View&, unsigned, State& s) { s.enabled = false; };
    static constexpr auto draw = [](const View& v, unsigned id, State& s) { v.UpdateDrawCommand(id, s); };

    static constexpr Row rows[] = {
        // --- Map: drawing (a drawing running is asked first) ---
        RunsAlways(CmdId::MapDrawWaypoint, draw, [](View& v, unsigned) { v.DrawWaypoint(); }),
        RunsAlways(CmdId::MapDrawRoute, draw, [](View& v, unsigned) { v.DrawRoute(); }),
        RunsAlways(CmdId::MapDrawTrack, draw, [](View& v, unsigned) { v.DrawTrack(); }),
        // --- Edit/Copy Special: the box tools ---
        RunsAlways(CmdId::EditCopyCoordinatesBox, always,
                   [](View& v, unsigned) { v.m_map->EnterMode(CCoordinatesBoxTool::kMode); }),
        RunsAlways(CmdId::EditCopyMapSnapshot, always,
                   [](View& v, unsigned) { v.m_map->EnterMode(CSnapshotBoxTool::kMode); }),

        // --- Edit ---
        // Disabled while a drawing runs; otherwise the document decides.
        Row{.first = CmdId::EditUndo,
            .last = CmdId::EditRedo,
            .update = never,
            .answersNow = [](const View& v, unsigned) { return v.m_map->IsDrawingRunning(); }},
    };
    static constexpr CommandHandlers<CRouteMapView> table(rows);
    return table;
}

// The view's own rows first, then the modes' rows of the map's tool table,
// then the rows of its features (their ids differ).
bool CRouteMapView::OnCmdMsg(unsigned id)
{
    return Commands().Run(*this, id) || m_map->RunModeCommand(id) ||
           AskFeatures(*this, [id](auto& feature) {
               return std::remove_cvref_t<decltype(feature)>::Commands().Run(feature, id);
           }) ||
           RunSelectionCommand(m_document, *this, id) || CFrameView::OnCmdMsg(id);
}

bool CRouteMapView::OnUpdateCmdUI(unsigned id, DocCommandState& state) const
{
    return Commands().Update(*this, id, state) || m_map->UpdateModeCommand(id, state) ||
           AskFeatures(*this, [id, &state](const auto& feature) {
               return std::remove_cvref_t<decltype(feature)>::Commands().Update(feature, id, state);
           }) ||
           UpdateSelectionCommand(m_document, *this, id, state) || CFrameView::OnUpdateCmdUI(id, state);
}
