// Long random sequences of edits through the document's editing interface,
// with arguments that are often wrong: indices outside the lists, elements of
// the wrong kind, and references to elements that have left the project (the
// references a view may still hold). After every step the project must be
// what the history says: a refused or failed operation changes nothing, an
// undo brings back the project as it was before the step (field by field and
// object by object), a redo the project after it.

#include "DocTestSupport.h"
#include "FakeClipboard.h"
#include "support/app/core/StructureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kvtest;

namespace {

// The text serves as the identity of an object in a snapshot. Two elements with equal fields still
// print different addresses, so an undo that built an equal copy instead of bringing back the old
// object is noticed. The pointer is printed, not followed.
std::string Address(const void* p)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Seventeen significant digits tell any two different doubles apart, so a change in the last bit
// shows up in a snapshot: 0.1 prints as 0.10000000000000001. The longest result, with sign, point
// and a three-digit exponent, has 24 characters and fits the buffer.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Appends one line for the point and ends it. The caller has already written the indent and the
// letter that show which list the point belongs to.
void DescribePoint(std::string& out, const Waypoint& p)
{
    out += Address(&p) + " " + Narrow(p.name) + "|" + Narrow(p.comment) + "|" + Number(p.lat) + "|" + Number(p.lon) +
           "|" + Number(p.elevation) + "|" + std::to_string(p.time) + "|" + std::to_string(p.symbol) + "|" +
           std::to_string(p.displayMode) + "|" + std::to_string(p.heartRate) + "|" + std::to_string(p.cadence) + "|" +
           std::to_string(p.power) + "|" + Number(p.temperature) + "\n";
}

// Every field of every element, with the address of every object.
std::string Snapshot(const ProjectContent& project)
{
    // Of the three lists only the waypoint list has a visible flag in the text; routes, tracks and
    // segments print their own flags below.
    std::string out = "project " + Narrow(project.name) + "|" + Narrow(project.description) + "|" +
                      std::to_string(project.waypoints.visible) + "\n";
    // Elements are written in list order, so a mere change of order changes the text as well.
    for (const Waypoint* w : project.waypoints) {
        out += " W ";
        DescribePoint(out, *w);
    }
    for (const Route* r : project.routes) {
        out += " R " + Address(r) + " " + Narrow(r->name) + "|" + Narrow(r->comment) + "|" +
               std::to_string(r->colour) + "|" + std::to_string(r->visible) + "\n";
        for (const Waypoint* w : *r) {
            out += "  p ";
            DescribePoint(out, *w);
        }
    }
    for (const Track* t : project.tracks) {
        out += " T " + Address(t) + " " + Narrow(t->name) + "|" + Narrow(t->comment) + "|" +
               std::to_string(t->colour) + "|" + std::to_string(t->visible) + "|" + std::to_string(t->lineType) +
               "\n";
        for (const TrkSeg* s : *t) {
            out += "  S " + Address(s) + " " + std::to_string(s->visible) + "\n";
            for (const Waypoint* w : *s) {
                out += "   p ";
                DescribePoint(out, *w);
            }
        }
    }
    return out;
}

// All content and all arguments are drawn from the one generator that RunSequence seeds. Edit
// picks an operation, Target, Set, Index and NewSource supply its arguments, and RunSequence
// compares the outcome with its own record of the history.
class EditSequence : public DocTest {
protected:
    using Random = std::mt19937;

    void SetUp() override
    {
        DocTest::SetUp();
        // Copy and paste return false when the user interface has no clipboard, so without this
        // line those steps would exercise nothing.
        ui.clipboard = &clipboard;
        doc->RemoveView(&view); // thousands of broadcasts; nothing here reads them
    }

    ProjectContent& Project() { return doc->GetProject(); }

    // Both ends are included and first must not exceed last. Callers that index a list therefore
    // pass size - 1 and must know that the list is not empty.
    int Pick(int first, int last) { return std::uniform_int_distribution<int>(first, last)(random); }
    // Pick gives one of 100 values here, so Chance(25) holds for 0 to 24, that is in 25 of 100
    // cases.
    bool Chance(int percent) { return Pick(0, 99) < percent; }

    // --- random content ---------------------------------------------------

