// The map view's keys inside the main window: accelerators of the frame win
// over the view's own keys, and Tab reaches the view.
#include "app/commands/CommandIds.h"
#include "mapview/core/MapStencil.h"
#include "mapview/draw/MapItem.h"
#include "controls/qt/TooltipStatusBar.h"
#include "garmin/server/GarminMapServer.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* const kTwoRoutes = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>R1</name><rtept lat="47.0" lon="8.0"/><rtept lat="46.0" lon="9.0"/></rte>
<rte><name>R2</name><rtept lat="45.0" lon="7.0"/><rtept lat="44.0" lon="8.0"/></rte>
</gpx>
)";

class MapKeysInFrame : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
        // The built-in accelerators, as the program applies them at start.
        ui->onApplyShortcuts = [this](const ShortcutTable& shortcuts) { frame->ApplyShortcuts(shortcuts); };
        doc->ApplyShortcuts();
    }
    CRouteMapCanvas& Map() { return frame->GetMapView()->GetMap(); }
    IMapServer& Server() { return *Map().GetMapServer(); }
    double Product() { return Server().GetZoomFactor() * Server().GetScale(); }
};

TEST_F(MapKeysInFrame, CtrlPlusAndMinusRunZoomInAndOut)
{
    frame->SetActiveView(frame->GetMapView());
    Map().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_TRUE(Server().SetZoomFactor(1.0)); // on the grid of steps
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int steps; // of 10^(1/10): the zoom commands, not the view's scale steps
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, -1},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, -1},
        {Qt::Key_Minus, Qt::ControlModifier, 1},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 1},
    };
    for (const Case& c : cases) {
        frame->UpdateCommandUi(); // what the idle time does between two keys
        const double before = Product();
        QTest::keyClick(&Map(), c.key, c.modifiers);
        EXPECT_NEAR(Product() / before, std::pow(10.0, c.steps / 10.0), 1e-6) << c.key;
    }
}

// A key Qt's shortcuts let through (the X server drops the keypad flag
// before Qt compares key sequences; "+" typed with Shift is another key
// sequence than Ctrl+=) reaches the view: a key of the accelerator table
// still runs its command instead of the view's own key.
TEST_F(MapKeysInFrame, KeysOfTheAcceleratorTableNeverReachTheViewsOwnKeys)
{
    frame->SetActiveView(frame->GetMapView());
    Map().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        frame->UpdateCommandUi();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&Map(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&Map(), &up);
    };
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int steps; // of 10^(1/10): the zoom commands, not the view's scale steps
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        {"Ctrl+keypad plus", Qt::Key_Plus, ctrl | Qt::KeypadModifier, -1},
        {"Ctrl and +", Qt::Key_Plus, ctrl, -1},
        {"Ctrl+Shift and = giving +", Qt::Key_Plus, ctrl | Qt::ShiftModifier, -1},
        {"Ctrl and =", Qt::Key_Equal, ctrl, -1},
        {"Ctrl+keypad minus", Qt::Key_Minus, ctrl | Qt::KeypadModifier, 1},
        {"Ctrl and -", Qt::Key_Minus, ctrl, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The world at 1:50,000,000 on the grid of zoom steps.
        ASSERT_TRUE(Server().SetScale(50000000, 1.0));
        const double before = Product();
        press(c.key, c.modifiers);
        // One zoom step, no step along the scale table.
        EXPECT_NEAR(Product() / before, std::pow(10.0, c.steps / 10.0), 1e-6);
    }

    // A key bound to nothing is the view's: Ctrl+Left scrolls.
    ASSERT_TRUE(Server().SetScale(50000000, 1.0));
    double lon = 0.0;
    double lat = 0.0;
    ASSERT_TRUE(Server().GetCenter(&lon, &lat));
    press(Qt::Key_Left, ctrl);
    double movedLon = 0.0;
    ASSERT_TRUE(Server().GetCenter(&movedLon, &lat));
    EXPECT_LT(movedLon, lon);
}

