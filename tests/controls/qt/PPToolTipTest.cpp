// The HTML tip window: placement around the cursor, the pointer's pixel,
// when a tip shows and hides, links in a tip, fading.
#include "controls/qt/PPToolTip.h"

#include "controls/core/TipPlacement.h"
#include "platform/qt/DesktopUrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr Rect kDesktop{0, 0, 1024, 768};

// A tip over a plain owner window, with the cursor in the test's hand.
class TipFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(100, 100, 400, 300);
        owner.setMouseTracking(true);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        tip.SetDesktopRect(QRect(0, 0, 1024, 768));
        tip.SetCursorSource([this] { return cursor; });
        ASSERT_TRUE(tip.CreateTipWindow(&owner, true));
        tip.SetDelay(CPPToolTip::Initial, 1);
        tip.EnableParentNotify(true);
        tip.SetNeedTextHandler([this](QWidget*, QPoint at, CPPToolTip::ToolInfo& tool) {
            asked.push_back(at);
            if (answer)
                tool.text = *answer;
        });
    }

    // A mouse move over the owner to its client point.
    void Move(QPoint local)
    {
        cursor = owner.mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, cursor, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&owner, &move);
    }
    void AddWholeWindowTool(std::uint32_t behaviour, const std::wstring& text = L"<b>Main Street</b>")
    {
        CPPToolTip::ToolInfo tool;
        tool.text = text;
        tool.mask = CPPToolTip::ToolInfo::MaskBehaviour;
        tool.behaviour = behaviour;
        tip.AddTool(&owner, tool);
    }
    bool Shown() const { return tip.TipWindow()->isVisible(); }

    QWidget owner;
    CPPToolTip tip;
    QPoint cursor;
    std::vector<QPoint> asked;
    std::unique_ptr<std::wstring> answer;
};

} // namespace

TEST(TipPlacement, TurnsAwayFromTheDesktopEdges)
{
    // Body 200 × 80, pointer 16 long at 16 from the corner, preferred
    // direction 16 (pointer at the bottom left, the tip above the cursor).
    struct Case {
        Point cursor;
        int direction;
        Point anchor;
    };
    const Case cases[] = {
        {{500, 400}, 0x10, {16, 96}},   // room everywhere
        {{1000, 400}, 0x11, {184, 96}}, // right edge: the pointer at the end of the bottom edge
        {{500, 40}, 0x00, {16, 0}},     // top edge: below the cursor
        {{1000, 40}, 0x01, {184, 0}},   // top right corner
        {{4, 400}, 0x10, {4, 96}},      // left edge: the pointer slides to keep the window on
    };
    for (const Case& c : cases) {
        const TipPlacement p = PlaceTip(0x10, c.cursor, Size{200, 80}, 16, 16, kDesktop);
        EXPECT_EQ(p.direction, c.direction) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.anchor, c.anchor) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(p.window, (Size{200, 96}));
    }
    // A tip wider than the room on both sides is centred on the cursor and
    // kept on the desktop.
    const TipPlacement narrow = PlaceTip(0x10, Point{60, 400}, Size{200, 80}, 16, 16, Rect{0, 0, 150, 768});
    EXPECT_EQ(narrow.direction, 0x12);
    EXPECT_EQ(narrow.anchor.x, 60);
    // Sideways pointers flip to the other side at the edges.
    EXPECT_EQ(PlaceTip(0x20, Point{950, 400}, Size{200, 80}, 16, 16, kDesktop).direction, 0x30);
    EXPECT_EQ(PlaceTip(0x30, Point{50, 400}, Size{200, 80}, 16, 16, kDesktop).direction, 0x20);
    // An invalid direction is the default one.
    EXPECT_EQ(PlaceTip(0x13, Point{500, 400}, Size{200, 80}, 16, 16, kDesktop).direction, 0x10);
}