    std::unique_ptr<Waypoint> NewPoint()
    {
        auto p = std::make_unique<Waypoint>();
        // Routes, tracks and points share the counter, so no name is given out twice: a route R4
        // is followed by its points p5, p6 and so on.
        p->name = L"p" + std::to_wstring(++serial);
        // Hundredths of a degree, from -89 to 89 and from -179 to 179, so no point lies on a pole
        // or on the 180th meridian.
        p->lat = Pick(-8900, 8900) / 100.0;
        p->lon = Pick(-17900, 17900) / 100.0;
        // Elevation, time and comment keep their default in part of the points, so edits meet
        // points with and without them.
        if (Chance(70))
            p->elevation = Pick(-100, 3000);
        if (Chance(50))
            p->time = 1700000000 + Pick(0, 100000);
        p->symbol = static_cast<std::int16_t>(Pick(-1, 30));
        p->heartRate = static_cast<std::int16_t>(Pick(0, 180));
        if (Chance(30))
            p->comment = L"c" + std::to_wstring(serial);
        return p;
    }
    void FillPoints(Wpts& points, int most)
    {
        // The count is drawn once, when the loop starts, and may be 0. Points are added behind
        // those already in the list; nothing is cleared.
        for (int n = Pick(0, most); n > 0; --n)
            points.Append(NewPoint());
    }
    std::unique_ptr<Route> NewRoute()
    {
        auto r = std::make_unique<Route>();
        r->name = L"R" + std::to_wstring(++serial);
        r->colour = static_cast<COLORREF>(Pick(0, 0xFFFFFF));
        FillPoints(*r, 5);
        return r;
    }
    std::unique_ptr<TrkSeg> NewSegment()
    {
        auto s = std::make_unique<TrkSeg>();
        FillPoints(*s, 4);
        return s;
    }
    std::unique_ptr<Track> NewTrack()
    {
        auto t = std::make_unique<Track>();
        t->name = L"T" + std::to_wstring(++serial);
        t->lineType = Pick(0, 2);
        // A track can come out with no segments, and a segment with no points, so the edits meet
        // both kinds of empty container.
        for (int n = Pick(0, 3); n > 0; --n)
            t->Append(NewSegment());
        return t;
    }
    void FillProject()
    {
        // The content goes straight into the project, not through commands, so the undo list stays
        // empty. There are at least two routes and two tracks, while the waypoint list may stay
        // empty.
        FillPoints(Project().waypoints, 6);
        for (int n = Pick(2, 4); n > 0; --n)
            Project().routes.Append(NewRoute());
        for (int n = Pick(2, 4); n > 0; --n)
            Project().tracks.Append(NewTrack());
    }

    // --- references -------------------------------------------------------

    // Every element of the project now, as the views would name them.
    std::vector<MetaItem> LiveItems()
    {
        // The list is built anew on each call because an edit may have removed elements since the
        // last one. The project and its three lists come first and are present even in an empty
        // project, so the result has at least four items.
        ProjectContent& p = Project();
        std::vector<MetaItem> items = {MetaItem::Project(&p), MetaItem::WaypointList(&p.waypoints),
                                       MetaItem::RouteList(&p.routes), MetaItem::TrackList(&p.tracks)};
        for (Waypoint* w : p.waypoints)
            items.push_back(MetaItem::OfPoint(w));
        for (Route* r : p.routes) {
            items.push_back(MetaItem::OfRoute(r));
            for (Waypoint* w : *r)
                items.push_back(MetaItem::OfPoint(w));
        }
        for (Track* t : p.tracks) {
            items.push_back(MetaItem::OfTrack(t));
            for (TrkSeg* s : *t) {
                // A segment is named together with the track that holds it; the same segment named
                // with another track counts as not being in the project.
                items.push_back(MetaItem::TrackSegment(s, t));
                for (Waypoint* w : *s)
                    items.push_back(MetaItem::OfPoint(w));
            }
        }
        return items;
    }

    // Remembers every reference ever seen, in the order first seen.
    void Remember()
    {
        // RunSequence calls this before the first step and after each step, so an element is
        // recorded while it is still in the project. The set filters out known references, and the
        // vector gives Target positions to draw from.
        for (const MetaItem& item : LiveItems()) {
            if (seen.insert(item).second)
                remembered.push_back(item);
        }
    }

