// The main window: layout on first start, command routing, the profile
// round trip of placement, splitters, panes and full screen, title and drops.
#include "app/doc/AppDoc.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "controls/qt/SizingControlBar.h"
#include "controls/qt/SplitterWndEx2.h"
#include "controls/qt/TooltipStatusBar.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/FrameView.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/mapview/draw/PictureOutput.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="47.5" lon="8.5"><name>A</name></wpt>
<wpt lat="47.6" lon="8.6"><name>B</name></wpt>
</gpx>
)";

// A map view that records the commands and updates it is given and claims the map commands.
class RecordingMapView : public CRouteMapView {
public:
    using CRouteMapView::CRouteMapView;
    bool OnCmdMsg(unsigned id) override
    {
        received.push_back(id);
        return IsMapViewCommand(id);
    }
    bool OnUpdateCmdUI(unsigned id, DocCommandState&) const override
    {
        asked.push_back(id);
        return IsMapViewCommand(id);
    }
    std::vector<unsigned> received;
    mutable std::vector<unsigned> asked;
};

// A project tree that records what reaches it.
class RecordingProjectView : public CProjectView {
public:
    using CProjectView::CProjectView;
    bool OnCmdMsg(unsigned id) override
    {
        received.push_back(id);
        return false;
    }
    bool OnUpdateCmdUI(unsigned id, DocCommandState&) const override
    {
        asked.push_back(id);
        return false;
    }
    std::vector<unsigned> received;
    mutable std::vector<unsigned> asked;
};

class TestFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    RecordingMapView* map = nullptr;
    RecordingProjectView* tree = nullptr;

protected:
    CRouteMapView* CreateMapView() override { return map = new RecordingMapView(GetDocument(), GetProfile()); }
    CProjectView* CreateProjectView() override { return tree = new RecordingProjectView(GetDocument(), GetProfile()); }
};

class MainFrameTest : public uitest::ProgramRun<TestFrame> {
protected:
    // A frame over the document, created and shown.
    TestFrame& MakeFrame()
    {
        EXPECT_NO_FATAL_FAILURE(CreateMainWindow());
        ui->onUpdateFrameTitle = [this]() { frame->OnUpdateFrameTitle(); };
        ui->onApplyShortcuts = [this](const ShortcutTable& shortcuts) { frame->ApplyShortcuts(shortcuts); };
        doc->OnNewDocument();
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->UpdateCommandUi();
        return *frame;
    }

    std::string WriteGpx(const QString& name)
    {
        const QString path = WriteFile(name, kGpx);
        EXPECT_FALSE(path.isEmpty()) << name.toStdString();
        return path.toStdString();
    }

    bool Enabled(unsigned id) { return frame->GetAction(id) != nullptr && frame->GetAction(id)->isEnabled(); }
    bool Checked(unsigned id) { return frame->GetAction(id) != nullptr && frame->GetAction(id)->isChecked(); }
    void Trigger(unsigned id)
    {
        QAction* action = frame->GetAction(id);
        ASSERT_NE(action, nullptr) << id;
        frame->UpdateCommandUi();
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        frame->UpdateCommandUi();
    }

    // Handles every event posted so far, and those they post in turn: the
    // layout requests of the window and its docks have then been carried out.
    static void SettleLayout() { QCoreApplication::sendPostedEvents(); }
};

