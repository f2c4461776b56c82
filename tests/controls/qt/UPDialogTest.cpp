#include "controls/qt/UPDialog.h"

#include "support/qt/WhenModalShown.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What a test worker reads and writes; the user data of the dialog.
struct Job {
    bool succeed = true;
    // Set by the test to let a waiting worker return.
    std::atomic<bool> release{false};
    // How long the worker goes on after it saw the cancelled flag.
    std::chrono::milliseconds overrun{0};
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancelAtStart{false};
    std::atomic<bool> sentAfterCancel{false};
    std::atomic<bool> returned{false};
    std::vector<int> written; // touched by the worker until it returns
};

Job& JobOf(UPDialogProgress& progress)
{
    return *static_cast<Job*>(progress.GetUserData());
}

// Returns at once with the job's result.
bool ImmediateWorker(UPDialogProgress& progress)
{
    Job& job = JobOf(progress);
    job.sawCancelAtStart = progress.IsCancelled();
    job.returned = true;
    return job.succeed;
}

// Reports, then waits until it is released or cancelled. After a cancel it
// tries one more report, overruns as the job says, writes into the job and
// returns false.
bool WaitingWorker(UPDialogProgress& progress)
{
    Job& job = JobOf(progress);
    job.sawCancelAtStart = progress.IsCancelled();
    job.started = true;
    progress.SendText(L"Open device...\r\nRecords: 1 of 2");
    progress.SendProgress(40);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!job.release && !progress.IsCancelled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    if (progress.IsCancelled()) {
        job.sentAfterCancel = progress.SendText(L"too late") || progress.SendProgress(90);
        std::this_thread::sleep_for(job.overrun);
        job.written.assign(1000, 7);
        job.returned = true;
        return false;
    }
    job.returned = true;
    return job.succeed;
}

// What a flooding worker shares with the test.
struct Flood {
    std::atomic<long> reports{0};
    std::atomic<int> mostQueued{0};
    std::atomic<bool> returned{false};
};

// Reports text and percent in a tight loop until it is cancelled, as a worker
// over many small records does.
bool FloodingWorker(UPDialogProgress& progress)
{
    Flood& flood = *static_cast<Flood*>(progress.GetUserData());
    long n = 0;
    while (!progress.IsCancelled()) {
        progress.SendText(L"Record " + std::to_wstring(n) + L"\r\nof many");
        progress.SendProgress(static_cast<int>(n % 101));
        flood.reports = ++n;
    }
    flood.mostQueued = progress.GetMostQueuedUpdates();
    flood.returned = true;
    return false;
}

// Runs the action on the progress dialog once it is shown, from its own
// event loop. The dialog ends when its worker returns.
class WhenProgressShown : public qttest::WhenModalShown {
public:
    explicit WhenProgressShown(Action action)
        : WhenModalShown(std::move(action), Then::Leave, QStringLiteral("UPDialog"))
    {
    }
};

// Waits (handling events) until the worker has started; false when it never did.
bool WaitForStart(const Job& job)
{
    return QTest::qWaitFor([&job] { return job.started.load(); }, 30000);
}

// Collects the warnings written while it lives.
class WarningCapture {
public:
    WarningCapture()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningCapture::Handler);
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;
    ~WarningCapture() { qInstallMessageHandler(m_previous); }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.push_back(text.toStdString());
    }

    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_lines;
    QtMessageHandler m_previous = nullptr;
};

QPushButton* CancelButton(QDialog* dialog)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
}

} // namespace

TEST(UPDialog, ResultFollowsTheWorker)
{
    for (const bool succeed : {true, false}) {
        Job job;
        job.succeed = succeed;
        CUPDialog dialog(nullptr, &ImmediateWorker, &job, L"Test Data Transfer", true);
        EXPECT_EQ(dialog.DoModal(), succeed ? 1 : 2) << "succeed " << succeed;
        EXPECT_TRUE(job.returned);
        EXPECT_FALSE(job.sawCancelAtStart);
    }
}