    // A reference to change: mostly a container of the project now,
    // sometimes anything ever seen, which may have left the project (never
    // looked into by the test unless it is still there).
    MetaItem Target()
    {
        // Needs at least one remembered item, or the upper bound would be -1. RunSequence calls
        // Remember before its first step for this reason.
        if (Chance(25))
            return remembered[static_cast<std::size_t>(Pick(0, static_cast<int>(remembered.size()) - 1))];
        const std::vector<MetaItem> live = LiveItems();
        std::vector<MetaItem> containers;
        for (const MetaItem& item : live) {
            // Points have no children to edit and would outnumber the containers, so each gets in
            // with a chance of only 5 in 100.
            if (item.kind != MetaItemKind::Point || Chance(5))
                containers.push_back(item);
        }
        // Reached in the 75 of 100 cases that did not return above, so a default-constructed item
        // comes out in about 2 of 100 calls.
        if (Chance(3))
            return MetaItem();
        // The project and the three lists are no points and pass the filter, so there are at least
        // four containers to pick from.
        return containers[static_cast<std::size_t>(Pick(0, static_cast<int>(containers.size()) - 1))];
    }

    // The children of the item, when the test may look at it.
    std::size_t Children(const MetaItem& item) { return item.IsInProject(Project()) ? item.GetChildCount() : 2; }

    IndexSet Set(const MetaItem& item)
    {
        // For an item outside the project Children answers 2 without looking into it, since the
        // element may already be freed.
        const int n = static_cast<int>(Children(item));
        IndexSet set;
        // Draws up to four indices, and equal ones fall together: with three children, drawing 1,
        // 1, 2 gives the set 1, 2. With no children nothing is wanted, so the 0 that Pick would
        // give below is not inserted.
        const int wanted = Pick(0, n < 4 ? n : 4);
        for (int i = 0; i < wanted; ++i)
            set.insert(static_cast<IndexSet::Index>(Pick(0, n == 0 ? 0 : n - 1)));
        if (Chance(8))
            set.insert(static_cast<IndexSet::Index>(n + Pick(0, 2))); // one past the end, or further
        return set;
    }
    std::int64_t Index(const MetaItem& item)
    {
        const int n = static_cast<int>(Children(item));
        // One time in ten the index may lie outside: with three children it is drawn from -2 to 5,
        // of which 0 to 2 name a child. Otherwise it names a child, or is 0 when there are none.
        return Chance(10) ? Pick(-2, n + 2) : Pick(0, n == 0 ? 0 : n - 1);
    }

    // A container the test owns, of the item's kind (or, now and then, of
    // another), holding new children: the source of insertions and overwrites.
    struct Source {
        ProjectContent content;
        Track track;
        TrkSeg segment;
        Route route;
        // Names one of the members above in this same object. A copied or moved Source would still
        // name the old one, so it is handed around by unique_ptr and must outlive the call that
        // uses the item.
        MetaItem item;
    };
    std::unique_ptr<Source> NewSource(MetaItemKind kind)
    {
        auto s = std::make_unique<Source>();
        // Now and then the source is of a freshly drawn kind, so an operation must cope with a
        // source that does not match its target. A value without its own case below becomes a
        // route.
        if (Chance(5))
            kind = static_cast<MetaItemKind>(Pick(2, 7));
        switch (kind) {
        case MetaItemKind::WaypointList:
            FillPoints(s->content.waypoints, 3);
            s->item = MetaItem::WaypointList(&s->content.waypoints);
            break;
        case MetaItemKind::RouteList:
            for (int n = Pick(0, 3); n > 0; --n)
                s->content.routes.Append(NewRoute());
            s->item = MetaItem::RouteList(&s->content.routes);
            break;
        case MetaItemKind::TrackList:
            for (int n = Pick(0, 3); n > 0; --n)
                s->content.tracks.Append(NewTrack());
            s->item = MetaItem::TrackList(&s->content.tracks);
            break;
        case MetaItemKind::Track:
            for (int n = Pick(0, 4); n > 0; --n)
                s->track.Append(NewSegment());
            s->item = MetaItem::OfTrack(&s->track);
            break;
        case MetaItemKind::TrackSegment:
            FillPoints(s->segment, 5);
            // The segment is not appended to the track it is named with here. A source segment may
            // be named with such a track or with none.
            s->item = MetaItem::TrackSegment(&s->segment, Chance(50) ? &s->track : nullptr);
            break;
        // Routes take this branch too, as do the project, points and the empty item, which have no
        // container of their own to offer.
        default:
            FillPoints(s->route, 5);
            s->item = MetaItem::OfRoute(&s->route);
            break;
        }
        return s;
    }

