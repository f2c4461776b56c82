// The document's item tools on fake dialogs: property edits, new elements,
// milestones and the wizards.
#include "DocTestSupport.h"
#include "support/app/core/StructureFixtures.h"

#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kvtest;

namespace {

class ItemToolsTest : public DocTest {
protected:
    ProjectContent& Project() { return doc->GetProject(); }
    void HideSegments(bool hidden) { doc->GetSettingsForUpdate().ConcatTrkSeg = hidden; }
};

TEST_F(ItemToolsTest, RoutePropertiesChangeOnlyWhenTheDialogSaysSo)
{
    Route* route = AddRoute(Project(), L"R", {L"a", L"b"});
    ui.editRoute = [](Route& copy) { copy.name = L"Renamed"; };
    // OK without a change, then Cancel: no step.
    ui.dialogOk = {true, false, true};
    ui.changedAnswer = false;
    EXPECT_FALSE(doc->EditItemProperties(MetaItem::OfRoute(route)));
    EXPECT_FALSE(doc->EditItemProperties(MetaItem::OfRoute(route)));
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(Project().routes[0]->name, L"R");
    // OK with a change: one step, the route replaced by the edited copy.
    ui.changedAnswer = true;
    EXPECT_TRUE(doc->EditItemProperties(MetaItem::OfRoute(route)));
    EXPECT_EQ(Project().routes[0]->name, L"Renamed");
    EXPECT_EQ(Names(*Project().routes[0]), "a b");
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(ui.dialogLog, (std::vector<std::string>{"route 151", "route 151", "route 151"}));
    doc->OnEditUndo();
    EXPECT_EQ(Project().routes[0]->name, L"R");
}

TEST_F(ItemToolsTest, ProjectTrackAndWaypointDialogs)
{
    Track* track = AddTrack(Project(), L"T", {{L"x"}});
    AddPoints(Project().waypoints, {L"w"});
    ui.dialogOk = {true, true, true};
    ui.changedAnswer = true;
    ui.changedFieldsAnswer = 0x001;
    ui.editProject = [](ProjectContent& copy) { copy.name = L"Tour"; };
    ui.editTrack = [](Track& copy) { copy.comment = L"note"; };
    ui.editPoint = [](Waypoint& copy) { copy.name = L"Summit"; };
    EXPECT_TRUE(doc->EditItemProperties(MetaItem::Project(&Project())));
    EXPECT_TRUE(doc->EditItemProperties(MetaItem::OfTrack(track)));
    EXPECT_TRUE(doc->EditItemProperties(MetaItem::OfPoint(Project().waypoints[0])));
    EXPECT_EQ(ui.dialogLog, (std::vector<std::string>{"project 154", "track 152", "point 132/2175"}));
    EXPECT_EQ(Project().name, L"Tour");
    EXPECT_EQ(Project().tracks[0]->comment, L"note");
    EXPECT_EQ(Project().waypoints[0]->name, L"Summit");
    EXPECT_EQ(UndoCount(), 3u);
}

TEST_F(ItemToolsTest, PointsOutsideTheWaypointListGetNoDialog)
{
    Route* route = AddRoute(Project(), L"R", {L"a"});
    ui.dialogOk = {true};
    ui.changedFieldsAnswer = 0x001;
    EXPECT_FALSE(doc->EditItemProperties(MetaItem::OfPoint((*route)[0])));
    EXPECT_TRUE(ui.dialogLog.empty());
    // A point of no project at all neither.
    Waypoint stray;
    EXPECT_FALSE(doc->EditItemProperties(MetaItem::OfPoint(&stray)));
    EXPECT_TRUE(ui.dialogLog.empty());
}

TEST_F(ItemToolsTest, InsertBuildsTheElementOfTheTarget)
{
    Route* route = AddRoute(Project(), L"R", {L"a", L"b"});
    ui.dialogOk = {true, true, true, true};
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::WaypointList(&Project().waypoints), -1));
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::RouteList(&Project().routes), 0));
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::OfRoute(route), 1));
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::TrackList(&Project().tracks), -1));
    EXPECT_EQ(ui.dialogLog,
              (std::vector<std::string>{"point 146/2175", "route 147", "point 149/2143", "track 148"}));
    EXPECT_EQ(Project().waypoints.GetCount(), 1u);
    EXPECT_EQ(Project().routes.GetCount(), 2u);
    EXPECT_EQ(route->GetCount(), 3u);
    ASSERT_EQ(Project().tracks.GetCount(), 1u);
    EXPECT_EQ(Project().tracks[0]->GetCount(), 1u); // with one empty segment
    EXPECT_FALSE(ui.pointNamesShown[0].empty());    // generated names
    EXPECT_FALSE(ui.pointNamesShown[1].empty());
    EXPECT_EQ(UndoCount(), 4u);

    // Cancel inserts nothing; a point gets no dialog target.
    EXPECT_FALSE(doc->InsertNewItem(MetaItem::WaypointList(&Project().waypoints), -1));
    EXPECT_FALSE(doc->InsertNewItem(MetaItem::OfPoint((*route)[0]), 0));
    EXPECT_EQ(UndoCount(), 4u);
}

