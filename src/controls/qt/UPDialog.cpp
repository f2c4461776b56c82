/*
 * Runs a worker function on a thread of its own while the user-interface thread sits in a modal
 * dialog. Both sides share one progress block: the worker stores its latest text and percent there
 * under the mutex and queues a single update, which the window fetches and shows. When the worker
 * returns, its thread clears the running flag, wakes waiters and posts the result to the window,
 * which then ends the modal loop. A run registers the window before the thread starts, and joins
 * the thread before it returns.
 */
#include "controls/qt/UPDialog.h"

#include "platform/qt/QtBridge.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtGlobal>
#include <system_error>

using namespace std::chrono_literals;

namespace {

// How long a cancelled worker is given before it counts as overrunning:
// twice this on Cancel, once when the owner stops it.
constexpr std::chrono::milliseconds kStopWait = 500ms;

QString StatusText(const std::wstring& text)
{
    QString status = ToQString(text);
    status.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return status;
}

// The worker of RunCancellable: the function it was given.
using CancellableWork = std::function<void(UPDialogProgress& progress)>;
// Adapts a function object to the plain worker pointer: the user data carries its address. The
// function has no result to pass on, so the run counts as a success unless it is cancelled.
bool RunCancellableWork(UPDialogProgress& progress)
{
    (*static_cast<const CancellableWork*>(progress.GetUserData()))(progress);
    return true;
}

} // namespace

// The window of one run: status text, progress bar (0 to 100) and Cancel.
class UPDialogWindow final : public QDialog {
public:
    UPDialogWindow(QWidget* parent, UPDialogProgress& progress, bool cancelAllowed)
        : QDialog(parent), m_progress(progress)
    {
        setObjectName(QStringLiteral("UPDialog"));
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("status"));
        // Markup characters in a worker's text show as typed.
        m_status->setTextFormat(Qt::PlainText);
        m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Room for two lines from the start, so a change between one and two lines does not resize
        // the dialog.
        m_status->setMinimumHeight(2 * QFontMetrics(m_status->font()).lineSpacing());
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("progress"));
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->setTextVisible(false);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        // Enter must not press Cancel by accident.
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_status);
        layout->addWidget(m_bar);
        layout->addLayout(buttons);
        setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 50);

        setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
        if (!cancelAllowed) {
            // Neither Cancel nor the title bar's close button, from the start.
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            DisableCancel();
        }
    }

    // Under the mutex a report is either fully queued before the window goes or finds no dialog.
    // Qt discards calls still queued for the window together with it.
    ~UPDialogWindow() override
    {
        // From here on the worker reports into nothing.
        std::lock_guard<std::mutex> lock(m_progress.m_mutex);
        if (m_progress.m_dialog == this)
            m_progress.m_dialog = nullptr;
    }

    bool Ended() const { return m_ended; }

    void SetStatusText(const QString& text) { m_status->setText(text); }
    // Out-of-range reports are clamped here, not in the worker: 130 shows as 100, -5 as 0.
    void SetProgress(int percent) { m_bar->setValue(qBound(0, percent, 100)); }

    // The latest reports of the worker (queued by it, one at a time).
    void ShowPending()
    {
        QString text;
        bool hasText = false;
        int percent = 0;
        bool hasPercent = false;
        if (!m_progress.TakePending(text, hasText, percent, hasPercent))
            return;
        if (hasText)
            SetStatusText(text);
        if (hasPercent)
            SetProgress(percent);
    }

    // The flag is needed besides the greyed button, because Esc and the title bar reach Cancel
    // through reject without the button.
    void DisableCancel()
    {
        m_cancelEnabled = false;
        m_cancel->setEnabled(false);
    }

    // The worker has returned (posted by its thread).
    void OnWorkerReturned(int result)
    {
        // Cancel may have ended the run already, when its wait saw the worker finish before this
        // queued call was handled.
        if (m_ended)
            return;
        if (m_overrun) {
            const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - m_cancelTime);
            qWarning("%s: the cancelled worker returned after %lld ms", qUtf8Printable(windowTitle()),
                     static_cast<long long>(late.count()));
        }
        // A set cancelled flag outranks the worker's own result, even if the worker still returned
        // true.
        End(m_progress.IsCancelled() ? CUPDialog::kResultCancelled : result);
    }

    // The Cancel button, Esc and the title bar's close button.
    void reject() override { Cancel(); }

