/*
 * Shows the progress of work that blocks the user-interface thread, and lets the work loop learn
 * of a cancel. Open makes the window, hidden or shown by its delay; the loop then calls
 * SetProgress and PumpMessages, and Close takes everything down. While hidden, PumpMessages
 * compares clock readings and processes no events; once Activate has shown the window it runs the
 * event queue, through which Cancel reaches OnCancel and sets m_cancelled. m_parentDisabled and
 * m_waitCursor record what Close has to undo. The resizable variant hooks in through OnInitDialog,
 * OnSize and OnDestroy to restore, lay out and save.
 */
#include "controls/qt/DlgPumpProgress.h"

#include "app/profile/Profile.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

#include <time.h>

namespace {

// A work loop asks after every object whether the delay is over; the delay
// needs no precision finer than the scheduler's tick, and the coarse clock
// is read from memory where the precise one asks the hardware.
long long CoarseMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // For example, 2 s and 500000000 ns give 2500.
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The status text, each line that is wider than the label shortened in its
// middle: a file's path keeps its start and its name. The lines are
// shortened again whenever the label's width changes.
class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget* parent) : QLabel(parent) {}

    void SetFullText(const QString& text)
    {
        // The full text is kept apart from the shown one, so a wider label can bring back what a
        // narrow one cut out.
        m_text = text;
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    void Elide()
    {
        const int width = contentsRect().width();
        QStringList lines = m_text.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = fontMetrics().elidedText(line, Qt::ElideMiddle, width);
        setText(lines.join(QLatin1Char('\n')));
    }

    QString m_text;
};

} // namespace

// The window of a CDlgPumpProgress. It hands Cancel, Esc, the close button
// and size changes to its owner, and refuses to be shown during its delay.
class PumpProgressWindow : public QDialog {
public:
    PumpProgressWindow(CDlgPumpProgress& owner, QWidget* parent) : QDialog(parent), m_owner(owner)
    {
        status = new StatusLabel(this);
        status->setTextFormat(Qt::PlainText);
        status->setWordWrap(false);
        status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        status->setGeometry(DialogRectToPixels(this, 7, 7, 186, 17));
        bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setGeometry(DialogRectToPixels(this, 7, 26, 186, 14));
        cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        cancel->setAutoDefault(false);
        cancel->setGeometry(DialogRectToPixels(this, 143, 44, 50, 14));
        connect(cancel, &QPushButton::clicked, this, &PumpProgressWindow::reject);
        resize(DialogSizeToPixels(this, 200, 65));
    }

    // QDialog's own reject would hide the window; here it only passes the request on, and the work
    // loop decides when to close.
    void reject() override { m_owner.OnCancel(); }

    void setVisible(bool visible) override
    {
        // Nothing, not even a restored placement, shows the window during its delay.
        if (visible && !m_owner.m_visible)
            return;
        QDialog::setVisible(visible);
    }

    StatusLabel* status;
    QProgressBar* bar;
    QPushButton* cancel;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_owner.OnCancel();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        m_owner.OnSize();
    }

private:
    CDlgPumpProgress& m_owner;
};

CDlgPumpProgress::CDlgPumpProgress(unsigned showDelayMs) : m_showDelay(showDelayMs)
{
    m_showDelayTimer.setSingleShot(true);
    QObject::connect(&m_showDelayTimer, &QTimer::timeout, [this] { OnShowDelayElapsed(); });
    QObject::connect(&m_marqueeTimer, &QTimer::timeout, [this] { OnMarqueeTimer(); });
}

CDlgPumpProgress::~CDlgPumpProgress()
{
    Close();
}

bool CDlgPumpProgress::Open(QWidget* parent, const wchar_t* caption, unsigned marqueePeriodMs)
{
    m_cancelled = false;
    if (!m_window.isNull())
        return false;
    m_visible = m_showDelay == 0;
    // m_window must be set before OnInitDialog, as the overrides reach the window through
    // GetWindow. Centring follows, because OnInitDialog may change the size.
    m_window = new PumpProgressWindow(*this, parent);
    OnInitDialog();
    if (caption != nullptr)
        m_window->setWindowTitle(QString::fromWCharArray(caption));
    m_window->status->SetFullText(QString());
    CenterWindowOnOwner(m_window);
    SetMarquee(marqueePeriodMs);
    m_parentDisabled = false;
    Activate(m_visible);
    if (!m_visible) {
        m_delayStart = CoarseMilliseconds();
        // QTimer takes an int, so a delay of 3000000000 ms is cut to 2147483647. The timer serves
        // when other code runs an event loop, since PumpMessages processes no events during the
        // delay.
        m_showDelayTimer.start(static_cast<int>(std::min<unsigned>(m_showDelay, 0x7fffffff)));
    }
    return true;
}

