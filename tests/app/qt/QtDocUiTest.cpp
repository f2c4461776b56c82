// The document driven through its Qt user interface.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/qt/QtItemDialogs.h"
#include "app/qt/QtUndoDialogs.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "controls/qt/DlgInput.h"
#include "devices/garmin/GarminRecords.h"
#include "platform/serial/SerialDevices.h"
#include "support/devices/link/ScriptedGarmin.h"
#include "dialogs/items/DlgWptEdit.h"
#include "geo/model/Waypoint.h"
#include "app/docapi/ItemDialogs.h"
#include "app/commands/CommandIds.h"
#include "support/app/core/ScriptedCmd.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "services/update/CurlUpdateTransfer.h"
#include "services/update/ProgramUpdater.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QMainWindow>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A document wired to the real Qt interface, with message boxes recorded instead of shown and a
// temporary folder for files. The fixture owns every part, and the parts hold references or plain
// pointers to each other, so SetUp builds them from the interface up and TearDown takes the
// document away first.
class QtDocUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kv-qtdoc-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the pattern has to be a
        // writable buffer and holds the real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // Recording starts before the interface and the document exist, so a box raised while they
        // are set up is caught too.
        m_boxes.emplace();
        ui = std::make_unique<QtDocUi>(profile);
        ui->SetMainWindow(&window);
        ui->onAddToRecentFileList = [this](const std::wstring& path) { recent.push_back(path); };
        doc = std::make_unique<CAppDoc>(profile, *ui);
        ui->SetDocument(doc.get());
        itemDialogs = std::make_unique<QtItemDialogs>(*ui);
        undoDialogs = std::make_unique<QtUndoDialogs>(*ui);
        // The document gets plain pointers; ownership stays with the fixture. They are in place
        // before OnNewDocument, the first action of the document.
        doc->GetDialogs().Provide<IItemDialogs>(itemDialogs.get());
        doc->GetDialogs().Provide<IUndoDialogs>(undoDialogs.get());
        doc->OnNewDocument();
    }
    void TearDown() override
    {
        // The document goes before the dialogs and the interface it points to; the other order
        // would leave it with dangling pointers during its own destruction.
        doc.reset();
        itemDialogs.reset();
        undoDialogs.reset();
        ui.reset();
        m_boxes.reset();
        // A test may have given the profile a file here: its last write
        // lands before the folder goes, not into a folder half removed.
        profile.Flush();
        // With an error code remove_all reports failures there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Creates missing parent folders, so a name such as "in/a.gpx" works. The stream is a
    // temporary and closes at the end of its statement, so the file is complete when its path is
    // returned.
    std::wstring Put(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return Utf8ToWide(path);
    }
    // Makes a GPX text with the given number of waypoints, named W0, W1 and so on, all at the same
    // position. Zero gives a valid document without points.
    static std::string Gpx(int waypoints)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
        for (int i = 0; i < waypoints; ++i)
            text += "<wpt lat=\"47.5\" lon=\"8.25\"><name>W" + std::to_string(i) + "</name></wpt>\n";
        return text + "</gpx>\n";
    }

    Profile profile;
    QMainWindow window;
    std::unique_ptr<QtDocUi> ui;
    std::unique_ptr<QtItemDialogs> itemDialogs;
    std::unique_ptr<QtUndoDialogs> undoDialogs;
    std::unique_ptr<CAppDoc> doc;
    const std::vector<MessageBoxRequest>& Boxes() const { return m_boxes->shown; }
    std::vector<std::wstring> recent;
    std::string m_dir;

private:
    // Optional so that recording can begin in SetUp and end in TearDown, after the objects that
    // might still raise a box are gone.
    std::optional<qttest::MessageBoxCapture> m_boxes;
};

} // namespace

TEST_F(QtDocUiTest, FileErrorsAreMessageBoxesOfTheMainWindow)
{
    const std::wstring noise = Put("noise.bin", "\x01\x02\x03 no known format");
    EXPECT_FALSE(doc->OpenDocumentFile(noise));
    ASSERT_EQ(Boxes().size(), 1u);
    // The box belongs to the main window, which makes it modal to that window and not a stray one.
    EXPECT_EQ(Boxes()[0].owner, &window);
    EXPECT_EQ(Boxes()[0].caption, L"Korvalinde - Open File");
    EXPECT_EQ(Boxes()[0].text, noise + L"\n\nThe selected file type is not yet supported.");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor is left";
}

