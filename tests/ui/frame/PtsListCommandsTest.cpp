// The points list's commands driven as the user does: the selection it hands
// to the document (per segment of a track), cut, copy, delete and paste at the
// current row with their undo, Select All and Toggle Selection, the CSV copy,
// the header clicks that sort, jump to extremes and select missing values,
// the context menu and Arrange Fields kept over a restart.
#include "app/commands/CommandIds.h"
#include "app/commands/Menu.h"
#include "app/doc/AppDoc.h"
#include "controls/qt/DlgHdrSetup.h"
#include "controls/qt/UpDownListBox.h"
#include "support/geo/model/WayFixtures.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"
#include "RecordingAppDoc.h"
#include "ProgramRun.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace waytest;
using Rows = std::vector<int>;

// This is a column position, not a field id. The two agree here because the default layout begins
// with fields 0 to 5; from position 6 on they differ, as that one holds field 7. SetupColumns
// moves the positions.
constexpr int ElevationColumn = 5; // in the default layout

// Runs a real document and a shown CPtsView together. The tests fill the project, list one of its
// items, fire commands or mouse clicks at the view, and then read the result from the project, the
// selection, the undo history and the recorded message boxes.
class PtsListCommandsTest : public uitest::ProgramRun<> {
protected:
    // Also called by hand after Stop() to act as a program restart, so what it sets up must not
    // depend on an earlier run.
    void Start() override
    {
        // A fatal assertion only leaves the function it stands in. Without this wrapper a failed
        // document start would carry on to dereference doc and profile below.
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CPtsView>(*doc, *profile);
        view->resize(1000, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        doc->OnNewDocument();
        Pump();
    }
    void Stop() override
    {
        // The view was built on *doc and *profile, so it has to go before the base class ends the
        // run they belong to.
        view.reset();
        ProgramRun::Stop();
    }
    // Transfers to the device and opened links are recorded, not run.
    std::unique_ptr<CAppDoc> MakeDocument(Profile& runProfile, QtDocUi& runUi) override
    {
        return std::make_unique<uitest::RecordingAppDoc>(runProfile, runUi);
    }
    // The unchecked cast holds because MakeDocument creates a RecordingAppDoc and nothing else.
    uitest::RecordingAppDoc& Recorder() { return static_cast<uitest::RecordingAppDoc&>(*doc); }
    // Answers at once with the preset reply, so a command that asks does not block the test. The
    // texts pile up in messages over the whole test; clear it before counting the boxes of a
    // single command.
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        messages.push_back(request.text);
        return answer;
    }
    static void Pump() { QCoreApplication::processEvents(); }

    // Five waypoints A to E: elevations 100, none, 50, none, 300; symbols 5,
    // -1, 9, 5, 2; temperatures 20, 10, 30, none, 0; and a track of two
    // segments.
    void LoadProject()
    {
        // The project is filled directly and not through commands, so the undo history is still
        // empty afterwards and tests can count steps from zero. The price is that the views must
        // be told by hand at the end.
        ProjectContent& p = doc->GetProject();
        const double elevations[] = {100.0, NoValue, 50.0, NoValue, 300.0};
        const std::int16_t symbols[] = {5, -1, 9, 5, 2};
        const double temperatures[] = {20.0, 10.0, 30.0, NoValue, 0.0};
        // Latitudes run from 47.0 for A to 49.0 for E in steps of 0.5. Halves are exact in binary,
        // so a test may compare them with plain equality, such as 47.5 for B.
        for (int i = 0; i < 5; ++i) {
            auto w = std::make_unique<Waypoint>();
            w->name = std::wstring(1, static_cast<wchar_t>(L'A' + i));
            w->lat = 47.0 + i * 0.5;
            w->lon = 8.25;
            w->elevation = elevations[i];
            w->symbol = symbols[i];
            w->temperature = temperatures[i];
            p.waypoints.Append(std::move(w));
        }
        // The track's points take rows 0 to 4 when listed together: rows 0 and 1 are the first
        // segment, rows 2 to 4 the second.
        auto track = std::make_unique<Track>(MakeWayTrack({{{0.0}, {1000.0}}, {{2000.0}, {3000.0}, {4000.0}}}));
        track->name = L"T";
        p.tracks.Append(std::move(track));
        auto route = std::make_unique<Route>(MakeWay({{0.0}, {1000.0}}));
        route->name = L"R";
        p.routes.Append(std::move(route));
        doc->UpdateAllViews(nullptr, HintCode::All, nullptr);
        Pump();
    }

