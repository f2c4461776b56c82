/*
 * Checks the document's editing interface one operation at a time: the names of the undo steps,
 * the resulting project, refusals, failures, copying and pasting. The fixture fills a small known
 * project, and most tests either run a table of lambdas, each from a fresh Reset, or edit that
 * project step by step. Describe turns the project into a line of names for comparison, and
 * AllObjects lists the addresses, which shows whether an undo brought back the same objects or
 * merely equal ones. The fake clipboard and the recorded messages and view hints let a test also
 * check that nothing was written, reported or broadcast.
 */
#include "DocTestSupport.h"
#include "FakeClipboard.h"
#include "support/app/core/StructureFixtures.h"

#include "app/doc/Clipboard.h"
#include "app/docapi/RenamingScheme.h"
#include "filters/core/DeviceTraits.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/Waypoint.h"
#include "geo/base/XmlWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

// A document whose project holds
//   waypoints W0 W1 W2; routes R0 (a b c), R1 (d e);
//   tracks T0 with segments (p q r)(s), T1 with (t)
// and whose user interface has a clipboard in memory.
class EditTest : public DocTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, because Fill needs the document's project.
        DocTest::SetUp();
        ui.clipboard = &clipboard;
        Fill();
    }

    void Fill()
    {
        // Writes straight into the project, without commands, so the history stays empty and a
        // single operation leaves exactly one undo entry. It adds to what is there, so it needs an
        // empty project.
        ProjectContent& p = Project();
        AddPoints(p.waypoints, {L"W0", L"W1", L"W2"});
        AddRoute(p, L"R0", {L"a", L"b", L"c"});
        AddRoute(p, L"R1", {L"d", L"e"});
        AddTrack(p, L"T0", {{L"p", L"q", L"r"}, {L"s"}});
        AddTrack(p, L"T1", {{L"t"}});
    }

    // A new project with the content above; history and clipboard empty.
    void Reset()
    {
        // The new document comes first because Fill only adds. The recorders are cleared last, so
        // that nothing sent during these two calls is counted against the operation under test.
        doc->OnNewDocument();
        Fill();
        clipboard.data.clear();
        view.received.clear();
        ui.messages.clear();
    }

    ProjectContent& Project() { return doc->GetProject(); }
    // Looks the route up by its present position. After a deletion the same index names another
    // route, so a test that wants to keep hold of an element must take the pointer or the MetaItem
    // before the edit.
    Route* R(std::size_t i) { return Project().routes[i]; }
    Track* T(std::size_t i) { return Project().tracks[i]; }
    MetaItem Waypoints() { return MetaItem::WaypointList(&Project().waypoints); }
    MetaItem Routes() { return MetaItem::RouteList(&Project().routes); }
    MetaItem Tracks() { return MetaItem::TrackList(&Project().tracks); }
    static RenamingScheme RenameScheme()
    {
        // The answer given to the renaming tools when they ask; it changes the name only.
        RenamingScheme scheme;
        scheme.namePattern = L"N%i";
        scheme.switches = RenamingScheme::ChangeName;
        return scheme;
    }
    MetaItem Seg(std::size_t track, std::size_t segment)
    {
        // Names the segment with the track that really holds it. Both indices must exist, as
        // nothing is checked here.
        return MetaItem::TrackSegment((*T(track))[segment], T(track));
    }

    // "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)(s) T1(t)"
    std::string Describe()
    {
        // Only names and order get into the text. Changed fields such as elevation or visibility
        // do not show and have to be checked on the elements themselves.
        std::string text = Names(Project().waypoints) + " |";
        for (const Route* r : Project().routes)
            text += " " + Narrow(r->name) + "(" + Names(*r) + ")";
        text += " |";
        for (const Track* t : Project().tracks)
            text += " " + Narrow(t->name) + Segments(*t);
        return text;
    }

    // Every element object of the project, in order.
    std::vector<const void*> AllObjects()
    {
        // Parents come before their children, so comparing two of these lists checks number, order
        // and identity of the elements at once.
        std::vector<const void*> objects;
        for (const Waypoint* w : Project().waypoints)
            objects.push_back(w);
        for (const Route* r : Project().routes) {
            objects.push_back(r);
            for (const Waypoint* w : *r)
                objects.push_back(w);
        }
        for (const Track* t : Project().tracks) {
            objects.push_back(t);
            for (const TrkSeg* s : *t) {
                objects.push_back(s);
                for (const Waypoint* w : *s)
                    objects.push_back(w);
            }
        }
        return objects;
    }

    FakeClipboard clipboard;
};

// The Describe text of what Fill builds. A change to Fill needs the same change here and in the
// expected texts of the tests below.
const std::string Original = "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)(s) T1(t)";

// The GPX text of a content, as the clipboard carries it.
std::string Gpx(const ProjectContent& content)
{
    std::ostringstream out;
    XmlIndent indent(0, 2);
    // A writer that fails is reported here, as the cause, before a paste of the incomplete text
    // fails.
    EXPECT_TRUE(FilterGPX::WriteGpx(&content, out, indent));
    return out.str();
}

} // namespace

// ---------------------------------------------------------------------------
// Undo names

