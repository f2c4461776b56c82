// The project tree: its rows and statistics for a generated tour in metric and
// imperial units, the visibility boxes and their undo, how it follows edits
// without rebuilding, the selection in both directions, the column layout
// kept over a restart, and the segment rows.
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "controls/qt/ColumnTreeView.h"
#include "support/geo/model/WayFixtures.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/ProjectView.h"
#include "ProgramRun.h"
#include "support/mapview/draw/PictureOutput.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace waytest;

// Records the selections the document broadcasts.
class SelectionRecorder : public UpdateReceiver {
public:
    // Broadcasts with another code or without a hint are skipped. A null sender is recorded as it
    // comes, so a selection made by a test can be told from one the view reports.
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override
    {
        if (code == HintCode::SelectItem && hint != nullptr)
            selections.push_back({sender, hint->item});
    }
    // The item is kept by value because the hint may live only for the broadcast, as a hint built
    // on the caller's stack does.
    struct Selection {
        UpdateReceiver* sender;
        MetaItem item;
    };
    std::vector<Selection> selections;
};

// The ids come in ascending order, so with this layout a column's position equals its id. The
// statistics test depends on that when it looks up titles 3, 9 and 22.
std::vector<std::uint32_t> AllColumns()
{
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 0; id < ProjectTreeColumnCount; ++id)
        ids.push_back(id);
    return ids;
}

// Start and Stop may run more than once in a test: the layout tests call both to act out a
// restart. Pointers to rows, tracks or routes must not be carried over such a restart.
class ProjectViewTest : public uitest::ProgramRun<> {
protected:
    // A run of the program: profile, document and the shown view.
    void Start() override
    {
        // A fatal failure inside a helper only leaves that helper. The wrapper makes Start return
        // as well, before doc and profile are dereferenced below.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        // The tour is laid out on the great-circle sphere.
        doc->GetSettingsForUpdate().Method = static_cast<int>(Sphere);
        view = std::make_unique<CProjectView>(*doc, *profile);
        view->resize(1100, 380);
        view->show();
        // The tests click at positions taken from the laid-out tree, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        doc->OnNewDocument();
        Pump();
    }
    void Stop() override
    {
        // The view was built on the document and the profile, so it has to go before the base
        // class takes the run down.
        view.reset();
        ProgramRun::Stop();
    }
    // The view does part of its work from the event loop. Tests call this after a change and
    // before they read rows; where a check comes without it, the update is expected to be
    // immediate.
    static void Pump() { QCoreApplication::processEvents(); }

    // Waypoints, two routes (no times) and two tracks: T1 with times, heart
    // rate, cadence and power (6 km in 20 min, then 5 min standing), T2 with
    // two segments and nothing but positions.
    void LoadTour()
    {
        // The content is filled in directly and not by commands, so the undo list does not grow.
        // Nothing tells the view of it until the broadcast of HintCode::All at the end.
        ProjectContent& p = doc->GetProject();
        p.name = L"Tour";
        AddWayPoints(p.waypoints, {{0.0}, {100.0}, {200.0}});
        auto r1 = std::make_unique<Route>(MakeWay({{0.0, 0, 100.0}, {4000.0, 0, 150.0}, {10000.0, 0, 120.0}}));
        r1->name = L"R1";
        r1->comment = L"first\nline";
        auto r2 = std::make_unique<Route>(MakeWay({{0.0}, {5000.0}}));
        r2->name = L"R2";
        // A point is given as metres along the way, time, altitude, heart rate, cadence and power.
        // The -1 means no cadence and is left out of the average, while the power of 0 is a real
        // value and lowers its average.
        auto t1 = std::make_unique<Track>(MakeWayTrack({{{0.0, T0, 200.0},
                                                          {3000.0, T0 + 600, 220.0, 120, 80, 200},
                                                          {6000.0, T0 + 1200, 260.0, 120, 80, 250},
                                                          {6000.0, T0 + 1500, 260.0, 90, -1, 0}}}));
        t1->name = L"T1";
        auto t2 = std::make_unique<Track>(MakeWayTrack({{{0.0}, {1000.0}}, {{2000.0}, {3000.0}}}));
        t2->name = L"T2";
        p.routes.Append(std::move(r1));
        p.routes.Append(std::move(r2));
        p.tracks.Append(std::move(t1));
        p.tracks.Append(std::move(t2));
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        Pump();
    }