    ProjectContent& Project() { return doc->GetProject(); }
    MetaItem Waypoints() { return MetaItem::WaypointList(&Project().waypoints); }
    // The item is chosen through the document, not the view, so the view has to follow the
    // document's selection for a test to see the right rows.
    void List(const MetaItem& item)
    {
        doc->SelectItem(item, nullptr);
        Pump();
    }
    // Joins the waypoint names in project order, which lets one string show order, insertions and
    // removals at once. Characters are narrowed one by one, so it suits ASCII names only.
    std::string Names()
    {
        std::string out;
        for (Waypoint* w : Project().waypoints)
            out += std::string(w->name.begin(), w->name.end());
        return out;
    }
    // False has two causes: the view does not handle the command at all, or it handles it and
    // reports it disabled.
    bool Enabled(unsigned id)
    {
        DocCommandState state;
        return view->OnUpdateCmdUI(id, state) && state.enabled;
    }
    // Demands that the view accepts the command. For a command expected to be disabled, call
    // view->OnCmdMsg directly and check that nothing happened.
    void Run(unsigned id)
    {
        ASSERT_TRUE(view->OnCmdMsg(id));
        Pump();
    }
    void SetCurrentRow(int row)
    {
        auto* list = view->GetList();
        // The flags make the row the whole selection as well as the current row, so an earlier
        // selection is lost. Tests that need several rows use SelectRows instead.
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void ClickHeader(int column, Qt::KeyboardModifiers keys)
    {
        QHeaderView* header = view->GetList()->header();
        // Aims at the middle of the section, because a press near its edge would start resizing
        // the column instead of clicking it. Both coordinates are relative to the header's
        // viewport, which is why the click goes there.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, keys, at);
        Pump();
    }
    std::size_t UndoCount()
    {
        // The call wants a list to fill, but only the returned count is of use here.
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }

    std::unique_ptr<CPtsView> view;
    std::vector<std::wstring> messages;
    // The reply for the next message boxes; set it before running the command that asks.
    MessageResult answer = MessageResult::Ok;
};

TEST_F(PtsListCommandsTest, HeaderClicksSelectMissingValuesAndExtremes)
{
    LoadProject();
    List(Waypoints());
    // Guards the constant: if the default layout changes, the test stops here instead of clicking
    // some other column.
    ASSERT_EQ(view->GetColumnFields()[ElevationColumn], 5);
    // Shift: exactly the points without elevation.
    SetCurrentRow(0);
    ClickHeader(ElevationColumn, Qt::ShiftModifier);
    // B and D have no elevation. Row 0, selected just before, is gone, so plain Shift replaces the
    // selection.
    EXPECT_EQ(view->GetSelectedRows(), (Rows{1, 3}));
    // Ctrl+Shift adds them to what is selected.
    SetCurrentRow(4);
    ClickHeader(ElevationColumn, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectedRows(), (Rows{1, 3, 4}));
    // Ctrl: smallest, largest, smallest.
    std::vector<int> jumps;
    // The elevations are 100, none, 50, none, 300, so the smallest is C in row 2 and the largest E
    // in row 4; rows without a value are passed over. The third click shows that the two ends
    // alternate.
    for (int click = 0; click < 3; ++click) {
        ClickHeader(ElevationColumn, Qt::ControlModifier);
        ASSERT_EQ(view->GetSelectedRows().size(), 1u);
        jumps.push_back(view->GetSelectedRows()[0]);
        EXPECT_EQ(view->GetList()->currentIndex().row(), jumps.back());
    }
    EXPECT_EQ(jumps, (std::vector<int>{2, 4, 2}));
    // "No.": the first and the last row.
    ClickHeader(0, Qt::ControlModifier);
    // The jumps on the elevation column do not carry over: the first Ctrl click on this column
    // starts with the first row again.
    EXPECT_EQ(view->GetSelectedRows(), (Rows{0}));
    ClickHeader(0, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectedRows(), (Rows{4}));
    EXPECT_EQ(UndoCount(), 0u); // none of them changes the project
    EXPECT_TRUE(messages.empty());
}

TEST_F(PtsListCommandsTest, PlainHeaderClicksSortTheWaypoints)
{
    LoadProject();
    List(Waypoints());
    // The first click on "No." sorts by symbol, descending.
    ClickHeader(0, {});
    // Symbols descending are C 9, A 5, D 5, E 2, B -1. A and D tie and keep their order.
    EXPECT_EQ(Names(), "CADEB");
    ClickHeader(0, {});
    // Ascending gives B -1, E 2, A 5, D 5, C 9. A still comes before D, so the second click sorts
    // anew and does not merely reverse the list, which would give BEDAC.
    EXPECT_EQ(Names(), "BEADC");
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(Names(), "CADEB");
    // Another column starts ascending; missing elevations first.
    ClickHeader(ElevationColumn, {});
    // B and D have no elevation and lead, followed by C 50, A 100 and E 300. D stands before B
    // because ties keep the order the list had before the click, CADEB, not the order of loading.
    EXPECT_EQ(Names(), "DBCAE");
    // A field that orders nothing keeps the order; the reorder the list hands
    // to the document changes nothing, so the history keeps no empty step.
    view->SetupColumns({0, 17}, nullptr);
    const std::size_t undos = UndoCount();
    // Position 1 now shows field 17. The click is still recorded in the sort state although the
    // order stays as it was.
    ClickHeader(1, {});
    EXPECT_EQ(view->GetSortState().columnId, 17u);
    EXPECT_EQ(Names(), "DBCAE");
    EXPECT_EQ(UndoCount(), undos);
    EXPECT_TRUE(messages.empty());

    // Only waypoints sort.
    List(MetaItem::OfRoute(Project().routes[0]));
    ClickHeader(1, {});
    // Asserted rather than expected, since the next line reads the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"Sort can only be applied to waypoints.");
    EXPECT_EQ(UndoCount(), undos);
}

TEST_F(PtsListCommandsTest, SelectionIsGroupedPerSegment)
{
    LoadProject();
    doc->GetSettingsForUpdate().ConcatTrkSeg = true;
    Track* track = Project().tracks[0];
    List(MetaItem::OfTrack(track));
    ASSERT_EQ(view->GetRowCount(), 5);
    // Rows 0, 2 and 4 of the joined list are point 0 of the first segment and points 0 and 2 of
    // the second. The collected indices must count from the start of each segment, so row 4
    // becomes 2.
    view->SelectRows({0, 2, 4});
    const ItemPointSelections selection = view->CollectSelection();
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_TRUE(selection[0].item.IsEqual(MetaItem::TrackSegment((*track)[0], track)));
    EXPECT_EQ(selection[0].indices, (IndexSet{0}));
    EXPECT_TRUE(selection[1].item.IsEqual(MetaItem::TrackSegment((*track)[1], track)));
    EXPECT_EQ(selection[1].indices, (IndexSet{0, 2}));

    // Delete takes them all as one step, and the selection goes.
    Run(CmdId::EditDelete);
    // Three of five points go, from two segments. The single undo below must bring back both
    // groups, which fails if each segment gets its own step.
    EXPECT_EQ(track->CountPoints(), 2u);
    EXPECT_TRUE(view->GetSelectedRows().empty());
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(track->CountPoints(), 5u);
}

TEST_F(PtsListCommandsTest, EditingCommandsRoundTrip)
{
    LoadProject();
    List(Waypoints());
    // Nothing is selected yet, so there is nothing to cut, while Select All only needs rows.
    EXPECT_FALSE(Enabled(CmdId::EditCut));
    EXPECT_TRUE(Enabled(CmdId::EditSelectAll));
    Run(CmdId::EditSelectAll);
    EXPECT_EQ(view->GetSelectedRows(), (Rows{0, 1, 2, 3, 4}));
    view->SelectRows({1, 3});
    Run(CmdId::EditToggleSelection);
    // The complement of rows 1 and 3 among five.
    EXPECT_EQ(view->GetSelectedRows(), (Rows{0, 2, 4}));

    Run(CmdId::EditCut);
    EXPECT_EQ(Names(), "BD");
    EXPECT_TRUE(view->GetSelectedRows().empty());
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(Names(), "ABCDE");
    doc->OnEditRedo();
    Pump();
    EXPECT_EQ(Names(), "BD");
    // Brings the list back to ABCDE, the state the paste cases start from and return to.
    doc->OnEditUndo();
    Pump();

    // Paste at the current row: before it, or asked on the last row.
    view->SelectRows({0});
    // A is copied once and serves the four cases below; pasting does not use it up.
    Run(CmdId::EditCopy);
    ASSERT_TRUE(Enabled(CmdId::EditPaste));
    struct Case {
        int current;
        MessageResult answer;
        std::string names;
        // Whether the message box is expected. When it is false the answer in the same row plays
        // no part.
        bool asked;
    } cases[] = {
        {2, MessageResult::Yes, "ABACDE", false},
        {4, MessageResult::Cancel, "ABCDE", true},
        {4, MessageResult::Yes, "ABCDEA", true},
        {4, MessageResult::No, "ABCDAE", true},
    };
    // With row 2 current, A goes in before C without a question: ABACDE. Row 4 is the last, so the
    // user is asked: Yes appends (ABCDEA), No inserts before E (ABCDAE), and Cancel leaves the
    // list alone.
    for (const Case& c : cases) {
        messages.clear();
        answer = c.answer;
        SetCurrentRow(c.current);
        const std::size_t undos = UndoCount();
        Run(CmdId::EditPaste);
        EXPECT_EQ(Names(), c.names) << c.current;
        ASSERT_EQ(messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(messages[0], L"Append item?\nPress Yes to append item at end of list or No to insert item at "
                                   L"current position.");
        }
        // A paste is taken back so that the next case finds ABCDE again. Cancel must not have made
        // a step, so there is none to undo, and the count has to match the one taken before the
        // command.
        if (c.answer != MessageResult::Cancel) {
            doc->OnEditUndo();
            Pump();
        } else {
            EXPECT_EQ(UndoCount(), undos);
        }
        EXPECT_EQ(Names(), "ABCDE");
    }
    // No point here has a link.
    EXPECT_FALSE(Enabled(CmdId::EditOpenLink));
    // The point dialog is.
    EXPECT_TRUE(Enabled(CmdId::EditInsert));
}

TEST_F(PtsListCommandsTest, SendTakesTheListedItemAndOpenLinkTheCurrentPoint)
{
    LoadProject();
    ProjectContent& p = Project();
    Track* track = p.tracks[0];
    using Indices = std::vector<IndexSet::Index>;
    // The list and indices are what the document should be asked to send: the containing list and
    // the positions in it. They are left empty where nothing may be sent, as they are not compared
    // then.
    struct Case {
        const char* what;
        MetaItem listed;
        Rows selected;
        unsigned id;
        bool sent;
        // A route or track is sent as a child of its list, so the only route is index 0 of the
        // route list. A listed segment likewise leads to index 0 of the track list, not to its own
        // number within the track.
        MetaItem list;
        Indices indices;
    };
    const MetaItem waypoints = Waypoints();
    const MetaItem routes = MetaItem::RouteList(&p.routes);
    const MetaItem tracks = MetaItem::TrackList(&p.tracks);
    const Case cases[] = {
        {"waypoints, none selected", waypoints, {}, CmdId::DeviceSendWaypoint, false, {}, {}},
        {"two waypoints", waypoints, {1, 3}, CmdId::DeviceSendWaypoint, true, waypoints, {1, 3}},
        {"waypoints are no route", waypoints, {1}, CmdId::DeviceSendRoute, false, {}, {}},
        {"the route", MetaItem::OfRoute(p.routes[0]), {}, CmdId::DeviceSendRoute, true, routes, {0}},
        {"a route's points are no waypoints", MetaItem::OfRoute(p.routes[0]), {0}, CmdId::DeviceSendWaypoint, false,
         {}, {}},
        {"the track", MetaItem::OfTrack(track), {}, CmdId::DeviceSendTrack, true, tracks, {0}},
        {"a segment sends its track", MetaItem::TrackSegment((*track)[1], track), {}, CmdId::DeviceSendTrack, true,
         tracks, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List(c.listed);
        view->SelectRows(c.selected);
        // The recorder keeps its entries from case to case, so a leftover one would be counted for
        // this case.
        Recorder().sends.clear();
        EXPECT_EQ(Enabled(c.id), c.sent);
        // Called directly because Run would fail on a refused command. Firing it although it is
        // disabled proves that the handler itself declines, not only the menu state.
        view->OnCmdMsg(c.id);
        if (!c.sent) {
            EXPECT_TRUE(Recorder().sends.empty());
            continue;
        }
        ASSERT_EQ(Recorder().sends.size(), 1u);
        EXPECT_TRUE(Recorder().sends[0].list == c.list);
        EXPECT_EQ(Recorder().sends[0].children, c.indices);
        EXPECT_FALSE(Recorder().sends[0].asOtherKind);
    }

    // Open Link: the current row's point, only when it has a link.
    p.waypoints[2]->comment = L"see <www.example.org/c>";
    // The last case left a track segment listed, so the waypoints have to be listed again before a
    // row can stand for one of them.
    List(Waypoints());
    SetCurrentRow(1);
    EXPECT_FALSE(Enabled(CmdId::EditOpenLink));
    view->OnCmdMsg(CmdId::EditOpenLink);
    EXPECT_TRUE(Recorder().links.empty());
    SetCurrentRow(2);
    EXPECT_TRUE(Enabled(CmdId::EditOpenLink));
    Run(CmdId::EditOpenLink);
    ASSERT_EQ(Recorder().links.size(), 1u);
    EXPECT_TRUE(Recorder().links[0] == MetaItem::OfPoint(p.waypoints[2]));
}

TEST_F(PtsListCommandsTest, CsvCopyOfTheSelectedRows)
{
    LoadProject();
    // The tab inside the name collides with the default separator, and the quotes in the other
    // text collide with the quoting itself, so both escaping rules are exercised.
    Project().waypoints[2]->name = L"C\tx";
    Project().waypoints[0]->comment = L"say \"hi\"";
    List(Waypoints());
    view->SetupColumns({0, 1, 2, 5, 17}, nullptr);
    view->SelectRows({0, 2, 3});
    // Each line ends with a separator before the line break, also after the last field. Rows are
    // numbered from 0, missing values leave an empty field, and a field holding a tab or quotes is
    // wrapped in quotes with inner quotes doubled.
    const std::wstring tab = L"No.\tName\tComment\tElevation [m]\tTemperature [°C]\t\r\n"
                             L"0\tA\t\"say \"\"hi\"\"\"\t100.0\t20\t\r\n"
                             L"2\t\"C\tx\"\t\t50.0\t30\t\r\n"
                             L"3\tD\t\t\t\t\r\n";
    EXPECT_EQ(view->ComposeCsvText(L'.'), tab);

    // Semicolons, no header, the user's decimal comma.
    doc->GetSettingsForUpdate().CopyCsvSeparator = L";";
    doc->GetSettingsForUpdate().CopyCsvHeader = false;
    // The default locale applies to the whole process, so it is changed only around the command.
    // ComposeCsvText above is handed its decimal sign instead and does not need this.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run(CmdId::EditCopyCsv);
    QLocale::setDefault(QLocale::system());
    // With a semicolon as separator the tab in C's name is ordinary text and loses its quotes,
    // while the doubled quotes in A's comment remain.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(),
              L"0;A;\"say \"\"hi\"\"\";100,0;20;\r\n2;C\tx;;50,0;30;\r\n3;D;;;;\r\n");

    // Nothing selected: nothing to copy, the clipboard stays.
    view->SelectRows({});
    EXPECT_FALSE(Enabled(CmdId::EditCopyCsv));
    EXPECT_EQ(view->ComposeCsvText(L'.'), L"");
    // Point Renaming renames the selected rows: none, no renaming.
    EXPECT_FALSE(Enabled(CmdId::ProjectPointRenaming));
    view->SelectRows({1});
    EXPECT_TRUE(Enabled(CmdId::ProjectPointRenaming));
}

TEST_F(PtsListCommandsTest, ContextMenuAndArrangeFields)
{
    const Menu menu = view->BuildContextMenu();
    // Makes sure the first three items exist before they are read by index.
    ASSERT_GT(menu.GetItemCount(), 3);
    EXPECT_EQ(menu.GetItem(0).id, CmdId::ViewArrangeFields);
    EXPECT_EQ(menu.GetItem(1).id, kMenuSeparatorId);
    EXPECT_EQ(menu.GetItem(2).id, CmdId::EditUndo);
    // The one shortcut the main menu shows, not the list.
    EXPECT_EQ(menu.GetItem(2).text, L"&Undo\tAlt+Backspace");

    LoadProject();
    List(Waypoints());
    // Set up before the command runs, because the callback has to work the dialog while the call
    // that opened it is still waiting.
    qttest::WhenModalShown pick(
        [](QDialog* d) {
            auto* dialog = static_cast<CDlgHdrSetup*>(d);
            EXPECT_EQ(dialog->GetListedIds(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 13}));
            EXPECT_EQ(dialog->GetFieldCombo()->count(), 46);
            // Row 0 is chosen once but Remove is pressed twice: after the first removal the next
            // entry is selected, so fields 0 and 1 both go.
            dialog->GetList()->setCurrentRow(0);
            dialog->GetRemoveButton()->click();
            dialog->GetRemoveButton()->click();
            dialog->accept();
        },
        qttest::WhenModalShown::Then::Reject);
    Run(CmdId::ViewArrangeFields);
    ASSERT_TRUE(pick.Done());
    EXPECT_EQ(view->GetColumnFields(), (std::vector<int>{2, 3, 4, 5, 7, 8, 13}));
    // Document and view are made anew, so the layout can only come back through the profile. The
    // project is not reloaded, as columns do not depend on it.
    Stop();
    Start();
    EXPECT_EQ(view->GetColumnFields(), (std::vector<int>{2, 3, 4, 5, 7, 8, 13}));
    // The layout is stored as field names in column order, not as numbers: CMNT stands for field 2
    // and ELAPSED for field 13.
    EXPECT_EQ(ProfileGetString(*profile, CPtsView::Section, L"HeaderStr", L""),
              L"CMNT,LAT,LON,ELEV,DIST_TOTAL,ASC_TOTAL,ELAPSED");
}

} // namespace