TEST(UPDialog, ReportsReachTheDialog)
{
    Job job;
    CUPDialog dialog(nullptr, &WaitingWorker, &job, L"Test Data Transfer", true);
    QString title, status;
    int position = -1;
    bool cancelEnabled = false;
    WhenProgressShown shown([&](QDialog* shown) {
        auto* label = shown->findChild<QLabel*>(QStringLiteral("status"));
        auto* bar = shown->findChild<QProgressBar*>(QStringLiteral("progress"));
        // The worker's reports arrive as events; the last one sets 40.
        if (label != nullptr && bar != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 40; }, 30000));
        }
        title = shown->windowTitle();
        status = label != nullptr ? label->text() : QString();
        position = bar != nullptr ? bar->value() : -1;
        cancelEnabled = CancelButton(shown) != nullptr && CancelButton(shown)->isEnabled();
        job.release = true;
    });
    EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultSuccess);
    EXPECT_EQ(title, QStringLiteral("Test Data Transfer"));
    EXPECT_EQ(status, QStringLiteral("Open device...\nRecords: 1 of 2"));
    EXPECT_EQ(position, 40);
    EXPECT_TRUE(cancelEnabled);
}

TEST(UPDialog, CancelButtonEscAndCloseEndWithCancelled)
{
    const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> ways = {
        {"button", [](QDialog* d) { QTest::mouseClick(CancelButton(d), Qt::LeftButton); }},
        {"Esc", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close", [](QDialog* d) { d->close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        Job job;
        CUPDialog dialog(nullptr, &WaitingWorker, &job, L"Search Device", true);
        bool cancelDisabled = false;
        WhenProgressShown shown([&, cancel = cancel](QDialog* shown) {
            ASSERT_TRUE(WaitForStart(job));
            QPointer<QDialog> guard(shown);
            cancel(shown);
            cancelDisabled = guard.isNull() || !CancelButton(guard)->isEnabled();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultCancelled) << name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << name;
        EXPECT_TRUE(job.returned) << name;
        EXPECT_FALSE(job.sentAfterCancel) << name;
        EXPECT_TRUE(cancelDisabled) << name;
    }
}

// A worker that reports as fast as it can never floods the dialog's queue:
// the reports coalesce into one waiting update, the dialog keeps showing the
// latest ones, and Cancel is handled as soon as it is pressed. (Each report
// used to queue an update of its own: Cancel then waited behind hundreds of
// thousands of them, and memory grew by hundreds of megabytes.)
TEST(UPDialog, FastReportsCoalesceAndCancelIsHandledAtOnce)
{
    Flood flood;
    CUPDialog dialog(nullptr, &FloodingWorker, &flood, L"Read Records", true);
    long reportsBefore = -1;
    QString shownText;
    WhenProgressShown shown([&](QDialog* shown) {
        auto* label = shown->findChild<QLabel*>(QStringLiteral("status"));
        EXPECT_NE(label, nullptr);
        // Wait until the worker has reported many times and the dialog shows a report.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return flood.reports >= 200000 && label != nullptr && !label->text().isEmpty(); }, 60000));
        shownText = label != nullptr ? label->text() : QString();
        reportsBefore = flood.reports;
        QTest::mouseClick(CancelButton(shown), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultCancelled);
    EXPECT_TRUE(flood.returned);
    EXPECT_GE(reportsBefore, 200000);
    EXPECT_EQ(flood.mostQueued, 1);
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("Record "))) << shownText.toStdString();
    EXPECT_TRUE(shownText.endsWith(QStringLiteral("\nof many"))) << shownText.toStdString();
}

TEST(UPDialog, WithoutCancelNothingEndsTheDialogButTheWorker)
{
    Job job;
    CUPDialog dialog(nullptr, &WaitingWorker, &job, L"Send Data", false);
    bool buttonEnabled = true;
    bool closeHint = true;
    bool stillShown = false;
    WhenProgressShown shown([&](QDialog* shown) {
        buttonEnabled = CancelButton(shown)->isEnabled();
        closeHint = shown->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        QTest::keyClick(shown, Qt::Key_Escape);
        shown->close();
        stillShown = shown->isVisible();
        job.release = true;
    });
    EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultSuccess);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(closeHint);
    EXPECT_TRUE(stillShown);
}

// The fault this guards against: the dialog ending on Cancel while the
// worker still runs, and the owner then freeing the data it writes. Job and
// dialog live on the heap and are freed the moment DoModal returns, so any
// late write of the worker is a use after free.
TEST(UPDialog, OverrunningWorkerIsWaitedForAndReported)
{
    WarningCapture warnings;
    auto job = std::make_unique<Job>();
    job->overrun = 1600ms;
    auto dialog = std::make_unique<CUPDialog>(nullptr, &WaitingWorker, job.get(), L"Test Data Transfer", true);
    bool shownAfterWait = false;
    WhenProgressShown shown([&](QDialog* shown) {
        ASSERT_TRUE(WaitForStart(*job));
        QPointer<QDialog> guard(shown);
        QTest::mouseClick(CancelButton(shown), Qt::LeftButton);
        // Both waits of 500 ms are over; the late worker keeps the dialog up.
        shownAfterWait = !guard.isNull() && guard->isVisible();
    });
    const auto start = std::chrono::steady_clock::now();
    const int result = dialog->DoModal();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const bool returned = job->returned;
    const std::size_t written = job->written.size();
    dialog.reset();
    job.reset();

    EXPECT_EQ(result, CUPDialog::kResultCancelled);
    EXPECT_TRUE(returned);
    EXPECT_EQ(written, 1000u);
    EXPECT_GE(elapsed, 1600ms);
    EXPECT_TRUE(shownAfterWait);
    bool reported = false;
    for (const std::string& line : warnings.Lines())
        reported = reported || line.find("Test Data Transfer: the worker has not returned") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(UPDialog, RunsAgainWithClearFlags)
{
    Job first;
    CUPDialog dialog(nullptr, &WaitingWorker, &first, L"Test Data Transfer", true);
    {
        WhenProgressShown shown([](QDialog* shown) { QTest::mouseClick(CancelButton(shown), Qt::LeftButton); });
        EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultCancelled);
        EXPECT_TRUE(shown.Done());
    }

    // The same object, the same worker and data: the second run starts clear.
    first.release = true;
    first.returned = false;
    EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultSuccess);
    EXPECT_TRUE(first.returned);
    EXPECT_FALSE(first.sawCancelAtStart);
}