    ProjectContent& Project() { return doc->GetProject(); }
    // The pointer is looked up by position at each call and stays owned by the project. After a
    // reorder or a deletion the same index can mean another route.
    Route* R(int i) { return Project().routes[static_cast<std::size_t>(i)]; }
    Track* T(int i) { return Project().tracks[static_cast<std::size_t>(i)]; }
    CColumnTreeView& Columns() { return view->GetColumnTree(); }
    CColumnTreeCtrl& Tree() { return view->GetTreeCtrl(); }
    QTreeWidgetItem* Row(const MetaItem& item)
    {
        // ASSERT macros need a function returning void, so a missing row is only recorded as a
        // failure here and the null pointer goes back to the caller.
        QTreeWidgetItem* row = view->FindItem(item);
        EXPECT_NE(row, nullptr);
        return row;
    }
    std::wstring Cell(const MetaItem& item, int column)
    {
        return Columns().GetItemColumnText(Row(item), column).toStdWString();
    }
    std::vector<std::wstring> Cells(const MetaItem& item)
    {
        std::vector<std::wstring> cells;
        // The number of cells follows the current header, so an expected list must have one text
        // for each column shown, in the order shown.
        for (int c = 0; c < Columns().HeaderItemCount(); ++c)
            cells.push_back(Cell(item, c));
        return cells;
    }
    std::vector<std::wstring> Titles()
    {
        std::vector<std::wstring> titles;
        for (int c = 0; c < Columns().HeaderItemCount(); ++c)
            titles.push_back(Columns().HeaderText(c).toStdWString());
        return titles;
    }
    std::vector<int> Widths()
    {
        std::vector<int> widths;
        for (int c = 0; c < Columns().HeaderItemCount(); ++c)
            widths.push_back(Columns().GetHeaderCtrl().sectionSize(c));
        return widths;
    }
    // The boxes of project, waypoints, route list, R1, R2, track list, T1, T2.
    std::vector<int> States()
    {
        // The values are 1 for an empty box, 2 for a ticked one and 3 for a mixed one. With R1
        // hidden and R2 shown, the route list and the project both read 3.
        ProjectContent& p = Project();
        std::vector<int> states;
        for (const MetaItem& m :
             {MetaItem::Project(&p), MetaItem::WaypointList(&p.waypoints), MetaItem::RouteList(&p.routes),
              MetaItem::OfRoute(R(0)), MetaItem::OfRoute(R(1)), MetaItem::TrackList(&p.tracks),
              MetaItem::OfTrack(T(0)), MetaItem::OfTrack(T(1))})
            states.push_back(CProjectView::GetCheckState(Row(m)));
        return states;
    }
    std::size_t UndoCount()
    {
        // The vector is there only because the call asks for one; the count is the return value.
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }
    void SetUnits(int system)
    {
        // The change is made on a copy and handed over through ApplySettings. System 0 is metric,
        // 1 is imperial.
        AppSettings settings = doc->GetSettings();
        settings.SystemOfMeasurement = system;
        doc->ApplySettings(settings);
        Pump();
    }
    void SetSegmentsHidden(bool hidden)
    {
        // This writes the setting in place, so the broadcast below is what makes the view add or
        // remove the segment rows.
        doc->GetSettingsForUpdate().ConcatTrkSeg = hidden;
        doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
        Pump();
    }
    // A point inside a row's check box.
    QPoint BoxPoint(QTreeWidgetItem* row)
    {
        // The box lies between the row's left edge and its label, so the middle of that gap hits
        // it: edges at 40 and 60 give x = 50. The rectangles are in viewport coordinates, which is
        // why clicks go to the viewport and not to the tree.
        const QRect rect = Tree().visualItemRect(row);
        const QRect label = Tree().LabelRect(row);
        return {(rect.left() + label.left()) / 2, rect.center().y()};
    }

    // Null between Stop and the next Start.
    std::unique_ptr<CProjectView> view;
};

TEST_F(ProjectViewTest, NewProjectShowsEmptyListsWithTickedBoxes)
{
    ProjectContent& p = Project();
    EXPECT_EQ(Titles(),
              (std::vector<std::wstring>{L"Name", L"Wpts.", L"Total[km]", L"Total Ascent[m]", L"Total Time"}));
    // An empty list of routes or tracks still has a length of 0.000, while waypoints form no way
    // and leave the length blank. Ascent and time stay blank in all four rows because there is
    // nothing to sum.
    const std::vector<std::pair<MetaItem, std::vector<std::wstring>>> rows = {
        {MetaItem::Project(&p), {L"Project", L"", L"", L"", L""}},
        {MetaItem::WaypointList(&p.waypoints), {L"Waypoints", L"0", L"", L"", L""}},
        {MetaItem::RouteList(&p.routes), {L"Routes (0)", L"0", L"0.000", L"", L""}},
        {MetaItem::TrackList(&p.tracks), {L"Tracks (0)", L"0", L"0.000", L"", L""}},
    };
    for (const auto& [item, cells] : rows) {
        EXPECT_EQ(Cells(item), cells);
        // A list without elements counts as shown, not as hidden or mixed.
        EXPECT_EQ(CProjectView::GetCheckState(Row(item)), 2);
    }
    EXPECT_EQ(Tree().currentItem(), Row(MetaItem::Project(&p)));
}

