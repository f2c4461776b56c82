// Map/Management/Download Map on the default world view (1:50,000,000, zoom
// factor 3) in a client area of 1000 x 500 pixels: the region the dialog
// starts with, the region picked with the box, and Export Map's refusal.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "ui/frame/DownloadBoxTool.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include "support/qt/WhenModalShown.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What the download dialog showed when it opened.
struct Shown {
    QString centre;
    QString width;
    QString height;
    int zoom = -1;
};

class MapDownloadCommand : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0));
        ASSERT_TRUE(view->GetWorldServer().SetScale(50000000, 3.0));
        ASSERT_TRUE(view->GetWorldServer().SetCenter(0.0, 0.0));
        view->resize(1000, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_EQ(Map().GetMapServer()->GetClientRect(), (Rect{0, 0, 1000, 500}));
    }
    void Stop() override
    {
        view.reset();
        ProgramRun::Stop();
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }

    // Runs what opens the dialog; pressing "&Mouse" when asked, else closing it.
    Shown Open(const std::function<void()>& run, bool pickWithMouse = false)
    {
        Shown shown;
        qttest::WhenModalShown when(
            [&](QDialog* dialog) {
                const auto edits = dialog->findChildren<QLineEdit*>();
                shown.centre = edits.value(0)->text();
                shown.width = edits.value(1)->text();
                shown.height = edits.value(2)->text();
                for (QComboBox* combo : dialog->findChildren<QComboBox*>())
                    if (combo->count() == 19)
                        shown.zoom = combo->currentIndex();
                if (pickWithMouse)
                    for (QPushButton* button : dialog->findChildren<QPushButton*>())
                        if (button->text() == QStringLiteral("&Mouse"))
                            button->click();
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("DlgMapDownload"));
        run();
        EXPECT_TRUE(when.Done());
        return shown;
    }

    void DragBox(QPoint from, QPoint to)
    {
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), (from + to) / 2);
        QTest::mouseMove(&Map(), to);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    }

    std::unique_ptr<CRouteMapView> view;
};

} // namespace

TEST_F(MapDownloadCommand, TheDialogStartsWithTheViewAndMousePicksTheRegionWithTheBox)
{
    DocCommandState state;
    ASSERT_TRUE(view->OnUpdateCmdUI(CmdId::MapDownload, state));
    EXPECT_TRUE(state.enabled);
    const Shown first = Open([&] { EXPECT_TRUE(view->OnCmdMsg(CmdId::MapDownload)); }, true);
    EXPECT_EQ(first.centre, QStringLiteral("0.00000000, 0.00000000"));
    EXPECT_EQ(first.width, QStringLiteral("1000"));
    EXPECT_EQ(first.height, QStringLiteral("500"));
    EXPECT_EQ(first.zoom, 1); // 1:150,000,000 lies nearest to level 1
    EXPECT_EQ(Map().GetToolMode(), CDownloadBoxTool::kMode);

    // A fifth of the view across: the box grows to fill the view, five
    // times finer (1:30,000,000 is nearest to level 4).
    const Shown boxed = Open([&] { DragBox(QPoint(400, 200), QPoint(600, 300)); });
    EXPECT_EQ(boxed.width, QStringLiteral("1000"));
    EXPECT_EQ(boxed.height, QStringLiteral("500"));
    EXPECT_EQ(boxed.zoom, 4);
    EXPECT_EQ(boxed.centre, QStringLiteral("0.00000000, 0.00000000"));
}

TEST_F(MapDownloadCommand, ABoxSmallerThanAHundredthOfTheViewStillOpensTheDialog)
{
    Open([&] { EXPECT_TRUE(view->OnCmdMsg(CmdId::MapDownload)); }, true);
    ASSERT_EQ(Map().GetToolMode(), CDownloadBoxTool::kMode);
    const Shown tiny = Open([&] { DragBox(QPoint(500, 250), QPoint(502, 251)); });
    EXPECT_EQ(tiny.width, QStringLiteral("200"));
    EXPECT_EQ(tiny.height, QStringLiteral("100"));
    EXPECT_EQ(tiny.zoom, 10); // 1:300,000
}

TEST_F(MapDownloadCommand, ExportMapNeedsAMapWithPixels)
{
    DocCommandState state;
    ASSERT_TRUE(view->OnUpdateCmdUI(CmdId::MapExport, state));
    EXPECT_FALSE(state.enabled); // the world map has no raster
}
