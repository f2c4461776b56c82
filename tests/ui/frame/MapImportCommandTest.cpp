// Map/Management/Import Map and Recalibrate Map in the running program: the
// one import window, a picture calibrated there appearing in the map view,
// sheets handed over from the map and the raster map explorer, and the
// question at the program's close.

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "mapview/draw/MapServerRegistry.h"
#include "raster/server/Top50MapFamily.h"
#include "support/TestSupport.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/raster/server/RasterSheets.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"  // the import window's class comes with QtMapDialogs

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the import window through the program's commands and checks the window, the map view and
// the questions asked. Start puts one calibrated sheet into the raster folder before the program
// opens, and the recalibration tests work on that sheet. Message boxes are answered by
// AnswerMessageBox, which logs each text in asked and returns whatever answer holds, so a test
// sets answer before the step that asks. Window() is read afresh after a step to see whether the
// import window exists.
class MapImportCommandTest : public uitest::ProgramRun<> {
protected:
    void SetUp() override
    {
        // Registered ahead of the base set-up, so that the view can find a raster server once the
        // program is running.
        RegisterTop50MapFamily(MapServerRegistry::Global());
        ProgramRun::SetUp();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the program is closed before its family leaves the shared
        // registry, which later tests use too.
        ProgramRun::TearDown();
        MapServerRegistry::Global().Remove(Top50MapServer::TypeId);
    }
    void Start() override
    {
        // Written before the document starts, so the folder already holds the sheet when the
        // program first reads it.
        sheet = kvtest::raster::WriteSheet(folder.Path(), "poly", 50.0, 10.0, 0.1, 0.2, 50000, 8, true);
        const std::string path = folder.Path();
        ASSERT_NO_FATAL_FAILURE(StartDocument([&path](Profile& p) {
            ProfileWriteString(p, L"Settings", L"Top50Dir", PathToWide(path));
        }));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        asked.push_back(request.text);
        return answer;
    }

    CRouteMapView& View() { return *frame->GetMapView(); }
    // Depends on the family registered in SetUp, as the server found is dereferenced directly.
    Top50MapServer& Raster() { return dynamic_cast<Top50MapServer&>(*View().FindServer(Top50MapServer::TypeId)); }
    CDlgMapImport* Window() { return mapDialogs->GetMapImportWindow(); }
    // False covers two cases: the frame does not handle the command, or it handles it and reports
    // it disabled.
    bool Enabled(unsigned id)
    {
        DocCommandState state;
        return frame->OnUpdateCmdUI(id, state) && state.enabled;
    }

    kvtest::TempFolder folder;
    std::string sheet;
    std::vector<std::wstring> asked;
    // No lets a close go ahead without saving; a test that needs another reply sets it first.
    MessageResult answer = MessageResult::No;
};

TEST_F(MapImportCommandTest, ImportOpensOneWindowAndItsMapAppearsInTheView)
{
    ASSERT_TRUE(Enabled(CmdId::MapImport));
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapImport));
    CDlgMapImport* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Import Map")));
    // Minimised on purpose: the second command has to bring back the same window, not open
    // another.
    window->showMinimized();
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapImport));
    EXPECT_EQ(Window(), window);
    EXPECT_FALSE(window->isMinimized());

    // The crosses picture calibrated by four typed points and saved into the
    // raster map folder: the views let go, reload and show the new sheet.
    ASSERT_TRUE(window->OpenImage(PathToWide(kvtest::TestDataPath("data/raster/crosses.png").string())));
    CCalibrationCtrl& ctrl = *window->GetCalibrationCtrl();
    // Picture pixels with the coordinates typed for them. Longitude grows with x and latitude
    // falls as y grows: from y 20 to y 130 it drops from 50.0 to 49.8.
    const struct {
        int x, y;
        const char* typed;
    } crosses[] = {{20, 20, "50.0, 10.0"}, {180, 25, "49.99, 10.3"}, {30, 130, "49.8, 10.02"}, {170, 120, "49.81, 10.29"}};
    for (const auto& c : crosses) {
        QApplication::setActiveWindow(window);
        ctrl.setFocus();
        QPoint at;
        // The mouse events need a position in the control, so the picture's pixel is converted
        // first.
        ASSERT_TRUE(ctrl.ImageToClient(c.x, c.y, &at));
        // No dialog name is given here, unlike in the explorer test. The watcher is made anew for
        // each cross and must be armed before the click below.
        qttest::WhenModalShown type(
            [&](QDialog* d) {
                // The point dialog's edit, by the name assistive tools read.
                for (QLineEdit* edit : d->findChildren<QLineEdit*>())
                    if (edit->accessibleName() == QStringLiteral("Map coordinates (latitude, longitude)"))
                        edit->setText(QString::fromLatin1(c.typed));
                d->accept();
            },
            qttest::WhenModalShown::Then::Reject);
        // A full click is sent by hand. The last button argument is the state after the event, so
        // it holds the left button for the press and nothing for the release.
        for (QEvent::Type kind : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(kind, at, ctrl.viewport()->mapToGlobal(at),
                              kind == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              kind == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ctrl.viewport(), &event);
        }
        ASSERT_TRUE(type.Done());
    }
    ASSERT_NE(window->GetGeoRef(), nullptr);
    window->GetTitleEdit()->setText(QStringLiteral("crosses"));
    // The raster maps are not on view yet, so the check after SaveMap proves that saving switched
    // the view.
    ASSERT_NE(View().GetMap().GetMapServer(), &Raster());
    ASSERT_TRUE(window->SaveMap(PathToWide(folder.Path("crosses"))));
    EXPECT_EQ(View().GetMap().GetMapServer(), &Raster());
    std::wstring name;
    // The folder also holds the sheet from Start, so the name shows that the new one is active.
    ASSERT_TRUE(Raster().GetName(name));
    EXPECT_EQ(name, L"crosses");
}