TEST_F(ProjectViewTest, StatisticsAreExactInMetricAndImperialUnits)
{
    LoadTour();
    view->SetHeaderColumns(AllColumns(), {});
    Pump();
    ProjectContent& p = Project();
    using Texts = std::vector<std::wstring>;
    // Each case names its unit system so that the loop below can switch units once and then check
    // the cases belonging to it. The items refer to live objects of the project, so the table must
    // be built after LoadTour.
    struct Case {
        int system;
        const char* what;
        MetaItem item;
        // For T1, 6000 m in 1500 s give 14.4 km/h, 4.0 m/s, 25 s per 100 m and 4:10 per km.
        // Without the 300 s of standing, 1200 s give 18.0 km/h and 3:20 per km. In imperial units
        // the same speed reads 8.9 mph, 4.4 yards per second, 22.9 s per 100 yards and 6:42.3 per
        // mile. The second length column counts only ways with times, so the track list shows
        // 9.000 in the first and 6.000 there.
        Texts cells; // columns 0 to 25
    };
    // T1: 6 km in 25 min of which 5 min standing; 114 BPM average
    // ((120·600 + 120·600 + 90·300) / 1500), 80 RPM over the 20 min with
    // cadence, 180 W ((200·600 + 250·600 + 0·300) / 1500).
    const std::vector<Case> cases = {
        {0, "track with times", MetaItem::OfTrack(T(0)),
         {L"T1", L"", L"4", L"6.000", L"00:25:00.0", L"14.4", L"4.0", L"00:00:25.0", L"00:04:10.0", L"60", L"0",
          L"6.000", L"00:25:00.0", L"14.4", L"4.0", L"00:00:25.0", L"00:04:10.0", L"6.000", L"00:20:00.0", L"18.0",
          L"5.0", L"00:00:20.0", L"00:03:20.0", L"114", L"80", L"180"}},
        {1, "track with times", MetaItem::OfTrack(T(0)),
         {L"T1", L"", L"4", L"3.728", L"00:25:00.0", L"8.9", L"4.4", L"00:00:22.9", L"00:06:42.3", L"197", L"0",
          L"3.728", L"00:25:00.0", L"8.9", L"4.4", L"00:00:22.9", L"00:06:42.3", L"3.728", L"00:20:00.0", L"11.2",
          L"5.5", L"00:00:18.3", L"00:05:21.9", L"114", L"80", L"180"}},
        {0, "track without times, two segments and the leg between", MetaItem::OfTrack(T(1)),
         {L"T2", L"", L"4", L"3.000", L"", L"", L"", L"", L"", L"", L"", L"0.000", L"", L"", L"", L"", L"",
          L"0.000", L"", L"", L"", L"", L"", L"", L"", L""}},
        {0, "track list: sums, no speed or pace", MetaItem::TrackList(&p.tracks),
         {L"Tracks (2)", L"", L"8", L"9.000", L"00:25:00.0", L"", L"", L"", L"", L"60", L"0", L"6.000",
          L"00:25:00.0", L"", L"", L"", L"", L"6.000", L"00:20:00.0", L"", L"", L"", L"", L"114", L"80", L"180"}},
        {0, "route with a two-line comment", MetaItem::OfRoute(R(0)),
         {L"R1", L"first \u00b7 line", L"3", L"10.000", L"", L"", L"", L"", L"", L"50", L"-30", L"0.000", L"",
          L"", L"", L"", L"", L"0.000", L"", L"", L"", L"", L"", L"", L"", L""}},
        {1, "route with a two-line comment", MetaItem::OfRoute(R(0)),
         {L"R1", L"first \u00b7 line", L"3", L"6.214", L"", L"", L"", L"", L"", L"164", L"-98", L"0.000", L"",
          L"", L"", L"", L"", L"0.000", L"", L"", L"", L"", L"", L"", L"", L""}},
        {0, "route list", MetaItem::RouteList(&p.routes),
         {L"Routes (2)", L"", L"5", L"15.000", L"", L"", L"", L"", L"", L"50", L"-30", L"0.000", L"", L"", L"",
          L"", L"", L"0.000", L"", L"", L"", L"", L"", L"", L"", L""}},
        {1, "waypoint list", MetaItem::WaypointList(&p.waypoints),
         {L"Waypoints", L"", L"3", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"", L"",
          L"", L"", L"", L"", L"", L"", L""}},
    };
    for (int system : {0, 1}) {
        // Switching units has to renew the header titles as well as the cells, so both are read
        // afresh in each round.
        SetUnits(system);
        const std::vector<std::wstring> titles = Titles();
        ASSERT_EQ(titles.size(), ProjectTreeColumnCount);
        EXPECT_EQ(titles[3], system == 1 ? L"Total[mi]" : L"Total[km]");
        EXPECT_EQ(titles[9], system == 1 ? L"Total Ascent[ft]" : L"Total Ascent[m]");
        EXPECT_EQ(titles[22], system == 1 ? L"Moving Pace(1mi)" : L"Moving Pace(1km)");
        for (const Case& c : cases) {
            if (c.system != system)
                continue;
            SCOPED_TRACE(std::string(c.what) + (system == 1 ? " (imperial)" : " (metric)"));
            EXPECT_EQ(Cells(c.item), c.cells);
        }
    }
    // The project row carries no statistics.
    EXPECT_EQ(Cell(MetaItem::Project(&p), 0), L"Tour");
    EXPECT_EQ(Cell(MetaItem::Project(&p), 3), L"");
}