TEST(UPDialog, LongCaptionIsCut)
{
    Job job;
    const std::wstring caption(300, L'c');
    CUPDialog dialog(nullptr, &WaitingWorker, &job, caption, true);
    QString title;
    WhenProgressShown shown([&](QDialog* shown) {
        title = shown->windowTitle();
        job.release = true;
    });
    EXPECT_EQ(dialog.DoModal(), CUPDialog::kResultSuccess);
    EXPECT_EQ(title, QString(255, QLatin1Char('c')));
}

TEST(UPDialog, RunCancellableTellsACancelFromAnEnd)
{
    // Run to its end: true, and the work ran on a thread of its own.
    std::thread::id ranOn;
    EXPECT_TRUE(
        RunCancellable(nullptr, L"Test Server", [&](UPDialogProgress&) { ranOn = std::this_thread::get_id(); }));
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());

    // Cancelled while the work waits: false, once the work has returned.
    std::atomic<bool> started{false};
    bool returned = false;
    WhenProgressShown shown([&](QDialog* shown) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
        QTest::mouseClick(CancelButton(shown), Qt::LeftButton);
    });
    EXPECT_FALSE(RunCancellable(nullptr, L"Test Server", [&](UPDialogProgress& progress) {
        started = true;
        while (!progress.IsCancelled())
            std::this_thread::sleep_for(1ms);
        returned = true;
    }));
    EXPECT_TRUE(shown.Done());
    EXPECT_TRUE(returned);
}