TEST_F(MainFrameTest, FirstStartShowsTheDefaultLayout)
{
    TestFrame& f = MakeFrame();

    // The menu bar is the command table's main menu.
    Menu menu;
    ASSERT_TRUE(LoadMenuResource(kMainMenuResource, menu));
    const QList<QAction*> top = f.menuBar()->actions();
    ASSERT_EQ(top.size(), menu.GetItemCount());
    for (int i = 0; i < menu.GetItemCount(); ++i)
        EXPECT_EQ(top[i]->text().toStdWString(), menu.GetItem(i).text);

    // Toolbars: titles, default visibility, Navigation right of Main, Draw at the left.
    const char* titles[] = {"Main", "Draw", "Zoom", "Navigation", "Management", "Relief Shading"};
    const bool shown[] = {true, true, false, true, false, false};
    for (int i = 0; i < CMainFrame::ToolbarCount; ++i) {
        QToolBar* bar = f.GetToolbar(i);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle(), QString::fromLatin1(titles[i]));
        EXPECT_EQ(bar->isVisible(), shown[i]) << titles[i];
        EXPECT_EQ(Checked(CmdId::ViewToolbarFirst + static_cast<unsigned>(i)), shown[i]) << titles[i];
    }
    EXPECT_EQ(f.toolBarArea(f.GetToolbar(Toolbar::Draw)), Qt::LeftToolBarArea);
    EXPECT_EQ(f.toolBarArea(f.GetToolbar(Toolbar::Navigation)), Qt::TopToolBarArea);
    EXPECT_EQ(f.GetToolbar(Toolbar::Navigation)->y(), f.GetToolbar(Toolbar::Main)->y());
    EXPECT_GT(f.GetToolbar(Toolbar::Navigation)->x(), f.GetToolbar(Toolbar::Main)->x());
    EXPECT_FALSE(f.GetToolbar(Toolbar::Main)->actions().isEmpty());
    EXPECT_FALSE(f.GetAction(CmdId::FileOpen)->icon().isNull());

    // Both status bars; the map status bar has its six panes.
    EXPECT_TRUE(f.GetMainStatusBar()->isVisible());
    CTooltipStatusBar* status = f.GetMapStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    ASSERT_EQ(status->GetPaneCount(), 6);
    const unsigned ids[] = {PaneId::MapInfo, PaneId::Position,  PaneId::ZoomLevel,
                            PaneId::MapLock, PaneId::WayLength, PaneId::RoutingProfile};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(status->GetItemID(i), ids[i]);
    // The map lock pane keeps the room of its text but shows it only while
    // the map is locked, which it is not at the first start.
    f.UpdatePaneTexts();
    EXPECT_TRUE(status->GetPane(3)->text().isEmpty());
    EXPECT_GE(status->GetPane(3)->width(), status->GetPane(3)->fontMetrics().horizontalAdvance(QStringLiteral(" MAP LOCKED")));
    // The map pane names the map on view.
    std::wstring name;
    ASSERT_NE(f.GetMapView(), nullptr);
    const bool named = f.GetMapView()->GetMap().GetMapServer()->GetName(name) && !name.empty();
    EXPECT_EQ(status->GetPane(0)->text().toStdWString(), named ? name : L"---");
    EXPECT_GT(status->GetPane(1)->width(), status->GetPane(5)->width());

    // The three panes exist, hidden.
    const std::pair<CSizingControlBarG*, const char*> panes[] = {
        {f.GetElevationBar(), "Elevation"}, {f.GetGeoSearchBar(), "Geo Search"}, {f.GetDiagramsBar(), "Diagrams"}};
    for (const auto& [pane, title] : panes) {
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->windowTitle(), QString::fromLatin1(title));
        EXPECT_FALSE(pane->isVisible()) << title;
        EXPECT_EQ(f.dockWidgetArea(pane), Qt::BottomDockWidgetArea);
    }

    // The views: tree and list above, the map below and active; a third each way.
    EXPECT_EQ(f.GetOuterSplitter()->widget(1), f.GetMapView());
    EXPECT_EQ(f.GetInnerSplitter()->widget(0), f.GetProjectView());
    EXPECT_EQ(f.GetInnerSplitter()->widget(1), f.GetPtsView());
    EXPECT_EQ(f.GetActiveView(), f.GetMapView());
    EXPECT_TRUE(Checked(CmdId::ViewPaneMap));
    EXPECT_NEAR(f.GetInnerSplitter()->GetFirstPaneSize(), f.width() / 3, 8);
    EXPECT_NEAR(f.GetOuterSplitter()->GetFirstPaneSize(), f.height() / 3, 8);
    EXPECT_FALSE(f.IsTopRowCollapsed());

    EXPECT_EQ(f.windowTitle(), QStringLiteral("Project - Korvalinde"));

    // For anyone who wants to look at it.
    EXPECT_TRUE(kvtest::SavePicture(f.grab().toImage(), "MainFrame"));
}