TEST_F(QtDocUiTest, TheMainWindowTitleFollowsTheDocument)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Project - Korvalinde"));
    const std::wstring path = Put("tour.gpx", Gpx(2));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("tour.gpx - Korvalinde"));
    // Opening puts the path on the recent list once, through the callback set in SetUp.
    EXPECT_EQ(recent, std::vector<std::wstring>{path});
    doc->SetModified();
    // The star follows the file name directly, before the program's name.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("tour.gpx* - Korvalinde"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QtDocUiTest, FolderImportRunsWithTheProgressWindow)
{
    Put("in/a.gpx", Gpx(1));
    Put("in/b.gpx", Gpx(2));
    const std::wstring broken = Put("in/c.bin", "\x01 nothing");
    window.show();
    EXPECT_TRUE(doc->ImportPaths({Utf8ToWide(m_dir + "/in")}, true));
    // One point from a.gpx and two from b.gpx make three: the unreadable c.bin does not stop the
    // import or undo the rest.
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, L"Korvalinde - Import");
    EXPECT_EQ(Boxes()[0].text, L"One or more files cannot be processed:\n  " + broken + L"\n");
    EXPECT_TRUE(window.isEnabled()) << "the progress window let its owner go";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Looks through all top-level widgets, because the progress window is created inside the
    // import and the test has no pointer to it.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top == &window || !top->isVisible()) << "a progress window is still shown";
}