TEST_F(ProjectViewTest, BoxesShowVisibilityAndContainersAggregate)
{
    LoadTour();
    ProjectContent& p = Project();
    // The steps build on each other: each one starts from the boxes its predecessor left, so one
    // cannot be moved or dropped without changing the states expected after it.
    struct Step {
        const char* what;
        std::function<void()> act;
        // One toggle is one undo step however many elements it covers: hiding the whole project
        // changes the waypoints, two routes and two tracks and still adds 1. The undo itself gives
        // -1.
        int undoSteps; // how the undo list grows
        std::vector<int> states; // project, waypoints, route list, R1, R2, track list, T1, T2
    };
    // The rule traced here is that a ticked container hides all it holds, while an empty or mixed
    // one shows all. The route list goes from 3 to 1 when R2 follows R1, and the next toggle
    // brings both back. The project stays at 3 meanwhile, since waypoints and tracks are still
    // shown.
    const std::vector<Step> steps = {
        {"all shown", [] {}, 0, {2, 2, 2, 2, 2, 2, 2, 2}},
        {"a click on R1's box hides it and keeps the selection",
         [&] {
             // The current row is noted before the click, because a click on the box must change
             // visibility alone and leave the selection where it was.
             QTreeWidgetItem* current = Tree().currentItem();
             QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, BoxPoint(Row(MetaItem::OfRoute(R(0)))));
             EXPECT_EQ(Tree().currentItem(), current);
         },
         1, {3, 2, 3, 1, 2, 2, 2, 2}},
        {"Space on R2 hides it: the route list is unticked",
         [&] {
             // Space acts on the current row, so R2 is made current and the tree gets the focus
             // before the key is sent.
             Tree().setCurrentItem(Row(MetaItem::OfRoute(R(1))));
             Tree().setFocus();
             QTest::keyClick(&Tree(), Qt::Key_Space);
         },
         1, {3, 2, 1, 1, 1, 2, 2, 2}},
        {"the unticked route list shows both routes",
         [&] { view->ToggleVisibility(Row(MetaItem::RouteList(&p.routes))); }, 1, {2, 2, 2, 2, 2, 2, 2, 2}},
        {"hiding the waypoints", [&] { view->ToggleVisibility(Row(MetaItem::WaypointList(&p.waypoints))); }, 1,
         {3, 1, 2, 2, 2, 2, 2, 2}},
        {"the mixed project shows everything", [&] { view->ToggleVisibility(Row(MetaItem::Project(&p))); }, 1,
         {2, 2, 2, 2, 2, 2, 2, 2}},
        {"the ticked project hides everything", [&] { view->ToggleVisibility(Row(MetaItem::Project(&p))); }, 1,
         {1, 1, 1, 1, 1, 1, 1, 1}},
        {"undo", [&] { doc->OnEditUndo(); }, -1, {2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t before = UndoCount();
        step.act();
        Pump();
        EXPECT_EQ(States(), step.states);
        // Both counts are unsigned, and undo makes the second one smaller. Without the casts the
        // difference would wrap round to a huge number instead of -1.
        EXPECT_EQ(static_cast<long>(UndoCount()) - static_cast<long>(before), step.undoSteps);
    }
}

TEST_F(ProjectViewTest, HidingATrackIsOneUndoStep)
{
    LoadTour();
    ProjectContent& p = Project();
    const std::size_t before = UndoCount();
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, BoxPoint(Row(MetaItem::OfTrack(T(0)))));
    Pump();
    // The flag is read from the track itself, so this checks that the click reached the document
    // and did not just repaint the box.
    EXPECT_EQ(T(0)->visible, 0);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::OfTrack(T(0)))), 1);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::TrackList(&p.tracks))), 3);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::Project(&p))), 3);

    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(T(0)->visible, 1);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::OfTrack(T(0)))), 2);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::TrackList(&p.tracks))), 2);
    EXPECT_EQ(CProjectView::GetCheckState(Row(MetaItem::Project(&p))), 2);
}

