#include "DialogTestKit.h"

#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/WorkWithProgress.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

constexpr wchar_t kSection[] = L"Appearance\\DlgProgress";

class PumpProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setGeometry(40, 40, 640, 480);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }

    void TearDown() override
    {
        // No test may leave the wait cursor or a blocked window behind.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    static bool HasWaitCursor()
    {
        return QApplication::overrideCursor() != nullptr &&
               QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }

    QMainWindow main;
};

// Work that ends only when it is cancelled.
struct Blocking {
    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [this] { return stopped; });
    }
    void Cancel()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopped = true;
            ++cancels;
        }
        ended.notify_all();
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool stopped = false;
    int cancels = 0;
};

// The progress window among the window's children, once it shows.
QDialog* ShownProgress(const QWidget& parent)
{
    for (QDialog* dialog : parent.findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

TEST_F(PumpProgressTest, StaysHiddenDuringItsDelay)
{
    CDlgPumpProgressResizable progress(60000);
    ASSERT_TRUE(progress.Open(&main, L"Import Folder", nullptr, nullptr, 0));
    EXPECT_FALSE(progress.Open(&main, L"Import Folder", nullptr, nullptr, 0)); // already open
    QPointer<QDialog> window = progress.GetWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Import Folder"));

    for (int i = 0; i < 20; ++i) {
        progress.SetProgress(L"track.gpx", i * 5);
        EXPECT_FALSE(progress.PumpMessages());
    }
    // Nothing shows the window before its time, and the parent stays usable.
    window->show();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(progress.IsShown());
    EXPECT_FALSE(progress.IsParentDisabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(HasWaitCursor());

    // Even a cancel cannot end the work while the window is hidden.
    window->reject();
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.PumpMessages());

    progress.Close();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(progress.PumpMessages()); // no window: nothing, false
    progress.SetProgress(L"ignored", 50);
}

TEST_F(PumpProgressTest, ShowsAfterItsDelayAndReportsCancel)
{
    CDlgPumpProgressResizable progress(20);
    ASSERT_TRUE(progress.Open(&main, L"Route All Legs", nullptr, nullptr, 0));
    QPointer<QDialog> window = progress.GetWindow();
    // The work loop alone brings the window up: it pumps until the delay is over.
    QElapsedTimer clock;
    clock.start();
    while (!progress.IsShown() && clock.elapsed() < 10000)
        EXPECT_FALSE(progress.PumpMessages());
    ASSERT_TRUE(progress.IsShown());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(progress.IsParentDisabled());
    EXPECT_EQ(QApplication::activeModalWidget(), window.data());
    EXPECT_FALSE(HasWaitCursor());

    progress.SetProgress(L"Leg 3\n3 of 12, invalid: 0", 25);
    EXPECT_EQ(progress.GetStatusText()->text(), QStringLiteral("Leg 3\n3 of 12, invalid: 0"));
    EXPECT_EQ(progress.GetProgressBar()->value(), 25);
    EXPECT_EQ(progress.GetCancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(progress.PumpMessages());

    QTest::mouseClick(progress.GetCancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.PumpMessages());
    EXPECT_TRUE(window->isVisible()); // the loop decides; the window stays
    // In normal mode the bar stays where it was: it is a bar of 0 to 100,
    // which no marquee steps, and nothing pending moves it.
    EXPECT_EQ(progress.GetProgressBar()->maximum(), 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.GetProgressBar()->value(), 25);

    progress.Close();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(progress.IsParentDisabled());

    // The next Open clears the flag.
    ASSERT_TRUE(progress.Open(&main, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(progress.IsCancelled());
    progress.Close();
}

TEST_F(PumpProgressTest, TheDelayTimerShowsTheWindowToo)
{
    CDlgPumpProgress progress(20);
    ASSERT_TRUE(progress.Open(&main, L"Download Map", 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.IsShown(); }, 10000));
    EXPECT_TRUE(progress.GetWindow()->isVisible());
    // The plain window keeps its designed size.
    EXPECT_EQ(progress.GetWindow()->minimumSize(), progress.GetWindow()->maximumSize());
    progress.Close();
}

TEST_F(PumpProgressTest, CancelledMarqueeRunsBackwards)
{
    CDlgPumpProgressResizable progress(0);
    ASSERT_TRUE(progress.Open(&main, L"Analyse", nullptr, nullptr, 1000));
    ASSERT_TRUE(progress.IsShown());
    QProgressBar* bar = progress.GetProgressBar();
    EXPECT_EQ(bar->maximum(), 0); // activity only
    progress.SetProgress(L"Level 2", 40);
    EXPECT_EQ(progress.GetStatusText()->text(), QStringLiteral("Level 2"));

    progress.GetWindow()->reject(); // Esc
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_LE(bar->value(), 100);
    EXPECT_GE(bar->value(), 90);
    EXPECT_TRUE(progress.PumpMessages());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() < 90; }, 10000));
    progress.Close();
}

TEST_F(PumpProgressTest, DestroyingWithoutCloseUnblocksTheParent)
{
    QPointer<QDialog> window;
    {
        CDlgPumpProgressResizable progress(0);
        ASSERT_TRUE(progress.Open(&main, L"Write Raster Map", nullptr, nullptr, 0));
        window = progress.GetWindow();
        ASSERT_EQ(QApplication::activeModalWidget(), window.data());
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    {
        // Still in its delay: the wait cursor goes with it.
        CDlgPumpProgress progress(60000);
        ASSERT_TRUE(progress.Open(&main, L"Write Raster Map", 0));
        window = progress.GetWindow();
        ASSERT_TRUE(HasWaitCursor());
    }
    EXPECT_TRUE(window.isNull());
}

TEST_F(PumpProgressTest, SavedPlacementMakesItWiderNeverTaller)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    QSize designed;
    {
        CDlgPumpProgressResizable progress(0);
        ASSERT_TRUE(progress.Open(&main, L"Elevations", &temp.profile, kSection, 0));
        QDialog* window = progress.GetWindow();
        designed = window->size();
        QPushButton* cancel = progress.GetCancelButton();
        const int rightMargin = designed.width() - (cancel->x() + cancel->width());
        EXPECT_EQ(window->minimumSize(), designed);
        EXPECT_EQ(window->maximumHeight(), designed.height());
        ASSERT_NE(progress.GetSizeGrip(), nullptr);
        EXPECT_TRUE(progress.GetSizeGrip()->isVisible());

        window->resize(designed.width() + 200, designed.height() + 100);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() == designed.width() + 200; }));
        EXPECT_EQ(window->height(), designed.height());
        // The bar and the text grow, Cancel keeps to the right edge.
        EXPECT_EQ(window->width() - (cancel->x() + cancel->width()), rightMargin);
        progress.Close();
    }
    const std::wstring saved = temp.Get(kSection, L"WindowPlacement");
    ASSERT_NE(saved, L"<none>");

    // A placement saved taller than designed still opens at the designed height.
    ProfileWriteString(temp.profile, kSection, L"WindowPlacement", L"10,10,510,810,1,0");
    CDlgPumpProgressResizable progress(0);
    ASSERT_TRUE(progress.Open(&main, L"Elevations", &temp.profile, kSection, 0));
    EXPECT_EQ(progress.GetWindow()->size(), QSize(500, designed.height()));
    // Centred on the main window: of the placement only the size counts.
    const QPoint centre = progress.GetWindow()->frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - main.frameGeometry().center().x()), 10); // the frame may come later
    EXPECT_GT(progress.GetProgressBar()->width(), 400);
    progress.Close();
}