TEST(TipWindow, PointerEndsInTheCursorPixelWhereverTheCursorIs)
{
    CPPToolTip tip;
    tip.SetDesktopRect(QRect(0, 0, 1024, 768));
    CPPToolTip::ToolInfo tool;
    tool.text = L"<b>Main Street Diner</b><br>Restaurant<br>Open from 7 to 23";
    tool.direction = 0x10;
    const QPoint cursors[] = {{500, 400}, {1020, 400}, {500, 3}, {1022, 2},
                              {1, 1},     {1, 766},    {1023, 767}, {300, 767}};
    for (const QPoint cursor : cursors) {
        ASSERT_TRUE(tip.LayOut(tool, cursor));
        const QRect window = tip.WindowRect();
        EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(window.adjusted(0, 0, -6, -6)))
            << cursor.x() << "," << cursor.y() << " window " << window.x() << "," << window.y();
        const QImage image = tip.RenderTo(0);
        ASSERT_EQ(image.size(), window.size());
        const QPoint at = cursor - window.topLeft();
        ASSERT_TRUE(image.rect().contains(at));
        EXPECT_EQ(qAlpha(image.pixel(at)), 255) << cursor.x() << "," << cursor.y();
        // One step further along the pointer is not the tip any more.
        const std::uint32_t side = tip.Placement() & 0x30;
        const QPoint beyond = at + (side == 0x00   ? QPoint(0, -1)
                                    : side == 0x10 ? QPoint(0, 1)
                                    : side == 0x20 ? QPoint(-1, 0)
                                                   : QPoint(1, 0));
        if (image.rect().contains(beyond)) {
            EXPECT_LT(qAlpha(image.pixel(beyond)), 255) << cursor.x() << "," << cursor.y();
        }
    }
}

TEST(TipWindow, ShadowAndShapeSettings)
{
    CPPToolTip tip;
    tip.SetShadow(6, 6, 150);
    EXPECT_EQ(tip.ShadowDarkness(), 100);
    tip.SetShapeSize(7, 99);
    tip.SetShapeSize(-1, 99);
    tip.SetShape(false);
    EXPECT_EQ(tip.GetShapeSize(CPPToolTip::PointerLength), 0);
    EXPECT_EQ(tip.GetShapeSize(CPPToolTip::MarginX), 3);

    // A rectangle tip without shadow is its body and nothing else.
    tip.SetShadow(0, 0, 50);
    tip.SetDesktopRect(QRect(0, 0, 1024, 768));
    CPPToolTip::ToolInfo tool;
    tool.text = L"Main Street";
    ASSERT_TRUE(tip.LayOut(tool, QPoint(500, 400)));
    EXPECT_EQ(tip.WindowRect().size(), tip.BodyRect().size().expandedTo(QSize(1, 1)));
    const QImage image = tip.RenderTo(0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 255);
    // The defaults: the tip colours of the palette, a 1-pixel border.
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(image.pixelColor(0, 0), palette.color(QPalette::ToolTipText));
    EXPECT_EQ(image.pixelColor(1, 1), palette.color(QPalette::ToolTipBase));

    // With the balloon the corners are cut and the shadow is translucent.
    CPPToolTip balloon;
    balloon.SetDesktopRect(QRect(0, 0, 1024, 768));
    ASSERT_TRUE(balloon.LayOut(tool, QPoint(500, 400)));
    const QImage round = balloon.RenderTo(0);
    EXPECT_EQ(qAlpha(round.pixel(0, 0)), 0);
    const QRect body = balloon.BodyRect();
    const QRgb shadow = round.pixel(body.right() + 3, body.center().y());
    EXPECT_GT(qAlpha(shadow), 0);
    EXPECT_LT(qAlpha(shadow), 255);
    // Fading lightens the shadow with the tip.
    const QImage faded = balloon.RenderTo(60);
    EXPECT_LT(qAlpha(faded.pixel(body.right() + 3, body.center().y())), qAlpha(shadow));
    EXPECT_LT(qAlpha(faded.pixel(body.center())), 255);
}