TEST_F(ProjectViewTest, EditsElsewhereUpdateStatisticsWithoutRebuilding)
{
    LoadTour();
    ProjectContent& p = Project();
    // The row objects are remembered by address and compared at the end; a rebuild would create
    // new ones. T2 is left out because its row is deleted and created anew on the way.
    std::vector<QTreeWidgetItem*> rows;
    for (const MetaItem& m : {MetaItem::Project(&p), MetaItem::RouteList(&p.routes), MetaItem::OfRoute(R(0)),
                              MetaItem::OfRoute(R(1)), MetaItem::TrackList(&p.tracks), MetaItem::OfTrack(T(0))})
        rows.push_back(Row(m));
    int inserted = 0;
    int removed = 0;
    // The counters listen to the model, so they also catch a row that is taken out and put back,
    // which a comparison of pointers could miss.
    QObject::connect(Tree().model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(Tree().model(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });

    // The standing point at the end of T1 goes: 3 points, 20 minutes.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackSegment((*T(0))[0], T(0)), IndexSet::FromIndex(3), false));
    Pump();
    // The deleted point stood at the same 6000 m as the one before it, so the length and the
    // ascent stay while the time drops from 25 to 20 minutes. The list goes from 8 points to 7.
    EXPECT_EQ(Cells(MetaItem::OfTrack(T(0))), (std::vector<std::wstring>{L"T1", L"3", L"6.000", L"60", L"00:20:00.0"}));
    EXPECT_EQ(Cells(MetaItem::TrackList(&p.tracks)),
              (std::vector<std::wstring>{L"Tracks (2)", L"7", L"9.000", L"60", L"00:20:00.0"}));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(removed, 0);

    // Deleting T2 removes its row alone.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackList(&p.tracks), IndexSet::FromIndex(1), false));
    Pump();
    // The project is the first top-level row, and the track list is its third child, after
    // waypoints and routes, hence index 2.
    EXPECT_EQ(Tree().model()->rowCount(Tree().model()->index(2, 0, Tree().model()->index(0, 0))), 1);
    EXPECT_EQ(Cells(MetaItem::TrackList(&p.tracks)),
              (std::vector<std::wstring>{L"Tracks (1)", L"3", L"6.000", L"60", L"00:20:00.0"}));
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(removed, 1);

    // Undo brings the row back after T1, without touching the others.
    doc->OnEditUndo();
    Pump();
    // The counter goes from 0 to 1: just T2's row comes back, and the rest of the tree stays in
    // place.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(Cell(MetaItem::OfTrack(T(1)), 0), L"T2");
    EXPECT_EQ(Cell(MetaItem::TrackList(&p.tracks), 0), L"Tracks (2)");

    // A renamed project shows its name at once.
    p.name = L"Renamed";
    CUpdateHint renamed(MetaItem::Project(&p));
    doc->UpdateAllViews(nullptr, HintCode::ProjectChanged, &renamed);
    // The events are not processed before this check, so the new name has to be in the cell when
    // the broadcast returns.
    EXPECT_EQ(Cell(MetaItem::Project(&p), 0), L"Renamed");

    std::vector<QTreeWidgetItem*> after;
    for (const MetaItem& m : {MetaItem::Project(&p), MetaItem::RouteList(&p.routes), MetaItem::OfRoute(R(0)),
                              MetaItem::OfRoute(R(1)), MetaItem::TrackList(&p.tracks), MetaItem::OfTrack(T(0))})
        after.push_back(Row(m));
    // Same order of items as in the first list, so equal vectors mean that all six rows are still
    // the objects they were at the start.
    EXPECT_EQ(after, rows);
}

TEST_F(ProjectViewTest, SelectionFollowsTheDocumentAndIsReported)
{
    LoadTour();
    ProjectContent& p = Project();
    SelectionRecorder recorder;
    doc->AddView(&recorder);

    // Another view selects T2: the row follows, nothing goes back.
    doc->SelectItem(MetaItem::OfTrack(T(1)), nullptr);
    Pump();
    EXPECT_EQ(Tree().currentItem(), Row(MetaItem::OfTrack(T(1))));
    // The one entry is the broadcast of the call itself. If the view answered a selection from
    // outside with its own, there would be two.
    ASSERT_EQ(recorder.selections.size(), 1u);

    // A row without an element here changes nothing.
    Track stranger;
    doc->SelectItem(MetaItem::OfTrack(&stranger), nullptr);
    EXPECT_EQ(Tree().currentItem(), Row(MetaItem::OfTrack(T(1))));
    // The selection of the unknown track was broadcast too, so the list is emptied before the
    // click is counted.
    recorder.selections.clear();

    // The user clicks R1's name: the document is told, with the view as sender.
    QTreeWidgetItem* r1 = Row(MetaItem::OfRoute(R(0)));
    // The offset lands inside the label and thus to the right of the box, so the click selects the
    // row instead of toggling its visibility.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().LabelRect(r1).topLeft() + QPoint(10, 4));
    EXPECT_EQ(Tree().currentItem(), r1);
    ASSERT_EQ(recorder.selections.size(), 1u);
    EXPECT_EQ(recorder.selections[0].sender, view.get());
    EXPECT_EQ(recorder.selections[0].item, MetaItem::OfRoute(R(0)));

    // A new order rebuilds the tree; R1 stays selected and nothing is reported.
    Route* route1 = R(0);
    // The order {1, 0} swaps the two routes. The route objects themselves are kept, which is why
    // the old pointer is found again at index 1.
    ASSERT_TRUE(doc->ReorderItems(MetaItem::RouteList(&p.routes), {1, 0}));
    Pump();
    ASSERT_EQ(R(1), route1);
    EXPECT_EQ(Tree().currentItem(), Row(MetaItem::OfRoute(route1)));
    EXPECT_EQ(Cell(MetaItem::RouteList(&p.routes), 0), L"Routes (2)");
    EXPECT_EQ(Columns().GetItemColumnText(Row(MetaItem::RouteList(&p.routes))->child(0), 0), QStringLiteral("R2"));
    // The one entry is still that of the click: restoring the selection after the rebuild must not
    // look like a choice by the user.
    EXPECT_EQ(recorder.selections.size(), 1u);

    // Deleting the selected route moves the selection to a row that still
    // exists, and the document hears of it.
    recorder.selections.clear();
    // Index 1 is R1 here, because the reordering above moved it behind R2.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::RouteList(&p.routes), IndexSet::FromIndex(1), false));
    Pump();
    ASSERT_EQ(recorder.selections.size(), 1u);
    EXPECT_EQ(recorder.selections[0].sender, view.get());
    // Which row takes over is left open. What counts is that the document is told of the very row
    // that is now current.
    EXPECT_EQ(recorder.selections[0].item, CProjectView::GetMetaItem(Tree().currentItem()));
    EXPECT_NE(recorder.selections[0].item, MetaItem::OfRoute(route1));

    // During a bulk update the view takes no input.
    doc->UpdateAllViews(nullptr, HintCode::BeginBulkUpdate, nullptr);
    EXPECT_FALSE(view->isEnabled());
    doc->UpdateAllViews(nullptr, HintCode::EndBulkUpdate, nullptr);
    EXPECT_TRUE(view->isEnabled());

    // The recorder is a local object, so the document has to let go of it before the test returns.
    doc->RemoveView(&recorder);
}

TEST_F(ProjectViewTest, ColumnLayoutSurvivesARestart)
{
    // Ids and widths go in pairs by position: column 23 is 80 pixels wide and column 1 is 60. The
    // ids are out of order so that a restart which sorted them would be noticed.
    view->SetHeaderColumns({0, 23, 3, 1}, {150, 80, 90, 60});
    Stop();
    Start();
    // The new run begins with an empty project, so the tour has to be loaded again before cells
    // can be compared.
    LoadTour();
    EXPECT_EQ(view->GetColumnIds(), (std::vector<std::uint32_t>{0, 23, 3, 1}));
    EXPECT_EQ(Widths(), (std::vector<int>{150, 80, 90, 60}));
    EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"Name", L"Avr.Heart Rate[BPM]", L"Total[km]", L"Comment"}));
    EXPECT_EQ(Cells(MetaItem::OfTrack(T(0))), (std::vector<std::wstring>{L"T1", L"114", L"6.000", L""}));
    // The ids are stored as one comma-separated text in display order. The next test writes the
    // same entry by hand to try unusable values.
    EXPECT_EQ(ProfileGetString(*profile, ProjectViewSection, L"HeaderIdxV2", L""), L"0,23,3,1");
}