// Work run off the window's thread (RunWithProgress): the thread goes on
// answering events while the work is pending, with or without the progress
// window shown, and Cancel reaches the work at once.
TEST_F(PumpProgressTest, WorkOffThreadLeavesTheWindowAnsweringAndCancelEndsIt)
{
    // The window at once, and after a delay during which only the user's
    // input waits.
    for (const unsigned delay : {0u, 20u}) {
        SCOPED_TRACE(delay);
        Blocking work;
        int hops = 0;
        bool resized = false;
        bool clicked = false;
        const QSize size = main.size();
        // Events posted one after the other while the work is pending: each
        // is answered before the next is posted. Then the window is resized,
        // which comes back through the window system, and once the progress
        // window shows, its Cancel is pressed.
        std::function<void()> hop = [&] {
            ++hops;
            if (hops == 100)
                main.resize(size.width() + 40, size.height());
            resized = resized || main.size().width() == size.width() + 40;
            QDialog* progress = ShownProgress(main);
            if (hops >= 100 && resized && progress != nullptr) {
                QPushButton* cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
                EXPECT_EQ(progress->windowTitle(), QStringLiteral("Import Map"));
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicked = true;
                return;
            }
            QMetaObject::invokeMethod(&main, hop, Qt::QueuedConnection);
        };
        QTimer::singleShot(0, &main, hop);
        const bool finished = RunWithProgress({&main, L"Import Map", L"picture.png", nullptr, delay},
                                              [&] { work.Work(); }, [&] { work.Cancel(); });
        EXPECT_FALSE(finished);
        EXPECT_TRUE(clicked);
        EXPECT_GE(hops, 100);
        EXPECT_EQ(work.cancels, 1);
        EXPECT_EQ(ShownProgress(main), nullptr);
        main.resize(size);
    }
}