TEST(TipWindow, AHugeTextIsCutToTheScreenAndPaints)
{
    // 100,000 lines would ask for a window and shadow buffers of
    // gigabytes; the tip stays within the screen under the cursor.
    std::wstring text;
    for (int i = 0; i < 100000; ++i)
        text += L"Label " + std::to_wstring(i) + L"<br>";
    QWidget owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.setMouseTracking(true);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CPPToolTip tip;
    tip.SetComposited(true);
    ASSERT_TRUE(tip.CreateTipWindow(&owner, true));
    const QPoint cursor = owner.mapToGlobal(QPoint(50, 50));
    tip.SetCursorSource([cursor] { return cursor; });
    tip.SetDelay(CPPToolTip::Initial, 1);
    CPPToolTip::ToolInfo tool;
    tool.text = text;
    tip.AddTool(&owner, tool);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(cursor), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &move);
    // Laying out so long a text takes a while: wait for the show itself.
    while (!tip.TipWindow()->isVisible() && tip.IsShowScheduled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(tip.TipWindow()->isVisible());

    QScreen* screen = QGuiApplication::screenAt(cursor);
    ASSERT_NE(screen, nullptr);
    const QSize available = screen->availableGeometry().size();
    const QSize window = tip.TipWindow()->size();
    EXPECT_LE(window.height(), available.height());
    EXPECT_LE(window.width(), available.width());
    EXPECT_EQ(window, tip.WindowRect().size());
    // Painted by its own paint event, shadow included.
    const QImage image = tip.TipWindow()->grab().toImage();
    EXPECT_EQ(image.size(), window * image.devicePixelRatio());
    const QRect body = tip.BodyRect();
    EXPECT_EQ(qAlpha(image.pixel(body.center())), 255);
    EXPECT_GT(qAlpha(image.pixel(body.right() + 3, body.center().y())), 0);
    // The tip's colour with its text, the text cut off at the content's
    // edge: the margin below it stays clear.
    const QColor base = QApplication::palette().color(QPalette::ToolTipBase);
    const QRect content = tip.ContentRect();
    EXPECT_EQ(image.pixelColor(body.left() + 1, body.center().y()), base);
    int inked = 0;
    for (int y = content.top(); y <= content.bottom(); ++y)
        for (int x = content.left(); x <= content.right(); ++x)
            inked += image.pixelColor(x, y) != base ? 1 : 0;
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, content.width() * content.height() / 2);
    int belowText = 0;
    for (int x = content.left(); x <= content.right(); ++x)
        belowText += image.pixelColor(x, content.bottom() + 1) != base ? 1 : 0;
    EXPECT_EQ(belowText, 0);
}

