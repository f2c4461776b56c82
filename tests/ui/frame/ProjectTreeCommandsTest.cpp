// The project tree's commands driven as the user does: their enabling rules,
// what each does to the project with undo and redo, Paste beside or into the
// selected row, the column sort by a header click, the CSV copy read back by
// a spreadsheet reader, the context menu and Arrange Fields kept over a restart.
#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/doc/AppDoc.h"
#include "controls/qt/ColumnTreeView.h"
#include "controls/qt/DlgHdrSetup.h"
#include "support/geo/model/WayFixtures.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/ProjectView.h"
#include "RecordingAppDoc.h"
#include "ProgramRun.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace waytest;

// Drives a CProjectView that stands alone over a document, with no main window round it. The tests
// fill the project, select a row, ask the view whether a command is enabled or run it, and then
// compare a short text of the project and the number of undo steps with what they expect. Commands
// go in through the view, while undo and redo go through the document, so both ends share the one
// project. Helpers that take an index read the project at the time of the call, and events are
// pumped after a change so that the tree has caught up before it is searched.
class ProjectTreeCommandsTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        // StartDocument asserts inside itself, which would return just from that method. The
        // wrapper ends Start as well, so the lines below do not reach for a document that was not
        // made.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        doc->GetSettingsForUpdate().Method = static_cast<int>(Sphere);
        view = std::make_unique<CProjectView>(*doc, *profile);
        view->resize(900, 380);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        doc->OnNewDocument();
        Pump();
    }
    void Stop() override
    {
        // The view was built over the document and the profile, and ProgramRun::Stop destroys
        // both, so the view has to go first. The base flushes the profile after that, which also
        // writes out what the view has put there up to its end. A second Stop, as in TearDown
        // after a test's own, finds null pointers and does nothing.
        view.reset();
        ProgramRun::Stop();
    }
    // Transfers to the device are recorded, not run.
    std::unique_ptr<CAppDoc> MakeDocument(Profile& runProfile, QtDocUi& runUi) override
    {
        return std::make_unique<uitest::RecordingAppDoc>(runProfile, runUi);
    }
    // The unchecked cast holds because MakeDocument above builds a RecordingAppDoc. If that
    // override returns another type, this has to change with it.
    uitest::RecordingAppDoc& Recorder() { return static_cast<uitest::RecordingAppDoc&>(*doc); }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        // The list is not cleared between steps, so a check that it is empty covers the whole test
        // up to that point, with Start included.
        messages.push_back(request.text);
        return MessageResult::Ok;
    }
    static void Pump() { QCoreApplication::processEvents(); }

    // Three routes: R1 10 km untimed, R2 5 km in 1 h, R3 20 km in 2 h; two
    // tracks: T1 with two segments, T2 with one.
    void LoadTour()
    {
        // The elements go straight into the project, past the command processor, so no command
        // tells the views about them. UpdateAllViews at the end does that, and the pump lets the
        // tree settle before a test looks for a row.
        ProjectContent& p = doc->GetProject();
        p.name = L"Tour";
        AddWayPoints(p.waypoints, {{0.0}, {100.0}});
        auto route = [&](const wchar_t* name, Route way) {
            auto r = std::make_unique<Route>(std::move(way));
            r->name = name;
            p.routes.Append(std::move(r));
        };
        // The lengths are out of name order, so that a sort by length can be told from the loaded
        // order. R1 has no times on its points, which gives the time sort a route without a
        // duration.
        route(L"R1", MakeWay({{0.0}, {10000.0}}));
        route(L"R2", MakeWay({{0.0, T0}, {5000.0, T0 + 3600}}));
        route(L"R3", MakeWay({{0.0, T0}, {20000.0, T0 + 7200}}));
        auto t1 = std::make_unique<Track>(MakeWayTrack({{{0.0}, {1000.0}}, {{2000.0}, {3000.0}}}));
        t1->name = L"T1";
        auto t2 = std::make_unique<Track>(MakeWayTrack({{{0.0}, {500.0}}}));
        t2->name = L"T2";
        p.tracks.Append(std::move(t1));
        p.tracks.Append(std::move(t2));
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        Pump();
    }

    // Fetched anew at each call, since a restart replaces the document and the project with it.
    ProjectContent& Project() { return doc->GetProject(); }
    MetaItem RouteList() { return MetaItem::RouteList(&Project().routes); }
    MetaItem TrackList() { return MetaItem::TrackList(&Project().tracks); }
    MetaItem Waypoints() { return MetaItem::WaypointList(&Project().waypoints); }
    // The index counts from zero while the names count from one: R(0) is the route named R1. The
    // item is made from the route that stands at that place now, so after a move the same call
    // gives another route.
    MetaItem R(int i) { return MetaItem::OfRoute(Project().routes[static_cast<std::size_t>(i)]); }
    MetaItem T(int i) { return MetaItem::OfTrack(Project().tracks[static_cast<std::size_t>(i)]); }
    MetaItem S(int t, int s)
    {
        // A segment's item carries its track too, as the segment alone does not say where it
        // belongs.
        Track* track = Project().tracks[static_cast<std::size_t>(t)];
        return MetaItem::TrackSegment((*track)[static_cast<std::size_t>(s)], track);
    }

    void Select(const MetaItem& item)
    {
        // A row that is not found fails the test but returns just from this helper. The test then
        // runs on with the former row still selected, so later failures may follow from the first
        // one.
        QTreeWidgetItem* row = view->FindItem(item);
        ASSERT_NE(row, nullptr);
        view->GetTreeCtrl().setCurrentItem(row);
    }
    bool Enabled(unsigned id)
    {
        DocCommandState state;
        // False has two sources here: the view does not know the command, or it knows it and has
        // it disabled. The table tests do not tell them apart.
        return view->OnUpdateCmdUI(id, state) && state.enabled;
    }
    void Run(unsigned id)
    {
        // Asserts that the view took the command, not that it was enabled; a test that cares about
        // that asks Enabled first.
        ASSERT_TRUE(view->OnCmdMsg(id));
        Pump();
    }

    // The project in short: "R1 R2 R3 | T1:2 T2:1", hidden elements in brackets.
    std::string Outline()
    {
        // Each wide character is narrowed to one char, so this suits plain ASCII names. A space
        // follows each route and precedes each track: with no routes left the text starts at the
        // bar, as in "| T1:2 T2:1 R1:1". The number after a track is its count of segments.
        auto name = [](const std::wstring& text, bool visible) {
            std::string out(text.begin(), text.end());
            return visible ? out : "[" + out + "]";
        };
        std::string out;
        for (Route* route : Project().routes)
            out += name(route->name, route->visible) + " ";
        out += "|";
        for (Track* track : Project().tracks)
            out += " " + name(track->name, track->visible) + ":" + std::to_string(track->size());
        if (!Project().waypoints.visible)
            out += " [W]";
        return out;
    }
    std::string RouteNames()
    {
        // Leaves visibility out and ends with a space after the last name, which the expected
        // strings have to repeat: "R1 R2 R3 ".
        std::string out;
        for (Route* route : Project().routes)
            out += std::string(route->name.begin(), route->name.end()) + " ";
        return out;
    }
    // A click on the header column at the display position.
    void ClickHeader(int position)
    {
        QHeaderView& header = view->GetColumnTree().GetHeaderCtrl();
        // The middle of the section keeps the click away from the edges, where a header takes it
        // for resizing. Both header calls take Qt's logical section index, which equals the
        // display position as long as no section has been moved.
        const QPoint at(header.sectionViewportPosition(position) + header.sectionSize(position) / 2,
                        header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, at);
        Pump();
    }
    std::size_t UndoCount()
    {
        std::vector<Cmd*> cmds;
        // The list itself is not needed here, just the count returned. Tests compare it before and
        // after a step rather than with a fixed number.
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }

    std::unique_ptr<CProjectView> view;
    std::vector<std::wstring> messages;
};