TEST_F(MainFrameTest, MapCommandsReachTheMapViewWhateverViewIsActive)
{
    TestFrame& f = MakeFrame();
    Trigger(CmdId::ViewPaneProject);
    EXPECT_EQ(f.GetActiveView(), f.GetProjectView());
    EXPECT_TRUE(Checked(CmdId::ViewPaneProject));
    f.map->received.clear();

    // Goto Home goes to the map view; Goto Selected Map, beside it, to the active view.
    f.OnCmdMsg(CmdId::MapGotoHome);
    f.OnCmdMsg(CmdId::MapGotoSelectedMap);
    f.OnCmdMsg(CmdId::MapInfo);
    EXPECT_EQ(f.map->received, (std::vector<unsigned>{CmdId::MapGotoHome, CmdId::MapInfo}));
    EXPECT_EQ(f.tree->received, (std::vector<unsigned>{CmdId::MapGotoSelectedMap}));

    // With the map view active, other commands are offered to it first.
    Trigger(CmdId::ViewPaneMap);
    f.tree->received.clear();
    f.OnCmdMsg(CmdId::MapGotoSelectedMap);
    EXPECT_EQ(f.map->received.back(), CmdId::MapGotoSelectedMap);
    EXPECT_TRUE(f.tree->received.empty());
}

TEST_F(MainFrameTest, TheCommandTableSaysWhichCommandsTheMapViewGets)
{
    TestFrame& f = MakeFrame();
    Trigger(CmdId::ViewPaneProject);
    ASSERT_EQ(f.GetActiveView(), f.GetProjectView());

    // Every command of the table, its state asked with the project tree active:
    // the map view hears of it exactly when the table sends it there.
    int mapCommands = 0;
    for (const CommandInfo& command : GetCommandTable()) {
        if (command.id == 0)
            continue;
        const bool toMap = command.target == CommandTarget::MapView;
        mapCommands += toMap ? 1 : 0;
        f.map->asked.clear();
        f.tree->asked.clear();
        DocCommandState state;
        f.OnUpdateCmdUI(command.id, state);
        EXPECT_EQ(f.map->asked, toMap ? std::vector<unsigned>{command.id} : std::vector<unsigned>{}) << command.id;
        EXPECT_EQ(f.tree->asked.empty(), toMap) << command.id;
        EXPECT_EQ(IsMapViewCommand(command.id), toMap) << command.id;
        if (!toMap)
            continue; // running the others would open dialogs and close the window
        f.map->received.clear();
        f.tree->received.clear();
        EXPECT_TRUE(f.OnCmdMsg(command.id)) << command.id;
        EXPECT_EQ(f.map->received, std::vector<unsigned>{command.id}) << command.id;
        EXPECT_TRUE(f.tree->received.empty()) << command.id;
    }
    EXPECT_GT(mapCommands, 0);

    // Of the status panes, the map view fills in the map name and the routing profile.
    for (unsigned pane : CMainFrame::MapStatusPanes) {
        const bool toMap = pane == PaneId::MapInfo || pane == PaneId::RoutingProfile;
        EXPECT_EQ(FindCommand(pane), nullptr) << pane << " is a pane and a command";
        f.map->asked.clear();
        DocCommandState state;
        f.OnUpdateCmdUI(pane, state);
        EXPECT_EQ(f.map->asked, toMap ? std::vector<unsigned>{pane} : std::vector<unsigned>{}) << pane;
    }

    // An id between map commands that names no command stays away from the map view.
    for (unsigned unused : {CmdId::MapZoomOut + 1u, CmdId::MapShadingEnable + 1u}) {
        ASSERT_EQ(FindCommand(unused), nullptr) << unused;
        f.map->received.clear();
        EXPECT_FALSE(f.OnCmdMsg(unused));
        EXPECT_TRUE(f.map->received.empty()) << unused;
        EXPECT_FALSE(IsMapViewCommand(unused)) << unused;
    }
}

