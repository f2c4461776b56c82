// The document's item tools: property dialogs, inserting new elements,
// milestones and the two export wizards. Each dialog edits a copy; what the
// user confirms reaches the project through one editing operation.

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/core/CmdStructural.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/ItemDialogs.h"
#include "app/docapi/ToolDialogs.h"
#include "app/doc/PointLink.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <memory>

namespace {

// Milestones and the course wizard ask this first. A track segment is not a way here, so a caller
// that also takes segments has to test for them itself.
bool IsWay(const MetaItem& item)
{
    return item.kind == MetaItemKind::Route || item.kind == MetaItemKind::Track;
}

} // namespace

// Each case runs the same steps: find where the element sits, copy it, let the dialog work on the
// copy, then hand the copy to one write call. The project's own object is not touched before that
// call, so leaving early at any point needs no undoing. False covers a stale or unsupported item,
// a cancelled dialog and a dialog confirmed without a change.
bool CAppDoc::EditItemProperties(const MetaItem& item)
{
    // This has to come before the switch, because the cases dereference what the item points at,
    // and an element that has left the project must not be read.
    if (!item.IsInProject(m_project))
        return false;
    IItemDialogs& dialogs = m_dialogs.Get<IItemDialogs>();
    bool changed = false;
    switch (item.kind) {
    case MetaItemKind::Project: {
        auto copy = std::make_unique<ProjectContent>();
        copy->CopyHeader(m_project);
        // Confirming is not enough: without a reported change the method stops here, so no edit is
        // made that would alter nothing.
        if (!dialogs.EditProjectProperties(ItemCaption::EditProject, *copy, changed) || !changed)
            return false;
        return SetProjectProperties(&m_project, std::move(copy), 1);
    }
    case MetaItemKind::Route: {
        MetaItem parent;
        std::ptrdiff_t index = -1;
        // The write below replaces by position, so the element is addressed by its parent list and
        // its index there, not by its own pointer.
        if (!item.GetParent(m_project, parent, index))
            return false;
        auto copy = std::make_unique<Route>(*item.GetRoute());
        if (!dialogs.EditRouteProperties(ItemCaption::EditRoute, *copy, changed) || !changed)
            return false;
        // The write takes a list as its source, so the copy is wrapped in a list of one. That list
        // is a local and owns the copy; the MetaItem made from it merely points at it and must not
        // be used after this method returns.
        SmartArray<Route> edited;
        edited.Append(std::move(copy));
        return SetItem(parent, index, MetaItem::RouteList(&edited), 0);
    }
    case MetaItemKind::Track: {
        MetaItem parent;
        std::ptrdiff_t index = -1;
        if (!item.GetParent(m_project, parent, index))
            return false;
        auto copy = std::make_unique<Track>(*item.GetTrack());
        if (!dialogs.EditTrackProperties(ItemCaption::EditTrack, *copy, changed) || !changed)
            return false;
        SmartArray<Track> edited;
        edited.Append(std::move(copy));
        return SetItem(parent, index, MetaItem::TrackList(&edited), 0);
    }
    case MetaItemKind::Point: {
        // Only points of the waypoint list have a parent to write back to;
        // an edit of any other point would be lost, so it is not offered.
        MetaItem parent;
        std::ptrdiff_t index = -1;
        if (!item.GetParent(m_project, parent, index) || parent.kind != MetaItemKind::WaypointList)
            return false;
        auto copy = std::make_unique<Waypoint>(*item.GetPoint());
        PointDialogOptions options;
        options.fieldSet = PointDialogOptions::WaypointFields;
        options.systemOfMeasurement = m_settings.SystemOfMeasurement;
        options.latFormat = m_settings.UnitsLatFormat;
        options.lonFormat = m_settings.UnitsLonFormat;
        unsigned changedFields = 0;
        // The dialog reports a bit mask here instead of a flag. Just the low twelve bits count as
        // a change: 0x004 leads to a write, while 0x1000 alone is treated like an unchanged
        // dialog.
        if (!dialogs.EditPointProperties(ItemCaption::EditWaypoint, *copy, options, changedFields) ||
            (changedFields & 0xFFF) == 0)
            return false;
        Wpts edited;
        edited.Append(std::move(copy));
        return SetItem(parent, index, MetaItem::WaypointList(&edited), 0);
    }
    default:
        return false;
    }
}

