/*
 * Tests the life of a splash window: creating it from a picture id, showing it, ending it by time,
 * click or call, and drawing text into its picture. A splash deletes itself when it ends, so the
 * tests that end one hold it in a QPointer and check for null, while the others delete it by hand.
 * One test sets the clock itself, which makes the remaining display time exact.
 */
#include "controls/qt/SplashScreen.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

// A splash on a clock the test sets.
class ClockedSplash : public CSplashScreen {
public:
    // Moves only when the test adds to it, so the speed of the machine doesn't change the computed
    // times.
    std::uint64_t now = 1000000;

protected:
    std::uint64_t NowMilliseconds() const override { return now; }
};

// The splash picture's corners are transparent; its bottom band is opaque.
constexpr unsigned PictureId = 257;

TEST(SplashScreenTest, MissingPictureFailsToCreate)
{
    auto* splash = new CSplashScreen;
    // A failed creation leaves the object alive, and the test still has to delete it.
    EXPECT_FALSE(splash->CreateSplash(nullptr, 999999, 0, 0));
    delete splash;
}

TEST(SplashScreenTest, CloseAfterCountsFromTheMomentTheSplashWasFullyShown)
{
    QPointer<ClockedSplash> splash = new ClockedSplash;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, 0));
    EXPECT_EQ(splash->GetPicture().size(), QSize(640, 360));
    splash->ShowCentered(nullptr);
    ASSERT_TRUE(splash->isVisible());
    // Without a display time nothing closes it by itself.
    EXPECT_FALSE(splash->IsCloseTimerActive());

    // Without the fade-in flag the showing takes one 30 ms step.
    splash->now += 30 + 500;
    splash->CloseAfter(2000);
    EXPECT_TRUE(splash->IsCloseTimerActive());
    // The splash counts as fully shown after the 30 ms step. Since then 500 ms have passed, so
    // 2000 - 500 = 1500 ms remain.
    EXPECT_EQ(splash->GetCloseTimerInterval(), 1500);
    EXPECT_TRUE(splash->isVisible());

    // Asked again when the time has passed: it closes at once (one fade step).
    splash->now += 2500;
    splash->CloseAfter(2000);
    // By now 500 + 2500 = 3000 ms have passed, more than the 2000 asked for, so the running timer
    // is stopped and no new one starts.
    EXPECT_FALSE(splash->IsCloseTimerActive());
    // The wait runs the event loop, which the deferred deletion needs; ten seconds is only the
    // upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
}

TEST(SplashScreenTest, CloseTimerEndsTheSplash)
{
    QPointer<CSplashScreen> splash = new CSplashScreen;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, SplashFadeOut));
    splash->ShowCentered(nullptr);
    splash->CloseAfter(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
}

TEST(SplashScreenTest, ClickHidesAndCloseAfterThenDestroysWithoutWaiting)
{
    QPointer<CSplashScreen> splash = new CSplashScreen;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, SplashFadeIn | SplashFadeOut | SplashHideOnInput));
    splash->ShowCentered(nullptr);
    QTest::mouseClick(splash.data(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The click must only hide the splash, because its owner still calls CloseAfter on the object.
    ASSERT_FALSE(splash.isNull());
    EXPECT_FALSE(splash->isVisible());

    splash->CloseAfter(2000);
    // A hidden splash has no display time left to wait for, so the 2000 ms are ignored.
    EXPECT_FALSE(splash->IsCloseTimerActive());
    // Deferred deletions are carried out by the event loop or, as here, on request. Without this
    // line the splash would still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(SplashScreenTest, ClickWithoutTheFlagKeepsTheSplash)
{
    QPointer<CSplashScreen> splash = new CSplashScreen;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, 0));
    splash->ShowCentered(nullptr);
    QTest::mouseClick(splash.data(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(splash->isVisible());
    splash->DestroyWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
}

TEST(SplashScreenTest, TextLinesFollowTheirFontRules)
{
    auto* splash = new CSplashScreen;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, 0));
    splash->AddTextLine(Rect{0, 0, 100, 20}, nullptr, 0, 0xFFFFFF, nullptr, -14, -1);
    EXPECT_TRUE(splash->GetTextLines().empty());

    // A face name of 32 characters is not taken, and the line gets the application's font family
    // instead.
    const std::wstring longFace(32, L'X');
    splash->AddTextLine(Rect{0, 0, 100, 20}, L"a", 0, 0xFFFFFF, longFace.c_str(), -14, -1);
    // Style 3 switches on bold and italic but not underline, while the -1 above keeps the
    // application's own weight.
    splash->AddTextLine(Rect{0, 0, 100, 20}, L"b", 0, 0xFFFFFF, L"DejaVu Serif", 0, 3);
    ASSERT_EQ(splash->GetTextLines().size(), 2u);
    // Both references point into the splash and are invalid after the delete below.
    const CSplashScreen::TextItem& first = splash->GetTextLines().front();
    const CSplashScreen::TextItem& second = splash->GetTextLines().back();
    EXPECT_EQ(first.font.family(), QApplication::font().family());
    EXPECT_EQ(first.font.pixelSize(), 14);
    EXPECT_EQ(first.font.bold(), QApplication::font().bold());
    EXPECT_EQ(second.font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(second.font.bold());
    EXPECT_TRUE(second.font.italic());
    EXPECT_FALSE(second.font.underline());
    delete splash;
}

TEST(SplashScreenTest, TextOverTransparentPartBecomesOpaqueAndTheRestKeepsItsAlpha)
{
    auto* splash = new CSplashScreen;
    ASSERT_TRUE(splash->CreateSplash(nullptr, PictureId, 0, 0));
    // The top left corner is transparent before the text goes there.
    ASSERT_EQ(splash->GetPicture().pixelColor(1, 1).alpha(), 0);
    // In a 640 x 360 picture this pixel is just inside the bottom right corner, far from the text
    // rectangle.
    ASSERT_EQ(splash->GetPicture().pixelColor(638, 358).alpha(), 0);
    splash->AddTextLine(Rect{0, 0, 200, 40}, L"Wide text line", 0, 0xFFFFFF, nullptr, -14, -1);
    splash->ShowCentered(nullptr);
    EXPECT_EQ(splash->GetPicture().pixelColor(1, 1).alpha(), 255);
    EXPECT_EQ(splash->GetPicture().pixelColor(638, 358).alpha(), 0);
    delete splash;
}

} // namespace
