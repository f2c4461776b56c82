// The map tip: the current server's text at the resting cursor, only while
// map tips are on.
#include "controls/qt/PPToolTip.h"
#include "mapview/widget/MapTip.h"
#include "mapview/widget/MapView.h"
#include "support/mapview/draw/LinearMapServer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A map with one restaurant at client (100..119, 100..119).
class TownServer : public LinearMapServer {
public:
    using LinearMapServer::LinearMapServer;
    bool GetToolTip(const Point& clientPoint, std::wstring& text) override
    {
        asked.push_back(clientPoint);
        if (clientPoint.x < 100 || clientPoint.x >= 120 || clientPoint.y < 100 || clientPoint.y >= 120)
            return false;
        text = L"<b>Main Street Diner</b><br>Restaurant";
        return true;
    }
    std::vector<Point> asked;
};

class MapTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setGeometry(50, 50, 400, 300);
        view.SetMapServer(&server);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        CPPToolTip& tip = Tip();
        tip.SetDesktopRect(QRect(0, 0, 1024, 768));
        tip.SetCursorSource([this] { return cursor; });
        tip.SetDelay(CPPToolTip::Initial, 1);
    }
    CPPToolTip& Tip() { return view.GetMapTip().GetToolTip(); }
    bool Shown() { return Tip().TipWindow()->isVisible(); }
    void Move(QPoint local)
    {
        cursor = view.mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, cursor, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    // Moves there and waits until the tip has decided.
    void RestAt(QPoint local)
    {
        Move(local);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Tip().IsShowScheduled(); }));
    }

    TownServer server{Rect{0, 0, 400, 300}};
    CMapView view;
    QPoint cursor;
};

} // namespace

TEST_F(MapTipTest, ShowsTheServersTextAtTheRestingCursorWhileOn)
{
    // Off (the view's start): the server is not even asked.
    RestAt(QPoint(110, 110));
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(server.asked.empty());

    view.ShowMapTips(true);
    RestAt(QPoint(111, 110));
    ASSERT_TRUE(Shown());
    ASSERT_EQ(server.asked.size(), 1u);
    EXPECT_EQ(server.asked.back(), (Point{111, 110}));
    EXPECT_EQ(Tip().CurrentTool().text, L"<b>Main Street Diner</b><br>Restaurant");
    // The map's tools saw the move too.
    Point seen;
    ASSERT_TRUE(view.GetCursorClientPos(&seen));
    EXPECT_EQ(seen, (Point{111, 110}));

    // Where the server has nothing, nothing shows; every move asks anew.
    RestAt(QPoint(200, 200));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(server.asked.size(), 2u);

    // Switching off hides a shown tip.
    RestAt(QPoint(112, 111));
    ASSERT_TRUE(Shown());
    view.ShowMapTips(false);
    EXPECT_FALSE(Shown());
    RestAt(QPoint(113, 112));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(server.asked.size(), 3u);
}