// The kind of the target decides what is created: a list gets a new element, a route or segment
// gets a point, a track gets a segment. The new object is built in a local container of the
// target's own kind, since the insertion takes source and target as matching MetaItems.
bool CAppDoc::InsertNewItem(const MetaItem& target, std::int64_t index)
{
    if (!target.IsInProject(m_project))
        return false;
    IItemDialogs& dialogs = m_dialogs.Get<IItemDialogs>();
    PointDialogOptions options;
    options.systemOfMeasurement = m_settings.SystemOfMeasurement;
    options.latFormat = m_settings.UnitsLatFormat;
    options.lonFormat = m_settings.UnitsLonFormat;
    // Both results exist because the dialogs demand them; they are not read afterwards. Unlike an
    // edit, a new element that is confirmed with its defaults untouched is still inserted.
    unsigned changedFields = 0;
    bool changed = false;
    switch (target.kind) {
    case MetaItemKind::WaypointList: {
        Wpts source;
        auto point = std::make_unique<Waypoint>();
        std::wstring name;
        // The name is chosen before the dialog opens, so the user sees the proposal and can
        // overwrite it.
        MakeUniqueWaypointName(name);
        point->name = std::move(name);
        options.fieldSet = PointDialogOptions::WaypointFields;
        if (!dialogs.EditPointProperties(ItemCaption::NewWaypoint, *point, options, changedFields))
            return false;
        source.Append(std::move(point));
        return InsertItems(target, MetaItem::WaypointList(&source), index);
    }
    case MetaItemKind::RouteList: {
        SmartArray<Route> source;
        auto route = std::make_unique<Route>();
        MakeUniqueRouteName(route->name);
        if (!dialogs.EditRouteProperties(ItemCaption::NewRoute, *route, changed))
            return false;
        source.Append(std::move(route));
        return InsertItems(target, MetaItem::RouteList(&source), index);
    }
    case MetaItemKind::Route: {
        Route source;
        auto point = std::make_unique<Waypoint>();
        std::wstring name;
        MakeUniquePointName(*target.GetRoute(), name);
        point->name = std::move(name);
        options.fieldSet = PointDialogOptions::RoutePointFields;
        if (!dialogs.EditPointProperties(ItemCaption::NewRoutePoint, *point, options, changedFields))
            return false;
        source.Append(std::move(point));
        return InsertItems(target, MetaItem::OfRoute(&source), index);
    }
    case MetaItemKind::TrackList: {
        SmartArray<Track> source;
        auto track = std::make_unique<Track>();
        // A new track starts with one empty segment, so points can be added to it without creating
        // a segment first.
        track->Append(std::make_unique<TrkSeg>());
        MakeUniqueTrackName(track->name);
        if (!dialogs.EditTrackProperties(ItemCaption::NewTrack, *track, changed))
            return false;
        source.Append(std::move(track));
        return InsertItems(target, MetaItem::TrackList(&source), index);
    }
    case MetaItemKind::Track: {
        Track& track = *target.GetTrack();
        // With segments hidden the user can't pick one, so the request is redirected to a segment
        // and the index passed in is dropped.
        if (GetTrackSegmentsHidden()) {
            // The segments show as one line: a new point goes to its end.
            if (track.GetCount() > 0)
                return InsertNewItem(MetaItem::TrackSegment(track[track.GetCount() - 1], &track), -1);
            // A track without segments has nothing to redirect to. Segment and point are built
            // together and go in as one insertion, so the user doesn't end up with an empty
            // segment when the point dialog is cancelled.
            Track source;
            auto segment = std::make_unique<TrkSeg>();
            auto point = std::make_unique<Waypoint>();
            options.fieldSet = PointDialogOptions::TrackPointFields;
            if (!dialogs.EditPointProperties(ItemCaption::NewTrackPoint, *point, options, changedFields))
                return false;
            segment->Append(std::move(point));
            source.Append(std::move(segment));
            return InsertItems(target, MetaItem::OfTrack(&source), -1);
        }
        // With segments visible, a track receives an empty segment at the given index. There is
        // nothing to ask, so no dialog opens.
        Track source;
        source.Append(std::make_unique<TrkSeg>());
        return InsertItems(target, MetaItem::OfTrack(&source), index);
    }
    case MetaItemKind::TrackSegment: {
        TrkSeg source;
        auto point = std::make_unique<Waypoint>();
        options.fieldSet = PointDialogOptions::TrackPointFields;
        if (!dialogs.EditPointProperties(ItemCaption::NewTrackPoint, *point, options, changedFields))
            return false;
        source.Append(std::move(point));
        // The temporary segment belongs to no track, so the target's parent is passed along to
        // complete its MetaItem.
        return InsertItems(target, MetaItem::TrackSegment(&source, target.parent), index);
    }
    default:
        return false;
    }
}

namespace {

// The fields the points list offers for a point of the element.
unsigned PointListFields(const MetaItem& item)
{
    using namespace PointField;
    // Eleven field bits, 0x001 to 0x400. Each case removes what its kind of point doesn't offer,
    // and 0 marks a kind whose points can't be edited through the list, which the caller takes as
    // a refusal.
    const unsigned all = 0x7FF;
    switch (item.kind) {
    case MetaItemKind::WaypointList: return all & ~(HeartRate | Cadence | Power | Temperature);
    case MetaItemKind::Route: return all & ~(DisplayMode | HeartRate | Cadence | Power | Temperature);
    case MetaItemKind::TrackSegment: return all & ~(Comment | Symbol | DisplayMode);
    default: return 0;
    }
}

unsigned PointListCaption(const MetaItem& item)
{
    switch (item.kind) {
    case MetaItemKind::Route: return ItemCaption::EditRoutePoint;
    case MetaItemKind::TrackSegment: return ItemCaption::EditTrackPoint;
    default: return ItemCaption::EditWaypoint;
    }
}

} // namespace

