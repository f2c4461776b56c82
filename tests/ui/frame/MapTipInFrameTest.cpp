// The map tip of the program's map: the Garmin town's objects under the
// resting cursor while MapTipsShow is on, nothing when it is off or on the
// world map.
#include "app/commands/CommandIds.h"
#include "controls/qt/PPToolTip.h"
#include "mapview/widget/MapTip.h"
#include "support/TestSupport.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

class MapTipInFrame : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1000, 720));
        frame->SetActiveView(frame->GetMapView());
        CPPToolTip& tip = Tip();
        tip.SetDesktopRect(QRect(0, 0, 4000, 3000));
        tip.SetCursorSource([this] { return cursor; });
        tip.SetDelay(CPPToolTip::Initial, 1);
    }
    CRouteMapCanvas& Map() { return frame->GetMapView()->GetMap(); }
    CPPToolTip& Tip() { return Map().GetMapTip().GetToolTip(); }
    void ApplySettings(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }
    // Rests the cursor at the position; whether a tip came up, and its text.
    bool RestAt(double longitude, double latitude, std::wstring* text)
    {
        Point p;
        EXPECT_TRUE(Map().GetMapServer()->GeoToPixelPt(longitude, latitude, &p, true));
        const QPoint local(p.x, p.y);
        cursor = Map().mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, cursor, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&Map(), &move);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Tip().IsShowScheduled(); }));
        *text = Tip().CurrentTool().text;
        return Tip().TipWindow()->isVisible();
    }

    QPoint cursor;
};

} // namespace

TEST_F(MapTipInFrame, TheTownsRestaurantShowsWhileMapTipsAreOn)
{
    ASSERT_TRUE(doc->GetSettings().MapTipsShow);
    std::wstring text;
    // The world map has nothing to tell.
    EXPECT_FALSE(RestAt(9.402, 47.6022, &text));

    frame->OnDropFiles({kvtest::TestDataPath("data/garmin/townutf8.img").wstring()}, false);
    QCoreApplication::sendPostedEvents(); // the map command the document posted
    IMapServer* garmin = Map().GetMapServer();
    ASSERT_EQ(garmin, frame->GetMapView()->FindServer(GarminMapServer::TypeId));
    ASSERT_TRUE(garmin->SetScale(10000, 1.0));
    ASSERT_TRUE(garmin->SetCenter(9.404, 47.604));

    ASSERT_TRUE(RestAt(9.402, 47.6022, &text));
    EXPECT_NE(text.find(L"Main Street Diner"), std::wstring::npos) << testing::PrintToString(text);

    // Off: the shown tip goes and no other comes.
    ApplySettings([](AppSettings& s) { s.MapTipsShow = false; });
    EXPECT_FALSE(Tip().TipWindow()->isVisible());
    EXPECT_FALSE(RestAt(9.4021, 47.6022, &text));
    ApplySettings([](AppSettings& s) { s.MapTipsShow = true; });
    EXPECT_TRUE(RestAt(9.402, 47.6022, &text));

    // Back on the world map: nothing.
    ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapWorldMap));
    EXPECT_FALSE(RestAt(9.4021, 47.6023, &text));
}