TEST_F(TipFixture, ShowsOnlyOnceTheCursorRests)
{
    AddWholeWindowTool(CPPToolTip::ShowAgain);
    // Two moves in a row: the wait starts again at the second, so the tip
    // asks once, for the second position.
    Move(QPoint(50, 50));
    Move(QPoint(60, 70));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), owner.mapToGlobal(QPoint(60, 70)));
    EXPECT_EQ(tip.WindowRect().topLeft() + QPoint(16, tip.WindowRect().height() - 6),
              owner.mapToGlobal(QPoint(60, 70)));
    // A move to the same place changes nothing.
    Move(QPoint(60, 70));
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(tip.IsShowScheduled());

    // With behaviour 0x01 every move hides the tip and shows it anew once
    // the cursor rests.
    // (Moves go down, away from the tip above the cursor.)
    Move(QPoint(60, 71));
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    EXPECT_EQ(asked.size(), 2u);

    // A cursor that moved on before the wait ended shows nothing.
    Move(QPoint(80, 80));
    cursor += QPoint(0, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tip.IsShowScheduled(); }));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(TipFixture, WithoutShowAgainTheTipShowsOncePerEntry)
{
    // The tool covers the left half; the right half has none.
    CPPToolTip::ToolInfo tool;
    tool.text = L"left";
    tool.rectangle = Rect{0, 0, 200, 300};
    tip.AddTool(&owner, tool);
    tool.text = L"other";
    tool.rectangle = Rect{0, 0, 1, 1};
    tip.AddTool(&owner, tool);
    Move(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    EXPECT_EQ(tip.CurrentTool().text, L"left");
    // A move inside the tool hides it, and no new show waits.
    Move(QPoint(50, 51));
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(tip.IsShowScheduled());
    Move(QPoint(50, 52));
    EXPECT_FALSE(tip.IsShowScheduled());
    // Out of the tool and back in: it shows again.
    Move(QPoint(300, 50));
    EXPECT_FALSE(tip.IsShowScheduled());
    Move(QPoint(60, 50));
    EXPECT_TRUE(tip.IsShowScheduled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
}

TEST_F(TipFixture, ToolsAreFoundByRectangle)
{
    struct Case {
        Rect rectangle;
        QPoint at;
        bool shows;
    };
    // A single tool with an empty rectangle, or with the largest one, covers
    // the window.
    const Case cases[] = {
        {Rect{}, QPoint(390, 290), true},
        {Rect{0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, QPoint(390, 290), true},
        {Rect{10, 10, 20, 20}, QPoint(15, 15), true},
        {Rect{10, 10, 20, 20}, QPoint(25, 15), false},
    };
    for (const Case& c : cases) {
        CPPToolTip fresh;
        fresh.SetDesktopRect(QRect(0, 0, 1024, 768));
        fresh.SetCursorSource([this] { return cursor; });
        ASSERT_TRUE(fresh.CreateTipWindow(&owner));
        fresh.SetDelay(CPPToolTip::Initial, 0);
        CPPToolTip::ToolInfo tool;
        tool.text = L"tip";
        tool.rectangle = c.rectangle;
        fresh.AddTool(&owner, tool);
        Move(c.at);
        EXPECT_EQ(fresh.TipWindow()->isVisible(), c.shows) << c.at.x() << "," << c.at.y();
        Move(QPoint(1, 1)); // to another position for the next case
    }

    // An equal rectangle replaces a tool, another one is added after it;
    // the first one that holds the point wins.
    CPPToolTip::ToolInfo tool;
    tool.rectangle = Rect{0, 0, 100, 100};
    tool.text = L"first";
    tip.AddTool(&owner, tool);
    tool.text = L"replaced";
    tip.AddTool(&owner, tool);
    tool.rectangle = Rect{0, 0, 200, 200};
    tool.text = L"second";
    tip.AddTool(&owner, tool);
    tip.SetDelay(CPPToolTip::Initial, 0);
    Move(QPoint(50, 50));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(tip.CurrentTool().text, L"replaced");
    Move(QPoint(150, 150));
    ASSERT_TRUE(Shown());
    EXPECT_EQ(tip.CurrentTool().text, L"second");
}

TEST_F(TipFixture, EmptyAnswerShowsNothing)
{
    AddWholeWindowTool(CPPToolTip::ShowAgain);
    answer = std::make_unique<std::wstring>();
    Move(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }));
    EXPECT_FALSE(Shown());
    // The owner's text wins over the tool's.
    *answer = L"<b>Main Street Diner</b>";
    Move(QPoint(55, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    EXPECT_EQ(tip.CurrentTool().text, L"<b>Main Street Diner</b>");
}

TEST_F(TipFixture, ClickOnALinkOpensItAndHides)
{
    std::vector<QUrl> opened;
    const UrlOpener previous = SetDesktopUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    AddWholeWindowTool(CPPToolTip::ShowAgain | CPPToolTip::StayOverTip,
                       L"Diner<br><a href=\"https://example.org\">example</a>");
    Move(QPoint(50, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tip.Drawer().LinkAreas().empty(); }));
    const CPPHtmlDrawer::LinkArea area = tip.Drawer().LinkAreas().front();
    const QPoint local((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    const QPoint global = tip.WindowRect().topLeft() + local;

    // Over the link the tip stays (0x08) and shows the hand.
    QWidget* window = tip.TipWindow();
    cursor = global;
    QMouseEvent over(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &over);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);

    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl("https://example.org"));
    EXPECT_FALSE(Shown());
    SetDesktopUrlOpener(previous);
}

TEST_F(TipFixture, InputAndDeactivationHide)
{
    AddWholeWindowTool(CPPToolTip::ShowAgain);
    const auto showAgain = [&](QPoint at) {
        Move(at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    };
    showAgain(QPoint(50, 50));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&owner, &key);
    EXPECT_FALSE(Shown());

    showAgain(QPoint(60, 50));
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(60, 50), owner.mapToGlobal(QPointF(60, 50)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&owner, &right);
    EXPECT_FALSE(Shown());

    showAgain(QPoint(70, 50));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(tip.GetState(), CPPToolTip::Hidden);
}

TEST_F(TipFixture, FadingStepsThroughTheTransparencies)
{
    AddWholeWindowTool(CPPToolTip::ShowAgain);
    // Without fade steps the tip is at once shown and at once hidden.
    Move(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    EXPECT_EQ(tip.GetState(), CPPToolTip::Shown);
    EXPECT_EQ(tip.TransparencyStep(), 0);
    Move(QPoint(300, 200));
    EXPECT_EQ(tip.GetState(), CPPToolTip::Hidden);

    // A fade-out step: 20, 40, 60 and 80, then hidden on the fifth tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    tip.SetDelay(CPPToolTip::FadeOut, 5);
    QSignalSpy repaints(&tip, &CPPToolTip::Repainted);
    Move(QPoint(300, 201));
    EXPECT_EQ(tip.GetState(), CPPToolTip::Hiding);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(); }));
    std::vector<int> steps;
    for (const QList<QVariant>& args : repaints)
        steps.push_back(args.at(0).toInt());
    EXPECT_EQ(steps, (std::vector<int>{20, 40, 60, 80}));

    // The show that waited for the fade-out follows it, fading in.
    tip.SetDelay(CPPToolTip::FadeIn, 5);
    repaints.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.GetState() == CPPToolTip::Shown; }));
    steps.clear();
    for (const QList<QVariant>& args : repaints)
        steps.push_back(args.at(0).toInt());
    EXPECT_EQ(steps, (std::vector<int>{80, 60, 40, 20, 0}));
}