TEST_F(ProjectTreeCommandsTest, EnablingFollowsTheSelectedRow)
{
    LoadTour();
    using namespace CmdId;
    struct Case {
        // A row code, not a name: the digit is the index from zero, so "R0" is the route R1 and
        // "T1" the track T2. "S" is the second segment of the first track, and "W" the waypoint
        // list.
        const char* row;
        unsigned id;
        bool enabled;
    } cases[] = {
        {"R0", ProjectMoveUp, false},          {"R1", ProjectMoveUp, true},
        {"R2", ProjectMoveDown, false},        {"R0", ProjectMoveDown, true},
        {"T0", ProjectMergeWithPrevious, false}, {"T1", ProjectMergeWithPrevious, true},
        {"Routes", ProjectMergeAll, true},     {"T0", ProjectMergeAll, true},
        {"T1", ProjectMergeAll, false},        {"T0", ProjectMergeTrackSegments, true},
        {"W", EditDelete, false},              {"S", EditDelete, true},
        {"Tracks", EditCopy, false},           {"Project", ProjectShowExclusively, true},
        {"W", ProjectConvertToRoute, true},    {"Routes", ProjectConvertToRoute, false},
        {"Tracks", ProjectCopyToRoute, true},  {"R0", ProjectConvertToTrack, true},
        {"T0", ProjectCopyToTrack, false},     {"S", ProjectInvert, true},
        {"Project", EditCopyCsv, true},        {"Project", ViewArrangeFields, true},
        {"R0", EditInsert, true},              {"R0", ProjectStraighten, true},
        {"Project", EditInsert, false},        {"S", EditInsert, true},
        {"Project", EditProperties, true},     {"T0", EditProperties, true},
        {"S", EditProperties, false},          {"Routes", EditProperties, false},
        {"W", EditProperties, false},
        {"S", ProjectStraighten, false},       {"Routes", ProjectSimplify, false},
        {"T0", ProjectSplit, true},
        {"R0", EditPaste, false}, // nothing on the clipboard
        // The tour tools: renaming on any row with points, milestones on a
        // route or track, the course wizard and time planner on a way.
        {"Project", ProjectPointRenaming, true}, {"W", ProjectPointRenaming, true},
        {"S", ProjectPointRenaming, true},       {"Routes", ProjectCreateMilestones, false},
        {"R0", ProjectCreateMilestones, true},   {"T0", ProjectCreateMilestones, true},
        {"S", ProjectCreateMilestones, false},   {"W", ProjectCourseWizard, false},
        {"S", ProjectCourseWizard, true},        {"R1", ProjectCourseWizard, true},
        {"Tracks", ProjectTimePlanner, false},   {"S", ProjectTimePlanner, true},
        {"T1", ProjectTimePlanner, true},        {"Project", ProjectTimePlanner, false},
        // The device: a route, or a track; a segment is not sent from the tree.
        {"R1", DeviceSendRoute, true},           {"Routes", DeviceSendRoute, false},
        {"T0", DeviceSendRoute, false},          {"T1", DeviceSendTrack, true},
        {"S", DeviceSendTrack, false},           {"Tracks", DeviceSendTrack, false},
        {"R0", DeviceSendTrack, false},
    };
    // Segments have rows of their own while ConcatTrkSeg is off, and the "S" cases need such a
    // row. The setting is changed without a command, so the views are told by the hint that
    // follows.
    doc->GetSettingsForUpdate().ConcatTrkSeg = false;
    doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
    Pump();
    // The clipboard outlives a single test. Tracks or routes copied earlier could otherwise enable
    // Paste, which the table expects to be disabled on "R0".
    QGuiApplication::clipboard()->clear();
    for (const Case& c : cases) {
        const std::string row = c.row;
        // The full words have to be compared before the first letter. "Routes" also begins with R
        // and would otherwise be read as an index: 'o' - '0' is 63, far beyond the three routes.
        const MetaItem item = row == "W"        ? Waypoints()
                              : row == "Routes" ? RouteList()
                              : row == "Tracks" ? TrackList()
                              : row == "S"      ? S(0, 1)
                              : row == "Project" ? MetaItem::Project(&Project())
                              : row[0] == 'R'   ? R(row[1] - '0')
                                                : T(row[1] - '0');
        Select(item);
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.row << " " << c.id;
    }
    // Merge all segments needs them shown; Merge Track Segments does not.
    doc->GetSettingsForUpdate().ConcatTrkSeg = true;
    doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
    Pump();
    Select(T(0));
    // The table expects both commands enabled on this same row with its two segments. The setting
    // is all that has changed, so the difference between the two answers comes from it.
    EXPECT_FALSE(Enabled(ProjectMergeAll));
    EXPECT_TRUE(Enabled(ProjectMergeTrackSegments));
}

