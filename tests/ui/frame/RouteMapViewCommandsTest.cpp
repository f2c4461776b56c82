// The map view's commands on the default world view (1:50,000,000, zoom
// factor 3, 50 km a pixel) in a client area of 1000 x 500 pixels. Positions
// are longitude first.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "mapview/draw/MapItem.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MapCommands : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        view = std::make_unique<CRouteMapView>(*doc, *profile);
        doc->OnNewDocument();
        // The plain world view: the default projection over the whole world.
        ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -180.0, 180.0, -90.0, 90.0));
        ASSERT_TRUE(view->GetWorldServer().SetScale(50000000, 3.0));
        ASSERT_TRUE(view->GetWorldServer().SetCenter(0.0, 0.0));
        view->resize(1000, 500);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_EQ(Server().GetClientRect(), (Rect{0, 0, 1000, 500}));
        ASSERT_EQ(Server().GetScale(), 50000000);
        ASSERT_EQ(Server().GetZoomFactor(), 3.0);
        QGuiApplication::clipboard()->clear();
    }
    void Stop() override
    {
        view.reset();
        ProgramRun::Stop();
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        shownBoxes.push_back(request.text);
        return MessageResult::Ok;
    }

    CRouteMapCanvas& Map() { return view->GetMap(); }
    IMapServer& Server() { return *Map().GetMapServer(); }

    DocCommandState State(unsigned id)
    {
        DocCommandState state;
        EXPECT_TRUE(view->OnUpdateCmdUI(id, state)) << id;
        return state;
    }

    void DragBox(QPoint from, QPoint to)
    {
        QTest::mousePress(&Map(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&Map(), (from + to) / 2);
        QTest::mouseMove(&Map(), to);
        QTest::mouseRelease(&Map(), Qt::LeftButton, Qt::NoModifier, to);
    }

    std::unique_ptr<CRouteMapView> view;
    std::vector<std::wstring> shownBoxes;
};

TEST_F(MapCommands, AtTheDefaultViewOnlyScaleOutIsDisabled)
{
    struct Case {
        unsigned id;
        bool enabled;
    };
    const Case cases[] = {{CmdId::MapZoomIn, true},  {CmdId::MapZoomOut, true},  {CmdId::MapZoom100, true},
                          {CmdId::MapScaleIn, true}, {CmdId::MapScaleOut, false}};
    for (const Case& c : cases)
        EXPECT_EQ(State(c.id).enabled, c.enabled) << c.id;

    // Zoom 100% is disabled at factor 1, Zoom Out at the largest factor.
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapZoom100));
    EXPECT_EQ(Server().GetZoomFactor(), 1.0);
    EXPECT_FALSE(State(CmdId::MapZoom100).enabled);
    ASSERT_TRUE(Server().SetScale(50000000, 100.0));
    EXPECT_FALSE(State(CmdId::MapZoomOut).enabled);
    EXPECT_TRUE(State(CmdId::MapZoomIn).enabled);

    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapScaleIn));
    EXPECT_EQ(Server().GetScale(), 10000000);
    EXPECT_EQ(Server().GetZoomFactor(), 1.0);
    EXPECT_TRUE(State(CmdId::MapScaleOut).enabled);
    // One step in from factor 1: 10^-0.1 (kept at another step of the ladder).
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapZoomIn));
    EXPECT_NEAR(Server().GetZoomFactor() * Server().GetScale(), 0.794328e7, 10.0);
}

TEST_F(MapCommands, ModeCommandsAreRadioChoicesOfTheToolMode)
{
    struct Case {
        unsigned command;
        int mode;
    };
    const Case cases[] = {{CmdId::MapModeMove, CMapView::ModeMove},
                          {CmdId::MapModeZoom, CMapView::ModeZoom},
                          {CmdId::MapModeMapSelect, CMapView::ModeMapSelect},
                          {CmdId::MapModeSelect, CMapView::ModeSelect}};
    for (const Case& c : cases) {
        EXPECT_TRUE(view->OnCmdMsg(c.command));
        EXPECT_EQ(Map().GetToolMode(), c.mode);
        for (const Case& other : cases) {
            const DocCommandState state = State(other.command);
            EXPECT_TRUE(state.radio);
            EXPECT_EQ(state.checked, other.command == c.command) << c.command << " " << other.command;
        }
    }
    // A drawing that may not end keeps its mode.
    view->queryEndDrawing = [] { return false; };
    EXPECT_TRUE(State(CmdId::MapWorldMap).checked);
}