TEST_F(MapImportCommandTest, TheSheetOnViewIsRecalibratedFromTheMapMenuAndOnlyOneAtATime)
{
    EXPECT_FALSE(Enabled(CmdId::MapRecalibrate));  // the raster maps are not on view
    std::vector<const Top50Sheet*> sheets;
    ASSERT_EQ(Raster().EnumSheets(&sheets), 1u);
    // Activating the sheet only selects it within its server; SetMapServer then puts that server
    // on view, and the command becomes available.
    ASSERT_TRUE(Raster().ActivateSheet(sheets[0]));
    View().GetMap().SetMapServer(&Raster());
    ASSERT_TRUE(Enabled(CmdId::MapRecalibrate));

    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRecalibrate));
    CDlgMapImport* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsRecalibration());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Map Recalibration")));
    // The test adds no points, so these three come from the sheet's own calibration.
    EXPECT_EQ(window->GetCalibrationCtrl()->GetValidPointCount(), 3);
    // Nothing was asked for the first request, so the single message counted below belongs to the
    // second.
    EXPECT_TRUE(asked.empty());

    // A second request while this one runs is refused with its reason.
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRecalibrate));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], PathToWide(sheet) +
                            L"\n\nCan't recalibrate map due to another map calibration process.");
    EXPECT_EQ(Window(), window);
}

TEST_F(MapImportCommandTest, TheExplorersCalibrateOpensTheSheetForRecalibration)
{
    qttest::WhenModalShown explore(
        [](QDialog* dialog) {
            // The row is selected first, because the button is expected to be enabled for a
            // selected sheet.
            dialog->findChild<QTreeWidget*>()->topLevelItem(0)->setSelected(true);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("&Calibrate")) {
                    // A click on a disabled button does nothing, so this check makes the cause of
                    // a failure plain.
                    ASSERT_TRUE(button->isEnabled());
                    button->click();
                }
        },
        qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRasterExplorer));
    ASSERT_TRUE(explore.Done());
    // Looked up after the explorer has closed: the import window outlives the dialog that opened
    // it.
    CDlgMapImport* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsRecalibration());
    EXPECT_EQ(window->GetCalibrationCtrl()->GetValidPointCount(), 3);
}

TEST_F(MapImportCommandTest, ClosingTheProgramAsksToSaveUnsavedPoints)
{
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapImport));
    CDlgMapImport* window = Window();
    ASSERT_TRUE(window->OpenImage(PathToWide(kvtest::TestDataPath("data/raster/crosses.png").string())));
    ReferencePoint point;
    point.x = 10;
    point.y = 10;
    // The point goes straight into the control, without the mouse or the point dialog, and leaves
    // the window with something to save.
    window->GetCalibrationCtrl()->AddPoint(point);
    window->GetTitleEdit()->setText(QStringLiteral("changed"));

    // Cancel must stop the close and keep the window with its changes, which is why the next
    // attempt asks again and the count reaches two.
    answer = MessageResult::Cancel;
    EXPECT_FALSE(doc->CanCloseFrame());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], L"Save map before close?");
    EXPECT_NE(Window(), nullptr);

    answer = MessageResult::No;
    EXPECT_TRUE(doc->CanCloseFrame());
    EXPECT_EQ(asked.size(), 2u);
    // A deferred deletion waits for its event to be delivered, so it is delivered here before
    // checking that the window is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Window(), nullptr);
}

} // namespace