// Works in two stages. The loop checks the whole selection and folds its points into one waypoint;
// then the dialog edits that waypoint and the chosen fields are written back to the selection in a
// single call. One bad entry refuses the whole edit before the dialog opens.
bool CAppDoc::EditPointsProperties(const ItemPointSelections& selection)
{
    unsigned fields = 0x7FF;
    std::size_t count = 0;
    Waypoint merged;
    const ItemPointSelection* first = nullptr;
    for (const ItemPointSelection& entry : selection) {
        const Wpts* points = entry.item.IsInProject(m_project) ? entry.item.GetPoints() : nullptr;
        const unsigned allowed = PointListFields(entry.item);
        if (points == nullptr || allowed == 0)
            return false;
        // An empty entry must not narrow the common fields, nor become the entry that decides
        // caption and field set.
        if (entry.indices.empty())
            continue;
        // Intersecting leaves the fields that each selected kind supports. With waypoints and
        // track points selected together, neither HeartRate nor Symbol remains, as each is missing
        // on one side.
        fields &= allowed;
        for (IndexSet::Index index : entry.indices) {
            // The indices come from a view and may be older than the list, so they are checked
            // before the element is read.
            if (index >= points->size())
                return false;
            const Waypoint& point = *(*points)[static_cast<std::size_t>(index)];
            // The first point is copied whole as the starting value; each later one is merged into
            // it. The count runs across entries, so a second entry goes on merging and doesn't
            // start over.
            if (count++ == 0) {
                merged = point;
                first = &entry;
            } else {
                merged.MergeCommon(point);
            }
        }
    }
    if (count == 0)
        return false;
    PointDialogOptions options;
    options.systemOfMeasurement = m_settings.SystemOfMeasurement;
    options.latFormat = m_settings.UnitsLatFormat;
    options.lonFormat = m_settings.UnitsLonFormat;
    const bool multi = count > 1;
    // For a single point, first is the one entry with an index, and it is set because count is not
    // 0 here.
    options.fieldSet = multi ? (fields | PointDialogOptions::MultiEdit) : PointListFields(first->item);
    const unsigned caption = multi ? ItemCaption::EditMultiplePoints : PointListCaption(first->item);
    unsigned changed = 0;
    if (!m_dialogs.Get<IItemDialogs>().EditPointProperties(caption, merged, options, changed) ||
        (changed & 0xFFF) == 0)
        return false;
    // One point takes every field the dialog offered; several only the
    // ticked ones.
    const unsigned written = multi ? (changed & options.fieldSet & 0x7FF) : options.fieldSet;
    return SetItemsMulti(selection, merged, written);
}

// Returns how many waypoints were made; 0 stands for an unsuitable item, a cancelled prompt and a
// prompt that produced none.
std::size_t CAppDoc::CreateMilestones(const MetaItem& item)
{
    if (!IsWay(item) || !item.IsInProject(m_project))
        return 0;
    Wpts created;
    if (!m_dialogs.Get<IToolDialogs>().PromptMilestones(item, created) || created.GetCount() == 0)
        return 0;
    // Whatever way they were made from, the milestones are appended to the project's waypoint
    // list, together in one command.
    Run(std::make_unique<CmdInsertItems>(CommandName(CmdId::ProjectCreateMilestones), this,
                                         MetaItem::WaypointList(&m_project.waypoints), MetaItem::WaypointList(&created),
                                         -1));
    return created.GetCount();
}

bool CAppDoc::OpenPointLink(const MetaItem& item)
{
    std::wstring link;
    std::wstring url;
    // The order matters: each call fills the string that the next one reads, and the first failure
    // ends the chain.
    if (!item.IsInProject(m_project) || !item.GetPointLink(link) || !MakeShellLink(link, url))
        return false;
    return m_ui.OpenInShell(url);
}

bool CAppDoc::RunCourseWizard(const MetaItem& item)
{
    // A track segment makes a course of its own.
    if ((!IsWay(item) && item.kind != MetaItemKind::TrackSegment) || !item.IsInProject(m_project))
        return false;
    return m_dialogs.Get<IToolDialogs>().RunCourseWizard(item);
}

// Unlike the course wizard, this one takes an element of any kind, as long as it is in the
// project.
bool CAppDoc::RunOsmXmlWizard(const MetaItem& item)
{
    if (!item.IsInProject(m_project))
        return false;
    return m_dialogs.Get<IToolDialogs>().RunOsmXmlWizard(item);
}