namespace {

// The one-value box: a refused text shows the check's warning and keeps the
// box open; an accepted one is handed back.
TEST_F(QtDocUiTest, InputBoxChecksItsText)
{
    int checks = 0;
    // The check returns an empty string to accept a text, otherwise the warning to show.
    const IDocUi::InputCheck check = [&checks](const std::wstring& text) {
        ++checks;
        return text == L"7" ? std::wstring() : std::wstring(L"Invalid number.");
    };
    std::wstring value;
    bool stayedOpen = false;
    // Set up before PromptInput, which blocks until the box closes; the callback runs inside that
    // call. The same holds for the other uses of WhenModalShown here.
    qttest::WhenModalShown shown(
        [&](QDialog* dialog) {
            auto* box = qobject_cast<CDlgInput*>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(box->GetValueEdit()->text(), QStringLiteral("500"));
            box->GetValueEdit()->setText(QStringLiteral("x"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
            // Read between the two clicks: "x" was refused, so the box must still be visible. The
            // following "7" is accepted, which brings the count of checks to 2 and leaves a single
            // warning.
            stayedOpen = box->isVisible();
            box->GetValueEdit()->setText(QStringLiteral("7"));
            QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_TRUE(ui->PromptInput(L"Caption", L"Prompt:", L"500", check, L"Appearance\\DlgTest", value));
    EXPECT_EQ(value, L"7");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(checks, 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, L"Invalid number.");
    EXPECT_EQ(Boxes()[0].icon, MessageIcon::Warning);
}

} // namespace

namespace {

// Encodes waypoint i as the device would send it. The latitude grows by 0.001 with i, so the
// points differ in place as well as in name.
kvtest::WirePacket DeviceWaypoint(int i)
{
    Waypoint p;
    p.name = L"W" + std::to_wstring(i);
    p.lat = 47 + i * 0.001;
    p.lon = 8;
    kvtest::WirePacket packet{35, {}};
    GarminRecords::EncodeWaypoint(108, p, 255, packet.data);
    return packet;
}

// What the simulated device says it supports. The 108 must match the one DeviceWaypoint encodes
// with, or the download would be read in the wrong layout.
std::vector<kvtest::ScriptedGarmin::Entry> WaypointDevice()
{
    return {{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}};
}

// Searches for part of the text, so a label with an ampersand before the word is found as well.
// Gives null when there is no such button; the callers assert on that.
QPushButton* FindCancel(QDialog* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().contains(QStringLiteral("Cancel")))
            return button;
    }
    return nullptr;
}

} // namespace

TEST_F(QtDocUiTest, DeviceTransferRunsUnderTheThreadedProgressDialog)
{
    // Puts the settings written below into the test's own folder, away from the user's profile.
    ASSERT_TRUE(profile.UseIniFile(m_dir + "/profile.ini"));
    kvtest::ScriptedGarmin gps(WaypointDevice());
    gps.OnCommand(7, {DeviceWaypoint(1), DeviceWaypoint(2)});
    gps.Start();
    // Makes the first serial port lead to the simulated device; the settings below then choose
    // that port.
    profile.WriteProfileString(L"SerialPorts", L"Port1", Utf8ToWide(gps.Path()));
    doc->GetSettingsForUpdate().DeviceInterface = 0;
    doc->GetSettingsForUpdate().DeviceComGps = 1;
    window.show();
    QString caption;
    qttest::WhenModalShown shown([&](QDialog* dialog) { caption = dialog->windowTitle(); });
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllWaypoints));
    EXPECT_EQ(caption, QStringLiteral("Receive waypoints"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    // The whole download must be open to Undo, like an edit made by hand.
    EXPECT_TRUE(doc->GetCmdProcessor().CanUndo());
    // The port paths are kept outside the fixture, so they are cleared here to keep later tests
    // away from a device that no longer exists.
    ClearSerialPortPaths();
}

TEST_F(QtDocUiTest, CancelledDeviceTransferSaysSoAfterTheDialog)
{
    ASSERT_TRUE(profile.UseIniFile(m_dir + "/profile.ini"));
    kvtest::ScriptedGarmin gps(WaypointDevice());
    std::vector<kvtest::WirePacket> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(DeviceWaypoint(i));
    gps.OnCommand(7, records);
    // Slowed down so that the click on Cancel comes while records are still on their way; at full
    // speed the download could finish first.
    gps.PaceAt(4800);  // some seconds for the whole download
    gps.Start();
    profile.WriteProfileString(L"SerialPorts", L"Port1", Utf8ToWide(gps.Path()));
    doc->GetSettingsForUpdate().DeviceInterface = 0;
    doc->GetSettingsForUpdate().DeviceComGps = 1;
    window.show();
    // A value no real run gives: if the callback never ran, the comparison with 0 below fails.
    std::size_t boxesWhileShown = 99;
    qttest::WhenModalShown shown(
        [&](QDialog* dialog) {
            // The download has begun: the device has the transfer command.
            ASSERT_TRUE(gps.WaitForPackets(2));
            // Counted while the dialog is open, to prove that the message about the cancelling
            // comes only after it has closed.
            boxesWhileShown = Boxes().size();
            QPushButton* cancel = FindCancel(dialog);
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Leave);
    // The command counts as handled even when the user cancels it, hence true.
    ASSERT_TRUE(doc->OnCommand(CmdId::DeviceReceiveAllWaypoints));
    EXPECT_EQ(boxesWhileShown, 0u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, L"Process canceled.");
    EXPECT_EQ(Boxes()[0].caption, L"Korvalinde");
    // Records received before the cancel are thrown away, and no empty step is left in the undo
    // history.
    EXPECT_EQ(doc->GetProject().waypoints.size(), 0u);
    EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    ClearSerialPortPaths();
}

namespace {

// Counts the visible lists only, since a closed one can remain among the top-level widgets until
// its deletion is carried out.
int OpenCmdLists()
{
    int count = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        count += top->objectName() == QStringLiteral("DlgCmdList") && top->isVisible() ? 1 : 0;
    return count;
}

// The history list of the Undo and Redo arrows: one at a time, and a new
// one once the last has closed.
TEST_F(QtDocUiTest, OneUndoListAtATime)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    kvtest::CmdLog log;
    // Gives the history one command, so the Undo list has something to show.
    ASSERT_TRUE(doc->GetCmdProcessor().Execute(std::make_unique<kvtest::ScriptedCmd>(log, "A")));
    EXPECT_TRUE(doc->ShowCmdListDropDown(CmdId::EditUndo, 40, 40));
    EXPECT_FALSE(doc->ShowCmdListDropDown(CmdId::EditUndo, 40, 40));
    // The open Undo list also blocks the Redo list: the limit is one for both arrows together.
    EXPECT_FALSE(doc->ShowCmdListDropDown(CmdId::EditRedo, 40, 40));
    EXPECT_EQ(OpenCmdLists(), 1);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("DlgCmdList"))
            top->close();
    }
    // A deferred deletion normally waits for the event loop, which is not running here, so it is
    // carried out by hand before the next list is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenCmdLists(), 0);
    EXPECT_TRUE(doc->ShowCmdListDropDown(CmdId::EditRedo, 40, 40));
    EXPECT_EQ(OpenCmdLists(), 1);
    EXPECT_EQ(log.Calls(), "A.do") << "opening changes nothing";
    // The command reports to the log while it is deleted.
    doc->GetCmdProcessor().Clear();
}

} // namespace