    // The source of an edit of the item: its own live copy, edited, or a new one.
    std::unique_ptr<Source> EditedCopy(const MetaItem& item)
    {
        auto s = NewSource(item.kind);
        // A reference that has left the project must not be followed, so it keeps the newly made
        // source. Live items do so too in 30 of 100 cases.
        if (!item.IsInProject(Project()) || Chance(30))
            return s;
        switch (item.kind) {
        case MetaItemKind::Route:
            // The edits below rely on the assignment copying the points: renaming points shared
            // with the project would change it outside any command.
            s->route = *item.GetRoute();
            for (Waypoint* p : s->route)
                p->name += L"'";
            // NewSource may have drawn another kind, so the item has to be pointed at the route
            // again.
            s->item = MetaItem::OfRoute(&s->route);
            break;
        case MetaItemKind::Track:
            s->track = *item.GetTrack();
            // The copy ends up with one segment fewer or one more than the original. The test for
            // empty comes first because size() - 1 would wrap around for a track without segments.
            if (!s->track.empty() && Chance(50))
                s->track.RemoveIndices(IndexSet{s->track.size() - 1});
            else
                s->track.Append(NewSegment());
            s->item = MetaItem::OfTrack(&s->track);
            break;
        default:
            break;
        }
        return s;
    }

    ItemPointSelections Selection()
    {
        ItemPointSelections selection;
        // In one of four cases no entry is drawn and the selection is empty. Entries may be of
        // different kinds and may include elements that have left the project.
        for (int n = Pick(0, 3); n > 0; --n) {
            const MetaItem item = Target();
            FindOrAddSelection(selection, item) = Set(item);
        }
        return selection;
    }

    // --- one step -----------------------------------------------------------

