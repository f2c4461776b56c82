/*
 * Carries project items to and from the clipboard as GPX text. Copying collects the chosen
 * children in a temporary ProjectContent, notes a format for each kind met, and writes one text
 * under the resulting set. Pasting goes the other way: the kind of the target decides which format
 * is read, the text is parsed into a temporary content, the points are adapted to their new home,
 * and an insert command is handed to the document. Reading appends to the content it is given, so
 * a second attempt with another format needs a cleared one.
 */
#include "app/doc/Clipboard.h"

#include "app/doc/AppDoc.h"
#include "app/core/CmdMacro.h"
#include "app/core/CmdStructural.h"
#include "app/docapi/DocUi.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"
#include "geo/base/XmlWriter.h"

#include <cstring>
#include <memory>
#include <sstream>

// The rows must keep the order of the ClipboardFormat values, because the enum value is the index.
const std::array<ClipboardFormatInfo, 6> ClipboardFormats = {{
    {L"GPX Project", "application/x-korvalinde-gpx-project"},
    {L"GPX Routes", "application/x-korvalinde-gpx-routes"},
    {L"GPX Tracks", "application/x-korvalinde-gpx-tracks"},
    {L"GPX Track Segments", "application/x-korvalinde-gpx-track-segments"},
    {L"GPX Waypoints", "application/x-korvalinde-gpx-waypoints"},
    {L"Text", "text/plain"},
}};

namespace {

const wchar_t* PasteName = L"Paste";

// Pasted into a track or segment, points keep neither comment nor symbol.
void PrepareTrackPoints(Wpts& points)
{
    for (Waypoint* p : points) {
        p->comment.clear();
        p->symbol = -1;
        p->displayMode = -1;
    }
}

} // namespace

// Works by the kind of the item; the format is noted even when the set of children is empty, so an
// empty list still counts as something collected.
bool CollectClipboardItems(ProjectContent& content, ClipboardFormatSet& formats, const MetaItem& item,
                           const IndexSet& children)
{
    switch (item.kind) {
    // The children argument plays no part here: the function calls itself for the three lists with
    // their full ranges, which notes the Waypoints, Routes and Tracks formats together.
    case MetaItemKind::Project: {
        ProjectContent* project = item.GetProject();
        CollectClipboardItems(content, formats, MetaItem::WaypointList(&project->waypoints),
                              IndexSet::FromRange(0, project->waypoints.size()));
        CollectClipboardItems(content, formats, MetaItem::RouteList(&project->routes),
                              IndexSet::FromRange(0, project->routes.size()));
        CollectClipboardItems(content, formats, MetaItem::TrackList(&project->tracks),
                              IndexSet::FromRange(0, project->tracks.size()));
        return true;
    }
    case MetaItemKind::WaypointList:
    case MetaItemKind::Route:
    case MetaItemKind::TrackSegment:
        // Route and segment points end up as plain waypoints, so a later paste cannot tell which
        // of the three kinds they came from.
        content.waypoints.InsertCopies(*item.GetPoints(), children);
        formats.insert(ClipboardFormat::Waypoints);
        return true;
    case MetaItemKind::RouteList:
        content.routes.InsertCopies(*item.GetRouteList(), children);
        formats.insert(ClipboardFormat::Routes);
        return true;
    case MetaItemKind::TrackList:
        content.tracks.InsertCopies(*item.GetTrackList(), children);
        formats.insert(ClipboardFormat::Tracks);
        return true;
    // The chosen segments need a track around them in the content, so a new one is made. It goes
    // to the same list as whole tracks; only the format tells the two cases apart.
    case MetaItemKind::Track: {
        auto track = std::make_unique<Track>();
        track->InsertCopies(*item.GetTrack(), children);
        content.tracks.Append(std::move(track));
        formats.insert(ClipboardFormat::TrackSegments);
        return true;
    }
    default:
        return false;
    }
}

bool WriteClipboardGpx(IDocClipboard* clipboard, const ProjectContent& content, const ClipboardFormatSet& formats,
                       bool append)
{
    if (clipboard == nullptr || formats.empty())
        return false;
    std::ostringstream text;
    XmlIndent indent(0, 2);
    // The text is completed in memory first, so a failure to write it leaves the clipboard
    // untouched.
    if (!FilterGPX::WriteGpx(&content, text, indent))
        return false;
    return clipboard->Write(formats, text.str(), append);
}

bool CopyItemToClipboard(IDocClipboard* clipboard, const MetaItem& item, const IndexSet& children, bool append)
{
    if (clipboard == nullptr)
        return false;
    ProjectContent content;
    ClipboardFormatSet formats;
    if (!CollectClipboardItems(content, formats, item, children))
        return false;
    formats.insert(ClipboardFormat::Text);
    return WriteClipboardGpx(clipboard, content, formats, append);
}

bool CopyItemsToClipboard(IDocClipboard* clipboard, const ItemPointSelections& selection, bool append)
{
    if (clipboard == nullptr)
        return false;
    // Everything is gathered before the clipboard is touched: a selection
    // that yields nothing leaves the user's clipboard as it was.
    ProjectContent content;
    ClipboardFormatSet formats;
    // The result of each call is ignored on purpose of the loop: an entry that yields nothing is
    // passed over and the others still count.
    for (const ItemPointSelection& entry : selection)
        CollectClipboardItems(content, formats, entry.item, entry.indices);
    if (formats.empty())
        return false;
    // A waypoint list and a route list give {Waypoints, Routes}, which becomes {Project}. A
    // waypoint list and a single route both give Waypoints and stay as they are. Text must be
    // added after this test, or a single format would already count as two.
    if (formats.size() > 1)
        formats = {ClipboardFormat::Project};
    formats.insert(ClipboardFormat::Text);
    return WriteClipboardGpx(clipboard, content, formats, append);
}

