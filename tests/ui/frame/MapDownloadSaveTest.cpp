// Download Map and Export Map in the running program, from the menu
// commands alone: tiles served on 127.0.0.1 are saved as a raster map into
// the raster-map folder, the map view shows it at once, and Export Map
// writes the part of it on view as a bitmap.

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "controls/qt/FilePrompt.h"
#include "mapview/draw/MapServerRegistry.h"
#include "platform/files/PathBytes.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Sheet.h"
#include "raster/server/Top50MapFamily.h"
#include "raster/server/Top50MapServer.h"
#include "raster/download/DownloadServerList.h"
#include "support/TestSupport.h"
#include "support/services/WebTiles.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Drives a download and an export end to end, answering the modal dialogs from code. Start sets up
// the tile server and writes the settings that point the program at it and at a temporary folder.
// The test arms a watcher before each command or click that opens a dialog, because the dialog is
// answered while that command is still running. The export reads the sheet that the download has
// just saved, so the steps depend on their order.
class MapDownloadSaveTest : public uitest::ProgramRun<> {
protected:
    void SetUp() override
    {
        // The registry is shared by the whole test program, so the family is added before the base
        // class sets up and TearDown takes it out again.
        RegisterTop50MapFamily(MapServerRegistry::Global());
        ProgramRun::SetUp();
    }
    void TearDown() override
    {
        // The program goes down first, so the family is still registered while its views and
        // servers are being closed.
        ProgramRun::TearDown();
        MapServerRegistry::Global().Remove(Top50MapServer::TypeId);
    }
    void Start() override
    {
        webtiles::ServeTiles(server, 3, 3, 5, 3, 5);
        DownloadServerList list;
        list.Add({L"Local tiles", webtiles::UrlTemplate(server)});
        const std::string path = folder.Path();
        const std::wstring servers = list.Serialize();
        ASSERT_NO_FATAL_FAILURE(StartDocument([&](Profile& p) {
            ProfileWriteString(p, L"Settings", L"Top50Dir", PathToWide(path));
            ProfileWriteString(p, L"Settings", L"DownloadServers", servers);
            // The bitmap header is checked for the same 24 bits at the end of the test.
            ProfileWriteInt(p, L"Settings", L"DownloadBitsPerPixel", 24);
        }));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    CRouteMapView& View() { return *frame->GetMapView(); }

    static void Click(QDialog& dialog, const char* text)
    {
        // The text has to match exactly, ampersand included. Only the first match is clicked, and
        // a missing button is recorded as a failure without stopping the test.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QString::fromUtf8(text)) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text;
    }

    // Answers the next file prompt with the path.
    static void AnswerPrompt(const std::string& path, std::unique_ptr<qttest::WhenModalShown>& when)
    {
        // The caller holds the watcher because it must outlive this call and wait for a prompt
        // that opens later. The path is captured by value for the same reason.
        when = std::make_unique<qttest::WhenModalShown>(
            [path](QDialog* prompt) {
                auto* files = dynamic_cast<CFileDialogWithHelpBtn*>(prompt);
                ASSERT_NE(files, nullptr);
                files->selectFile(QString::fromStdString(path));
                files->accept();
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("FilePrompt"));
    }

    LocalWebServer server;
    kvtest::TempFolder folder;
};

} // namespace

TEST_F(MapDownloadSaveTest, ASavedDownloadIsShownAndExportsAsABitmap)
{
    const std::string map = folder.Path("tiles.mph");
    std::unique_ptr<qttest::WhenModalShown> prompt;
    qttest::WhenModalShown dialogShown(
        [&](QDialog* shown) {
            // Centre, width, height and title, in the order the dialog shows them.
            const auto edits = shown->findChildren<QLineEdit*>();
            ASSERT_EQ(edits.size(), 4);
            edits[0]->setText(QStringLiteral("0, 0"));
            edits[1]->setText(QStringLiteral("300"));
            edits[2]->setText(QStringLiteral("200"));
            for (QComboBox* combo : shown->findChildren<QComboBox*>())
                if (combo->count() == 19)
                    combo->setCurrentIndex(3);
            Click(*shown, "&Query");
            // Armed before the click, so that the watcher is already waiting when the file prompt
            // opens.
            AnswerPrompt(map, prompt);
            Click(*shown, "&Save Map...");
            shown->reject();
        },
        qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgMapDownload"));
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapDownload));
    ASSERT_TRUE(dialogShown.Done());
    // At level 3 the world is 8 x 8 tiles of 256 pixels, so 0, 0 lies at pixel 1024, on a tile
    // corner. A width of 300 runs from 874 to 1174 and a height of 200 from 924 to 1124, which
    // touches tiles 3 and 4 each way: four requests for both clicks together.
    EXPECT_EQ(server.Requests().size(), 4u);
    ASSERT_TRUE(std::filesystem::exists(map));

    // The new sheet is on view.
    auto* raster = dynamic_cast<Top50MapServer*>(View().FindServer(Top50MapServer::TypeId));
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(View().GetMap().GetMapServer(), raster);
    ASSERT_NE(raster->GetActiveSheet(), nullptr);
    EXPECT_TRUE(IsSameFile(raster->GetActiveSheet()->GetPath(), PathToWide(map)));

    DocCommandState state;
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::MapExport, state));
    ASSERT_TRUE(state.enabled);
    const std::string bmp = folder.Path("view.bmp");
    AnswerPrompt(bmp, prompt);
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapExport));
    QFile file(QString::fromStdString(bmp));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(54);
    ASSERT_EQ(header.size(), 54);
    EXPECT_EQ(header.left(2), QByteArray("BM"));
    // Byte 28 is the low byte of the bits-per-pixel field: 14 bytes of file header, then 14 into
    // the info header.
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24); // a true-colour sheet
    Rect visible;
    ASSERT_TRUE(raster->GetVisibleImageRect(&visible));
    EXPECT_FALSE(visible.IsEmpty());
    const QImage image(QString::fromStdString(bmp));
    // An image that fails to load has size 0 x 0, which the check for a non-empty rectangle above
    // keeps from passing as a match.
    EXPECT_EQ(image.size(), QSize(visible.Width(), visible.Height()));
}