TEST_F(PumpProgressTest, WorkOffThreadThatEndsBeforeTheDelayShowsNoWindow)
{
    bool ran = false;
    bool cancelled = false;
    const bool finished = RunWithProgress({&main, L"Import Map", L"picture.png", nullptr, 60000},
                                          [&] { ran = true; }, [&] { cancelled = true; });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
}

// Work that ends by an exception has not run to its end: false, with no
// cancel asked of it, and the window and the thread end as after any work,
// whether the window showed or not.
TEST_F(PumpProgressTest, WorkOffThreadThatThrowsHasNotRunToItsEnd)
{
    const std::function<void()> throws[] = {
        [] { throw std::runtime_error("no room"); },
        [] { throw 7; },
    };
    for (const unsigned delay : {0u, 60000u}) {
        for (const auto& work : throws) {
            SCOPED_TRACE(delay);
            bool cancelled = false;
            // Delay 0: the window shows before the work starts.
            const bool finished = RunWithProgress({&main, L"Import Map", L"picture.png", nullptr, delay}, work,
                                                  [&] { cancelled = true; });
            EXPECT_FALSE(finished);
            EXPECT_FALSE(cancelled);
            EXPECT_TRUE(main.findChildren<QDialog*>().isEmpty());
        }
    }
}

// A file's path longer than the window is wide is shortened in its middle:
// its start and its file name stay, and each line is shortened on its own.
// A wider window shows more of it, up to all of it.
TEST_F(PumpProgressTest, ALongPathKeepsItsStartAndItsFileName)
{
    const QString path = QStringLiteral("/home/walker/Maps/Scans/Alps/North/1998/Sheet 1234 Valley of the "
                                        "Upper River, second edition, scanned at 600 dpi.tif");
    CDlgPumpProgressResizable progress(0);
    ASSERT_TRUE(progress.Open(&main, L"Import Map", nullptr, nullptr, 1000));
    QLabel* status = progress.GetStatusText();
    const auto fits = [status](const QString& line) {
        return status->fontMetrics().horizontalAdvance(line) <= status->contentsRect().width();
    };
    ASSERT_FALSE(fits(path));
    for (const bool twoLines : {false, true}) {
        SCOPED_TRACE(twoLines);
        progress.SetText(FromQString(path) + (twoLines ? L"\nOpen image" : L""));
        const QStringList lines = status->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), twoLines ? 2 : 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("/home/"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("600 dpi.tif"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QChar(0x2026)));
        EXPECT_TRUE(fits(lines[0]));
        if (twoLines) {
            EXPECT_EQ(lines[1], QStringLiteral("Open image"));
        }
    }
    const QString narrow = status->text();
    QDialog* window = progress.GetWindow();
    window->resize(window->width() + status->fontMetrics().horizontalAdvance(path), window->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() != narrow; }));
    EXPECT_EQ(status->text(), path + QStringLiteral("\nOpen image"));
    progress.Close();
}