TEST_F(EditTest, EveryOperationIsOneCommandWithItsUndoName)
{
        // The name is the complete undo name expected after the operation.
        struct Case {
        std::wstring name;
        std::function<bool()> op;
    };
    Waypoint values;
    values.elevation = 500.0;
    // A single entry is named after the kind of its children, singular or plural by how many are
    // chosen: {0, 1} of a route gives Routepoints, {1} gives Routepoint. ReplaceRange goes by the
    // range and not by the source: 1 to 1 is singular although two points come in, 0 to 2 is
    // plural.
    const std::vector<Case> cases = {
        {L"Delete Routepoints", [this] { return doc->DeleteItem(MetaItem::OfRoute(R(0)), {0, 1}, false); }},
        {L"Delete Routepoint", [this] { return doc->DeleteItem(MetaItem::OfRoute(R(0)), {1}, false); }},
        {L"Cut Track", [this] { return doc->DeleteItem(Tracks(), {1}, true); }},
        {L"Delete Multiple Items",
         [this] {
             // With more than one entry the name no longer tells the kind; it speaks of multiple
             // items.
             return doc->DeleteItems({{Routes(), {1}}, {Waypoints(), {0, 2}}}, false);
         }},
        {L"Cut Multiple Items",
         [this] { return doc->DeleteItems({{Routes(), {1}}, {Tracks(), {0}}}, true); }},
        {L"Merge Routes", [this] { return doc->MergeItems(Routes(), {0, 1}); }},
        {L"Merge Track Segments", [this] { return doc->MergeItems(MetaItem::OfTrack(T(0)), {0, 1}); }},
        {L"Change Trackpoints",
         [this, values] {
             // One entry with three points is still named after its kind, while the two entries of
             // the next case get the general name.
             return doc->SetItemsMulti({{Seg(0, 0), {0, 1, 2}}}, values, PointField::Elevation);
         }},
        {L"Change multiple items",
         [this, values] {
             return doc->SetItemsMulti({{Seg(0, 0), {0}}, {Waypoints(), {1}}}, values, PointField::Elevation);
         }},
        {L"Insert Waypoint",
         [this] {
             // The source is a local list that dies when the lambda returns, so the document must
             // not depend on it later. The index -1 adds at the end.
             Wpts one;
             AddPoints(one, {L"N"});
             return doc->InsertItems(Waypoints(), MetaItem::WaypointList(&one), -1);
         }},
        {L"Insert Routes",
         [this] {
             // The source is a copy of the project's two routes, which gives the plural.
             SmartArray<Route> routes(Project().routes);
             return doc->InsertItems(Routes(), MetaItem::RouteList(&routes), 0);
         }},
        {L"Change Route",
         [this] {
             // Child 1 of the list is overwritten from child 0 of the source; the last argument is
             // the index in the source.
             SmartArray<Route> edited(Project().routes);
             return doc->SetItem(Routes(), 1, MetaItem::RouteList(&edited), 0);
         }},
        {L"Change Routepoints",
         [this] {
             Route edited(*R(0));
             return doc->SetItems(MetaItem::OfRoute(R(0)), MetaItem::OfRoute(&edited), {0, 2});
         }},
        {L"Shift Routepoints", [this] { return doc->ShiftItems(MetaItem::OfRoute(R(0)), {1, 2}, 0); }},
        {L"Invert", [this] { return doc->InvertOrder(MetaItem::OfRoute(R(0))); }},
        {L"Invert",
         [this] {
             // Orders are inverted for whole items, so the index sets stay empty.
             return doc->InvertOrderMulti({{MetaItem::OfRoute(R(0)), {}}, {MetaItem::OfTrack(T(0)), {}}});
         }},
        {L"Reorder Routes", [this] { return doc->ReorderItems(Routes(), {1, 0}); }},
        {L"Change Visible State", [this] { return doc->SetVisibleState(Routes(), false); }},
        {L"Show Exclusively",
         [this] { return doc->ShowExclusively({{MetaItem::OfRoute(R(1)), {}}}); }},
        {L"Edit Project",
         [this] {
             auto header = std::make_unique<ProjectContent>();
             // The header carries the new name, and its ownership passes to the document with the
             // call.
             header->name = L"Renamed";
             return doc->SetProjectProperties(&Project(), std::move(header), 1);
         }},
        {L"Convert to Route", [this] { return doc->ConvertToRoutes(Tracks(), {0}, true); }},
        {L"Convert to Track", [this] { return doc->ConvertToTracks(Routes(), {1}, false); }},
        {L"Link Routepoints",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(0)), {1, 2}, MetaItem::OfRoute(R(1))); }},
        {L"Split Route",
         [this] {
             SmartArray<Route> parts(Project().routes);
             return doc->SplitItem(Routes(), 0, MetaItem::RouteList(&parts));
         }},
        {L"Change Routepoint",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), 1, 1, MetaItem::OfRoute(R(1))); }},
        {L"Change Routepoints",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), 0, 2, MetaItem::OfRoute(R(1))); }},
        {L"Branch Routepoint",
         [this] {
             return doc->BranchPoints(MetaItem::OfRoute(R(0)), {1}, MetaItem::OfRoute(R(1)), {0});
         }},
        {L"Paste",
         [this] {
             // Reset has emptied the clipboard, so the case needs a copy of its own. Copying adds
             // no command, which is why the count of one still holds.
             doc->CopyItem(Routes(), {0});
             return doc->Paste(Routes(), -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // Each case needs an empty history for the count below and the full project for its
        // indices.
        Reset();
        EXPECT_TRUE(c.op());
        // Operations made of several parts, such as link, split and branch, must also show up as a
        // single step.
        EXPECT_EQ(UndoCount(), 1u);
        EXPECT_EQ(UndoName(), c.name);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(doc->IsModified()) << "the command ran";
    }
}

// ---------------------------------------------------------------------------
// Composite edits: what they do, and that one Undo brings back the same objects

TEST_F(EditTest, CompositeEditsUndoToTheSameObjects)
{
    struct Case {
        const char* what;
        std::function<bool()> op;
        // The Describe text expected after the operation, and again after undo and redo.
        std::string after;
    };
    // The end of a range is not included: replacing 0 to 2 in a b c by d e takes out a and b and
    // gives d e c. Converting a track to a route joins its segments, so (p q r)(s) becomes (p q r
    // s).
    const std::vector<Case> cases = {
        {"link: the chosen points make way for the source's",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(0)), {1, 2}, MetaItem::OfRoute(R(1))); },
         "W0 W1 W2 | R0(a d e) R1(d e) | T0(p q r)(s) T1(t)"},
        {"split: the parts take the place of the route",
         [this] {
             // The parts are destroyed when the lambda returns, yet the redo below must still show
             // P1 and P2. The document therefore has to keep routes of its own.
             ProjectContent parts;
             AddRoute(parts, L"P1", {L"x"});
             AddRoute(parts, L"P2", {L"y"});
             return doc->SplitItem(Routes(), 0, MetaItem::RouteList(&parts.routes));
         },
         "W0 W1 W2 | P1(x) P2(y) R1(d e) | T0(p q r)(s) T1(t)"},
        {"replace a range",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), 0, 2, MetaItem::OfRoute(R(1))); },
         "W0 W1 W2 | R0(d e c) R1(d e) | T0(p q r)(s) T1(t)"},
        {"replace an empty range: only inserts",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), 1, 1, MetaItem::OfRoute(R(1))); },
         "W0 W1 W2 | R0(a d e b c) R1(d e) | T0(p q r)(s) T1(t)"},
        {"branch: each target point replaced by its pair",
         [this] {
             // The two sets are paired in order: target 0 gets source 0 and target 2 gets source
             // 1. So a becomes d, c becomes e, and b stays between them.
             return doc->BranchPoints(MetaItem::OfRoute(R(0)), {0, 2}, MetaItem::OfRoute(R(1)), {0, 1});
         },
         "W0 W1 W2 | R0(d b e) R1(d e) | T0(p q r)(s) T1(t)"},
        // The chosen points go before the new ones come: a segment that
        // loses all of them must stay to take the new ones in.
        {"link every point of a segment",
         [this] { return doc->LinkPoints(Seg(0, 1), {0}, Seg(1, 0)); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)(t) T1(t)"},
        {"branch the only point of a segment",
         [this] { return doc->BranchPoints(Seg(0, 1), {0}, Seg(1, 0), {0}); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)(t) T1(t)"},
        {"deleting the last point of a segment removes the segment",
         [this] { return doc->DeleteItem(Seg(0, 1), {0}, false); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r) T1(t)"},
        {"delete from several items",
         [this] { return doc->DeleteItems({{Routes(), {0}}, {Seg(0, 0), {1}}}, false); },
         "W0 W1 W2 | R1(d e) | T0(p r)(s) T1(t)"},
        // The emptied segment goes with its last point; the indices of the
        // later entries still name what they named when the user chose them.
        {"a segment's points, then the same segment by its index",
         [this] { return doc->DeleteItems({{Seg(0, 0), {0, 1, 2}}, {MetaItem::OfTrack(T(0)), {0}}}, false); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(s) T1(t)"},
        {"a segment's points, then the next segment by its index",
         [this] { return doc->DeleteItems({{Seg(0, 0), {0, 1, 2}}, {MetaItem::OfTrack(T(0)), {1}}}, false); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0 T1(t)"},
        {"the last point of a segment, then a point of the next segment",
         [this] { return doc->DeleteItems({{Seg(0, 1), {0}}, {Seg(1, 0), {0}}, {Tracks(), {1}}}, false); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)"},
        {"convert tracks to routes, removing them",
         [this] { return doc->ConvertToRoutes(Tracks(), {0, 1}, true); },
         "W0 W1 W2 | R0(a b c) R1(d e) T0(p q r s) T1(t) |"},
        {"convert waypoints to a track, keeping them",
         [this] { return doc->ConvertToTracks(Waypoints(), {0, 2}, false); },
         "W0 W1 W2 | R0(a b c) R1(d e) | T0(p q r)(s) T1(t) FromWpts(W0 W2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Taken after Reset, since each new document has new objects.
        const auto objects = AllObjects();
        // If the operation fails, an undo has nothing to take back and the checks after it would
        // mean nothing, so the test stops here.
        ASSERT_TRUE(c.op());
        EXPECT_EQ(Describe(), c.after);
        ASSERT_TRUE(doc->GetCmdProcessor().Undo());
        EXPECT_EQ(Describe(), Original);
        EXPECT_EQ(AllObjects(), objects) << "the same element objects return";
        ASSERT_TRUE(doc->GetCmdProcessor().Redo());
        // Redo is compared by names only; the identity of the objects is checked after the undo.
        EXPECT_EQ(Describe(), c.after);
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(EditTest, ShowExclusivelyHidesAllButTheSelection)
{
    // One entry is a route, the other a segment. Naming the segment keeps its whole track visible,
    // so T0 stays shown and T1 does not.
    ASSERT_TRUE(doc->ShowExclusively({{MetaItem::OfRoute(R(1)), {}}, {Seg(0, 1), {}}}));
    // The waypoints share one flag on their list, which is switched off because no waypoint is in
    // the selection.
    EXPECT_EQ(Project().waypoints.visible, 0);
    EXPECT_EQ(R(0)->visible, 0);
    EXPECT_EQ(R(1)->visible, 1);
    EXPECT_EQ(T(0)->visible, 1);
    EXPECT_EQ(T(1)->visible, 0);
    // The flags of the list, the routes and the tracks were changed by one command, so a single
    // undo sets them all back to 1.
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());
    EXPECT_EQ(Project().waypoints.visible, 1);
    for (const Route* r : Project().routes)
        EXPECT_EQ(r->visible, 1);
    for (const Track* t : Project().tracks)
        EXPECT_EQ(t->visible, 1);
}

// ---------------------------------------------------------------------------
// Refusals and failures

TEST_F(EditTest, RefusedOperationsBuildNoCommandAndSayNothing)
{
    struct Case {
        const char* what;
        std::function<bool()> op;
    };
    Waypoint values;
    // R0 has three points, R1 two, and the route list two routes, so 3, 7 and 9 name no point of
    // R0 and 2 is no index in the list. The range 1 to 4 ends beyond the three points of R0.
    const std::vector<Case> cases = {
        {"branch with sets of different size",
         [this] {
             // Two targets cannot be paired with three sources.
             return doc->BranchPoints(MetaItem::OfRoute(R(0)), {0, 1}, MetaItem::OfRoute(R(1)), {0, 1, 2});
         }},
        {"change without a field bit",
         [this, values] { return doc->SetItemsMulti({{Waypoints(), {0}}}, values, 0x1000); }},
        {"link with an empty set",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(0)), {}, MetaItem::OfRoute(R(1))); }},
        // A link set that does not lie inside the way: the new points would
        // go in, and the chosen points that are there would go or stay by
        // chance.
        {"link a set that runs past the route's end",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(0)), {1, 2, 3, 9}, MetaItem::OfRoute(R(1))); }},
        {"link from a point of a segment to far past its end",
         [this] { return doc->LinkPoints(Seg(0, 0), IndexSet::FromRange(1, 100000), Seg(0, 1)); }},
        {"link a set that starts past the route's end",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(1)), {2, 3}, MetaItem::OfRoute(R(0))); }},
        {"link two routes of a list that has one of them",
         [this] { return doc->LinkPoints(Routes(), {1, 2}, MetaItem::RouteList(&Project().routes)); }},
        {"convert routes to routes", [this] { return doc->ConvertToRoutes(Routes(), {0}, true); }},
        {"convert tracks to tracks", [this] { return doc->ConvertToTracks(Tracks(), {0}, true); }},
        {"convert nothing", [this] { return doc->ConvertToTracks(Routes(), {}, true); }},
        // Only the three lists go to and come from a device.
        {"send an item that is no list", [this] { return doc->SendToDevice(MetaItem::OfRoute(R(0)), {0}, false); }},
        {"receive into an item that is no list",
         [this] { return doc->ReceiveFromDevice(MetaItem::OfRoute(R(0)), false); }},
        // Without an elevation source.
        {"obtain elevations", [this] { return doc->ObtainElevation(Waypoints(), {0}); }},
        {"obtain elevations of a selection",
         [this] { return doc->ObtainElevationMulti({{Waypoints(), {0}}}); }},
        // An index outside the list. Split at -1 would insert the parts at the
        // end and then delete whatever the wrapped index names.
        {"split at -1", [this] { return doc->SplitItem(Routes(), -1, MetaItem::RouteList(&Project().routes)); }},
        {"split at the number of children",
         [this] { return doc->SplitItem(Routes(), 2, MetaItem::RouteList(&Project().routes)); }},
        {"split a point beyond the route",
         [this] { return doc->SplitItem(MetaItem::OfRoute(R(0)), 7, MetaItem::OfRoute(R(1))); }},
        {"branch from a source index past the source",
         [this] { return doc->BranchPoints(MetaItem::OfRoute(R(0)), {1}, MetaItem::OfRoute(R(1)), {9}); }},
        {"branch to a target index past the target",
         [this] { return doc->BranchPoints(MetaItem::OfRoute(R(0)), {0, 3}, MetaItem::OfRoute(R(1)), {0, 1}); }},
        {"replace a range beyond the children",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), 1, 4, MetaItem::OfRoute(R(1))); }},
        {"replace a range from -1",
         [this] { return doc->ReplaceRange(MetaItem::OfRoute(R(0)), -1, 2, MetaItem::OfRoute(R(1))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        const auto objects = AllObjects();
        EXPECT_FALSE(c.op());
        EXPECT_EQ(UndoCount(), 0u);
        // This tells a refusal from a failure: a refused operation stops before a command exists,
        // while a command that ran and failed would be kept here and reported in a message.
        EXPECT_EQ(doc->GetCmdProcessor().GetFailedCmd(), nullptr);
        EXPECT_EQ(Describe(), Original);
        // Equal names are not enough; no element may have been replaced by a copy either.
        EXPECT_EQ(AllObjects(), objects);
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(view.received.empty());
        EXPECT_FALSE(doc->IsModified());
    }

    // An empty selection deletes nothing, successfully.
    Reset();
    // Unlike the refusals above this returns true, though it adds no step to the history.
    EXPECT_TRUE(doc->DeleteItems({}, false));
    EXPECT_EQ(UndoCount(), 0u);
}

// Straighten is one step named after its menu command, for one item or
// several; the points of the example project all lie on 0, 0, so every
// repeated point goes.
TEST_F(EditTest, StraightenIsOneStepForTheWholeSelection)
{
    // The points b and c lie on the same spot as a, so only a is left.
    ASSERT_TRUE(doc->Straighten(MetaItem::OfRoute(R(0))));
    EXPECT_EQ(Names(*R(0)), "a");
    EXPECT_EQ(UndoName(), L"Straighten");
    EXPECT_EQ(UndoCount(), 1u);
    ASSERT_TRUE(doc->StraightenMulti({{MetaItem::OfRoute(R(1)), {0}}, {MetaItem::OfTrack(T(0)), {0}}}));
    EXPECT_EQ(UndoCount(), 2u); // one step for both; a route of two points is never changed
    EXPECT_EQ(Names(*R(1)), "d e");
    // The repeats are found across the segments: q, r and s all go, and the second segment
    // disappears with its only point.
    EXPECT_EQ(Segments(*T(0)), "(p)");
    // Takes back the second step, which brings back both segments of T0. The next undo takes back
    // the first step and so restores R0.
    doc->OnEditUndo();
    EXPECT_EQ(Segments(*T(0)), "(p q r)(s)");
    doc->OnEditUndo();
    EXPECT_EQ(Names(*R(0)), "a b c");
    // An element that is not in the project is refused.
    Route stray;
    // The route belongs to this function and never was in the project.
    EXPECT_FALSE(doc->Straighten(MetaItem::OfRoute(&stray)));
}

TEST_F(EditTest, AFailingCommandIsReportedWithItsName)
{
    SmartArray<Route> edited(Project().routes);
    // Both indices lie outside the list of two routes. Unlike the refusals above, the command is
    // built and run here, fails, and is reported with its name.
    EXPECT_FALSE(doc->SetItem(Routes(), 5, MetaItem::RouteList(&edited), 0));
    EXPECT_FALSE(doc->SetItem(Routes(), -1, MetaItem::RouteList(&edited), 0));
    // One message for each of the two calls.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, L"Error in command <Change Route>.");
    EXPECT_EQ(Describe(), Original);
    EXPECT_EQ(UndoCount(), 0u);

    // The cut copy stays on the clipboard even when the deletion fails.
    EXPECT_FALSE(doc->DeleteItem(MetaItem::OfRoute(R(0)), {1, 7}, true));
    EXPECT_EQ(ui.messages.back().text, L"Error in command <Cut Routepoints>.");
    // Cutting copies first and deletes afterwards, so the clipboard already has the points when
    // the deletion fails.
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::Waypoints, ClipboardFormat::Text}));
    EXPECT_EQ(Describe(), Original);
}

