// The commands every view answers on its selection: the table of their
// rules and handlers, then the forms in which the handlers hand a selection
// to the document. A row answers only views that can hold what the command
// acts on; the project tree, the points list and the map view read the same
// rule, each with its own selection.
#include "app/doc/SelectionCommands.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"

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

// Points as they are; a whole element as its index in its list.
void AddByParent(ProjectContent& project, ItemPointSelections& list, const ItemPointSelection& entry)
{
    if (!entry.indices.empty()) {
        IndexSet& indices = FindOrAddSelection(list, entry.item);
        for (const IndexSet::Index index : entry.indices)
            indices.insert(index);
        return;
    }
    MetaItem parent;
    std::ptrdiff_t index = -1;
    if (entry.item.GetParent(project, parent, index) && index >= 0)
        FindOrAddSelection(list, parent).insert(static_cast<IndexSet::Index>(index));
}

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
        if (entry.indices.empty() && entry.item.kind != MetaItemKind::Point)
            FindOrAddSelection(list, entry.item).InsertRange(0, entry.item.GetChildCount());
        else
            AddByParent(project, list, entry);
    }
    return list;
}

// Every element whole, every point as it is.
ItemPointSelections WholeOfAll(ProjectContent& project, const ItemPointSelections& selection)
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

// Each whole element the keep test lets through as its index in its list;
// points as they are.
template <class Keep>
ItemPointSelections ByParent(ProjectContent& project, const ItemPointSelections& selection, Keep keep)
{
    ItemPointSelections list;
    for (const ItemPointSelection& entry : selection) {
        if (keep(entry.item.kind))
            AddByParent(project, list, entry);
    }
    return list;
}

bool IsRouteOrTrack(MetaItemKind kind) { return kind == MetaItemKind::Route || kind == MetaItemKind::Track; }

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

// One element selected that is one of the kinds.
bool SelectsOne(const Context& c, unsigned kinds) { return c.kinds.count == 1 && Selects(c, kinds); }

// The project tree, which selects lists as well as ways, asks a little more
// of some commands than the map does of its items (the rows say which).
bool IsProjectTree(const Context& c) { return (c.kinds.holds & K::Lists) != 0; }

// The points list, which selects points of the one element it lists.
bool IsPointsList(const Context& c) { return (c.kinds.holds & K::Points) != 0; }

bool IsFree(const Context& c) { return c.busy == ViewBusy::Free; }

// Copy CSV and Arrange Fields answer the views with columns only.
bool HasColumns(const Context& c, unsigned) { return c.kinds.columns; }

// --- the Edit commands --------------------------------------------------------------------

bool Offers(const Context& c, ClipboardFormat format)
{
    IDocClipboard* clipboard = c.document.GetUi().GetClipboard();
    return clipboard != nullptr && clipboard->HasFormat(format);
}

// Cut, Copy and Delete: waypoints, ways or points; the project and the lists
// stay where they are.
void UpdateRemovable(const Context& c, unsigned, State& s)
{
    s.enabled = IsFree(c) && Selects(c, K::Waypoint | K::Ways | K::Points);
}

// Every element by its index in its list, every point as it is.
ItemPointSelections ByParentOfAll(ProjectContent& project, const ItemPointSelections& selection)
{
    return ByParent(project, selection, [](MetaItemKind) { return true; });
}

template <bool Cut>
void RunRemove(Context& c, unsigned)
{
    const ItemPointSelections list = ByParentOfAll(c.document.GetProject(), c.view.GetSelection());
    if (!list.empty() && c.document.DeleteItems(list, Cut))
        c.running->ClearSelection();
}

// Paste: the points list takes waypoints into its listed element, the tree
// routes, tracks or segments beside or into the selected element of their
// kind, the map whatever goes into the project (segments alone do not).
bool CanPaste(const Context& c)
{
    if (!IsFree(c))
        return false;
    if (IsPointsList(c))
        return !c.kinds.element.IsNone() && Offers(c, ClipboardFormat::Waypoints);
    if (IsProjectTree(c))
        return (Offers(c, ClipboardFormat::Routes) && Selects(c, K::Route | K::RouteList)) ||
               (Offers(c, ClipboardFormat::Tracks) && Selects(c, K::Track | K::TrackList)) ||
               (Offers(c, ClipboardFormat::TrackSegments) && Selects(c, K::TrackSegment | K::Track));
    return Offers(c, ClipboardFormat::Project) || Offers(c, ClipboardFormat::Waypoints) ||
           Offers(c, ClipboardFormat::Tracks) || Offers(c, ClipboardFormat::Routes);
}

