// The commands every view answers on its selection: the table of their
// rules and handlers, then the forms in which the handlers hand a selection
// to the document. A row answers only views that can hold what the command
// acts on; the project tree, the points list and the map view read the same
// rule, each with its own selection.
#include "app/doc/SelectionCommands.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"

namespace SelectionKind {

unsigned Of(MetaItemKind kind)
{
    switch (kind) {
    case MetaItemKind::Project: return Project;
    case MetaItemKind::WaypointList: return WaypointList;
    case MetaItemKind::RouteList: return RouteList;
    case MetaItemKind::TrackList: return TrackList;
    case MetaItemKind::Point: return Waypoint;
    case MetaItemKind::Route: return Route;
    case MetaItemKind::Track: return Track;
    case MetaItemKind::TrackSegment: return TrackSegment;
    default: return 0;
    }
}

} // namespace SelectionKind

namespace {

using Context = SelectionCommandContext;
using Row = CommandRow<Context>;
using State = DocCommandState;
namespace K = SelectionKind;

bool IsWay(MetaItemKind kind)
{
    return kind == MetaItemKind::Route || kind == MetaItemKind::Track || kind == MetaItemKind::TrackSegment;
}

// --- the forms of a selection the document takes -------------------------------------

// Whole elements with all their children (a track: its segments), a waypoint
// as its index in the waypoint list; points as they are. Only the elements
// the keep test lets through.
template <class Keep>
ItemPointSelections Whole(ProjectContent& project, const ItemPointSelections& selection, Keep keep)
{
    ItemPointSelections list;
    for (const ItemPointSelection& entry : selection) {
        if (!keep(entry.item.kind))
            continue;
        if (!entry.indices.empty()) {
            IndexSet& indices = FindOrAddSelection(list, entry.item);
            for (const IndexSet::Index index : entry.indices)
                indices.insert(index);
        } else if (entry.item.kind == MetaItemKind::Point) {
            MetaItem parent;
            std::ptrdiff_t index = -1;
            if (entry.item.GetParent(project, parent, index) && index >= 0)
                FindOrAddSelection(list, parent).insert(static_cast<IndexSet::Index>(index));
        } else {
            FindOrAddSelection(list, entry.item).InsertRange(0, entry.item.GetChildCount());
        }
    }
    return list;
}

ItemPointSelections Whole(ProjectContent& project, const ItemPointSelections& selection)
{
    return Whole(project, selection, [](MetaItemKind) { return true; });
}

// Every whole element the keep test lets through, with the index 0.
template <class Keep>
ItemPointSelections IndexZero(const ItemPointSelections& selection, Keep keep)
{
    ItemPointSelections list;
    for (const ItemPointSelection& entry : selection) {
        if (entry.indices.empty() && keep(entry.item.kind))
            FindOrAddSelection(list, entry.item).insert(0);
    }
    return list;
}

// Hands the view's selection in a form to the document; an empty form calls nothing.
template <class Form, class Operation>
bool Apply(Context& c, Form form, Operation operation)
{
    const ItemPointSelections list = form(c.document.GetProject(), c.view.GetSelection());
    return !list.empty() && (c.document.*operation)(list);
}

// --- rules ------------------------------------------------------------------------------------

// The views a row answers: those that can hold one of the kinds.
template <unsigned Kinds>
bool HeldBy(const Context& c, unsigned)
{
    return (c.kinds.holds & Kinds) != 0;
}

bool NotDrawing(const Context& c) { return c.busy != ViewBusy::Drawing; }

bool Selects(const Context& c, unsigned kinds) { return (c.kinds.selected & kinds) != 0; }

// Points whose elevations or times change: selected points or waypoints, a
// way, or the waypoint list with waypoints.
bool HasElevationsToChange(const Context& c)
{
    return Selects(c, K::Points | K::Waypoint | K::Ways) ||
           (Selects(c, K::WaypointList) && c.kinds.element.CountPoints() > 0);
}

bool HasTimesToChange(const Context& c)
{
    return Selects(c, K::Points | K::Waypoint) ||
           (Selects(c, K::WaypointList | K::Ways) && c.kinds.element.CountPoints() > 0);
}

} // namespace