// A macro whose later part fails undoes the earlier ones: the project is as it
// was, and so is the modified flag, although the parts reported changes.
TEST_F(EditTest, AFailedMacroLeavesTheDocumentUnmodified)
{
    struct Case {
        const char* what;
        std::function<bool()> op;
    };
    // In the first case R0 is deleted before the missing point 7 of R1 makes the macro fail, so R0
    // has to come back. In the other two the source holds no children of the target's kind.
    const std::vector<Case> cases = {
        {"the second deletion names a missing point",
         [this] { return doc->DeleteItems({{Routes(), {0}}, {MetaItem::OfRoute(R(1)), {7}}}, false); }},
        {"link with a source of another kind",
         [this] { return doc->LinkPoints(MetaItem::OfRoute(R(0)), {1}, Tracks()); }},
        {"branch with a source of another kind",
         [this] { return doc->BranchPoints(MetaItem::OfRoute(R(0)), {0}, Seg(0, 0), {0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        const auto objects = AllObjects();
        // Filling the project must not have set the flag already, or the check after the failure
        // would prove nothing.
        ASSERT_FALSE(doc->IsModified());
        EXPECT_FALSE(c.op());
        // One message for the whole macro, not one for each part that failed or was taken back.
        EXPECT_EQ(ui.messages.size(), 1u) << "the failure is reported";
        EXPECT_EQ(Describe(), Original);
        // The parts that were undone must have put back the same objects.
        EXPECT_EQ(AllObjects(), objects);
        EXPECT_FALSE(doc->IsModified());
        // The title must again be the one of an unmodified document.
        EXPECT_EQ(doc->GetFrameTitle(), L"Project - Korvalinde");
        EXPECT_EQ(UndoCount(), 0u);
    }
}

// A view may still hold a reference to an element that has left the project:
// deleted (a history entry holds it), inserted and undone (the redo list
// holds it), or named with a track it does not belong to. Acting on it would
// change what the history holds; a new step would even free it while an
// entry still names it. Every operation refuses such an element.
TEST_F(EditTest, ElementsThatLeftTheProjectAreRefused)
{
    // One way in which a reference goes stale, with a function that brings it about.
    struct Stale {
        const char* what;
        std::function<MetaItem()> make; // brings the document there; the reference
    };
    const std::vector<Stale> stales = {
        {"a deleted route",
         [this] {
             // The reference is taken before the deletion, because afterwards R(0) is the former
             // R1. The other deletion cases follow the same order.
             const MetaItem route = MetaItem::OfRoute(R(0));
             EXPECT_TRUE(doc->DeleteItem(Routes(), {0}, false));
             return route;
         }},
        {"a route whose insertion was undone",
         [this] {
             SmartArray<Route> one;
             // The copy is added behind R0 and R1, so the inserted route is R(2). After the undo
             // the redo list holds it, which makes this the case where canRedo is true below.
             one.Append(std::make_unique<Route>(*R(0)));
             EXPECT_TRUE(doc->InsertItems(Routes(), MetaItem::RouteList(&one), -1));
             const MetaItem route = MetaItem::OfRoute(R(2));
             EXPECT_TRUE(doc->GetCmdProcessor().Undo());
             return route;
         }},
        {"a deleted track",
         [this] {
             const MetaItem track = MetaItem::OfTrack(T(0));
             EXPECT_TRUE(doc->DeleteItem(Tracks(), {0}, false));
             return track;
         }},
        {"a deleted segment",
         [this] {
             // The segment leaves its track while the track itself stays in the project.
             const MetaItem segment = Seg(0, 0);
             EXPECT_TRUE(doc->DeleteItem(MetaItem::OfTrack(T(0)), {0}, false));
             return segment;
         }},
        {"a segment of a deleted track",
         [this] {
             // The segment is still in its track, but the track has left the project. Looking only
             // for the segment in its track would let this one through.
             const MetaItem segment = Seg(0, 0);
             EXPECT_TRUE(doc->DeleteItem(Tracks(), {0}, false));
             return segment;
         }},
        {"a segment named with another track", [this] { return MetaItem::TrackSegment((*T(0))[0], T(1)); }},
        {"a point of a deleted route",
         [this] {
             // A point is checked through the whole project as well: it still lies in its route,
             // but the route is gone.
             const MetaItem point = MetaItem::OfPoint((*R(0))[0]);
             EXPECT_TRUE(doc->DeleteItem(Routes(), {0}, false));
             return point;
         }},
        {"a list of another project",
         [] {
             // Static, so that the list is still there when the operation gets the reference after
             // the lambda has returned.
             static ProjectContent other;
             return MetaItem::RouteList(&other.routes);
         }},
    };
    Waypoint values;
    values.elevation = 12.0;
    using Op = std::function<bool(const MetaItem&)>;
    // Where an operation takes several entries, some cases put a valid one in front. One stale
    // entry must refuse the whole request, and acting on the valid entry alone would show in the
    // comparison below. Where a source is needed, the stale item often serves as source too.
    const std::vector<std::pair<const char*, Op>> ops = {
        {"DeleteItem", [this](const MetaItem& m) { return doc->DeleteItem(m, {0}, false); }},
        {"DeleteItem cut", [this](const MetaItem& m) { return doc->DeleteItem(m, {0}, true); }},
        {"DeleteItems", [this](const MetaItem& m) { return doc->DeleteItems({{Waypoints(), {0}}, {m, {0}}}, false); }},
        {"CopyItem", [this](const MetaItem& m) { return doc->CopyItem(m, {0}); }},
        {"CopyItems", [this](const MetaItem& m) { return doc->CopyItems({{Waypoints(), {0}}, {m, {0}}}); }},
        {"Paste", [this](const MetaItem& m) { return doc->Paste(m, 0); }},
        {"InsertItems", [this](const MetaItem& m) { return doc->InsertItems(m, m, 0); }},
        {"MergeItems", [this](const MetaItem& m) { return doc->MergeItems(m, {0, 1}); }},
        {"ShiftItems", [this](const MetaItem& m) { return doc->ShiftItems(m, {0}, -1); }},
        {"InvertOrder", [this](const MetaItem& m) { return doc->InvertOrder(m); }},
        {"ReorderItems", [this](const MetaItem& m) { return doc->ReorderItems(m, {1, 0}); }},
        {"InvertOrderMulti", [this](const MetaItem& m) { return doc->InvertOrderMulti({{Routes(), {}}, {m, {}}}); }},
        {"SetItemsMulti",
         [this, values](const MetaItem& m) { return doc->SetItemsMulti({{m, {0}}}, values, PointField::Elevation); }},
        {"SetItems", [this](const MetaItem& m) { return doc->SetItems(m, m, {0}); }},
        {"SetItem", [this](const MetaItem& m) { return doc->SetItem(m, 0, m, 0); }},
        {"LinkPoints", [this](const MetaItem& m) { return doc->LinkPoints(m, {0}, m); }},
        {"SplitItem", [this](const MetaItem& m) { return doc->SplitItem(m, 0, m); }},
        {"ReplaceRange", [this](const MetaItem& m) { return doc->ReplaceRange(m, 0, 1, m); }},
        {"BranchPoints", [this](const MetaItem& m) { return doc->BranchPoints(m, {0}, m, {0}); }},
        {"SelectPoint", [this](const MetaItem& m) { return doc->SelectPoint(m, 0); }},
        {"SetVisibleState", [this](const MetaItem& m) { return doc->SetVisibleState(m, false); }},
        {"ShowExclusively", [this](const MetaItem& m) { return doc->ShowExclusively({{m, {}}}); }},
        {"ConvertToRoutes", [this](const MetaItem& m) { return doc->ConvertToRoutes(m, {0}, true); }},
        {"ConvertToTracks", [this](const MetaItem& m) { return doc->ConvertToTracks(m, {0}, true); }},
        // The tools that ask first: the answers are there, the element is not.
        {"RenamePoints",
         [this](const MetaItem& m) {
             // The answer is assigned before each call, so a refusal cannot come from a missing
             // answer, and unused answers do not pile up from one case to the next.
             ui.renamingAnswers = {RenameScheme()};
             return doc->RenamePoints(m);
         }},
        {"RenameSelectedPoints",
         [this](const MetaItem& m) {
             ui.renamingAnswers = {RenameScheme()};
             return doc->RenameSelectedPoints({{m, {0}}});
         }},
        {"CorrectTimestamps",
         [this](const MetaItem& m) {
             ui.inputAnswers = {L"+0 01:00:00"};
             return doc->CorrectTimestamps({{m, {0}}});
         }},
        {"SimplifyByMaxPoints",
         [this](const MetaItem& m) {
             ui.inputAnswers = {L"2"};
             return doc->SimplifyByMaxPoints({{m, {0}}});
         }},
        {"SplitByMaxPoints",
         [this](const MetaItem& m) {
             ui.inputAnswers = {L"2"};
             return doc->SplitByMaxPoints({{m, {0}}});
         }},
        {"SmoothElevation",
         [this](const MetaItem& m) {
             ui.inputAnswers = {L"100"};
             return doc->SmoothElevation({{m, {}}});
         }},
    };
    for (const Stale& stale : stales) {
        // Every operation is tried with every kind of stale reference, each time from a fresh
        // document.
        for (const auto& [name, op] : ops) {
            SCOPED_TRACE(std::string(stale.what) + ", " + name);
            Reset();
            // Gives Paste something to paste, so its refusal is due to the target and not to an
            // empty clipboard. It also gives the clipboard a content that a wrongly accepted copy
            // or cut would replace.
            ASSERT_TRUE(doc->CopyItem(Routes(), {0}));
            const MetaItem item = stale.make();
            // Making the reference stale may have run commands that set the flag, so it is cleared
            // to show only what the operation does.
            doc->SetModifiedFlag(false);
            // The state to compare with is taken after the element has left the project, not after
            // Reset.
            const std::string before = Describe();
            const auto objects = AllObjects();
            const std::size_t undo = UndoCount();
            const bool canRedo = doc->GetCmdProcessor().CanRedo();
            // A copy of all the clipboard data, which the operation must leave exactly as it is.
            const auto clip = clipboard.data;
            view.received.clear();
            ui.messages.clear();

            EXPECT_FALSE(op(item));
            EXPECT_EQ(Describe(), before);
            EXPECT_EQ(AllObjects(), objects);
            EXPECT_EQ(UndoCount(), undo);
            // A new command would empty the redo list and destroy the elements it holds, among
            // them the one the reference names.
            EXPECT_EQ(doc->GetCmdProcessor().CanRedo(), canRedo) << "the redo list stays";
            EXPECT_EQ(doc->GetCmdProcessor().GetFailedCmd(), nullptr);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_TRUE(view.received.empty());
            EXPECT_EQ(clipboard.data, clip);

            // The history still works on the elements it holds.
            if (canRedo) {
                // For the undone insertion the redo puts the route back in, and the loop below
                // takes it out again. Both need the route object to be unharmed.
                ASSERT_TRUE(doc->GetCmdProcessor().Redo());
            }
            while (doc->GetCmdProcessor().CanUndo())
                ASSERT_TRUE(doc->GetCmdProcessor().Undo());
            // Undoing everything, including the step that made the reference stale, must lead back
            // to the filled project.
            EXPECT_EQ(Describe(), Original);
        }
    }
}

// An older history entry names a segment of a track that a later step
// overwrites with a track of fewer segments: undoing both must find the
// segment where it was.
TEST_F(EditTest, OverwritingATrackKeepsTheSegmentsOlderStepsName)
{
    const auto objects = AllObjects();
    // The first step names the segment p q r by its object and turns it into r q p.
    ASSERT_TRUE(doc->InvertOrder(Seg(0, 0)));
    SmartArray<Track> values;
    ProjectContent scratch;
    AddTrack(scratch, L"One", {{L"x"}});
    // AddTrack needs a project to add to, so the track is built in a scratch one and then moved
    // into the plain list that SetItem takes.
    values.MoveAllFrom(scratch.tracks);
    // T0 has two segments and its new value one. The surplus segment, and the one the first step
    // names, must survive for the undo.
    ASSERT_TRUE(doc->SetItem(Tracks(), 0, MetaItem::TrackList(&values), 0));
    EXPECT_EQ(Describe(), "W0 W1 W2 | R0(a b c) R1(d e) | One(x) T1(t)");

    // The first undo has to bring back the very segment objects, because the second inverts the
    // segment that the older step names.
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());
    EXPECT_EQ(Describe(), Original);
    EXPECT_EQ(AllObjects(), objects);
    // The redo needs them as well: it first inverts the segment again and then overwrites the
    // track.
    ASSERT_TRUE(doc->GetCmdProcessor().Redo());
    ASSERT_TRUE(doc->GetCmdProcessor().Redo());
    EXPECT_EQ(Describe(), "W0 W1 W2 | R0(a b c) R1(d e) | One(x) T1(t)");
}

// ---------------------------------------------------------------------------
// Simple requests and names

TEST_F(EditTest, SelectPointBroadcastsAndAlwaysSucceeds)
{
    EXPECT_TRUE(doc->SelectPoint(MetaItem::OfRoute(R(0)), 2));
    ASSERT_EQ(view.received.size(), 1u);
    EXPECT_EQ(view.received[0].code, HintCode::SelectPoint);
    // The hint carries the item that was asked for, so a view can tell which element the point
    // belongs to.
    EXPECT_TRUE(view.received[0].item == MetaItem::OfRoute(R(0)));
    // With the view removed no one receives the broadcast, and the result must not depend on that.
    doc->RemoveView(&view);
    EXPECT_TRUE(doc->SelectPoint(MetaItem::OfRoute(R(0)), 2)) << "also when no view reacts";
}

TEST_F(EditTest, UniqueNamesCountOnFromTheNumberOfElements)
{
    // Two routes, so the count starts at 2. Number 2 is taken by r02, as upper and lower case are
    // not told apart, and 3 by R03, which leaves R04.
    R(0)->name = L"r02";
    R(1)->name = L"R03";
    // The old content of the string plays no part and is replaced.
    std::wstring name = L"ignored";
    EXPECT_TRUE(doc->MakeUniqueRouteName(name));
    std::wstring expected;
    doc->GetDeviceTraits()->GetDefaultRouteName(expected, 4);
    EXPECT_EQ(name, expected);
    EXPECT_EQ(name, L"R04");

    // Only number 1 is taken. Since there are two tracks the count starts at 2, which is free and
    // is used at once.
    T(0)->name = L"t01";
    EXPECT_TRUE(doc->MakeUniqueTrackName(name));
    doc->GetDeviceTraits()->GetDefaultTrackName(expected, 2);
    EXPECT_EQ(name, expected) << "the count starts at the number of tracks";

    // Three waypoints start the count at 3, which w003 takes, so the result is number 4.
    Project().waypoints[1]->name = L"w003";
    EXPECT_TRUE(doc->MakeUniqueWaypointName(name));
    doc->GetDeviceTraits()->GetDefaultWaypointName(expected, 4);
    EXPECT_EQ(name, expected);

    // Here the names and the count come from the given route: R1 has two points, so number 2 is
    // tried first.
    EXPECT_TRUE(doc->MakeUniquePointName(*R(1), name));
    doc->GetDeviceTraits()->GetDefaultWaypointName(expected, 2);
    EXPECT_EQ(name, expected);
}

TEST_F(EditTest, GettersReadTheCurrentSettings)
{
    // Works on a copy of the current settings, so the fields not set here keep their values when
    // it is written back.
    AppSettings settings = doc->GetSettings();
    settings.LabelsShow = false;
    settings.DirectionalArrowsShow = false;
    settings.ConcatTrkSeg = false;
    settings.Method = 2;
    // The three colours differ from each other, so a getter that reads the wrong one is noticed.
    settings.DefaultWptColor = 0x010203;
    settings.DefaultRouteColor = 0x040506;
    settings.DefaultTrackColor = 0x070809;
    settings.DefaultTrackLine = 2;
    settings.SystemOfMeasurement = 1;
    doc->GetSettingsForUpdate() = settings;
    // The getters are called through the constant interface, as a caller that may only read would
    // do.
    const IDocCtrl& ctrl = *doc;
    EXPECT_FALSE(ctrl.GetLabelsShow());
    EXPECT_FALSE(ctrl.GetDirectionalArrowsShow());
    // This getter goes by ConcatTrkSeg, which was set to false above.
    EXPECT_FALSE(ctrl.GetTrackSegmentsHidden());
    EXPECT_EQ(ctrl.GetDistanceMethod(), 2);
    EXPECT_EQ(ctrl.GetDefaultWptColor(), 0x010203u);
    EXPECT_EQ(ctrl.GetDefaultRouteColor(), 0x040506u);
    EXPECT_EQ(ctrl.GetDefaultTrackColor(), 0x070809u);
    EXPECT_EQ(ctrl.GetDefaultTrackLine(), 2);
    EXPECT_EQ(ctrl.GetSystemOfMeasurement(), 1);
}

// ---------------------------------------------------------------------------
// Copy

TEST_F(EditTest, CopyPutsTheTextUnderTheFormatsOfTheItems)
{
    // Two routes and a waypoint from several entries: the project format.
    ASSERT_TRUE(doc->CopyItems({{Routes(), {0, 1}}, {Waypoints(), {2}}}));
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::Project, ClipboardFormat::Text}));
    // Both formats carry the same text, so a program that only takes plain text gets the whole
    // content too.
    EXPECT_EQ(clipboard.data[ClipboardFormat::Project], clipboard.data[ClipboardFormat::Text]);
    ProjectContent read;
    // Reading the text back shows what was really written: the chosen waypoint, both routes, and
    // the points inside the routes.
    ASSERT_TRUE(ReadClipboardProject(&clipboard, read, ClipboardFormat::Text));
    EXPECT_EQ(Names(read.waypoints), "W2");
    EXPECT_EQ(Names(read.routes), "R0 R1");
    EXPECT_EQ(Names(*read.routes[0]), "a b c");

    // Entries of one kind keep their own format.
    ASSERT_TRUE(doc->CopyItems({{Routes(), {1}}}));
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::Routes, ClipboardFormat::Text}));

    // The project: waypoints, routes and tracks under their formats.
    ASSERT_TRUE(doc->CopyItem(MetaItem::Project(&Project()), {}));
    // The index set was empty, yet the whole project is copied. Unlike the mixed selection above,
    // it is offered under the format of each list and not under the project format.
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::Routes, ClipboardFormat::Tracks,
                                                       ClipboardFormat::Waypoints, ClipboardFormat::Text}));

    ASSERT_TRUE(doc->CopyItem(MetaItem::OfTrack(T(0)), {1}));
    // The children of a track are segments, so they have their own format, different from that of
    // whole tracks.
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::TrackSegments, ClipboardFormat::Text}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(UndoCount(), 0u) << "copying changes nothing";
}