// Where Paste puts the clipboard's elements when the view has no place of its
// own: the points list at the end of its listed element; the tree beside the
// selected element when it is of the kind first offered, else into it; the
// map into the project.
InsertPlace PastePlace(const Context& c)
{
    ProjectContent& project = c.document.GetProject();
    const MetaItem& selected = c.kinds.element;
    if (IsPointsList(c))
        return {selected, -1, false};
    if (!IsProjectTree(c))
        return {MetaItem::Project(&project), -1, false};
    MetaItemKind sibling = MetaItemKind::None;
    if (Offers(c, ClipboardFormat::Routes))
        sibling = MetaItemKind::Route;
    else if (Offers(c, ClipboardFormat::Tracks))
        sibling = MetaItemKind::Track;
    else if (Offers(c, ClipboardFormat::TrackSegments))
        sibling = MetaItemKind::TrackSegment;
    MetaItem parent;
    std::ptrdiff_t index = -1;
    if (sibling != MetaItemKind::None && selected.kind == sibling && selected.GetParent(project, parent, index))
        return {parent, index, false};
    return {selected, -1, false};
}

// Insert and Paste add at the view's own place, else where the selection
// says (Insert: into the selected or listed element).
template <bool Paste>
void RunAdd(Context& c, unsigned)
{
    InsertPlace place = c.running->ChooseInsertPlace();
    if (place.cancelled)
        return;
    if (place.container.IsNone())
        place = Paste ? PastePlace(c) : InsertPlace{c.kinds.element, -1, false};
    if (Paste)
        c.document.Paste(place.container, place.index);
    else
        c.document.InsertNewItem(place.container, place.index);
}

// Device/Send Route and Send Track: the selected routes or tracks through
// their list, or the points list's listed way (a segment: its track).
void SendWays(Context& c, MetaItemKind way, bool asOtherKind)
{
    ProjectContent& project = c.document.GetProject();
    DocWaitCursor wait(c.document.GetUi());
    const unsigned kind = K::Of(way);
    if (Selects(c, kind)) {
        for (const ItemPointSelection& entry : ByParent(project, c.view.GetSelection(), [way](MetaItemKind k) {
                 return k == way;
             })) {
            if (!c.document.SendToDevice(entry.item, entry.indices, asOtherKind))
                return;
        }
        return;
    }
    MetaItem listed = c.kinds.element;
    if (listed.kind == MetaItemKind::TrackSegment)
        listed = MetaItem::OfTrack(listed.parent);
    MetaItem list;
    std::ptrdiff_t index = -1;
    if (listed.kind == way && listed.GetParent(project, list, index) && index >= 0)
        c.document.SendToDevice(list, IndexSet::FromIndex(static_cast<IndexSet::Index>(index)), asOtherKind);
}

// Simplify and Split: each selected route or track, by its list.
void UpdateRoutesOrTracks(const Context& c, unsigned, State& s)
{
    s.enabled = NotDrawing(c) && Selects(c, K::Route | K::Track);
}

template <bool (CAppDoc::*Operation)(const ItemPointSelections&)>
void RunOnRoutesOrTracksByList(Context& c, unsigned)
{
    Apply(c, [](ProjectContent& p, const ItemPointSelections& s) { return ByParent(p, s, IsRouteOrTrack); },
          Operation);
}

// Course Wizard and Time Planner: one route, track or track segment with points.
void UpdateOneWayWithPoints(const Context& c, unsigned, State& s)
{
    s.enabled = NotDrawing(c) && SelectsOne(c, K::Ways) && c.kinds.element.CountPoints() > 0;
}

template <bool (CAppDoc::*Tool)(const MetaItem&)>
void RunOnElement(Context& c, unsigned)
{
    (c.document.*Tool)(c.kinds.element);
}

// Properties and Point Renaming: the selected points, else the one element.
template <bool (CAppDoc::*OnPoints)(const ItemPointSelections&), bool (CAppDoc::*OnElement)(const MetaItem&)>
void RunOnPointsOrElement(Context& c, unsigned)
{
    if (Selects(c, K::Points))
        (c.document.*OnPoints)(c.view.GetSelection());
    else
        (c.document.*OnElement)(c.kinds.element);
}