TEST_F(MainFrameTest, UndoFollowsTheDocument)
{
    MakeFrame();
    EXPECT_FALSE(Enabled(CmdId::EditUndo));
    EXPECT_FALSE(Enabled(CmdId::EditRedo));
    ASSERT_TRUE(doc->ImportFile(Utf8ToWide(WriteGpx(QStringLiteral("a.gpx"))), nullptr));
    frame->UpdateCommandUi();
    EXPECT_TRUE(Enabled(CmdId::EditUndo));
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    Trigger(CmdId::EditUndo);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);
    EXPECT_FALSE(Enabled(CmdId::EditUndo));
    EXPECT_TRUE(Enabled(CmdId::EditRedo));
    // Commands without a handler yet are there, disabled.
    ASSERT_NE(frame->GetAction(CmdId::FilePrintSetup), nullptr);
    EXPECT_FALSE(Enabled(CmdId::FilePrintSetup));
}

// The history lists open, as the user opens them, by the arrow of the Undo
// or Redo toolbar button; clicking that arrow again while a list is open
// never adds a second list.
TEST_F(MainFrameTest, TheArrowOfUndoOrRedoNeverOpensASecondList)
{
    MakeFrame();
    ASSERT_TRUE(doc->ImportFile(Utf8ToWide(WriteGpx(QStringLiteral("a.gpx"))), nullptr));
    ASSERT_TRUE(doc->ImportFile(Utf8ToWide(WriteGpx(QStringLiteral("b.gpx"))), nullptr));
    Trigger(CmdId::EditUndo);
    ASSERT_TRUE(Enabled(CmdId::EditUndo));
    ASSERT_TRUE(Enabled(CmdId::EditRedo));

    auto lists = [] {
        int count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += top->objectName() == QStringLiteral("DlgCmdList") && top->isVisible() ? 1 : 0;
        return count;
    };
    // Events posted by the click, and by those in turn: the menu that closes
    // at once, the list that opens in its place, a list deleted on closing.
    auto settle = [] {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    for (const unsigned id : {CmdId::EditUndo, CmdId::EditRedo}) {
        SCOPED_TRACE(id);
        QToolButton* button = nullptr;
        for (QToolButton* candidate : frame->findChildren<QToolButton*>()) {
            if (candidate->defaultAction() == frame->GetAction(id) && candidate->isVisible())
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
        // A click on the arrow, delivered to the main window as the window
        // system delivers it, so that an open list sees it first.
        const QPoint arrow = button->mapTo(frame.get(), QPoint(button->width() - 3, button->height() / 2));
        auto clickArrow = [&] {
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, arrow);
            settle();
        };
        int menus = 0;
        const QMetaObject::Connection counting =
            QObject::connect(button->menu(), &QMenu::aboutToShow, button, [&menus] { ++menus; });
        clickArrow();
        EXPECT_EQ(lists(), 1);
        EXPECT_EQ(menus, 1);
        // The second click lands on the open list's outside: it closes the
        // list and goes no further, so nothing asks for another list.
        clickArrow();
        EXPECT_EQ(lists(), 0) << "the second click";
        EXPECT_EQ(menus, 1) << "the second click";
        // The next click opens it again, one list.
        clickArrow();
        EXPECT_EQ(lists(), 1) << "the third click";
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("DlgCmdList") && top->isVisible())
                QTest::keyClick(top->focusWidget() != nullptr ? top->focusWidget() : top, Qt::Key_Escape);
        }
        settle();
        EXPECT_EQ(lists(), 0);
        QObject::disconnect(counting);
    }
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u) << "opening and closing the lists undoes nothing";
}