const CommandHandlers<SelectionCommandContext>& SelectionCommands()
{
    // clang-format off
    static constexpr Row rows[] = {
        // --- Project: heights and times ---
        // Clear Elevation Data: selected points or waypoints, a way, or the
        // waypoint list with waypoints; what is selected, ways and lists whole.
        {.first = CmdId::ProjectClearElevation, .last = CmdId::ProjectClearElevation,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && HasElevationsToChange(c); },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent& p, const ItemPointSelections& s) { return Whole(p, s); },
                   &CAppDoc::ClearElevationMulti);
         },
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Obtain Elevation Data: as Clear, with an elevation source.
        {.first = CmdId::ProjectObtainElevation, .last = CmdId::ProjectObtainElevation,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && c.document.HasElevationSource(false) && HasElevationsToChange(c);
         },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent& p, const ItemPointSelections& s) { return Whole(p, s); },
                   &CAppDoc::ObtainElevationMulti);
         },
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Smooth Elevation Data: routes, tracks and track segments, whole.
        {.first = CmdId::ProjectSmoothElevation, .last = CmdId::ProjectSmoothElevation,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && Selects(c, K::Ways); },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent& p, const ItemPointSelections& s) { return Whole(p, s, IsWay); },
                   &CAppDoc::SmoothElevation);
         },
         .answersNow = HeldBy<K::Ways>},
        // Time Stamp Correction: as Clear, but a way or list only with points.
        {.first = CmdId::ProjectTimestampCorrection, .last = CmdId::ProjectTimestampCorrection,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && HasTimesToChange(c); },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent& p, const ItemPointSelections& s) { return Whole(p, s); },
                   &CAppDoc::CorrectTimestamps);
         },
         .answersNow = HeldBy<K::Elements | K::Points>},
        // --- Project: the order and shape of ways ---
        // Invert: each selected route, track or track segment; the element is
        // selected again when it was the only one.
        {.first = CmdId::ProjectInvert, .last = CmdId::ProjectInvert,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && Selects(c, K::Ways); },
         .run = [](Context& c, unsigned) {
             if (Apply(c, [](ProjectContent&, const ItemPointSelections& s) { return IndexZero(s, IsWay); },
                       &CAppDoc::InvertOrderMulti) && c.kinds.count == 1)
                 c.view.KeepSelected(c.kinds.element);
         },
         .answersNow = HeldBy<K::Ways>},
        // Straighten: each selected route or track.
        {.first = CmdId::ProjectStraighten, .last = CmdId::ProjectStraighten,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && Selects(c, K::Route | K::Track);
         },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent&, const ItemPointSelections& s) {
                 return IndexZero(s, [](MetaItemKind k) { return k == MetaItemKind::Route || k == MetaItemKind::Track; });
             }, &CAppDoc::StraightenMulti);
         },
         .answersNow = HeldBy<K::Ways>},
        // Show Exclusively: every selected element, with the index 0.
        {.first = CmdId::ProjectShowExclusively, .last = CmdId::ProjectShowExclusively,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && c.kinds.count > 0; },
         .run = [](Context& c, unsigned) {
             Apply(c, [](ProjectContent&, const ItemPointSelections& s) {
                 return IndexZero(s, [](MetaItemKind) { return true; });
             }, &CAppDoc::ShowExclusively);
         },
         .answersNow = HeldBy<K::Elements>},
    };
    // clang-format on
    static constexpr CommandHandlers<SelectionCommandContext> table(rows);
    return table;
}

bool UpdateSelectionCommand(CAppDoc& document, const IViewSelection& view, unsigned id, DocCommandState& state)
{
    if (SelectionCommands().Find(id) == nullptr)
        return false;
    const Context context{document, view, view.GetSelectionKinds(), view.GetBusy()};
    return SelectionCommands().Update(context, id, state);
}

bool RunSelectionCommand(CAppDoc& document, const IViewSelection& view, unsigned id)
{
    if (SelectionCommands().Find(id) == nullptr)
        return false;
    Context context{document, view, view.GetSelectionKinds(), view.GetBusy()};
    return SelectionCommands().Run(context, id);
}
