// Map/Management/Raster Map Explorer in the running program: what the user
// confirms there reaches the map view, its outlines and the settings.

#include "app/commands/CommandIds.h"
#include "app/profile/Profile.h"
#include "mapview/core/Sheetline.h"
#include "mapview/draw/MapServerRegistry.h"
#include "raster/format/Top50Sheet.h"
#include "raster/server/Top50MapFamily.h"
#include "support/TestSupport.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/raster/server/RasterSheets.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Works the modal map explorer inside a running main window and checks what its buttons change in
// the map view, the outlines, the disk and the settings. Start writes two sheets to a temporary
// folder and opens the document and the window on that folder. A test then passes Explore a
// callback, which selects rows and clicks buttons while the dialog is up, and afterwards looks at
// the view, the server and the document. The server family sits in a global registry, so it is put
// in and taken out around each test.
class RasterExplorerCommandTest : public uitest::ProgramRun<> {
protected:
    void SetUp() override
    {
        // Goes in before the base class sets the program up, as Raster() relies on the view having
        // this server.
        RegisterTop50MapFamily(MapServerRegistry::Global());
        ProgramRun::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the program ends while its map family is still registered.
        ProgramRun::TearDown();
        MapServerRegistry::Global().Remove(Top50MapServer::TypeId);
    }
    void Start() override
    {
        // The sheets share an edge: west runs from longitude 10.0 over 0.2 degrees to 10.2, where
        // east begins.
        west = kvtest::raster::WriteSheet(folder.Path(), "west", 50.0, 10.0, 0.1, 0.2, 50000);
        east = kvtest::raster::WriteSheet(folder.Path(), "east", 50.0, 10.2, 0.1, 0.2, 50000);
        const std::string path = folder.Path();
        // A failed ASSERT inside a helper leaves only that helper; the wrapper makes Start return
        // too.
        ASSERT_NO_FATAL_FAILURE(StartDocument([&path](Profile& p) {
            ProfileWriteString(p, L"Settings", L"Top50Dir", PathToWide(path));
            ProfileWriteInt(p, L"Settings", L"SheetlinesShow", 1);
        }));
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
    }
    CRouteMapView& View() { return *frame->GetMapView(); }
    Top50MapServer& Raster() { return dynamic_cast<Top50MapServer&>(*View().FindServer(Top50MapServer::TypeId)); }

    // Runs the command; the action works on the explorer as the user would.
    void Explore(const std::function<void(QDialog&)>& action)
    {
        // Must exist before the command is sent, since the modal dialog holds up OnCmdMsg until it
        // closes.
        qttest::WhenModalShown when([&](QDialog* shown) { action(*shown); },
                                    qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
        ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRasterExplorer));
        // Had no dialog opened, the expectations inside the action would never have run and the
        // test would pass unnoticed.
        ASSERT_TRUE(when.Done());
    }
    static QTreeWidget* List(QDialog& dialog) { return dialog.findChild<QTreeWidget*>(); }
    static void Click(QDialog& dialog, const QString& text)
    {
        // The whole text is compared, with the ampersand of the shortcut: "&Delete", not "Delete".
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text) {
                button->click();
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    static int RowOf(QDialog& dialog, const std::string& name)
    {
        // Looks for part of the text because the active sheet's row reads ">> east <<".
        for (int row = 0; row < List(dialog)->topLevelItemCount(); ++row)
            if (List(dialog)->topLevelItem(row)->text(0).contains(QString::fromStdString(name)))
                return row;
        return -1;
    }
    static void Select(QDialog& dialog, const std::string& name)
    {
        // Selecting a row can add to an existing selection, so the old one goes first.
        List(dialog)->clearSelection();
        List(dialog)->topLevelItem(RowOf(dialog, name))->setSelected(true);
    }

    kvtest::TempFolder folder;
    std::string west;
    std::string east;
};

TEST_F(RasterExplorerCommandTest, ActivatingASheetShowsTheRasterMapsOnIt)
{
    ASSERT_NE(View().GetMap().GetMapServer(), &Raster());
    // Offered whichever map is shown.
    DocCommandState state;
    ASSERT_TRUE(View().OnUpdateCmdUI(CmdId::MapRasterExplorer, state));
    EXPECT_TRUE(state.enabled);
    Explore([](QDialog& dialog) {
        // Not the current map: no sheet is marked active.
        EXPECT_FALSE(List(dialog)->topLevelItem(0)->text(0).startsWith(">>"));
        Select(dialog, "east");
        Click(dialog, "&Activate");
    });
    EXPECT_EQ(View().GetMap().GetMapServer(), &Raster());
    std::wstring name;
    ASSERT_TRUE(Raster().GetName(name));
    EXPECT_EQ(name, L"east");

    // Now it is: the active sheet is marked.
    Explore([](QDialog& dialog) {
        EXPECT_EQ(List(dialog)->topLevelItem(RowOf(dialog, "east"))->text(0), ">> east <<");
        dialog.reject();
    });
}

TEST_F(RasterExplorerCommandTest, DeletedAndHiddenSheetsLeaveTheOutlinesAndReachTheSettings)
{
    ASSERT_TRUE(View().OnCmdMsg(CmdId::MapRasterMaps));
    View().GetMap().LoadSheetlines(&Raster());
    ASSERT_EQ(View().GetMap().GetSheetlines().size(), 2u);
    // Answers Yes to the question Delete raises; the size check below proves that exactly one box
    // came up.
    qttest::MessageBoxCapture boxes({MessageResult::Yes});
    Explore([](QDialog& dialog) {
        Select(dialog, "east");
        Click(dialog, "&Delete");
        Click(dialog, "OK");
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(east));
    EXPECT_EQ(View().GetMap().GetSheetlines().size(), 1u);
    // A deleted sheet leaves no entry here; the list takes the identities of sheets that are
    // hidden, as the second round shows.
    EXPECT_TRUE(doc->GetSettings().MapBlackList.empty());

    std::vector<const Top50Sheet*> left;
    ASSERT_EQ(Raster().EnumSheets(&left), 1u);
    const std::uint64_t westId = left[0]->GetIdentity();
    Explore([](QDialog& dialog) {
        // Only west is left, so it is row 0.
        List(dialog)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        Click(dialog, "OK");
    });
    EXPECT_EQ(doc->GetSettings().MapBlackList, ProfileIdSet({westId}));
    EXPECT_TRUE(View().GetMap().GetSheetlines().empty());
    EXPECT_EQ(Raster().GetActiveSheet(), nullptr);
}

} // namespace