TEST_F(MainFrameTest, TooltipsCarryTheShortcutAndStatusPanesTheirTexts)
{
    TestFrame& f = MakeFrame();
    const std::wstring print = f.GetToolTipText(CmdId::FilePrint);
    EXPECT_EQ(print.rfind(L"Print (", 0), 0u);
    EXPECT_EQ(print.back(), L')');
    EXPECT_EQ(f.GetAction(CmdId::FilePrint)->toolTip().toStdWString(), print);
    EXPECT_EQ(f.GetToolTipText(PaneId::MapInfo), L"Map info (click)");
    EXPECT_EQ(f.GetToolTipText(PaneId::WayLength), L"Route/track length");
    EXPECT_EQ(f.GetToolTipText(PaneId::MapLock), L"Map lock indicator");
    EXPECT_EQ(f.GetToolTipText(1), L"");
    for (const CommandInfo& command : GetCommandTable())
        EXPECT_LE(f.GetToolTipText(command.id).size(), 79u);
}

TEST_F(MainFrameTest, LayoutAndFullScreenSurviveARestart)
{
    {
        TestFrame& f = MakeFrame();
        f.setGeometry(40, 50, 700, 500);
        ASSERT_TRUE(QTest::qWaitFor([&f] { return f.geometry() == QRect(40, 50, 700, 500); }));
        SettleLayout();
        f.GetOuterSplitter()->StopTracking(1, 60);
        f.GetInnerSplitter()->StopTracking(1, 150);
        EXPECT_EQ(f.GetOuterSplitter()->GetFirstPaneSize(), 60);
        Trigger(CmdId::ToolsElevation);
        EXPECT_TRUE(f.GetElevationBar()->isVisible());
        SettleLayout();
        EXPECT_EQ(f.GetOuterSplitter()->GetFirstPaneSize(), 60) << "showing a pane keeps the upper row";
        Trigger(CmdId::ViewToolbarZoom);
        SettleLayout();
        EXPECT_EQ(f.GetOuterSplitter()->GetFirstPaneSize(), 60);
        EXPECT_TRUE(f.GetToolbar(Toolbar::Zoom)->isVisible());
        Trigger(CmdId::ViewFullScreen);
        EXPECT_TRUE(f.IsFullScreen());
        EXPECT_TRUE(f.windowState() & Qt::WindowFullScreen);
        EXPECT_FALSE(f.GetToolbar(Toolbar::Main)->isVisible());
        EXPECT_FALSE(f.menuBar()->isVisible());
        QTest::keyRelease(&f, Qt::Key_Alt);
        EXPECT_TRUE(f.menuBar()->isVisible()) << "the menu key shows the menu bar";
        EXPECT_NE(f.menuBar()->activeAction(), nullptr);
        f.menuBar()->setActiveAction(nullptr);
        f.menuBar()->hide();
        EXPECT_FALSE(Enabled(CmdId::ViewToolbarMain));
        EXPECT_TRUE(Checked(CmdId::ViewFullScreen));
        EXPECT_TRUE(f.close());
    }
    frame.reset();
    EXPECT_EQ(ProfileGetInt(*profile, CMainFrame::MainWndSection, L"FullScreen", -1), 1);
    EXPECT_EQ(ProfileGetString(*profile, CMainFrame::MainWndSection, L"CrossbarPos", L""), L"150,60");
    EXPECT_EQ(ProfileGetString(*profile, CMainFrame::MainWndSection, L"WindowPos", L""),
              L"0,1,0,0,0,0,40,50,740,550");
    EXPECT_NE(ProfileGetInt(*profile, L"Appearance\\BarState-SCBar-131", L"sizeHorzCX", -1), -1);
    Stop();

    Start();
    TestFrame& f = MakeFrame();
    // Full screen comes back at the first idle moment.
    EXPECT_TRUE(QTest::qWaitFor([&f]() { return (f.windowState() & Qt::WindowFullScreen) != 0; }, 3000));
    EXPECT_TRUE(f.IsFullScreen());
    EXPECT_TRUE(f.GetElevationBar()->isVisible());
    Trigger(CmdId::ViewFullScreen);
    EXPECT_FALSE(f.IsFullScreen());
    EXPECT_TRUE(f.menuBar()->isVisible());
    EXPECT_TRUE(f.GetToolbar(Toolbar::Main)->isVisible());
    EXPECT_TRUE(f.GetToolbar(Toolbar::Zoom)->isVisible());
    EXPECT_FALSE(f.GetToolbar(Toolbar::Management)->isVisible());
    EXPECT_EQ(f.geometry(), QRect(40, 50, 700, 500));
    EXPECT_EQ(f.GetOuterSplitter()->GetFirstPaneSize(), 60);
    EXPECT_EQ(f.GetInnerSplitter()->GetFirstPaneSize(), 150);
}