    bool Edit()
    {
        // Each operation is equally likely, and its own return value is passed on. Within a case
        // the item is drawn once and kept, because a second call of Target would give another item
        // that the indices do not fit.
        switch (Pick(0, 22)) {
        case 0: {
            const MetaItem item = Target();
            return doc->DeleteItem(item, Set(item), Chance(20));
        }
        case 1:
            return doc->DeleteItems(Selection(), Chance(20));
        case 2: {
            const MetaItem item = Target();
            return doc->CopyItem(item, Set(item));
        }
        case 3: {
            // Half the time the paste uses whatever earlier steps left on the clipboard. The
            // result of the copy does not matter, and since copying adds no command the step still
            // adds at most one.
            if (Chance(50))
                doc->CopyItems(Selection());
            const MetaItem item = Target();
            return doc->Paste(item, Index(item));
        }
        case 4: {
            const MetaItem item = Target();
            auto source = NewSource(item.kind);
            return doc->InsertItems(item, source->item, Index(item));
        }
        case 5: {
            const MetaItem item = Target();
            return doc->MergeItems(item, Set(item));
        }
        case 6: {
            const MetaItem item = Target();
            return doc->ShiftItems(item, Set(item), Index(item));
        }
        case 7:
            return doc->InvertOrder(Target());
        case 8: {
            const MetaItem item = Target();
            std::vector<std::uint64_t> order(Children(item));
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), random);
            // Puts the last index in front: 0 2 1 becomes 2 2 1, which repeats an index, while 2 0
            // 1 stays a valid order.
            if (!order.empty() && Chance(10))
                order[0] = order.size() - 1; // no permutation
            return doc->ReorderItems(item, order);
        }
        case 9:
            return doc->InvertOrderMulti(Selection());
        case 10: {
            Waypoint values = *NewPoint();
            // The mask is any combination of the low eleven bits, including 0, which selects no
            // field.
            return doc->SetItemsMulti(Selection(), values, static_cast<unsigned>(Pick(0, 0x7FF)));
        }
        case 11: {
            const MetaItem item = Target();
            auto source = EditedCopy(item);
            // The children of a route or track are overwritten from the children of the copy.
            MetaItem from = source->item;
            // EditedCopy changes only copies of routes and tracks, so the lists are copied and
            // edited here.
            if (item.kind == MetaItemKind::RouteList || item.kind == MetaItemKind::TrackList) {
                source = NewSource(item.kind);
                // The assignment above has destroyed the former source, so the item taken from it
                // is no longer valid and must be taken anew. Filling the list afterwards does not
                // move it, so this item stays good.
                from = source->item;
                if (item.IsInProject(Project())) {
                    if (item.kind == MetaItemKind::RouteList)
                        source->content.routes = *item.GetRouteList();
                    else
                        source->content.tracks = *item.GetTrackList();
                    for (Route* r : source->content.routes)
                        r->RemoveIndices(IndexSet{0});
                    for (Track* t : source->content.tracks)
                        t->Append(NewSegment());
                }
            }
            return doc->SetItems(item, from, Set(item));
        }
        case 12: {
            // One route or track of a list, or one segment of a track, from a
            // list of edited copies (other numbers of points and segments).
            const MetaItem item = Target();
            auto source = NewSource(item.kind);
            if (item.kind == MetaItemKind::TrackList || item.kind == MetaItemKind::Track ||
                item.kind == MetaItemKind::RouteList) {
                // NewSource may have made an empty list. Adding to all three members ensures that
                // the one the item names has a child at index 0.
                for (int n = Pick(1, 2); n > 0; --n) {
                    source->content.routes.Append(NewRoute());
                    source->content.tracks.Append(NewTrack());
                    source->track.Append(NewSegment());
                }
            }
            return doc->SetItem(item, Index(item), source->item, Pick(-1, 2));
        }
        case 13: {
            const MetaItem item = Target();
            auto source = NewSource(item.kind);
            return doc->LinkPoints(item, Set(item), source->item);
        }
        case 14: {
            const MetaItem item = Target();
            auto parts = NewSource(item.kind);
            return doc->SplitItem(item, Index(item), parts->item);
        }
        case 15: {
            const MetaItem item = Target();
            auto source = NewSource(item.kind);
            const std::int64_t first = Index(item);
            // The end is measured from the same first index and runs from one before it to three
            // behind it, so reversed and empty ranges occur too.
            return doc->ReplaceRange(item, first, first + Pick(-1, 3), source->item);
        }
        case 16: {
            const MetaItem item = Target();
            auto source = NewSource(item.kind);
            IndexSet targets = Set(item);
            IndexSet sources;
            // BranchPoints refuses sets of different size, so the sources are numbered 0, 1, 2 up
            // to the number of targets. The source may still have fewer points than that.
            for (std::size_t i = 0; i < targets.size(); ++i)
                sources.insert(static_cast<IndexSet::Index>(i));
            // There are at most five targets, so 9 is a new entry and makes the two sets differ in
            // size.
            if (Chance(15))
                sources.insert(9);
            return doc->BranchPoints(item, targets, source->item, sources);
        }
        case 17:
            return doc->SetVisibleState(Target(), Chance(50));
        case 18:
            return doc->ShowExclusively(Selection());
        case 19: {
            auto header = std::make_unique<ProjectContent>();
            header->name = L"Project " + std::to_wstring(++serial);
            header->waypoints.visible = static_cast<std::uint8_t>(Pick(0, 1));
            // One time in ten the request names a project that is not the document's own.
            return doc->SetProjectProperties(Chance(90) ? &Project() : &stray, std::move(header), 1);
        }
        case 20: {
            const MetaItem item = Target();
            return doc->ConvertToRoutes(item, Set(item), Chance(50));
        }
        case 21: {
            const MetaItem item = Target();
            return doc->ConvertToTracks(item, Set(item), Chance(50));
        }
        default: {
            // Selecting a point may succeed without a command, so RunSequence must accept true
            // together with an unchanged history.
            const MetaItem item = Target();
            return doc->SelectPoint(item, static_cast<int>(Index(item)));
        }
        }
    }

    std::size_t UndoCount()
    {
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }
    std::size_t RedoCount()
    {
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetRedoCmds(cmds);
    }

    // Runs the steps and checks each against the history it should have left.
    void RunSequence(unsigned seed, int steps)
    {
        // Seeding comes before FillProject, so the starting content depends on the seed as well as
        // the steps do.
        random.seed(seed);
        FillProject();
        Remember();
        const std::string start = Snapshot(Project());
        // The project before and after each step of the undo list, and of the redo list.
        std::vector<std::pair<std::string, std::string>> done;
        std::vector<std::pair<std::string, std::string>> undone;

        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            const std::string before = Snapshot(Project());
            // Of 100 steps about 12 undo, 8 redo and 80 edit.
            const int what = Pick(0, 99);
            if (what < 12) {
                const bool ok = doc->GetCmdProcessor().Undo();
                // Undo must fail exactly when the test's own record has nothing left to undo.
                ASSERT_EQ(ok, !done.empty());
                if (ok) {
                    // The pair changes lists only after the comparison. Its first text is the
                    // project before the step, its second the project after it, which a later redo
                    // must show.
                    ASSERT_EQ(Snapshot(Project()), done.back().first) << "undo brings back the objects and fields";
                    undone.push_back(done.back());
                    done.pop_back();
                }
            } else if (what < 20) {
                const bool ok = doc->GetCmdProcessor().Redo();
                ASSERT_EQ(ok, !undone.empty());
                if (ok) {
                    ASSERT_EQ(Snapshot(Project()), undone.back().second) << "redo brings back the objects and fields";
                    done.push_back(undone.back());
                    undone.pop_back();
                }
            } else {
                const bool modified = doc->IsModified();
                const std::size_t undoBefore = UndoCount();
                const std::size_t redoBefore = RedoCount();
                const bool ok = Edit();
                const std::string after = Snapshot(Project());
                // One more undo entry means a command ran, and that must have emptied the redo
                // list. The count relies on the undo list keeping all its entries for the whole
                // sequence.
                if (UndoCount() == undoBefore + 1) {
                    ASSERT_TRUE(ok);
                    ASSERT_EQ(RedoCount(), 0u);
                    done.emplace_back(before, after);
                    undone.clear();
                } else {
                    // Refused, failed, or nothing to do: nothing changed.
                    ASSERT_EQ(UndoCount(), undoBefore);
                    ASSERT_EQ(RedoCount(), redoBefore);
                    ASSERT_EQ(after, before);
                    // A call may return true without a command, as a copy does, and then the flag
                    // is not compared. A call that returns false must leave it alone.
                    if (!ok) {
                        ASSERT_EQ(doc->IsModified(), modified);
                    }
                }
            }
            // Holds after undo, redo and edit alike: both lists of the document are as long as the
            // test's record.
            ASSERT_EQ(UndoCount(), done.size());
            ASSERT_EQ(RedoCount(), undone.size());
            Remember();
        }

        // The end of the history: the last step still on the redo list, if any.
        const std::string end = undone.empty() ? Snapshot(Project()) : undone.front().second;
        // The end state above comes from the front of undone, which is the step undone first and
        // so the latest one. After steps A B C with C and then B undone, the front is C, and
        // redoing everything must lead to the project after C.
        while (doc->GetCmdProcessor().Undo()) {
        }
        EXPECT_EQ(Snapshot(Project()), start) << "seed " << seed << ": undoing everything";
        while (doc->GetCmdProcessor().Redo()) {
        }
        EXPECT_EQ(Snapshot(Project()), end) << "seed " << seed << ": redoing everything";
    }

    // The test body does not empty it between seeds, so a later sequence may paste what an earlier
    // one copied.
    FakeClipboard clipboard;
    Random random;
    // Runs on through all the seeds, so names stay unique within the whole test.
    int serial = 0;
    // A project the document does not own, passed to SetProjectProperties as a wrong target.
    ProjectContent stray;
    std::set<MetaItem> seen;
    // May hold references to freed elements. IsInProject must be asked before one of them is
    // looked into.
    std::vector<MetaItem> remembered;
};

} // namespace

TEST_F(EditSequence, UndoAndRedoRestoreEveryStateOfARandomSession)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // RunSequence starts with an empty record and adds to what the project holds, so each seed
        // needs an empty project and an empty history. The references name elements of the former
        // project and are dropped with it.
        doc->OnNewDocument();
        seen.clear();
        remembered.clear();
        RunSequence(seed, 400);
        // A failed ASSERT leaves only RunSequence, not this function, so the loop has to stop by
        // itself.
        if (HasFatalFailure())
            return;
    }
}
