#pragma once

#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class QWidget;
class UPDialogWindow;
class UPDialogProgress;

// The work that a CUPDialog runs on its own thread. It reads its input from
// the user data of the block, reports through SendText and SendProgress,
// polls IsCancelled between steps (at least every few hundred milliseconds)
// and returns false soon after it is set. It leaves results and any error
// text in the user data and returns true only on success.
using UPDialogWorker = bool (*)(UPDialogProgress& progress);

// The block that the dialog and its worker thread share.
class UPDialogProgress {
public:
    UPDialogProgress() = default;
    UPDialogProgress(const UPDialogProgress&) = delete;
    UPDialogProgress& operator=(const UPDialogProgress&) = delete;

    // The caller's data, handed over unchanged.
    void* GetUserData() const { return m_userData; }
    bool IsCancelled() const { return m_cancelled.load(); }
    bool IsRunning() const { return m_running.load(); }

    // Reports of the worker: the status text (CR LF breaks the line) and the
    // position of the bar in percent. Each is delivered only while the dialog
    // is shown and the cancelled flag is clear; false when it was dropped.
    // The text is copied, so it need not outlive the call. Reports coalesce:
    // the dialog shows the latest text and percent, with at most one update
    // waiting for the user-interface thread however fast the worker reports,
    // so the dialog (and Cancel) answers at once.
    bool SendText(const std::wstring& text);
    bool SendProgress(int percent);

    // The most updates that waited for the user-interface thread at one time
    // since the run started (0 or 1).
    int GetMostQueuedUpdates() const { return m_mostQueued.load(); }

private:
    friend class CUPDialog;
    friend class UPDialogWindow;

    // Under m_mutex: queues an update of the dialog unless one is waiting.
    void QueueUpdate();
    // On the user-interface thread: takes what the update shows.
    bool TakePending(QString& text, bool& hasText, int& percent, bool& hasPercent);

    // Waits up to the limit for the worker to return; true when it has.
    bool WaitForReturn(std::chrono::milliseconds limit);

    // Guards the dialog window and the end of the worker.
    std::mutex m_mutex;
    std::condition_variable m_returned;
    UPDialogWindow* m_dialog = nullptr;
    void* m_userData = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    UPDialogWorker m_worker = nullptr;
    // The latest reports not yet shown (under m_mutex).
    QString m_pendingText;
    int m_pendingPercent = 0;
    bool m_textPending = false;
    bool m_percentPending = false;
    int m_queuedUpdates = 0;
    std::atomic<int> m_mostQueued{0};
};

// A modal progress dialog (status text, bar, Cancel) that runs a worker on a
// thread of its own while the user-interface thread stays in the dialog.
//
// Cancel (the button, Esc or the title bar's close button) sets the
// cancelled flag and gives the worker up to twice 500 ms to return. A
// worker that takes longer is reported and waited for: DoModal and the
// destructor return only after the worker has returned, so the caller's data
// and the shared block are never freed under a running worker, and no
// thread is ever ended forcibly.
class CUPDialog {
public:
    static constexpr int kResultSuccess = 1;      // the worker returned true
    static constexpr int kResultFailure = 2;      // it returned false, or could not start
    static constexpr int kResultCancelled = 0x10002;

    // The caption is cut to 255 characters (UTF-16 units).
    CUPDialog(QWidget* parent, UPDialogWorker worker, void* userData, const std::wstring& caption,
              bool cancelAllowed);
    CUPDialog(const CUPDialog&) = delete;
    CUPDialog& operator=(const CUPDialog&) = delete;
    virtual ~CUPDialog();

    // Runs the worker under the dialog (window-modal over the parent) and
    // returns one of the results above, once the worker has returned. The
    // object can run again after a previous run.
    int DoModal();

    // Sets the cancelled flag and waits for a worker that still runs (an
    // overrun beyond 500 ms is reported); then clears the flags.
    void StopWorker();

private:
    static void WorkerThreadProc(UPDialogProgress* progress);
    // Waits without a limit, reporting when the worker overran the limit.
    void WaitForWorker(std::chrono::milliseconds limit);

    QPointer<QWidget> m_parent;
    bool m_cancelAllowed;
    std::thread m_thread;
    QString m_caption;
    UPDialogProgress m_progress;
};

// Runs the work on a thread of its own under a progress dialog with Cancel
// (window-modal over the parent, with the caption as its title) and returns
// once the work has returned: false when the run was cancelled, true
// otherwise. The work reports and polls IsCancelled through the block as a
// worker does, and leaves its results in the caller's data, which the
// window thread reads after the return. Meant for waits, on a server say,
// that must not freeze the window; after a cancelled run the caller
// usually reports nothing.
bool RunCancellable(QWidget* parent, const std::wstring& caption,
                    const std::function<void(UPDialogProgress& progress)>& work);