void CDlgPumpProgress::OnInitDialog()
{
    m_window->setFixedSize(m_window->size());
}

void CDlgPumpProgress::SetText(const std::wstring& text)
{
    if (!m_window.isNull())
        m_window->status->SetFullText(ToQString(text));
}

void CDlgPumpProgress::SetProgress(const std::wstring& text, int percent)
{
    if (m_window.isNull())
        return;
    m_window->status->SetFullText(ToQString(text));
    // In marquee mode percent is ignored. Otherwise a negative percent moves the bar one step back
    // instead of setting it.
    if (m_marqueePeriod == 0)
        StepProgressBar(percent);
}

bool CDlgPumpProgress::PumpMessages()
{
    if (m_window.isNull())
        return false;
    if (!m_visible) {
        // Only the window's own delay counts while it is hidden.
        if (m_delayStart >= 0 && CoarseMilliseconds() - m_delayStart >= static_cast<long long>(m_showDelay))
            OnShowDelayElapsed();
        // False even when the delay has just ended; the next call is the first to process events.
        return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return m_cancelled;
}

void CDlgPumpProgress::Close()
{
    if (m_window.isNull()) {
        // The parent may have taken the window with it; what is ours still ends.
        m_marqueeTimer.stop();
        m_showDelayTimer.stop();
        m_delayStart = -1;
        m_parentDisabled = false;
        EndWaitCursor();
        return;
    }
    // Read before hiding, because a hidden window is no longer active.
    const bool wasActive = m_window->isActiveWindow();
    m_window->hide();
    if (QWidget* parent = m_window->parentWidget()) {
        if (m_parentDisabled) {
            m_window->setWindowModality(Qt::NonModal);
            m_parentDisabled = false;
        }
        if (wasActive)
            parent->window()->activateWindow();
    }
    m_marqueeTimer.stop();
    m_showDelayTimer.stop();
    m_delayStart = -1;
    // The hook runs while the window still exists, since the resizable variant saves its placement
    // there. The delete then clears the QPointer, after which IsOpen is false.
    OnDestroy();
    delete m_window.data();
    EndWaitCursor();
}

QDialog* CDlgPumpProgress::GetWindow() const
{
    return m_window.data();
}

QLabel* CDlgPumpProgress::GetStatusText() const
{
    return m_window.isNull() ? nullptr : m_window->status;
}

QProgressBar* CDlgPumpProgress::GetProgressBar() const
{
    return m_window.isNull() ? nullptr : m_window->bar;
}

QPushButton* CDlgPumpProgress::GetCancelButton() const
{
    return m_window.isNull() ? nullptr : m_window->cancel;
}

void CDlgPumpProgress::OnCancel()
{
    if (m_window.isNull())
        return;
    // Only the first cancel fills the bar; pressing Cancel again must not throw the backward run
    // to full.
    if (m_marqueePeriod != 0 && !m_cancelled) {
        m_window->bar->setRange(0, 100);
        m_window->bar->setValue(100);
    }
    m_cancelled = true;
}

void CDlgPumpProgress::SetMarquee(unsigned periodMs)
{
    QProgressBar* bar = m_window->bar;
    if (periodMs > 0) {
        bar->setRange(0, 0); // the bar only shows activity
        m_marqueePeriod = periodMs;
        // One tick per hundredth of the period: 3000 gives 30 ms, while 50 would give 0 and is
        // raised to 1. The ticks move nothing until a cancel.
        m_marqueeTimer.start(static_cast<int>(std::clamp<unsigned>(periodMs / 100, 1, 0x7fffffff)));
    } else {
        bar->setRange(0, 100);
        m_marqueeTimer.stop();
        m_marqueePeriod = 0;
    }
}

void CDlgPumpProgress::Activate(bool show)
{
    if (m_window.isNull())
        return;
    QWidget* parent = m_window->parentWidget();
    bool activate = false;
    if (show) {
        // A parent that is already disabled is left alone, and m_parentDisabled stays false so
        // that Close does not undo a block never set here.
        if (parent != nullptr && parent->isEnabled() && !m_parentDisabled) {
            // Takes effect when the window is shown.
            m_window->setWindowModality(Qt::WindowModal);
            m_parentDisabled = true;
        }
        // True only if the parent's window is active, so the progress window does not pull the
        // user out of another window.
        activate = parent != nullptr && parent->window()->isActiveWindow();
        EndWaitCursor();
    } else {
        if (m_window->isActiveWindow() && parent != nullptr)
            parent->window()->activateWindow();
        BeginWaitCursor();
    }
    // Must precede setVisible: PumpProgressWindow refuses to show while m_visible is false.
    m_visible = show;
    m_window->setEnabled(show);
    m_window->setVisible(show);
    if (!show && m_parentDisabled) {
        m_window->setWindowModality(Qt::NonModal);
        m_parentDisabled = false;
    }
    if (activate)
        m_window->activateWindow();
}

void CDlgPumpProgress::OnShowDelayElapsed()
{
    // Reached from the timer or from PumpMessages, whichever notices first; stopping the timer and
    // testing m_visible keep the window from being activated twice.
    m_showDelayTimer.stop();
    m_delayStart = -1;
    if (!m_window.isNull() && !m_visible)
        Activate(true);
}

void CDlgPumpProgress::OnMarqueeTimer()
{
    if (!m_window.isNull() && m_cancelled)
        StepProgressBar(-1);
}

void CDlgPumpProgress::StepProgressBar(int position)
{
    QProgressBar* bar = m_window->bar;
    if (position >= 0) {
        bar->setValue(position);
        return;
    }
    // A QProgressBar that was reset holds a value below its minimum, taken here as the minimum.
    // From 100 the bar runs 99, 98 and so on to 0, then jumps to 100 again.
    const int current = std::max(bar->value(), bar->minimum());
    const int target = current <= bar->minimum() ? bar->maximum() : current - 1;
    if (target != current)
        bar->setValue(target);
}

void CDlgPumpProgress::BeginWaitCursor()
{
    // Qt stacks override cursors; the flag keeps repeated calls to one push, matched by one pop in
    // EndWaitCursor.
    if (m_waitCursor)
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_waitCursor = true;
}

void CDlgPumpProgress::EndWaitCursor()
{
    if (!m_waitCursor)
        return;
    QApplication::restoreOverrideCursor();
    m_waitCursor = false;
}

CDlgPumpProgressResizable::CDlgPumpProgressResizable(unsigned showDelayMs) : CDlgPumpProgress(showDelayMs) {}

// The base destructor closes too, but from there the call of OnDestroy no longer reaches this
// class.
CDlgPumpProgressResizable::~CDlgPumpProgressResizable()
{
    // Here, while the placement can still be saved.
    Close();
}

bool CDlgPumpProgressResizable::Open(QWidget* parent, const wchar_t* caption, Profile* profile,
                                     const wchar_t* section, unsigned marqueePeriodMs)
{
    // Stored before the base Open, whose call of OnInitDialog reads them. An open window keeps the
    // section it was opened with.
    if (section != nullptr && profile != nullptr && !IsOpen()) {
        m_profile = profile;
        m_section = section;
    }
    return CDlgPumpProgress::Open(parent, caption, marqueePeriodMs);
}

void CDlgPumpProgressResizable::OnInitDialog()
{
    QDialog* window = GetWindow();
    CreateSizeGrip();
    SetMinTrackSize({window->width(), window->height()});
    ApplyMinMaxInfo(window);
    // Wider only, never taller.
    window->setMaximumHeight(window->height());
    UpdateSizeGrip();
    m_initialised = true;
    // With the height fixed only the width counts: 50 pixels more widen the text and the bar by 50
    // and move Cancel right by 50. The anchors are set at the designed size, before the saved one
    // is loaded.
    AnchorControl(GetStatusText(), AnchorTopLeft, AnchorTopRight);
    AnchorControl(GetProgressBar(), AnchorTopLeft, AnchorBottomRight);
    AnchorControl(GetCancelButton(), AnchorBottomRight, AnchorBottomRight);
    if (m_profile != nullptr && !m_section.empty())
        LoadWindowRect(*m_profile, m_section, false);
    // A hidden window hears of its new size only when it is shown.
    UpdateSizeGrip();
    RepositionControls();
}

void CDlgPumpProgressResizable::OnDestroy()
{
    if (m_profile != nullptr && !m_section.empty())
        SaveWindowRect(*m_profile, m_section, false);
    RemoveAllAnchors();
    m_initialised = false;
}

void CDlgPumpProgressResizable::OnSize()
{
    // Set by OnInitDialog and cleared by OnDestroy, so size changes outside that span touch
    // neither grip nor anchors.
    if (!m_initialised)
        return;
    UpdateSizeGrip();
    RepositionControls();
}

// Layout, grip and saved placement share the one progress window; with none open these return
// null.
QWidget* CDlgPumpProgressResizable::GetLayoutWindow() const
{
    return GetWindow();
}

QWidget* CDlgPumpProgressResizable::GetGripWindow() const
{
    return GetWindow();
}

QWidget* CDlgPumpProgressResizable::GetStateWindow() const
{
    return GetWindow();
}