// A copy that yields nothing must not empty the user's clipboard.
TEST_F(EditTest, ACopyThatYieldsNothingLeavesTheClipboardAlone)
{
    ASSERT_TRUE(doc->CopyItem(Routes(), {0}));
    const auto before = clipboard.data;
    // Counting the writes also catches a copy that writes the same data again, which a comparison
    // of the content would miss.
    const int writes = clipboard.writes;

    Waypoint* w = Project().waypoints[0];
    // A point has no children to copy and the default item names nothing, so neither entry yields
    // any content.
    EXPECT_FALSE(doc->CopyItems({{MetaItem::OfPoint(w), {0}}, {MetaItem(), {}}}));
    EXPECT_FALSE(doc->CopyItem(MetaItem::OfPoint(w), {0}));
    EXPECT_FALSE(doc->CopyItems({}));
    EXPECT_EQ(clipboard.writes, writes);
    EXPECT_EQ(clipboard.data, before);

    // With no clipboard at all both directions must return false instead of using the null
    // pointer.
    ui.clipboard = nullptr;
    EXPECT_FALSE(doc->CopyItem(Routes(), {0}));
    EXPECT_FALSE(doc->Paste(Routes(), -1));
}

// ---------------------------------------------------------------------------
// Paste

TEST_F(EditTest, PastedRoutePointsFollowTheRulesOfTheTarget)
{
    // Sets every field that a target may drop, plus the elevation, which must survive. This is
    // done directly on the points, so it adds no undo step.
    for (Waypoint* p : *R(0)) {
        p->comment = L"note";
        p->symbol = 7;
        p->displayMode = 1;
        p->elevation = 321.0;
    }
    ASSERT_TRUE(doc->CopyItem(MetaItem::OfRoute(R(0)), {0, 1}));
    EXPECT_EQ(clipboard.Formats(), (ClipboardFormatSet{ClipboardFormat::Waypoints, ClipboardFormat::Text}));

    // Into a segment: comment, symbol and display mode go.
    const auto objects = AllObjects();
    // Index 1 puts the new points between p and q, in the order in which they were copied.
    ASSERT_TRUE(doc->Paste(Seg(0, 0), 1));
    EXPECT_EQ(Segments(*T(0)), "(p a b q r)(s)");
    // Positions 1 and 2 are the pasted points; p, q and r did not change.
    for (std::size_t i : {1, 2}) {
        const Waypoint& p = *(*(*T(0))[0])[i];
        EXPECT_TRUE(p.comment.empty());
        // In symbol and displayMode the value -1 is what a dropped field is set to.
        EXPECT_EQ(p.symbol, -1);
        EXPECT_EQ(p.displayMode, -1);
        EXPECT_EQ(p.elevation, 321.0) << "other fields stay";
    }
    EXPECT_EQ(UndoName(), L"Paste");
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());
    EXPECT_EQ(Describe(), Original);
    // The names alone would also match if the segment had been rebuilt, so the objects are
    // compared too.
    EXPECT_EQ(AllObjects(), objects);
    ASSERT_TRUE(doc->GetCmdProcessor().Redo());
    EXPECT_EQ(Segments(*T(0)), "(p a b q r)(s)");
    // Takes the points out again, because the paste into the track below expects the first segment
    // to be p q r.
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());

    // Into a route: comment and symbol stay, the display mode goes.
    ASSERT_TRUE(doc->Paste(MetaItem::OfRoute(R(1)), 0));
    EXPECT_EQ(Names(*R(1)), "a b d e");
    EXPECT_EQ((*R(1))[0]->comment, L"note");
    EXPECT_EQ((*R(1))[0]->symbol, 7);
    EXPECT_EQ((*R(1))[0]->displayMode, -1);

    // Into a track with segments: the last segment grows, whatever the index.
    ASSERT_TRUE(doc->Paste(MetaItem::OfTrack(T(0)), 0));
    // The index 0 would name the first segment, but the points go behind s in the last one.
    EXPECT_EQ(Segments(*T(0)), "(p q r)(s a b)");
    EXPECT_TRUE((*(*T(0))[1])[1]->comment.empty());

    // Into a track without segments: one new segment.
    Track* bare = AddTrack(Project(), L"T2", {});
    ASSERT_TRUE(doc->Paste(MetaItem::OfTrack(bare), 0));
    EXPECT_EQ(Segments(*bare), "(a b)");
    // The new segment follows the same rule as an existing one: the symbol is dropped.
    EXPECT_EQ((*(*bare)[0])[0]->symbol, -1);

    // Into the waypoint list, at the index.
    ASSERT_TRUE(doc->Paste(Waypoints(), 1));
    // Index 1 is between W0 and W1.
    EXPECT_EQ(Names(Project().waypoints), "W0 a b W1 W2");
    EXPECT_EQ(Project().waypoints[1]->displayMode, 1) << "waypoints keep everything";

    // Route points are no routes.
    EXPECT_FALSE(doc->Paste(Routes(), 0));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(EditTest, PastedSegmentsGoIntoTracksOnly)
{
    ASSERT_TRUE(doc->CopyItem(MetaItem::OfTrack(T(0)), {0}));
    // Index 0 puts the copied segment in front of the one that T1 already has.
    ASSERT_TRUE(doc->Paste(MetaItem::OfTrack(T(1)), 0));
    EXPECT_EQ(Segments(*T(1)), "(p q r)(t)");

    const std::string before = Describe();
    // A track list takes whole tracks, while the clipboard has only a segment.
    EXPECT_FALSE(doc->Paste(Tracks(), 0)) << "no tracks on the clipboard";
    EXPECT_EQ(Describe(), before);
    EXPECT_TRUE(ui.messages.empty());

    // Onto a point nothing is even read.
    const int reads = clipboard.reads;
    EXPECT_FALSE(doc->Paste(MetaItem::OfPoint(Project().waypoints[0]), 0));
    EXPECT_FALSE(doc->Paste(MetaItem(), 0));
    EXPECT_EQ(clipboard.reads, reads);
}