TEST_F(ItemToolsTest, InsertOnATrackFollowsTheSegmentDisplay)
{
    Track* track = AddTrack(Project(), L"T", {{L"a"}, {L"b", L"c"}});
    // Hidden segments: a new point at the end of the second segment,
    // whatever the index.
    HideSegments(true);
    ui.dialogOk = {true};
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::OfTrack(track), 0));
    EXPECT_EQ(ui.dialogLog, (std::vector<std::string>{"point 150/4045"}));
    EXPECT_EQ(Segments(*track), "(a)(b c )");
    EXPECT_TRUE(ui.pointNamesShown[0].empty()); // track points have no name

    // Shown segments: an empty segment at the index, without a dialog.
    HideSegments(false);
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::OfTrack(track), 1));
    EXPECT_EQ(ui.dialogLog.size(), 1u);
    ASSERT_EQ(track->GetCount(), 3u);
    EXPECT_EQ((*track)[1]->GetCount(), 0u);
    EXPECT_EQ(UndoCount(), 2u);

    // Hidden segments on a track without any: one segment with the new point.
    Track* empty = AddTrack(Project(), L"E", {});
    HideSegments(true);
    ui.dialogOk = {true};
    ASSERT_TRUE(doc->InsertNewItem(MetaItem::OfTrack(empty), 5));
    ASSERT_EQ(empty->GetCount(), 1u);
    EXPECT_EQ((*empty)[0]->GetCount(), 1u);
}

TEST_F(ItemToolsTest, MilestonesAreAppendedAsOneStep)
{
    Route* route = AddRoute(Project(), L"R", {L"a", L"b"});
    AddPoints(Project().waypoints, {L"w"});
    // OK but none made: nothing inserted.
    ui.dialogOk = {true, true, false};
    EXPECT_EQ(doc->CreateMilestones(MetaItem::OfRoute(route)), 0u);
    EXPECT_EQ(UndoCount(), 0u);
    ui.makeMilestones = [](Wpts& created) { AddPoints(created, {L"1 km", L"2 km"}); };
    EXPECT_EQ(doc->CreateMilestones(MetaItem::OfRoute(route)), 2u);
    EXPECT_EQ(Names(Project().waypoints), "w 1 km 2 km");
    EXPECT_EQ(UndoName(), L"Create Milestones");
    // One Undo takes every milestone of the step away and leaves the
    // waypoints that were there before; Redo brings them all back.
    ui.makeMilestones = [](Wpts& created) { AddPoints(created, {L"3 km", L"4 km", L"5 km", L"6 km"}); };
    ui.dialogOk = {true};
    EXPECT_EQ(doc->CreateMilestones(MetaItem::OfRoute(route)), 4u);
    EXPECT_EQ(Names(Project().waypoints), "w 1 km 2 km 3 km 4 km 5 km 6 km");
    EXPECT_EQ(UndoCount(), 2u);
    doc->OnEditUndo();
    EXPECT_EQ(Names(Project().waypoints), "w 1 km 2 km");
    EXPECT_EQ(UndoCount(), 1u);
    doc->OnEditUndo();
    EXPECT_EQ(Names(Project().waypoints), "w");
    EXPECT_EQ(UndoCount(), 0u);
    ASSERT_TRUE(doc->GetCmdProcessor().Redo());
    EXPECT_EQ(Names(Project().waypoints), "w 1 km 2 km");
    ui.dialogOk = {false};
    // Cancel, and kinds other than routes and tracks.
    EXPECT_EQ(doc->CreateMilestones(MetaItem::OfRoute(route)), 0u);
    EXPECT_EQ(doc->CreateMilestones(MetaItem::WaypointList(&Project().waypoints)), 0u);
    EXPECT_EQ(ui.dialogLog.size(), 4u);
}

TEST_F(ItemToolsTest, WizardsAnswerWhetherTheyEndedWithOk)
{
    Route* route = AddRoute(Project(), L"R", {L"a"});
    ui.dialogOk = {true, false, true};
    EXPECT_TRUE(doc->RunCourseWizard(MetaItem::OfRoute(route)));
    EXPECT_FALSE(doc->RunCourseWizard(MetaItem::OfRoute(route)));
    EXPECT_FALSE(doc->RunCourseWizard(MetaItem::WaypointList(&Project().waypoints)));
    EXPECT_TRUE(doc->RunOsmXmlWizard(MetaItem::Project(&Project())));
    EXPECT_EQ(ui.dialogLog, (std::vector<std::string>{"course", "course", "osm"}));
    // A track segment makes a course of its own.
    Track* track = AddTrack(Project(), L"T", {{L"x", L"y"}});
    ui.dialogOk = {true};
    EXPECT_TRUE(doc->RunCourseWizard(MetaItem::TrackSegment((*track)[0], track)));
    EXPECT_EQ(UndoCount(), 0u);
}

} // namespace