TEST_F(ProjectTreeCommandsTest, SendGivesTheSelectedWayThroughItsListRoutesAsTracks)
{
    LoadTour();
    struct Case {
        const char* what;
        // The items can be made once, up front, because sending leaves the project as it is; the
        // tables of commands that change it hold functions instead.
        MetaItem selected;
        unsigned id;
        MetaItem list;
        IndexSet::Index index;
        bool asOtherKind;
    };
    const Case cases[] = {
        {"the second route, as a track", R(1), CmdId::DeviceSendRoute, RouteList(), 1, true},
        {"the second track, as it is", T(1), CmdId::DeviceSendTrack, TrackList(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().sends.clear();
        Select(c.selected);
        Run(c.id);
        // Has to stop the test on a mismatch, as the lines below read the first record. The list
        // was cleared for this case, so a single entry belongs to the command just run.
        ASSERT_EQ(Recorder().sends.size(), 1u);
        EXPECT_TRUE(Recorder().sends[0].list == c.list);
        EXPECT_EQ(Recorder().sends[0].children, std::vector<IndexSet::Index>{c.index});
        EXPECT_EQ(Recorder().sends[0].asOtherKind, c.asOtherKind);
    }
    // A typed shortcut on a row the command does not take sends nothing.
    Recorder().sends.clear();
    Select(Waypoints());
    // Called directly and not through Run, which would assert that the view took the command.
    // Whatever it answers here, what counts is that nothing was recorded.
    view->OnCmdMsg(CmdId::DeviceSendRoute);
    view->OnCmdMsg(CmdId::DeviceSendTrack);
    EXPECT_TRUE(Recorder().sends.empty());
}

TEST_F(ProjectTreeCommandsTest, CommandsChangeTheProjectAsOneUndoStep)
{
    LoadTour();
    using namespace CmdId;
    struct Case {
        const char* name;
        // A function, so that the item is looked up when its case runs, after the undo and redo of
        // the cases before it.
        std::function<MetaItem()> row;
        unsigned id;
        std::string after;
        // Looked up after the command, hence with the new index. Moving R3 up from index 2 gives
        // R1 R3 R2, and R(1) is then R3 itself: the selection has followed the moved route.
        std::function<MetaItem()> selected; // the row selected afterwards; null: not checked
    } cases[] = {
        {"delete", [&] { return R(1); }, EditDelete, "R1 R3 | T1:2 T2:1", nullptr},
        {"cut", [&] { return T(0); }, EditCut, "R1 R2 R3 | T2:1", nullptr},
        {"move up", [&] { return R(2); }, ProjectMoveUp, "R1 R3 R2 | T1:2 T2:1", [&] { return R(1); }},
        {"move down", [&] { return R(0); }, ProjectMoveDown, "R2 R1 R3 | T1:2 T2:1", [&] { return R(1); }},
        {"merge previous", [&] { return T(1); }, ProjectMergeWithPrevious, "R1 R2 R3 | T1:3", [&] { return T(0); }},
        {"merge all routes", [&] { return RouteList(); }, ProjectMergeAll, "R1 | T1:2 T2:1", nullptr},
        {"merge segments", [&] { return T(0); }, ProjectMergeTrackSegments, "R1 R2 R3 | T1:1 T2:1", nullptr},
        {"to route", [&] { return T(1); }, ProjectConvertToRoute, "R1 R2 R3 T2 | T1:2", nullptr},
        {"copy to route", [&] { return T(1); }, ProjectCopyToRoute, "R1 R2 R3 T2 | T1:2 T2:1", nullptr},
        {"to track", [&] { return RouteList(); }, ProjectConvertToTrack, "| T1:2 T2:1 R1:1 R2:1 R3:1", nullptr},
        {"show exclusively", [&] { return Waypoints(); }, ProjectShowExclusively,
         "[R1] [R2] [R3] | [T1]:2 [T2]:1", nullptr},
        {"show one", [&] { return R(1); }, ProjectShowExclusively, "[R1] R2 [R3] | [T1]:2 [T2]:1 [W]", nullptr},
    };
    const std::string before = Outline();
    for (const Case& c : cases) {
        Select(c.row());
        // Taken anew for each case. The last undo of a case brings the project back to the loaded
        // state, so the expected texts do not build on one another and cases can be added in any
        // place.
        const std::size_t undos = UndoCount();
        Run(c.id);
        EXPECT_EQ(Outline(), c.after) << c.name;
        EXPECT_EQ(UndoCount(), undos + 1) << c.name;
        if (c.selected) {
            EXPECT_TRUE(view->GetSelectedMetaItem().IsEqual(c.selected())) << c.name;
        }
        doc->OnEditUndo();
        Pump();
        EXPECT_EQ(Outline(), before) << c.name << " undone";
        // Redo has to give the same outline as the first run. The undo after it is there for the
        // next case, which starts from the loaded project.
        doc->OnEditRedo();
        Pump();
        EXPECT_EQ(Outline(), c.after) << c.name << " redone";
        doc->OnEditUndo();
        Pump();
    }
    // Invert reverses the points and keeps the row selected.
    const double first = Project().routes[2]->operator[](0)->lat;
    // Checked apart from the table because Outline shows names, visibility and segment counts but
    // no points, so a reversed route would look unchanged there.
    Select(R(2));
    Run(ProjectInvert);
    EXPECT_NE(Project().routes[2]->operator[](0)->lat, first);
    EXPECT_TRUE(view->GetSelectedMetaItem().IsEqual(R(2)));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectTreeCommandsTest, StraightenFromTheTreeIsOneUndoStep)
{
    LoadTour();
    // The first route ends on a repeated point.
    Route& route = *Project().routes[0];
    // A copy of the second point makes three points at 0, 10 and 10 km. Straighten drops the
    // repeated one and leaves two. The reference to the route is used again after the command and
    // after the undo, so the test relies on the Route object staying in place while its points
    // change.
    route.Append(new Waypoint(*route[1]));
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    Pump();
    Select(R(0));
    const std::size_t steps = UndoCount();
    Run(CmdId::ProjectStraighten);
    EXPECT_EQ(route.size(), 2u);
    EXPECT_EQ(UndoCount(), steps + 1);
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(route.size(), 3u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectTreeCommandsTest, PasteGoesBesideTheSelectedItemOrAtTheEnd)
{
    LoadTour();
    Select(T(1));
    Run(CmdId::EditCopy);
    // The track format is there: a track or the track list takes it, a route does not.
    Select(R(0));
    EXPECT_FALSE(Enabled(CmdId::EditPaste));
    Select(T(0));
    ASSERT_TRUE(Enabled(CmdId::EditPaste));
    // The copy of T2 lands in front of the selected T1. The clipboard is not touched by the undo
    // below, so the same copy serves for the track list, where it goes to the end.
    Run(CmdId::EditPaste);
    EXPECT_EQ(Outline(), "R1 R2 R3 | T2:1 T1:2 T2:1");
    doc->OnEditUndo();
    Pump();
    Select(TrackList());
    ASSERT_TRUE(Enabled(CmdId::EditPaste));
    Run(CmdId::EditPaste);
    EXPECT_EQ(Outline(), "R1 R2 R3 | T1:2 T2:1 T2:1");

    // Routes go beside a route.
    Select(R(2));
    // Replaces the track on the clipboard. From here just the route names are compared, as the
    // track pasted last is still in the project.
    Run(CmdId::EditCopy);
    Select(R(0));
    Run(CmdId::EditPaste);
    EXPECT_EQ(RouteNames(), "R3 R1 R2 R3 ");
}

TEST_F(ProjectTreeCommandsTest, HeaderClickSortsRoutesAndOneUndoRestores)
{
    LoadTour();
    // Name, Wpts., Total[km], Total Ascent[m], Total Time.
    ASSERT_EQ(view->GetColumnIds(), (std::vector<std::uint32_t>{0, 2, 3, 9, 4}));
    Select(RouteList());
    struct Case {
        // An index into the columns shown, not a column id: position 2 is id 3, Total[km], and
        // position 4 is id 4, Total Time.
        int position;
        std::string order;
    } clicks[] = {
        {2, "R2 R1 R3 "}, // Total[km] ascending
        {2, "R3 R1 R2 "}, // and descending
        {4, "R1 R2 R3 "}, // Total Time ascending: the untimed route first
        {4, "R3 R2 R1 "}, // descending: the untimed route last
    };
    // The clicks build on each other, so their order matters: a second click on the same column
    // turns the direction, and a new column starts ascending. The route list has to stay selected
    // throughout, since the loop does not select it again.
    for (const Case& c : clicks) {
        const std::size_t undos = UndoCount();
        ClickHeader(c.position);
        EXPECT_EQ(RouteNames(), c.order) << c.position;
        EXPECT_EQ(UndoCount(), undos + 1);
    }
    // Takes back just the last click, from R3 R2 R1 to the R1 R2 R3 that the third click had left.
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(RouteNames(), "R1 R2 R3 ");

    // A new project starts over: the first click on Name sorts descending.
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    Pump();
    Select(RouteList());
    // The routes are the same three as before; the full update alone makes the view forget the
    // sort by time. Name then counts as already ascending, so this click turns it round.
    ClickHeader(0);
    EXPECT_EQ(RouteNames(), "R3 R2 R1 ");
    EXPECT_TRUE(messages.empty());

    // Any other row: the message and nothing else.
    Select(T(0));
    const std::size_t undos = UndoCount();
    ClickHeader(2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Sort cannot be applied to the current item.\nSelect the parent item 'Routes' or "
                           L"'Tracks' before sort.");
    EXPECT_EQ(UndoCount(), undos);
    // A list of one track sorts nothing.
    Select(T(1));
    Run(CmdId::EditDelete);
    Select(TrackList());
    // Counted after the delete, which is an undo step of its own.
    const std::size_t afterDelete = UndoCount();
    ClickHeader(2);
    EXPECT_EQ(UndoCount(), afterDelete);
}

TEST_F(ProjectTreeCommandsTest, CsvCopyIsReadBackCellForCell)
{
    LoadTour();
    // Holds both characters that force quoting, the quote and the tab used as separator. The cell
    // is enclosed in quotes and its own quotes are doubled. The "a;b" below needs none of this
    // while the separator is a tab.
    Project().routes[0]->name = L"Say \"hi\"\tthere";
    Project().routes[1]->comment = L"a;b";
    ASSERT_TRUE(doc->DeleteItem(TrackList(), IndexSet{0, 1}, false));
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    Pump();
    view->SetHeaderColumns({0, 1, 2, 3}, {});
    // The setting holds two characters, a backslash and a t, and the view turns them into a real
    // tab, as the expected text shows.
    ASSERT_EQ(doc->GetSettings().CopyCsvSeparator, L"\\t");
    // A separator follows the last cell of a line too, while the line break stands just between
    // lines. The list rows carry sums: 2 + 2 + 2 points and 10 + 5 + 20 = 35 km.
    const std::wstring expected = L"Name\tComment\tWpts.\tTotal[km]\t\r\n"
                                  L"Waypoints\t\t2\t\t\r\n"
                                  L"Routes (3)\t\t6\t35.000\t\r\n"
                                  L"\"Say \"\"hi\"\"\tthere\"\t\t2\t10.000\t\r\n"
                                  L"R2\ta;b\t2\t5.000\t\r\n"
                                  L"R3\t\t2\t20.000\t\r\n"
                                  L"Tracks (0)\t\t0\t0.000\t";
    EXPECT_EQ(view->ComposeCsvText(L'.'), expected);

    // The command takes its decimal sign from the default locale, so a locale with a point is set
    // to match the text composed above. The default applies to the whole process and is put back
    // right after the command.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Select(R(1));
    Run(CmdId::EditCopyCsv);
    QLocale::setDefault(QLocale::system());
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdWString(), expected);

    // A spreadsheet reader sees every cell where it belongs.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Comes after the checks that need no outside program, so those have run even where the test
    // ends as skipped.
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QProcess reader;
    reader.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import csv,sys\n"
                                         "for row in csv.reader(sys.stdin, delimiter='\\t'):\n"
                                         "    print('|'.join(row))\n")});
    ASSERT_TRUE(reader.waitForStarted());
    reader.write(copied.toUtf8());
    // The reader goes on until its input ends; with the channel left open it would not finish.
    reader.closeWriteChannel();
    ASSERT_TRUE(reader.waitForFinished());
    // The bar at the end of each row is the empty fifth cell, which comes from the separator after
    // the last column.
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).toStdWString(),
              L"Name|Comment|Wpts.|Total[km]|\n"
              L"Waypoints||2||\n"
              L"Routes (3)||6|35.000|\n"
              L"Say \"hi\"\tthere||2|10.000|\n"
              L"R2|a;b|2|5.000|\n"
              L"R3||2|20.000|\n"
              L"Tracks (0)||0|0.000|\n");
}