bool ReadClipboardProject(IDocClipboard* clipboard, ProjectContent& content, ClipboardFormat format)
{
    std::string bytes;
    if (clipboard == nullptr || !clipboard->Read(format, bytes))
        return false;
    // Text blocks may end in a NUL, which is no part of the document.
    const char* begin = bytes.data();
    const char* nul = static_cast<const char*>(std::memchr(begin, '\0', bytes.size()));
    const char* end = nul != nullptr ? nul : begin + bytes.size();
    return FilterGPX::ParseGpx(&content, begin, end);
}

bool ClipboardHasProjectItems(IDocClipboard* clipboard, ProjectContent& content)
{
    // The first format that parses wins, so the order is a ranking with the complete project in
    // front. TrackSegments is not among them: segments copied from a track cannot be pasted onto
    // the project through this path.
    for (ClipboardFormat format : {ClipboardFormat::Project, ClipboardFormat::Waypoints, ClipboardFormat::Routes,
                                   ClipboardFormat::Tracks}) {
        if (ReadClipboardProject(clipboard, content, format))
            return true;
    }
    return false;
}

bool PasteFromClipboard(CAppDoc& document, const MetaItem& target, std::int64_t index)
{
    IDocClipboard* clipboard = document.GetUi().GetClipboard();
    IDocView* view = &document;
    ProjectContent content;
    std::unique_ptr<Cmd> cmd;

    switch (target.kind) {
    // The three inserts form one macro and share the index, which is applied to each list
    // separately. Lists that came out empty get their insert step as well.
    case MetaItemKind::Project: {
        if (!ClipboardHasProjectItems(clipboard, content))
            return false;
        ProjectContent* project = target.GetProject();
        auto macro = std::make_unique<CmdMacro>(PasteName);
        macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), view, MetaItem::WaypointList(&project->waypoints),
                                                    MetaItem::WaypointList(&content.waypoints), index));
        macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), view, MetaItem::RouteList(&project->routes),
                                                    MetaItem::RouteList(&content.routes), index));
        macro->Add(std::make_unique<CmdInsertItems>(EmptyCmdName(), view, MetaItem::TrackList(&project->tracks),
                                                    MetaItem::TrackList(&content.tracks), index));
        cmd = std::move(macro);
        break;
    }
    case MetaItemKind::WaypointList:
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Waypoints))
            return false;
        cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::WaypointList(&content.waypoints),
                                               index);
        break;
    case MetaItemKind::RouteList:
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Routes))
            return false;
        cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::RouteList(&content.routes), index);
        break;
    case MetaItemKind::TrackList:
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Tracks))
            return false;
        cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::TrackList(&content.tracks), index);
        break;
    case MetaItemKind::Route: {
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Waypoints))
            return false;
        // The points are copied into a route of their own so that source and target are of the
        // same kind. This source ends with the case, before the command is executed, so the
        // command must have taken what it needs by then.
        Route source;
        source.InsertCopiesAll(content.waypoints);
        for (Waypoint* p : source)
            p->displayMode = -1;
        cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::OfRoute(&source), index);
        break;
    }
    case MetaItemKind::Track: {
        Track* track = target.GetTrack();
        // Segments are preferred over points. Only the first track is used, which fits the copying
        // side, where the segments of one item share one track; the empty test guards the access
        // to element 0.
        if (ReadClipboardProject(clipboard, content, ClipboardFormat::TrackSegments) && !content.tracks.empty()) {
            cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::OfTrack(content.tracks[0]),
                                                   index);
            break;
        }
        // The first attempt may have left items behind, for instance when its text parsed but held
        // no track. Without clearing, they would mix with the points read next.
        content.Clear();
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Waypoints) || content.waypoints.empty())
            return false;
        PrepareTrackPoints(content.waypoints);
        if (!track->empty()) {
            // The points extend the last segment, whatever index was asked.
            TrkSeg source;
            source.InsertCopiesAll(content.waypoints);
            cmd = std::make_unique<CmdInsertItems>(PasteName, view, MetaItem::TrackSegment(track->back(), track),
                                                   MetaItem::TrackSegment(&source, nullptr), -1);
        } else {
            // An empty track has no segment to extend, so the points are wrapped in a new segment
            // inside a temporary track, and that segment is what gets inserted.
            Track source;
            auto segment = std::make_unique<TrkSeg>();
            segment->InsertCopiesAll(content.waypoints);
            source.Append(std::move(segment));
            cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::OfTrack(&source), -1);
        }
        break;
    }
    case MetaItemKind::TrackSegment: {
        if (!ReadClipboardProject(clipboard, content, ClipboardFormat::Waypoints))
            return false;
        PrepareTrackPoints(content.waypoints);
        TrkSeg source;
        source.InsertCopiesAll(content.waypoints);
        // Unlike a paste onto a whole track, the requested index is respected here.
        cmd = std::make_unique<CmdInsertItems>(PasteName, view, target, MetaItem::TrackSegment(&source, nullptr),
                                               index);
        break;
    }
    default:
        return false;
    }
    return document.ExecuteCmd(std::move(cmd));
}
