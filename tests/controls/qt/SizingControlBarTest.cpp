/*
 * Checks a dockable bar: the minimum sizes it takes from its child widget, the round trip of its
 * horizontal, vertical and floating sizes through a profile, and its behaviour in a real
 * QMainWindow. The first two tests need no frame. The third shows one and lets the dock layout run
 * before it looks at the bar's width. Stored sizes sit in a section named after the bar's number,
 * so a second bar with that number reads them back.
 */
#include "DialogTestKit.h"
#include "controls/qt/SizingControlBar.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr const wchar_t* kBarState = L"Appearance\\BarState";

TEST(SizingControlBar, MinimaComeFromTheChild)
{
    CSizingControlBarG bar(QStringLiteral("Elevation"), 131);
    EXPECT_EQ(bar.objectName(), QStringLiteral("SCBar-131"));
    EXPECT_EQ(bar.GetMinFloatSize(), QSize(37, 32));
    EXPECT_TRUE(bar.IsFloatingBar()) << "not yet placed counts as floating";
    EXPECT_FALSE(bar.ShowsGripper());

    auto* child = new QWidget;
    child->setMinimumSize(150, 90);
    bar.SetChildWidget(child);
    EXPECT_EQ(bar.GetMinFloatSize(), QSize(150, 90));
    // Docked minima are the child's size plus 10 in width and 12 in height: 150 + 10 = 160 and 90
    // + 12 = 102.
    EXPECT_EQ(bar.GetMinHorzSize(), QSize(160, 102));
    EXPECT_EQ(bar.GetMinVertSize(), QSize(160, 102));
    EXPECT_EQ(bar.GetHorzSize(), QSize(200, 200));
}

TEST(SizingControlBar, SizesGoThroughTheProfile)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    CSizingControlBarG bar(QStringLiteral("Diagrams"), 260);
    auto* child = new QWidget;
    child->setMinimumSize(100, 50);
    bar.SetChildWidget(child);
    EXPECT_EQ(bar.GetSizeSection(kBarState), L"Appearance\\BarState-SCBar-260");

    const std::wstring section = bar.GetSizeSection(kBarState);
    const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    // Below the minimum, normal, beyond any screen, missing.
    ProfileWriteInt(temp.profile, section, L"sizeHorzCX", 0);
    ProfileWriteInt(temp.profile, section, L"sizeHorzCY", 180);
    ProfileWriteInt(temp.profile, section, L"sizeVertCX", 250);
    ProfileWriteInt(temp.profile, section, L"sizeVertCY", 999999);
    ProfileWriteInt(temp.profile, section, L"sizeFloatCX", 300);
    bar.RestoreSizes(temp.profile, kBarState);
    // The stored 0 is raised to the docked minimum, 100 + 10 = 110, while 180 is in range and
    // kept.
    EXPECT_EQ(bar.GetHorzSize(), QSize(110, 180));
    // 999999 is cut to the height of the available desktop, so the expected value has to come from
    // the running screen.
    EXPECT_EQ(bar.GetVertSize(), QSize(250, screen.height()));
    // No sizeFloatCY was written, so the height stays at the 200 of a fresh bar.
    EXPECT_EQ(bar.GetFloatSize(), QSize(300, 200));

    // A separate profile, so the copy can get its sizes only from what StoreSizes wrote.
    dialogtest::TempProfile other;
    bar.StoreSizes(other.profile, kBarState);
    CSizingControlBarG copy(QStringLiteral("Diagrams"), 260);
    copy.RestoreSizes(other.profile, kBarState);
    EXPECT_EQ(copy.GetHorzSize(), bar.GetHorzSize());
    EXPECT_EQ(copy.GetVertSize(), bar.GetVertSize());
    EXPECT_EQ(copy.GetFloatSize(), bar.GetFloatSize());
}

TEST(SizingControlBar, FollowsItsDockingSideAndHidesOnClose)
{
    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    frame.resize(800, 600);
    auto* bar = new CSizingControlBarG(QStringLiteral("Elevation"), 131, &frame);
    bar->SetChildWidget(new QWidget);
    frame.addDockWidget(Qt::BottomDockWidgetArea, bar);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(bar->GetDockingSide(), CSizingControlBar::DockBottom);
    EXPECT_TRUE(bar->IsTopOrBottomDocked());
    EXPECT_TRUE(bar->ShowsGripper());

    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    EXPECT_EQ(bar->GetDockingSide(), CSizingControlBar::DockLeft);
    bar->setFloating(true);
    EXPECT_EQ(bar->GetDockingSide(), CSizingControlBar::DockFloat);
    bar->setFloating(false);
    // Docking again goes back to the last docked side, not to the bottom where the bar began.
    EXPECT_EQ(bar->GetDockingSide(), CSizingControlBar::DockLeft);

    // Docked at the left, the stored width is applied and follows resizing.
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    bar->show();
    QCoreApplication::sendPostedEvents(); // the dock layout takes the bar in
    bar->ApplySize();
    // No sizes were restored, so the default width of 200 applies.
    EXPECT_TRUE(QTest::qWaitFor([bar] { return std::abs(bar->width() - 200) <= 10; }));
    EXPECT_NEAR(bar->width(), 200, 10);

    // The close button hides the pane; the frame can show it again.
    bar->close();
    EXPECT_FALSE(bar->isVisible());
    bar->show();
    EXPECT_TRUE(bar->isVisible());
}

} // namespace