TEST_F(EditTest, AProjectPasteIsOneStep)
{
    // One element of each kind, so the clipboard gets the project format.
    ASSERT_TRUE(doc->CopyItems({{Routes(), {1}}, {Waypoints(), {0}}, {Tracks(), {1}}}));
    const auto objects = AllObjects();
    // With index -1 each list gets its new element at the end: R1 behind R1, W0 behind W2, T1
    // behind T1.
    ASSERT_TRUE(doc->Paste(MetaItem::Project(&Project()), -1));
    EXPECT_EQ(Describe(), "W0 W1 W2 W0 | R0(a b c) R1(d e) R1(d e) | T0(p q r)(s) T1(t) T1(t)");
    // Three lists have grown, yet there is one step, and one undo must empty all three of the
    // additions.
    EXPECT_EQ(UndoCount(), 1u);
    ASSERT_TRUE(doc->GetCmdProcessor().Undo());
    EXPECT_EQ(Describe(), Original);
    EXPECT_EQ(AllObjects(), objects);

    // Only routes on the clipboard: the project takes them.
    ASSERT_TRUE(doc->CopyItem(Routes(), {0}));
    // The index applies to the list that receives the elements, so 0 puts the copy in front of R0.
    ASSERT_TRUE(doc->Paste(MetaItem::Project(&Project()), 0));
    EXPECT_EQ(Names(Project().routes), "R0 R0 R1");

    // With nothing on the clipboard the paste returns false.
    clipboard.data.clear();
    EXPECT_FALSE(doc->Paste(MetaItem::Project(&Project()), 0));
}