TEST_F(ProjectViewTest, UnusableStoredLayoutsFallBack)
{
    struct Case {
        const char* what;
        // The number of columns that the two texts below should describe. The second case gives 3
        // here but only two ids, which discards the whole layout.
        int len;
        const wchar_t* pos;
        const wchar_t* idx;
        std::vector<std::wstring> titles;
        bool fitted; // fitted to the contents (the default layout)
    };
    // Ids run from 0 to 25, so 30 is outside the table. That case is not discarded: the column
    // becomes a second Name, and the three stored widths are used as they are.
    const std::vector<Case> cases = {
        {"first id is not Name", 3, L"120,80,95", L"5,0,1",
         {L"Name", L"Wpts.", L"Total[km]", L"Total Ascent[m]", L"Total Time"}, true},
        {"too few ids", 3, L"120,80,95", L"0,5", {L"Name", L"Wpts.", L"Total[km]", L"Total Ascent[m]", L"Total Time"},
         true},
        {"an id beyond the table is Name", 3, L"120,80,95", L"0,30,4", {L"Name", L"Name", L"Total Time"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The running program is ended first, so that nothing it stores on closing can replace the
        // entries written below. The next Start then reads them.
        Stop();
        {
            Profile writer;
            ASSERT_TRUE(writer.UseIniFile(iniPath));
            ProfileWriteInt(writer, ProjectViewSection, L"HeaderLen", c.len);
            ProfileWriteString(writer, ProjectViewSection, L"HeaderPos", c.pos);
            ProfileWriteString(writer, ProjectViewSection, L"HeaderIdxV2", c.idx);
            // The entries have to be in the file before Start opens it again. The block also ends
            // the writer's life before the new run begins.
            writer.Flush();
        }
        Start();
        LoadTour();
        EXPECT_EQ(Titles(), c.titles);
        const std::vector<int> widths = Widths();
        if (c.fitted) {
            // "Wpts." and its small counts need less than the default 100 pixels.
            EXPECT_LT(widths[1], 100);
            // A fitted column may be narrow, but its title must still fit, even when the cells
            // below need less room.
            for (int col = 0; col < Columns().HeaderItemCount(); ++col)
                EXPECT_GE(widths[static_cast<std::size_t>(col)], Columns().HeaderTextWidth(col));
        } else {
            EXPECT_EQ(widths, (std::vector<int>{120, 80, 95}));
        }
    }
}

TEST_F(ProjectViewTest, SegmentRowsFollowTheHideOption)
{
    LoadTour();
    ASSERT_TRUE(view->IsSegmentsHidden());
    // The two pointers are used to the end of the test, which holds only because track rows
    // outlive both the option and a change of the track.
    QTreeWidgetItem* t1 = Row(MetaItem::OfTrack(T(0)));
    QTreeWidgetItem* t2 = Row(MetaItem::OfTrack(T(1)));
    EXPECT_EQ(t1->childCount(), 0);
    EXPECT_EQ(t2->childCount(), 0);

    SetSegmentsHidden(false);
    ASSERT_EQ(t2->childCount(), 2);
    ASSERT_EQ(t1->childCount(), 1);
    // The two segments of T2 show 1.000 each although the track shows 3.000: the leg between them
    // belongs to the track and to neither segment.
    EXPECT_EQ(Cells(MetaItem::TrackSegment((*T(1))[0], T(1))),
              (std::vector<std::wstring>{L"Segment", L"2", L"1.000", L"", L""}));
    EXPECT_EQ(Cells(MetaItem::TrackSegment((*T(0))[0], T(0))),
              (std::vector<std::wstring>{L"Segment", L"4", L"6.000", L"60", L"00:25:00.0"}));

    // A changed track holds new segment objects: their rows replace the old
    // ones, and the selection stays on a row that exists.
    const MetaItem oldSegment = MetaItem::TrackSegment((*T(0))[0], T(0));
    // The segment is selected on purpose, so that the edit below takes away the row that is
    // current.
    doc->SelectItem(oldSegment, nullptr);
    ASSERT_EQ(CProjectView::GetMetaItem(Tree().currentItem()), oldSegment);
    // A separate list serves as the source: its element 0 takes the place of element 0 in the
    // project's track list.
    SmartArray<Track> edited;
    edited.Append(std::make_unique<Track>(MakeWayTrack({{{0.0, T0}, {3000.0, T0 + 600}}, {{4000.0}, {5000.0}}})));
    edited[0]->name = L"T1b";
    ASSERT_TRUE(doc->SetItem(MetaItem::TrackList(&Project().tracks), 0, MetaItem::TrackList(&edited), 0));
    Pump();
    // The track row is still the same object; only its children are exchanged, from one segment
    // row to two.
    EXPECT_EQ(Row(MetaItem::OfTrack(T(0))), t1);
    ASSERT_EQ(t1->childCount(), 2);
    EXPECT_EQ(CProjectView::GetMetaItem(t1->child(0)), MetaItem::TrackSegment((*T(0))[0], T(0)));
    EXPECT_EQ(CProjectView::GetMetaItem(t1->child(1)), MetaItem::TrackSegment((*T(0))[1], T(0)));
    // The new first segment covers 3000 m in 600 s. Its points have no altitude, so the ascent is
    // blank.
    EXPECT_EQ(Cells(MetaItem::TrackSegment((*T(0))[0], T(0))),
              (std::vector<std::wstring>{L"Segment", L"2", L"3.000", L"", L"00:10:00.0"}));
    EXPECT_EQ(Cell(MetaItem::OfTrack(T(0)), 0), L"T1b");
    const MetaItem& selected = CProjectView::GetMetaItem(Tree().currentItem());
    EXPECT_TRUE(selected == MetaItem::TrackSegment((*T(0))[0], T(0)) ||
                selected == MetaItem::TrackSegment((*T(0))[1], T(0)) || selected == MetaItem::OfTrack(T(0)));

    // A segment's box is its track's.
    view->ToggleVisibility(t2->child(1));
    Pump();
    // Visibility is kept for the track and not for a segment. Toggling the second segment
    // therefore hides the whole track and empties the box of the first segment too.
    EXPECT_EQ(T(1)->visible, 0);
    EXPECT_EQ(CProjectView::GetCheckState(t2->child(0)), 1);
    EXPECT_EQ(CProjectView::GetCheckState(t2), 1);

    SetSegmentsHidden(true);
    EXPECT_EQ(t1->childCount(), 0);
    EXPECT_EQ(t2->childCount(), 0);
    EXPECT_EQ(Row(MetaItem::OfTrack(T(0))), t1);
}

TEST_F(ProjectViewTest, RendersTheTour)
{
    LoadTour();
    SetSegmentsHidden(false);
    // R2 is hidden so that the picture contains an empty box and mixed ones beside the ticked
    // ones.
    view->ToggleVisibility(Row(MetaItem::OfRoute(R(1))));
    doc->SelectItem(MetaItem::OfTrack(T(0)), nullptr);
    view->SetHeaderColumns({0, 1, 2, 3, 4, 5, 9, 10, 23, 24, 25}, {});
    Pump();
    // Widths are fitted to the texts in the rows, so the rows have to be filled first.
    view->AutoSizeAllColumns();
    Pump();
    const QImage image = view->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is stored for looking at. Its content is not compared here, only that it exists
    // and can be saved.
    EXPECT_TRUE(kvtest::SavePicture(image, "ProjectView"));
}

} // namespace

TEST_F(ProjectViewTest, LongWaysShowTheirStatisticsWhenTheWorkerHasSummedThem)
{
    // T1 (4 points) and R1 (3 points) go to the worker, the rest is summed at once.
    view->SetBackgroundSummaryFrom(3);
    QSignalSpy arrived(view.get(), &CProjectView::StatisticsArrived);
    LoadTour();
    ProjectContent& p = Project();
    // Filled without the event loop: nothing the worker sends can have been taken yet.
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    // This fills the rows directly. Pump would also deliver results from the worker, and the blank
    // cells checked below might already be filled.
    view->ProcessPendingUpdates();
    EXPECT_TRUE(view->IsAwaitingStatistics());
    EXPECT_EQ(Cells(MetaItem::OfTrack(T(0))), (std::vector<std::wstring>{L"T1", L"4", L"", L"", L""}));
    // The point count is known at once, but the sums of a list stay blank while one of its tracks
    // is outstanding, so that no partial total is shown.
    EXPECT_EQ(Cells(MetaItem::TrackList(&p.tracks)), (std::vector<std::wstring>{L"Tracks (2)", L"8", L"", L"", L""}));
    // With 2 points R2 is below the limit of 3, so its length is there without waiting.
    EXPECT_EQ(Cells(MetaItem::OfRoute(R(1))), (std::vector<std::wstring>{L"R2", L"2", L"5.000", L"", L""}));

    // An edit while the worker sums the old points: the standing point at the
    // end of T1 goes. The summary of the four points must not be shown.
    ASSERT_TRUE(doc->DeleteItem(MetaItem::TrackSegment((*T(0))[0], T(0)), IndexSet::FromIndex(3), false));
    // Results may arrive in more than one signal, so the state is asked again after each. A wait
    // that times out fails the test instead of letting it hang.
    while (view->IsAwaitingStatistics())
        ASSERT_TRUE(arrived.wait());
    EXPECT_EQ(Cells(MetaItem::OfTrack(T(0))), (std::vector<std::wstring>{L"T1", L"3", L"6.000", L"60", L"00:20:00.0"}));
    EXPECT_EQ(Cells(MetaItem::TrackList(&p.tracks)),
              (std::vector<std::wstring>{L"Tracks (2)", L"7", L"9.000", L"60", L"00:20:00.0"}));
    EXPECT_EQ(Cells(MetaItem::OfRoute(R(0))), (std::vector<std::wstring>{L"R1", L"3", L"10.000", L"50", L""}));
    EXPECT_EQ(Cells(MetaItem::RouteList(&p.routes)),
              (std::vector<std::wstring>{L"Routes (2)", L"5", L"15.000", L"50", L""}));
}

TEST_F(ProjectViewTest, AWayOfManyCopyStepsShowsTheFiguresOfTheWholeWay)
{
    // 70,001 points: the worker gets them in three steps of the copy. Times
    // with a stop in the middle, and sensor values, so that every sum counts.
    auto track = std::make_unique<Track>();
    auto segment = std::make_unique<TrkSeg>();
    for (int i = 0; i <= 70'000; ++i) {
        // The first half advances 3 m each second up to 105,000 m. After that, points whose index
        // is a multiple of 7 lie at 105,000 m again: index 35,001 is at 105,003 m and index 35,007
        // back at 105,000 m.
        const double metres = i < 35'000 ? 3.0 * i : 105'000.0 + 3.0 * (i - 35'000) * (i % 7 == 0 ? 0.0 : 1.0);
        // Altitude, heart rate, cadence and power repeat after 50, 40, 90 and 300 points, so a
        // lost or doubled stretch of the copy is likely to shift a figure. The casts are needed
        // because braces do not accept a narrowing from int.
        segment->Append(MakeWayPoint({metres, T0 + i, 200.0 + i % 50, static_cast<std::int16_t>(100 + i % 40),
                                      static_cast<std::int16_t>(i % 90), static_cast<std::int16_t>(i % 300)}));
    }
    track->Append(std::move(segment));
    track->name = L"Long";
    Project().tracks.Append(std::move(track));
    const MetaItem item = MetaItem::OfTrack(T(0));
    view->SetHeaderColumns({0, 1, 2, 3, 4, 5, 9, 10, 23, 24, 25}, {});

    // Summed at once on this thread: the figures to be shown.
    view->SetBackgroundSummaryFrom(0);
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    view->ProcessPendingUpdates();
    // A limit of 0 keeps the worker out of it. If something were still outstanding here, the
    // reference figures would be blank and the comparison at the end worth nothing.
    ASSERT_FALSE(view->IsAwaitingStatistics());
    const std::vector<std::wstring> whole = Cells(item);

    // The same track is summed again, now by the worker, since 70,001 points are far above the
    // limit of 3.
    view->SetBackgroundSummaryFrom(3);
    QSignalSpy arrived(view.get(), &CProjectView::StatisticsArrived);
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    view->ProcessPendingUpdates();
    EXPECT_TRUE(view->IsAwaitingStatistics());
    while (view->IsAwaitingStatistics())
        ASSERT_TRUE(arrived.wait());
    // Expected values are not written out: the result of the worker must give the same texts as
    // the sum made in one go on this thread.
    EXPECT_EQ(Cells(item), whole);
}