TEST_F(ProjectTreeCommandsTest, CsvNumbersFollowTheUserLocale)
{
    // 12345 m shows as 12.345 km, written 12,345 in the German format. The name holds the
    // semicolon that serves as separator in this test, so it is the one cell in quotes.
    auto route = std::make_unique<Route>(MakeWay({{0.0}, {12345.0}}));
    route->name = L"R;1";
    Project().routes.Append(std::move(route));
    doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
    Pump();
    view->SetHeaderColumns({0, 3}, {});
    doc->GetSettingsForUpdate().CopyCsvSeparator = L";";
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run(CmdId::EditCopyCsv);
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(),
              L"Name;Total[km];\r\nWaypoints;;\r\nRoutes (1);12,345;\r\n\"R;1\";12,345;\r\nTracks (0);0,000;");
    // The program's own number format stays "C".
    EXPECT_EQ(view->GetColumnTree().GetItemColumnText(view->FindItem(R(0)), 1), QStringLiteral("12.345"));
}

TEST_F(ProjectTreeCommandsTest, ContextMenuHoldsArrangeFieldsEditAndProject)
{
    const Menu menu = view->BuildContextMenu();
    // Items 0 to 5 are read below, so a shorter menu has to end the test here.
    ASSERT_GT(menu.GetItemCount(), 5);
    EXPECT_EQ(menu.GetItem(0).id, CmdId::ViewArrangeFields);
    EXPECT_EQ(menu.GetItem(0).text, L"Arrange Fields");
    EXPECT_EQ(menu.GetItem(1).id, kMenuSeparatorId);
    ASSERT_TRUE(menu.GetItem(2).submenu);
    EXPECT_EQ(menu.GetItem(2).text, L"&Edit");
    EXPECT_EQ(menu.GetItem(3).id, kMenuSeparatorId);
    // The Edit popup carries the shortcut texts.
    bool cut = false;
    const Menu& edit = *menu.GetItem(2).submenu;
    for (int i = 0; i < edit.GetItemCount(); ++i)
        cut = cut || (edit.GetItem(i).id == CmdId::EditCut && edit.GetItem(i).text.find(L"\tCtrl+X") != std::wstring::npos);
    EXPECT_TRUE(cut);
    // Then the Project menu: its Convert popup first.
    ASSERT_TRUE(menu.GetItem(4).submenu);
    // Unlike Edit, the Project menu does not come as a popup of its own: its entries stand
    // directly in the context menu, starting here.
    EXPECT_EQ(menu.GetItem(4).text, L"Con&vert");
    EXPECT_EQ(menu.GetItem(5).id, CmdId::ProjectMoveUp);
}