TEST_F(TipFixture, DebugModeDescribesTheWindowUnderTheCursor)
{
    AddWholeWindowTool(CPPToolTip::ShowAgain);
    owner.setWindowTitle(QStringLiteral("<owner> of a title longer than twenty-five"));
    tip.SetDebugMode(true);
    Move(QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(); }));
    const std::wstring& text = tip.CurrentTool().text;
    const auto row = [](const std::wstring& label, const std::wstring& value) {
        return L"<tr><td width=70 bgcolor=buttonface>" + label + L"</td><td width=130 bgcolor=window>" + value +
               L"</td></tr>";
    };
    EXPECT_NE(text.find(row(L"Class name", L"QWidget")), std::wstring::npos);
    // "<" is escaped and a long value cut to 21 characters and " ...".
    EXPECT_NE(text.find(row(L"Title", L"?owner> of a title lo ...")), std::wstring::npos);
    EXPECT_NE(text.find(row(L"Has Tooltip", L"Yes")), std::wstring::npos);
    EXPECT_NE(text.find(row(L"X", L"40")), std::wstring::npos);
    EXPECT_NE(text.find(row(L"Y", L"30")), std::wstring::npos);
    // The owner has no parent.
    EXPECT_NE(text.find(row(L"Class name", L"N/A")), std::wstring::npos);
}