namespace {

// Replaces the text of a line edit of the dialog as a user would.
void Retype(QDialog* dialog, const char* field, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(edit, nullptr) << field;
    edit->setFocus(Qt::OtherFocusReason);
    // Selecting everything first makes the typed text replace the old one. Real key strokes also
    // raise textEdited, which setText would not, so the dialog sees a user's edit.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// The key goes to the focused widget, as from a keyboard. A line edit passes Return on, and
// QDialog then presses its default button. If nothing has focus, the dialog gets the key itself.
void PressEnter(QDialog* dialog)
{
    QWidget* focus = dialog->focusWidget();
    QTest::keyClick(focus != nullptr ? focus : dialog, Qt::Key_Return);
}

} // namespace

TEST_F(PtsListCommandsTest, PropertiesOfAWaypointAreOneStepOnlyWhenSomethingChanged)
{
    LoadProject();
    List(Waypoints());
    SetCurrentRow(1);
    ASSERT_TRUE(Enabled(CmdId::EditProperties));

    // Cancel, then OK without an edit: no step.
    for (bool cancel : {true, false}) {
        // Filled inside the callback and compared after the command, so it stays empty and fails
        // the check if the dialog never appeared.
        QString title;
        qttest::WhenModalShown when(
            [&](QDialog* dialog) {
                title = dialog->windowTitle();
                if (cancel)
                    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
                else
                    PressEnter(dialog);
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgWptEdit"));
        Run(CmdId::EditProperties);
        EXPECT_TRUE(when.Done());
        EXPECT_EQ(title, QStringLiteral("Edit Waypoint"));
        EXPECT_EQ(UndoCount(), 0u);
    }

    // A new name: one step, undone as one.
    qttest::WhenModalShown rename(
        [&](QDialog* dialog) {
            Retype(dialog, "name", QStringLiteral("Bee"));
            PressEnter(dialog);
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgWptEdit"));
    Run(CmdId::EditProperties);
    // Only the second waypoint changes its name, from B to Bee, and it keeps its place.
    EXPECT_EQ(Names(), "ABeeCDE");
    ASSERT_EQ(UndoNames().size(), 1u);
    EXPECT_EQ(UndoNames()[0], L"Change Waypoint");
    EXPECT_EQ(Project().waypoints[1]->lat, 47.5) << "the rounded position text does not move the point";
    doc->OnEditUndo();
    Pump();
    EXPECT_EQ(Names(), "ABCDE");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PtsListCommandsTest, EditMultiplePointsWritesOnlyTheTickedFieldAsOneStep)
{
    LoadProject();
    Track* track = Project().tracks[0];
    List(MetaItem::OfTrack(track));
    ASSERT_EQ(view->GetRowCount(), 5);
    // Copies, not pointers, since the points themselves are about to change. Going through the
    // segments in order makes the index equal to the row in the list.
    std::vector<Waypoint> before;
    for (TrkSeg* segment : *track)
        for (Waypoint* point : *segment)
            before.push_back(*point);
    // Row 1 is the last point of the first segment, rows 2 and 3 are the first two of the second,
    // so the edit crosses the border between them.
    view->SelectRows({1, 2, 3});
    QString title;
    qttest::WhenModalShown when(
        [&](QDialog* dialog) {
            title = dialog->windowTitle();
            auto* check = dialog->findChild<QCheckBox*>(QStringLiteral("elevationCheck"));
            ASSERT_NE(check, nullptr);
            check->setFocus(Qt::OtherFocusReason);
            // Space ticks the box as a user would; a field is written to the points only when its
            // box is ticked.
            QTest::keyClick(check, Qt::Key_Space);
            Retype(dialog, "elevation", QStringLiteral("500"));
            PressEnter(dialog);
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgWptEdit"));
    Run(CmdId::EditProperties);
    EXPECT_TRUE(when.Done());
    EXPECT_EQ(title, QStringLiteral("Edit Multiple Points"));
    std::vector<Waypoint> after;
    for (TrkSeg* segment : *track)
        for (Waypoint* point : *segment)
            after.push_back(*point);
    ASSERT_EQ(after.size(), 5u);
    // Whole points are compared, with the elevation of rows 1 to 3 as the one allowed difference.
    // A field written without its tick, or a change to rows 0 and 4, shows up here.
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        Waypoint expected = before[i];
        if (i >= 1 && i <= 3)
            expected.elevation = 500.0;
        EXPECT_TRUE(after[i] == expected);
    }
    ASSERT_EQ(UndoNames().size(), 1u);
    EXPECT_EQ(UndoNames()[0], L"Change multiple items") << "the rows lie in both segments";
    doc->OnEditUndo();
    Pump();
    // Runs on across both segments, matching how the copies were collected; restarting it per
    // segment would compare the wrong points.
    std::size_t i = 0;
    for (TrkSeg* segment : *track)
        for (Waypoint* point : *segment)
            EXPECT_TRUE(*point == before[i++]) << i;
}

TEST_F(PtsListCommandsTest, InsertAddsTheNewPointOfTheDialog)
{
    LoadProject();
    List(Waypoints());
    SetCurrentRow(2);
    answer = MessageResult::Ok;
    qttest::WhenModalShown when(
        [&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Waypoint"));
            Retype(dialog, "name", QStringLiteral("N"));
            Retype(dialog, "position", QStringLiteral("47.25, 8.5"));
            PressEnter(dialog);
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgWptEdit"));
    Run(CmdId::EditInsert);
    // The new point lands before the current row 2, between B and C, and is found at index 2
    // below.
    EXPECT_EQ(Names(), "ABNCDE");
    EXPECT_EQ(Project().waypoints[2]->lat, 47.25);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(PtsListCommandsTest, ANewRouteIsInsertedOnOkEvenWithoutEdits)
{
    LoadProject();
    const std::size_t routes = Project().routes.size();
    qttest::WhenModalShown when([&](QDialog* dialog) { PressEnter(dialog); }, qttest::WhenModalShown::Then::Reject);
    EXPECT_TRUE(doc->InsertNewItem(MetaItem::RouteList(&Project().routes), -1));
    EXPECT_TRUE(when.Done());
    // Unlike the properties of an existing point, where OK without edits leaves no step,
    // confirming a new item untouched must still insert it, as one step.
    EXPECT_EQ(Project().routes.size(), routes + 1);
    EXPECT_EQ(UndoCount(), 1u);
}