TEST_F(ProjectTreeCommandsTest, ArrangeFieldsIsKeptOverARestart)
{
    LoadTour();
    // OK without a change keeps the widths as they are.
    view->SetHeaderColumns({0, 2, 3}, {140, 50, 70});
    {
        // Has to exist before the command runs, because the modal dialog keeps Run from returning
        // until it is closed. Done then tells that a dialog did appear.
        qttest::WhenModalShown ok([](QDialog* d) { d->accept(); }, qttest::WhenModalShown::Then::Reject);
        Run(CmdId::ViewArrangeFields);
        ASSERT_TRUE(ok.Done());
    }
    EXPECT_EQ(view->GetColumnIds(), (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(view->GetColumnTree().GetHeaderCtrl().sectionSize(0), 140);

    {
        qttest::WhenModalShown pick(
            [](QDialog* d) {
                auto* dialog = static_cast<CDlgHdrSetup*>(d);
                // The Name column, id 0, is shown but not listed: the dialog offers just the
                // columns that can be arranged.
                EXPECT_EQ(dialog->GetListedIds(), (std::vector<std::int32_t>{2, 3}));
                // Brings back the default set of five columns; accepting the dialog then applies
                // it to the view.
                dialog->GetDefaultButton()->click();
                dialog->accept();
            },
            qttest::WhenModalShown::Then::Reject);
        Run(CmdId::ViewArrangeFields);
        ASSERT_TRUE(pick.Done());
    }
    EXPECT_EQ(view->GetColumnIds(), (std::vector<std::uint32_t>{0, 2, 3, 9, 4}));
    EXPECT_EQ(view->GetColumnTree().GetItemColumnText(view->FindItem(R(2)), 2), QStringLiteral("20.000"));
    // Stop flushes the profile to the INI file and Start reads it with a new document and view.
    // The tour is gone after that, so just the columns are compared.
    Stop();
    Start();
    EXPECT_EQ(view->GetColumnIds(), (std::vector<std::uint32_t>{0, 2, 3, 9, 4}));
}

} // namespace

namespace {

// Types a new name into an item dialog and confirms or cancels it.
void Rename(QDialog* dialog, const QString& name, bool confirm)
{
    // The name is the dialog's one line edit.
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    QLineEdit* edit = edits.front();
    edit->setFocus(Qt::OtherFocusReason);
    // Selects the old name, so that the typed text replaces it instead of being added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    QTest::keyClick(dialog->focusWidget(), confirm ? Qt::Key_Return : Qt::Key_Escape);
}

} // namespace

// Properties and Insert on tree rows open the item dialogs; what is confirmed
// is one undo step, what is cancelled none.
TEST_F(ProjectTreeCommandsTest, PropertiesAndInsertOpenTheItemDialogs)
{
    LoadTour();
    const struct {
        const char* what;
        unsigned id;
        std::function<MetaItem()> row;
        const char* title;
        // Gives the text in which the change would show, read afresh at each call: the route
        // names, the outline or the project's own name.
        std::function<std::string()> result;
        const char* confirmed;
    } cases[] = {
        {"route properties", CmdId::EditProperties, [this] { return R(1); }, "Edit Route",
         [this] { return RouteNames(); }, "R1 Ridge R3 "},
        {"track properties", CmdId::EditProperties, [this] { return T(1); }, "Edit Track",
         [this] { return Outline(); }, "R1 R2 R3 | T1:2 Ridge:1"},
        {"project properties", CmdId::EditProperties, [this] { return MetaItem::Project(&Project()); }, "Edit Project",
         [this] { return std::string(Project().name.begin(), Project().name.end()); }, "Ridge"},
        {"new route", CmdId::EditInsert, [this] { return RouteList(); }, "New Route",
         [this] { return RouteNames(); }, "R1 R2 R3 Ridge "},
        {"new track", CmdId::EditInsert, [this] { return TrackList(); }, "New Track",
         [this] { return Outline(); }, "R1 R2 R3 | T1:2 T2:1 Ridge:1"},
    };
    for (const auto& c : cases) {
        const std::string before = c.result();
        const std::size_t steps = UndoCount();
        // Cancel comes first, so that the confirmed pass still starts from the untouched project.
        // After both passes there is one step more than before, and the single undo below takes it
        // back.
        for (const bool confirm : {false, true}) {
            Select(c.row());
            ASSERT_TRUE(Enabled(c.id)) << c.what;
            QString title;
            qttest::WhenModalShown when(
                [&](QDialog* dialog) {
                    // Read while the dialog is open, since it is closed by the time Run returns.
                    title = dialog->windowTitle();
                    Rename(dialog, QStringLiteral("Ridge"), confirm);
                },
                qttest::WhenModalShown::Then::Reject);
            Run(c.id);
            EXPECT_TRUE(when.Done()) << c.what;
            EXPECT_EQ(title.toStdString(), c.title) << c.what;
            EXPECT_EQ(c.result(), confirm ? c.confirmed : before) << c.what << " confirm " << confirm;
            EXPECT_EQ(UndoCount(), steps + (confirm ? 1u : 0u)) << c.what << " confirm " << confirm;
        }
        doc->OnEditUndo();
        Pump();
        EXPECT_EQ(c.result(), before) << c.what << " undone";
    }
    EXPECT_TRUE(messages.empty());
}