// What Convert to Route (toRoute) or Convert to Track takes: the one list
// the selection names and the indices in it. The waypoint list and (with
// elements) the list of the other kind count whole; ways of the other kind
// and waypoints by their list. False when an element cannot be converted
// that way or the elements come from two lists (that would be two undo steps).
bool GetConvertSource(const Context& c, bool toRoute, MetaItem& list, IndexSet& children)
{
    const MetaItemKind way = toRoute ? MetaItemKind::Track : MetaItemKind::Route;
    const MetaItemKind ways = toRoute ? MetaItemKind::TrackList : MetaItemKind::RouteList;
    ItemPointSelections source;
    for (const ItemPointSelection& entry : c.view.GetSelection()) {
        const MetaItemKind kind = entry.item.kind;
        if (!entry.indices.empty())
            return false;
        if (kind == MetaItemKind::WaypointList || (kind == ways && entry.item.GetChildCount() > 0)) {
            FindOrAddSelection(source, entry.item).InsertRange(0, entry.item.GetChildCount());
        } else if (kind == way || kind == MetaItemKind::Point) {
            MetaItem parent;
            std::ptrdiff_t index = -1;
            if (!entry.item.GetParent(c.document.GetProject(), parent, index) || index < 0)
                return false;
            FindOrAddSelection(source, parent).insert(static_cast<IndexSet::Index>(index));
        } else {
            return false;
        }
    }
    if (source.size() != 1)
        return false;
    list = source.front().item;
    children = source.front().indices;
    return true;
}

template <bool ToRoute>
void UpdateConvert(const Context& c, unsigned, State& s)
{
    MetaItem list;
    IndexSet children;
    s.enabled = NotDrawing(c) && GetConvertSource(c, ToRoute, list, children);
}

// Convert removes what was converted, Copy keeps it.
template <bool ToRoute, bool Remove>
void RunConvert(Context& c, unsigned)
{
    MetaItem list;
    IndexSet children;
    if (!GetConvertSource(c, ToRoute, list, children))
        return;
    if (ToRoute)
        c.document.ConvertToRoutes(list, children, Remove);
    else
        c.document.ConvertToTracks(list, children, Remove);
}

} // namespace