TEST_F(MapKeysInFrame, TabStepsThroughTheMapItems)
{
    ASSERT_NO_FATAL_FAILURE(OpenGpx(kTwoRoutes));
    frame->SetActiveView(frame->GetMapView());
    Map().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    ASSERT_EQ(Map().GetItems().size(), 2u);
    QTest::keyClick(&Map(), Qt::Key_Tab);
    EXPECT_TRUE(Map().GetItems()[0]->IsSelected());
    EXPECT_TRUE(Map().hasFocus());
    QTest::keyClick(&Map(), Qt::Key_Tab);
    EXPECT_TRUE(Map().GetItems()[1]->IsSelected());
    EXPECT_FALSE(Map().GetItems()[0]->IsSelected());
    EXPECT_TRUE(Map().hasFocus());
}

// The route/track length pane: the length drawn so far while a drawing runs,
// shown with every move; otherwise the caption of the one selected item;
// empty when the map view is not the active view.
TEST_F(MapKeysInFrame, LengthPaneFollowsTheDrawingAndTheSelection)
{
    ASSERT_NO_FATAL_FAILURE(OpenGpx(kTwoRoutes));
    frame->SetActiveView(frame->GetMapView());
    Map().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    auto* pane = frame->GetMapStatusBar()->findChild<QLabel*>(QStringLiteral("Pane-35003"));
    ASSERT_NE(pane, nullptr);
    auto shown = [&] { return pane->text().toStdWString(); };

    QTest::keyClick(&Map(), Qt::Key_Tab);
    ASSERT_EQ(Map().GetSelection().size(), 1u);
    std::wstring caption;
    ASSERT_TRUE(Map().GetItems()[0]->GetCaption(&caption));
    EXPECT_NE(caption.find(L" (2)"), std::wstring::npos);
    EXPECT_EQ(shown(), caption);

    Map().ClearSelection();
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapDrawRoute));
    const QPoint clicks[] = {{300, 100}, {420, 160}};
    for (const QPoint& p : clicks) {
        QTest::mouseMove(&Map(), p);
        QTest::mouseClick(&Map(), Qt::LeftButton, Qt::NoModifier, p);
    }
    ASSERT_TRUE(Map().IsDrawingRunning());
    // Each move shows the new length at once, without waiting for the idle update.
    for (const QPoint& p : {QPoint(500, 200), QPoint(520, 90)}) {
        QTest::mouseMove(&Map(), p);
        std::wstring status;
        ASSERT_TRUE(Map().GetStencil()->GetStatusText(&status));
        EXPECT_NE(status.find(L" (2)"), std::wstring::npos);
        EXPECT_EQ(shown(), status);
    }
    Map().StopDrawing();
    Map().ClearSelection();
    frame->UpdatePaneTexts();
    EXPECT_EQ(shown(), L"");

    // Another active view does not fill the pane.
    QTest::keyClick(&Map(), Qt::Key_Tab);
    EXPECT_NE(shown(), L"");
    frame->SetActiveView(frame->GetPtsView());
    EXPECT_EQ(shown(), L"");
}

} // namespace

// The map lock pane keeps its room but shows its text only while the Garmin
// map holds its level whatever the scale.
TEST_F(MapKeysInFrame, MapLockPaneShowsOnlyWhileTheLevelIsLocked)
{
    frame->SetActiveView(frame->GetMapView());
    auto* pane = frame->GetMapStatusBar()->findChild<QLabel*>(QStringLiteral("Pane-35004"));
    ASSERT_NE(pane, nullptr);
    auto shown = [&] {
        frame->UpdatePaneTexts();
        return pane->text().toStdWString();
    };
    EXPECT_EQ(shown(), L"");
    GarminMapServer& garmin = GetGarminServer(*frame->GetMapView());
    garmin.SetLevelLock(true);
    EXPECT_EQ(shown(), L"") << "the world map is current";
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapGarminMap));
    EXPECT_EQ(shown(), L" MAP LOCKED");
    garmin.SetLevelLock(false);
    EXPECT_EQ(shown(), L"");
    garmin.SetLevelLock(true);
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_EQ(shown(), L"");
}