TEST_F(MainFrameTest, CollapsedUpperRowAndTheLayoutToggle)
{
    ProfileWriteString(*profile, CMainFrame::MainWndSection, L"CrossbarPos", L"300,0");
    TestFrame& f = MakeFrame();
    EXPECT_TRUE(f.IsTopRowCollapsed());
    EXPECT_EQ(f.GetOuterSplitter()->GetFirstPaneSize(), 0);
    EXPECT_EQ(f.GetInnerSplitter()->GetFirstPaneSize(), 300);
    EXPECT_FALSE(Enabled(CmdId::ViewNextPane));
    EXPECT_FALSE(Enabled(CmdId::ViewPaneWaypoints));

    // Project brings the row back with a third of the splitter's height.
    const int height = f.GetOuterSplitter()->height();
    Trigger(CmdId::ViewPaneProject);
    EXPECT_FALSE(f.IsTopRowCollapsed());
    EXPECT_NEAR(f.GetOuterSplitter()->GetFirstPaneSize(), height < 153 ? 50 : height / 3, 2);
    EXPECT_EQ(f.GetActiveView(), f.GetProjectView());

    // Next Pane skips the points list while it lists nothing (disabled).
    EXPECT_FALSE(f.GetPtsView()->isEnabled());
    Trigger(CmdId::ViewNextPane);
    EXPECT_EQ(f.GetActiveView(), f.GetMapView());
    Trigger(CmdId::ViewNextPane);
    EXPECT_EQ(f.GetActiveView(), f.GetProjectView());

    // Next Pane: tree, list, map, tree.
    doc->SelectItem(MetaItem::WaypointList(&doc->GetProject().waypoints), nullptr);
    Trigger(CmdId::ViewNextPane);
    EXPECT_EQ(f.GetActiveView(), f.GetPtsView());
    Trigger(CmdId::ViewNextPane);
    EXPECT_EQ(f.GetActiveView(), f.GetMapView());
    Trigger(CmdId::ViewNextPane);
    EXPECT_EQ(f.GetActiveView(), f.GetProjectView());

    // Toggle Layout collapses the row; the focus moves to the map view.
    Trigger(CmdId::ViewToggleLayout);
    EXPECT_TRUE(f.IsTopRowCollapsed());
    EXPECT_EQ(f.GetActiveView(), f.GetMapView());
    Trigger(CmdId::ViewToggleLayout);
    EXPECT_FALSE(f.IsTopRowCollapsed());
}

TEST_F(MainFrameTest, TitleShowsTheModifiedMark)
{
    TestFrame& f = MakeFrame();
    const std::wstring path = Utf8ToWide(WriteGpx(QStringLiteral("tour.gpx")));
    f.OnDropFiles({path}, false);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("tour.gpx - Korvalinde"));
    doc->SetModifiedFlag(true);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("* tour.gpx - Korvalinde"));
    ASSERT_TRUE(doc->DoSave(&path, true));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("tour.gpx - Korvalinde"));
}

TEST_F(MainFrameTest, DroppedFolderIsImportedAsOneStep)
{
    TestFrame& f = MakeFrame();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("drop")));
    WriteGpx(QStringLiteral("drop/one.gpx"));
    WriteGpx(QStringLiteral("drop/two.gpx"));
    const std::wstring folder = (dir.path() + QStringLiteral("/drop")).toStdWString();
    f.OnDropFiles({folder}, false);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 4u);
    EXPECT_EQ(doc->GetPathName(), L"");
    std::vector<Cmd*> steps;
    EXPECT_EQ(doc->GetCmdProcessor().GetUndoCmds(steps), 1u);

    // One file with Ctrl held is imported as well, not opened.
    const std::wstring file = Utf8ToWide(WriteGpx(QStringLiteral("three.gpx")));
    f.OnDropFiles({file}, true);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 6u);
    EXPECT_EQ(doc->GetCmdProcessor().GetUndoCmds(steps), 2u);
}