private:
    // Blocks the user-interface thread while it waits, at most twice 500 ms. When it does not end
    // the dialog, the window stays visible, so QDialog also refuses the close.
    void Cancel()
    {
        if (!m_cancelEnabled || m_ended)
            return;
        m_cancelTime = std::chrono::steady_clock::now();
        m_progress.m_cancelled = true;
        DisableCancel();
        // Reports the worker queued before it saw the flag wait until this
        // returns; the worker sends none after it.
        if (m_progress.WaitForReturn(kStopWait) || m_progress.WaitForReturn(kStopWait)) {
            End(CUPDialog::kResultCancelled);
            return;
        }
        // The worker is late. Its data must stay until it returns, so the
        // dialog stays up (Cancel disabled) and ends when it does.
        m_overrun = true;
        qWarning("%s: the worker has not returned %lld ms after it was cancelled; waiting for it",
                 qUtf8Printable(windowTitle()), static_cast<long long>(2 * kStopWait.count()));
    }

    void End(int result)
    {
        // Set before done, so that a reject arriving while the dialog closes does nothing, and
        // DoModal can tell this end from a foreign one.
        m_ended = true;
        done(result);
    }

    UPDialogProgress& m_progress;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelEnabled = true;
    bool m_ended = false;
    bool m_overrun = false;
    std::chrono::steady_clock::time_point m_cancelTime;
};

// The flag is tested before the conversion to save the work, and again under the lock because
// Cancel may come in between. Converting outside the lock keeps the window from waiting for it.
bool UPDialogProgress::SendText(const std::wstring& text)
{
    if (m_cancelled.load())
        return false;
    QString status = StatusText(text);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_dialog == nullptr || m_cancelled.load())
        return false;
    m_pendingText = std::move(status);
    m_textPending = true;
    QueueUpdate();
    return true;
}

bool UPDialogProgress::SendProgress(int percent)
{
    if (m_cancelled.load())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_dialog == nullptr || m_cancelled.load())
        return false;
    m_pendingPercent = percent;
    m_percentPending = true;
    QueueUpdate();
    return true;
}

// Reports of 10, 11 and 12 percent made before the window gets its turn queue one call, which then
// shows 12.
void UPDialogProgress::QueueUpdate()
{
    if (m_queuedUpdates > 0)
        return;
    ++m_queuedUpdates;
    if (m_queuedUpdates > m_mostQueued.load())
        m_mostQueued = m_queuedUpdates;
    UPDialogWindow* dialog = m_dialog;
    QMetaObject::invokeMethod(dialog, [dialog] { dialog->ShowPending(); }, Qt::QueuedConnection);
}

bool UPDialogProgress::TakePending(QString& text, bool& hasText, int& percent, bool& hasPercent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The count drops under the same lock that takes the values, so a report made afterwards
    // queues its own update and none is left unseen.
    if (m_queuedUpdates > 0)
        --m_queuedUpdates;
    hasText = m_textPending;
    hasPercent = m_percentPending;
    text = std::move(m_pendingText);
    m_pendingText.clear();
    percent = m_pendingPercent;
    m_textPending = false;
    m_percentPending = false;
    return hasText || hasPercent;
}

// The predicate is tested before sleeping, and the worker clears the flag under this mutex, so a
// return just before the wait is not missed.
bool UPDialogProgress::WaitForReturn(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_returned.wait_for(lock, limit, [this] { return !m_running.load(); });
}

CUPDialog::CUPDialog(QWidget* parent, UPDialogWorker worker, void* userData, const std::wstring& caption,
                     bool cancelAllowed)
    : m_parent(parent), m_cancelAllowed(cancelAllowed), m_caption(ToQString(caption))
{
    if (m_caption.size() > 255) {
        m_caption.truncate(255);
        // The cut may split a surrogate pair: if its halves are units 255 and 256, the lone first
        // half goes too and 254 units remain.
        if (m_caption.back().isHighSurrogate())
            m_caption.chop(1);
    }
    m_progress.m_userData = userData;
    m_progress.m_worker = worker;
}

// A std::thread destroyed while still joinable would terminate the program.
CUPDialog::~CUPDialog()
{
    StopWorker();
}