TEST_F(MapCommands, MapInfoDescribesTheWorldMap)
{
    AddressSpaceBudget budget;
    budget.limit = [] { return std::uint64_t{0}; };
    budget.used = [] { return std::uint64_t{1} << 30; };
    view->addressSpace = budget;
    EXPECT_EQ(view->FormatMapInfo(), L"Name:   World (Equidistant Cylindrical (Plate Carree))\n"
                                     L"Path:   built in\n"
                                     L"Size:   0x0 px\n"
                                     L"Scale:  1:50 000 000\n"
                                     L"Colors: 24 bit\n"
                                     L"Zoom:   33%\n"
                                     L"Available Address Space: 134216704 MiB");
    EXPECT_TRUE(State(CmdId::MapInfo).enabled);
}

TEST_F(MapCommands, CoordinatesBoxCopiesTheSameTextWhicheverWayItIsDragged)
{
    const QString expected = QStringLiteral("BOX: 22.457882,-44.915764, -22.457882,44.915764");
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyCoordinatesBox));
    EXPECT_EQ(Map().GetToolMode(), CMapView::ModeBox);
    DragBox(QPoint(400, 200), QPoint(600, 300));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_EQ(Map().GetToolMode(), CMapView::ModeBox);

    QGuiApplication::clipboard()->clear();
    DragBox(QPoint(600, 300), QPoint(400, 200));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST_F(MapCommands, CopyCoordinatesTakesThePointOrTheMiddle)
{
    const Point at{600, 300};
    EXPECT_TRUE(view->CopyCoordinatesAt(&at));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("-22.457882, +44.915764"));

    // At the cursor, as the accelerator asks.
    QTest::mouseMove(&Map(), QPoint(400, 200));
    EXPECT_TRUE(view->OnCmdMsg(CmdId::EditCopyCoordinatesAtCursor));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+22.457882, -44.915764"));

    // Outside the view: the middle.
    const Point outside{1200, 300};
    EXPECT_TRUE(view->CopyCoordinatesAt(&outside));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("+0.000000, +0.000000"));
}

TEST_F(MapCommands, SnapshotBoxCopiesTheVisiblePartOfThePicture)
{
    const QImage screen = Map().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(view->OnCmdMsg(CmdId::EditCopyMapSnapshot));
    DragBox(QPoint(900, 400), QPoint(1100, 600));
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(100, 100));
    EXPECT_EQ(copied, screen.copy(900, 400, 100, 100));

    // A box without area copies nothing.
    QGuiApplication::clipboard()->clear();
    DragBox(QPoint(300, 300), QPoint(300, 350));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

TEST_F(MapCommands, GotoHomeNeedsAHomeTheMapCovers)
{
    Map().SetHomePosition(1e25, 1e25); // unset
    EXPECT_FALSE(State(CmdId::MapGotoHome).enabled);

    Map().SetHomePosition(8.5, 47.4);
    EXPECT_TRUE(State(CmdId::MapGotoHome).enabled);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapGotoHome));
    GeoPos centre;
    Map().GetCenterPos(&centre);
    EXPECT_NEAR(centre.longitude, 8.5, 1e-9);
    EXPECT_TRUE(shownBoxes.empty());

    // A map that does not reach the home says so.
    ASSERT_TRUE(view->GetWorldServer().SetProjection(nullptr, -10.0, 0.0, -10.0, 0.0));
    EXPECT_TRUE(view->OnCmdMsg(CmdId::MapGotoHome));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], L"Available maps don't cover the wanted position.");
    doc->GetSettingsForUpdate().MapAutoSwitch = false;
    EXPECT_EQ(doc->GetNoMapCoverageText(),
              L"Current map doesn't cover the wanted position.\nUnlock map to include all available maps.");
}

TEST_F(MapCommands, BookmarkAndScaleBarCommands)
{
    EXPECT_TRUE(State(CmdId::BookmarkToggle).enabled);
    EXPECT_FALSE(State(CmdId::BookmarkNext).enabled);
    EXPECT_FALSE(State(CmdId::BookmarkNextInMap).enabled);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkToggle));
    EXPECT_EQ(view->GetBookmarks().size(), 1u);
    EXPECT_TRUE(State(CmdId::BookmarkNext).enabled);
    EXPECT_TRUE(State(CmdId::BookmarkPreviousInMap).enabled);

    Map().ScrollBy(100, 0);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkNext));
    GeoPos centre;
    Map().GetCenterPos(&centre);
    EXPECT_NEAR(centre.longitude, 0.0, 1e-9);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::BookmarkClear));
    EXPECT_TRUE(view->GetBookmarks().empty());

    const bool shown = doc->GetSettings().ScaleBarEnable;
    EXPECT_EQ(State(CmdId::ViewMapScale).checked, shown);
    EXPECT_TRUE(view->OnCmdMsg(CmdId::ViewMapScale));
    EXPECT_EQ(doc->GetSettings().ScaleBarEnable, !shown);
    EXPECT_EQ(State(CmdId::ViewMapScale).checked, !shown);
}

} // namespace