TEST_F(MainFrameTest, StatusPaneClickAndTheCopyCoordinatesShortcut)
{
    TestFrame& f = MakeFrame();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    // A click on the map-name pane asks the map view for Map Info.
    QLabel* mapName = f.GetMapStatusBar()->GetPane(0);
    QTest::mouseClick(f.GetMapStatusBar(), Qt::LeftButton, Qt::NoModifier, mapName->geometry().center());
    EXPECT_TRUE(QTest::qWaitFor([&f]() { return !f.map->received.empty(); }, 2000));
    EXPECT_EQ(f.map->received, (std::vector<unsigned>{CmdId::MapInfo}));

    // Typed, Copy Coordinates becomes the copy of the position under the cursor;
    // chosen from the menu it stays what it is.
    f.map->received.clear();
    QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.map->received, (std::vector<unsigned>{CmdId::EditCopyCoordinatesAtCursor}));
    EXPECT_TRUE(f.GetAction(CmdId::EditCopyCoordinates)->shortcuts().isEmpty());
}

// F1 has no menu entry: typed in the main window, it asks the application
// for help on the window all the same.
TEST_F(MainFrameTest, F1AsksForHelpOnTheMainWindow)
{
    TestFrame& f = MakeFrame();
    std::vector<unsigned> asked;
    f.appCommand = [&asked](unsigned id) {
        asked.push_back(id);
        return id == CmdId::Help;
    };
    f.appUpdateCommand = [](unsigned id, DocCommandState& state) {
        state.enabled = true;
        return id == CmdId::Help;
    };
    f.UpdateCommandUi();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    QTest::keyClick(&f, Qt::Key_F1);
    EXPECT_EQ(asked, (std::vector<unsigned>{CmdId::Help}));
}

TEST_F(MainFrameTest, FitToPaperNeedsAPrinterAndANormalWindow)
{
    TestFrame& f = MakeFrame();
    bool printer = false;
    f.hasPrinter = [&printer]() { return printer; };
    f.UpdateCommandUi();
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperExpand));
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperShrink));
    printer = true;
    f.UpdateCommandUi();
    EXPECT_TRUE(Enabled(CmdId::ViewFitToPaperExpand));
    EXPECT_TRUE(Enabled(CmdId::ViewFitToPaperShrink));
    f.showMaximized();
    f.UpdateCommandUi();
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperExpand));
}

TEST_F(MainFrameTest, TheIdleUpdateAsksForPrintersOnlyNowAndThen)
{
    // The print system answers through a connection: not five times a second.
    TestFrame& f = MakeFrame();
    int asked = 0;
    bool printer = false;
    f.hasPrinter = [&]() {
        ++asked;
        return printer;
    };
    f.UpdateCommandUi();
    EXPECT_EQ(asked, 1); // both fit-to-paper commands share the answer
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperExpand));
    printer = true;
    for (int tick = 1; tick < CMainFrame::PrinterQueryTicks; ++tick)
        f.OnIdleUpdate();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperExpand));
    f.OnIdleUpdate();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Enabled(CmdId::ViewFitToPaperExpand));
    EXPECT_TRUE(Enabled(CmdId::ViewFitToPaperShrink));
    // A menu being opened (a direct update) always asks.
    printer = false;
    f.UpdateCommandUi();
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(Enabled(CmdId::ViewFitToPaperShrink));
}

TEST(MainFrameImages, DisabledImageIsGreyAtHalfAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 101));
    image.setPixel(2, 0, qRgba(10, 20, 30, 0));
    const QImage grey = MakeDisabledToolbarImage(image);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(76, 76, 76, 128));
    EXPECT_EQ(qRed(grey.pixel(1, 0)), 149);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 51);
    EXPECT_EQ(qAlpha(grey.pixel(2, 0)), 0);
}

} // namespace