int CUPDialog::DoModal()
{
    // Also clears the cancelled flag that an earlier cancelled run leaves set; otherwise the new
    // worker would be skipped.
    StopWorker();

    QPointer<UPDialogWindow> window = new UPDialogWindow(m_parent, m_progress, m_cancelAllowed);
    window->setWindowTitle(m_caption);
    {
        // Registered before the thread starts, so that even the first report finds the dialog.
        std::lock_guard<std::mutex> lock(m_progress.m_mutex);
        m_progress.m_dialog = window;
        m_progress.m_textPending = false;
        m_progress.m_percentPending = false;
        m_progress.m_queuedUpdates = 0;
        m_progress.m_mostQueued = 0;
    }
    // Set here and not only by the thread: a Cancel before the thread gets going would otherwise
    // take the worker for returned.
    m_progress.m_running = true;
    try {
        m_thread = std::thread(&CUPDialog::WorkerThreadProc, &m_progress);
    } catch (const std::system_error&) {
        m_progress.m_running = false;
        delete window;
        return kResultFailure;
    }

    int result = window->exec();
    if (window.isNull() || !window->Ended()) {
        // Ended by something else (the parent went away, the application is
        // quitting): the worker is stopped like on Cancel.
        result = kResultCancelled;
    }
    // The window goes before the wait below, so a late worker finds no dialog to post to.
    delete window;

    if (m_progress.IsRunning()) {
        m_progress.m_cancelled = true;
        WaitForWorker(2 * kStopWait);
    }
    // The running flag clears shortly before the thread function ends, so the join is needed even
    // when it is already false.
    if (m_thread.joinable())
        m_thread.join();
    return result;
}

// The flags are reset only after the join; cleared earlier, a worker still polling would miss the
// request to stop.
void CUPDialog::StopWorker()
{
    const bool running = m_progress.IsRunning();
    m_progress.m_cancelled = true;
    if (running)
        WaitForWorker(kStopWait);
    if (m_thread.joinable())
        m_thread.join();
    m_progress.m_running = false;
    m_progress.m_cancelled = false;
    std::lock_guard<std::mutex> lock(m_progress.m_mutex);
    m_progress.m_dialog = nullptr;
}

void CUPDialog::WaitForWorker(std::chrono::milliseconds limit)
{
    if (m_progress.WaitForReturn(limit))
        return;
    const auto start = std::chrono::steady_clock::now();
    qWarning("%s: the worker has not returned %lld ms after it was asked to stop; waiting for it",
             qUtf8Printable(m_caption), static_cast<long long>(limit.count()));
    {
        std::unique_lock<std::mutex> lock(m_progress.m_mutex);
        m_progress.m_returned.wait(lock, [this] { return !m_progress.m_running.load(); });
    }
    const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The clock started after the first wait, so the limit is added: 500 ms plus 200 ms late is
    // reported as 700.
    qWarning("%s: the worker returned %lld ms after it was asked to stop", qUtf8Printable(m_caption),
             static_cast<long long>(late.count() + limit.count()));
}

void CUPDialog::WorkerThreadProc(UPDialogProgress* progress)
{
    progress->m_running = true;
    int result = kResultFailure;
    // A run cancelled before its thread got going never calls the worker.
    if (!progress->IsCancelled() && progress->m_worker != nullptr)
        result = progress->m_worker(*progress) ? kResultSuccess : kResultFailure;

    // Held until the call is posted, so the window cannot be destroyed between the reading of its
    // pointer and its use.
    std::lock_guard<std::mutex> lock(progress->m_mutex);
    progress->m_running = false;
    progress->m_returned.notify_all();
    if (UPDialogWindow* dialog = progress->m_dialog) {
        QMetaObject::invokeMethod(
            dialog, [dialog, result] { dialog->OnWorkerReturned(result); }, Qt::QueuedConnection);
    }
}

// Only the address of the work is handed over; it stays valid because DoModal returns after the
// thread has been joined. The const_cast merely fits it into the void pointer, and the adapter
// restores the const.
bool RunCancellable(QWidget* parent, const std::wstring& caption, const CancellableWork& work)
{
    CUPDialog dialog(parent, &RunCancellableWork, const_cast<CancellableWork*>(&work), caption, true);
    return dialog.DoModal() != CUPDialog::kResultCancelled;
}
