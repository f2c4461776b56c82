#include "controls/qt/WorkWithProgress.h"

#include "controls/qt/DlgPumpProgress.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

#include <atomic>
#include <thread>
#include <utility>

namespace {

// The marquee's period: the bar only shows that the work goes on.
constexpr unsigned MarqueePeriodMs = 1000;

// The progress window whose Cancel reaches the work at once (onCancel asks
// the work to end only the first time).
class CancellableProgress : public CDlgPumpProgressResizable {
public:
    CancellableProgress(unsigned delayMs, std::function<void()> onCancel)
        : CDlgPumpProgressResizable(delayMs), m_onCancel(std::move(onCancel))
    {
    }

protected:
    void OnCancel() override
    {
        CDlgPumpProgressResizable::OnCancel();
        m_onCancel();
    }

private:
    std::function<void()> m_onCancel;
};

// Calls a function when the watched window is shown.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(std::function<void()> shown) : m_shown(std::move(shown)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_shown();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_shown;
};

} // namespace

bool RunWithProgress(const WorkProgress& progress, const std::function<void()>& work,
                     const std::function<void()>& cancel)
{
    bool cancelled = false;
    auto requestCancel = [&] {
        if (!cancelled) {
            cancelled = true;
            cancel();
        }
    };
    QEventLoop loop;
    // The loop is left on purpose when the work has ended and when the
    // window shows (the user's input is taken from then on); left for any
    // other reason, the program is leaving its event loops.
    bool left = false;
    std::atomic<bool> done{false};
    // Set on the worker before done; read here after it has been joined.
    bool threw = false;

    CancellableProgress window(progress.delayMs, requestCancel);
    window.Open(progress.parent, progress.caption.c_str(), progress.profile, L"Appearance\\DlgProgress",
                MarqueePeriodMs);
    window.SetText(progress.text);
    ShowWatcher watcher([&] {
        left = true;
        loop.exit();
    });
    if (QDialog* shown = window.GetWindow())
        shown->installEventFilter(&watcher);

    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // What the work was to fill stays as it was, or half filled: the
            // work did not run to its end.
            threw = true;
        }
        done.store(true);
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                left = true;
                loop.exit();
            },
            Qt::QueuedConnection);
    });
    while (!done.load()) {
        left = false;
        loop.exec(window.IsShown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (!left && !done.load()) {
            requestCancel();
            break;
        }
    }
    worker.join();
    if (QDialog* shown = window.GetWindow())
        shown->removeEventFilter(&watcher);
    window.Close();
    return !cancelled && !threw;
}