const CommandHandlers<SelectionCommandContext>& SelectionCommands()
{
    // clang-format off
    static constexpr Row rows[] = {
        // --- Edit ---
        // Cut, Copy and Delete: every element by its list, points as they are.
        {.first = CmdId::EditCut, .last = CmdId::EditCut, .update = UpdateRemovable, .run = RunRemove<true>,
         .answersNow = HeldBy<K::Elements | K::Points>},
        {.first = CmdId::EditCopy, .last = CmdId::EditCopy, .update = UpdateRemovable,
         .run = [](Context& c, unsigned) { Apply(c, ByParentOfAll, &CAppDoc::CopyItems); },
         .answersNow = HeldBy<K::Elements | K::Points>},
        {.first = CmdId::EditDelete, .last = CmdId::EditDelete, .update = UpdateRemovable, .run = RunRemove<false>,
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Paste: what the clipboard offers, where the view takes it.
        {.first = CmdId::EditPaste, .last = CmdId::EditPaste,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = CanPaste(c); },
         .run = RunAdd<true>, .answersNow = HeldBy<K::Elements | K::Points>},
        // Insert: into a list or a way of the tree, or the listed element.
        {.first = CmdId::EditInsert, .last = CmdId::EditInsert,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = Selects(c, K::Lists | K::Ways) || (IsPointsList(c) && !c.kinds.element.IsNone());
         },
         .run = RunAdd<false>, .answersNow = HeldBy<K::Lists | K::Points>},
        // Select All: the map's items or the list's rows (the tree selects one row).
        {.first = CmdId::EditSelectAll, .last = CmdId::EditSelectAll,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = IsFree(c) && c.kinds.selectable > 0; },
         .run = [](Context& c, unsigned) { c.running->SelectAll(); },
         .answersNow = HeldBy<K::Waypoint | K::Points>},
        // Open Link: the link of the point the view is on.
        {.first = CmdId::EditOpenLink, .last = CmdId::EditOpenLink,
         .update = [](const Context& c, unsigned, State& s) {
             std::wstring link;
             s.enabled = c.kinds.point.GetPointLink(link);
         },
         .run = [](Context& c, unsigned) {
             if (IsFree(c))
                 c.document.OpenPointLink(c.kinds.point);
         },
         .answersNow = HeldBy<K::Waypoint | K::Points>},
        // Properties: selected points, or one element that has them (the
        // project, a waypoint, a route or a track).
        {.first = CmdId::EditProperties, .last = CmdId::EditProperties,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = IsFree(c) && (Selects(c, K::Points) ||
                                       SelectsOne(c, K::Project | K::Waypoint | K::Route | K::Track));
         },
         .run = RunOnPointsOrElement<&CAppDoc::EditPointsProperties, &CAppDoc::EditItemProperties>,
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Copy CSV: the tree's rows, the list's selected rows.
        {.first = CmdId::EditCopyCsv, .last = CmdId::EditCopyCsv,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = !IsPointsList(c) || Selects(c, K::Points);
         },
         .run = [](Context& c, unsigned) { c.running->CopyCsv(); }, .answersNow = HasColumns},
        // --- View ---
        {.first = CmdId::ViewArrangeFields, .last = CmdId::ViewArrangeFields, .update = Row::AlwaysEnabled,
         .run = [](Context& c, unsigned) { c.running->ArrangeFields(); }, .answersNow = HasColumns},
        // --- Project: heights and times ---
        // Clear Elevation Data: selected points or waypoints, a way, or the
        // waypoint list with waypoints; what is selected, ways and lists whole.
        {.first = CmdId::ProjectClearElevation, .last = CmdId::ProjectClearElevation,
         .update = [](const Context& c, unsigned, State& s) { s.enabled = NotDrawing(c) && HasElevationsToChange(c); },
         .run = [](Context& c, unsigned) {
             Apply(c, WholeOfAll, &CAppDoc::ClearElevationMulti);
         },
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Obtain Elevation Data: as Clear, with an elevation source.
        {.first = CmdId::ProjectObtainElevation, .last = CmdId::ProjectObtainElevation,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && c.document.HasElevationSource(false) && HasElevationsToChange(c);
         },
         .run = [](Context& c, unsigned) {
             Apply(c, WholeOfAll, &CAppDoc::ObtainElevationMulti);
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
             Apply(c, WholeOfAll, &CAppDoc::CorrectTimestamps);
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
             Apply(c, [](ProjectContent&, const ItemPointSelections& s) { return IndexZero(s, IsRouteOrTrack); },
                   &CAppDoc::StraightenMulti);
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
        // --- Project: the tour tools ---
        // Routing: one route or track (the tree: or the waypoint list) to
        // route along; the tree asks for more than one point.
        {.first = CmdId::ProjectRouting, .last = CmdId::ProjectRouting,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && SelectsOne(c, K::WaypointList | K::Route | K::Track) &&
                         (!IsProjectTree(c) || c.kinds.element.CountPoints() > 1);
         },
         .run = [](Context& c, unsigned) { c.document.RouteSegments(c.kinds.element); },
         .answersNow = HeldBy<K::Ways>},
        // Point Renaming: selected points, or one element with points that
        // is not a waypoint.
        {.first = CmdId::ProjectPointRenaming, .last = CmdId::ProjectPointRenaming,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && (Selects(c, K::Points) || (c.kinds.count == 1 && !Selects(c, K::Waypoint) &&
                                                                     c.kinds.element.CountPoints() > 0));
         },
         .run = RunOnPointsOrElement<&CAppDoc::RenameSelectedPoints, &CAppDoc::RenamePoints>,
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Create Milestones: one route or track.
        {.first = CmdId::ProjectCreateMilestones, .last = CmdId::ProjectCreateMilestones,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && SelectsOne(c, K::Route | K::Track);
         },
         .run = [](Context& c, unsigned) { c.document.CreateMilestones(c.kinds.element); },
         .answersNow = HeldBy<K::Ways>},
        // Simplify and Split: each selected route or track, by its list.
        {.first = CmdId::ProjectSimplify, .last = CmdId::ProjectSimplify, .update = UpdateRoutesOrTracks,
         .run = RunOnRoutesOrTracksByList<&CAppDoc::SimplifyByMaxPoints>, .answersNow = HeldBy<K::Ways>},
        {.first = CmdId::ProjectSplit, .last = CmdId::ProjectSplit, .update = UpdateRoutesOrTracks,
         .run = RunOnRoutesOrTracksByList<&CAppDoc::SplitByMaxPoints>, .answersNow = HeldBy<K::Ways>},
        // Course Wizard and Time Planner: one route, track or track segment with points.
        {.first = CmdId::ProjectCourseWizard, .last = CmdId::ProjectCourseWizard, .update = UpdateOneWayWithPoints,
         .run = RunOnElement<&CAppDoc::RunCourseWizard>, .answersNow = HeldBy<K::Ways>},
        {.first = CmdId::ProjectTimePlanner, .last = CmdId::ProjectTimePlanner, .update = UpdateOneWayWithPoints,
         .run = RunOnElement<&CAppDoc::RunTimePlanner>, .answersNow = HeldBy<K::Ways>},
        // --- Project/Convert: tracks (the tree: or the track list) and
        // waypoints become routes, routes and waypoints tracks ---
        {.first = CmdId::ProjectConvertToRoute, .last = CmdId::ProjectConvertToRoute,
         .update = UpdateConvert<true>, .run = RunConvert<true, true>, .answersNow = HeldBy<K::Ways>},
        {.first = CmdId::ProjectConvertToTrack, .last = CmdId::ProjectConvertToTrack,
         .update = UpdateConvert<false>, .run = RunConvert<false, true>, .answersNow = HeldBy<K::Ways>},
        {.first = CmdId::ProjectCopyToRoute, .last = CmdId::ProjectCopyToRoute,
         .update = UpdateConvert<true>, .run = RunConvert<true, false>, .answersNow = HeldBy<K::Ways>},
        {.first = CmdId::ProjectCopyToTrack, .last = CmdId::ProjectCopyToTrack,
         .update = UpdateConvert<false>, .run = RunConvert<false, false>, .answersNow = HeldBy<K::Ways>},
        // Merge Track Segments: one track of several segments.
        {.first = CmdId::ProjectMergeTrackSegments, .last = CmdId::ProjectMergeTrackSegments,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = NotDrawing(c) && SelectsOne(c, K::Track) && c.kinds.element.GetChildCount() > 1;
         },
         .run = [](Context& c, unsigned) {
             c.document.MergeItems(c.kinds.element, IndexSet::FromRange(0, c.kinds.element.GetChildCount()));
         },
         .answersNow = HeldBy<K::Ways>},
        // --- Device ---
        // Send Waypoint: the selected waypoints, or the points list's
        // selected rows of the waypoint list, as they are.
        {.first = CmdId::DeviceSendWaypoint, .last = CmdId::DeviceSendWaypoint,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = IsFree(c) &&
                         (Selects(c, K::Waypoint) ||
                          (Selects(c, K::Points) && c.kinds.element.kind == MetaItemKind::WaypointList));
         },
         .run = [](Context& c, unsigned) {
             DocWaitCursor wait(c.document.GetUi());
             const ItemPointSelections list = ByParent(c.document.GetProject(), c.view.GetSelection(),
                                                       [](MetaItemKind k) {
                                                           return k == MetaItemKind::Point ||
                                                                  k == MetaItemKind::WaypointList;
                                                       });
             for (const ItemPointSelection& entry : list) {
                 if (!c.document.SendToDevice(entry.item, entry.indices, false))
                     break;
             }
         },
         .answersNow = HeldBy<K::Waypoint | K::Points>},
        // Send Route: the selected routes, or the listed route; the project
        // tree sends its route as a track.
        {.first = CmdId::DeviceSendRoute, .last = CmdId::DeviceSendRoute,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = IsFree(c) &&
                         (Selects(c, K::Route) ||
                          (IsPointsList(c) && c.kinds.element.kind == MetaItemKind::Route));
         },
         .run = [](Context& c, unsigned) { SendWays(c, MetaItemKind::Route, IsProjectTree(c)); },
         .answersNow = HeldBy<K::Elements | K::Points>},
        // Send Track: the selected tracks, or the listed track or segment's track.
        {.first = CmdId::DeviceSendTrack, .last = CmdId::DeviceSendTrack,
         .update = [](const Context& c, unsigned, State& s) {
             s.enabled = IsFree(c) &&
                         (Selects(c, K::Track) || (IsPointsList(c) &&
                                                   (c.kinds.element.kind == MetaItemKind::Track ||
                                                    c.kinds.element.kind == MetaItemKind::TrackSegment)));
         },
         .run = [](Context& c, unsigned) { SendWays(c, MetaItemKind::Track, false); },
         .answersNow = HeldBy<K::Elements | K::Points>},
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

bool RunSelectionCommand(CAppDoc& document, IViewSelection& view, unsigned id)
{
    if (SelectionCommands().Find(id) == nullptr)
        return false;
    Context context{document, view, view.GetSelectionKinds(), view.GetBusy(), &view};
    return SelectionCommands().Run(context, id);
}