// The waypoint dialog's "&Geo Calculator" runs the calculator of Tools/Geo
// Calculator and leaves the dialog open; with no calculator it stays off.
TEST_F(QtDocUiTest, PointDialogOpensTheGeoCalculator)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int calculators = 0;
    // The first round has no calculator and must leave the button off; the second clicks it once.
    // This gives exactly 1 call over both rounds.
    for (const bool available : {false, true}) {
        itemDialogs->onShowGeoCalculator = nullptr;
        if (available) {
            itemDialogs->onShowGeoCalculator = [&calculators]() {
                ++calculators;
                return true;
            };
        }
        bool enabled = false;
        bool stayedOpen = false;
        qttest::WhenModalShown shown(
            [&](QDialog* dialog) {
                auto* edit = qobject_cast<CDlgWptEdit*>(dialog);
                ASSERT_NE(edit, nullptr);
                enabled = edit->GetGeoCalculatorButton()->isEnabled();
                if (enabled)
                    QTest::mouseClick(edit->GetGeoCalculatorButton(), Qt::LeftButton);
                // Read after the click, so the second round shows that running the calculator did
                // not close the dialog.
                stayedOpen = edit->isVisible();
            },
            qttest::WhenModalShown::Then::Reject);
        Waypoint point;
        unsigned changed = 0;
        // False because the watcher rejects the dialog when its callback is done.
        EXPECT_FALSE(itemDialogs->EditPointProperties(0, point, PointDialogOptions(), changed));
        EXPECT_EQ(enabled, available);
        EXPECT_TRUE(stayedOpen);
    }
    EXPECT_EQ(calculators, 1);
}

TEST_F(QtDocUiTest, UpdateCheckLeavesTheWindowResponsiveAndCancelEndsIt)
{
    // The server takes the request and holds its answer far beyond the
    // check's time-out.
    LocalWebServer server;
    server.Route("/Download/Korvalinde64.exe.version", LocalWebServer::Reply().Body("9.0.0.1\n").Delay(600000));
    // Describes the installed program the updater compares with the server's answer; its file is a
    // dummy in the test's folder.
    UpdateProgram running;
    running.versionBlock.internalName = L"Korvalinde";
    running.versionBlock.productVersion = L"1.2.7, 2024-01-01";
    running.versionBlock.originalFilename = L"Korvalinde64.exe";
    running.path = Put("Korvalinde", "old program");
    doc->SetProgramUpdaterFactory(MakeProgramUpdaterFactory(
        [](const ProgramUpdaterConfig& config) { return std::make_shared<CurlUpdateTransfer>(config.caBundle); },
        L"", running));
    doc->SetRunningVersion(0x01020007);
    doc->GetSettingsForUpdate().UpdateBaseUrl = Utf8ToWide(server.BaseUrl() + "Download");
    window.show();

    bool timerRanWhileWaiting = false;
    std::size_t boxesWhileWaiting = 99;
    qttest::WhenModalShown shown(
        [&](QDialog* dialog) {
            // This wait handles no events of the window thread, so the request has to reach the
            // server without that thread's event loop.
            while (server.Requests().empty())
                QThread::msleep(5);
            // An event of the window thread while the request waits.
            QTimer::singleShot(0, dialog, [&, dialog] {
                // Runs only when the dialog's event loop gets its turn after the callback has
                // returned. A window thread stuck in the request would never come here, and Cancel
                // would never be clicked.
                timerRanWhileWaiting = true;
                boxesWhileWaiting = Boxes().size();
                QPushButton* cancel = FindCancel(dialog);
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
        },
        qttest::WhenModalShown::Then::Leave);
    ASSERT_TRUE(doc->OnCommand(CmdId::HelpUpdates));
    EXPECT_TRUE(timerRanWhileWaiting);
    EXPECT_EQ(boxesWhileWaiting, 0u);
    // Cancelled, not timed out: no "Failed to connect" message, and the
    // history was never asked for.
    EXPECT_TRUE(Boxes().empty());
    // The one request is for the version; the cancel stops the check before it sends another.
    EXPECT_EQ(server.Requests().size(), 1u);
}