// Text blocks on the clipboard may end in a NUL byte (and other programs may
// leave anything behind it): the document ends at the first NUL.
TEST_F(EditTest, PasteReadsUpToTheFirstNul)
{
    ProjectContent content;
    AddPoints(content.waypoints, {L"N"});
    // The NUL is built as a string of length one, because a literal "\0" would be taken as empty
    // and add nothing. The text behind it would not parse, so the paste succeeds only if reading
    // stops at the NUL.
    clipboard.data[ClipboardFormat::Waypoints] = Gpx(content) + std::string(1, '\0') + "garbage<gpx>";
    ASSERT_TRUE(doc->Paste(Waypoints(), -1));
    EXPECT_EQ(Names(Project().waypoints), "W0 W1 W2 N");

    // The text breaks off in the middle of a tag. The paste must return false and, as with the
    // refusals, show no message.
    clipboard.data[ClipboardFormat::Waypoints] = "<gpx version=\"1.1\"><wpt lat=\"1\" lon=";
    EXPECT_FALSE(doc->Paste(Waypoints(), -1)) << "text that does not parse";
    EXPECT_TRUE(ui.messages.empty());

    ProjectContent read;
    clipboard.data.clear();
    // The text lies under the routes format but holds a waypoint. The check goes by what the text
    // contains and not by the format, and it must also cope with the NUL at the end.
    clipboard.data[ClipboardFormat::Routes] = Gpx(content) + std::string(1, '\0');
    EXPECT_TRUE(ClipboardHasProjectItems(&clipboard, read));
    EXPECT_EQ(Names(read.waypoints), "N");
}
