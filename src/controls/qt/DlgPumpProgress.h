#pragma once

#include "controls/qt/ResizableLayout.h"
#include "controls/qt/ResizableWindow.h"

#include <QPointer>
#include <QTimer>
#include <string>

class Profile;
class PumpProgressWindow;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// Progress of long work that runs on the user-interface thread: a modeless
// window with a status text, a bar and Cancel. The work loop itself calls
// SetProgress and PumpMessages between its steps; PumpMessages processes the
// pending events and returns whether the user cancelled.
//
// The window shows itself only after its delay, so short work shows no
// window at all; until then the application shows its wait cursor and only
// the window's own delay is looked after. While shown, the window blocks its
// parent window (window-modal), so the user can only press Cancel.
//
//   CDlgPumpProgressResizable progress(1000);
//   progress.Open(mainWindow, caption, &profile, L"Appearance\\DlgProgress", 0);
//   for (...) { progress.SetProgress(text, percent); if (progress.PumpMessages()) break; ... }
//   progress.Close();
class CDlgPumpProgress {
public:
    explicit CDlgPumpProgress(unsigned showDelayMs);
    CDlgPumpProgress(const CDlgPumpProgress&) = delete;
    CDlgPumpProgress& operator=(const CDlgPumpProgress&) = delete;
    // Closes the window: the parent is never left blocked.
    virtual ~CDlgPumpProgress();

    // Creates the window (hidden during its delay). A null caption leaves the
    // window's title as it is. Marquee period 0 shows a bar of 0 to 100
    // percent; otherwise the bar only shows activity. False when the window
    // is already open or cannot be made.
    bool Open(QWidget* parent, const wchar_t* caption, unsigned marqueePeriodMs);

    // The status text (two lines fit; a line wider than the window is
    // shortened in its middle, so that a path keeps its file name); nothing
    // without a window.
    void SetText(const std::wstring& text);
    // The status text (as SetText) and, unless in marquee mode, the bar
    // position in percent; nothing without a window.
    void SetProgress(const std::wstring& text, int percent);
    // Processes the pending events and returns the cancel flag. During the
    // delay only the delay is looked after and the result is always false;
    // false without a window.
    bool PumpMessages();
    // Hides and destroys the window, unblocks the parent and gives it the
    // activation back.
    void Close();

    bool IsOpen() const { return !m_window.isNull(); }
    bool IsCancelled() const { return m_cancelled; }
    // Forgets a cancel request (the user took it back).
    void ResetCancel() { m_cancelled = false; }
    // The window is past its delay (or had none).
    bool IsShown() const { return m_visible; }
    // The window blocks its parent.
    bool IsParentDisabled() const { return m_parentDisabled; }

    QDialog* GetWindow() const;
    QLabel* GetStatusText() const;
    QProgressBar* GetProgressBar() const;
    QPushButton* GetCancelButton() const;

protected:
    // After the window has been made and sized, before it is centred; the
    // plain window keeps its designed size.
    virtual void OnInitDialog();
    // Just before the window is destroyed.
    virtual void OnDestroy() {}
    // The window's size changed.
    virtual void OnSize() {}
    // Cancel, Esc or the close button: a marquee bar turns full (and then
    // runs backwards), and the cancel flag is set. The window stays open.
    virtual void OnCancel();

private:
    friend class PumpProgressWindow;

    void SetMarquee(unsigned periodMs);
    void Activate(bool show);
    void OnShowDelayElapsed();
    void OnMarqueeTimer();
    // A position, or -1 for one step back (from 0 back to the full bar).
    void StepProgressBar(int position);
    void BeginWaitCursor();
    void EndWaitCursor();

    QPointer<PumpProgressWindow> m_window;
    bool m_cancelled = false;
    bool m_parentDisabled = false;
    unsigned m_marqueePeriod = 0;
    unsigned m_showDelay;
    bool m_visible = true;
    bool m_waitCursor = false;
    QTimer m_marqueeTimer;   // steps a cancelled marquee bar back
    QTimer m_showDelayTimer; // one shot: the end of the delay
    // When the delay began (coarse monotonic milliseconds); -1 without one.
    long long m_delayStart = -1;
};

// The progress window every caller uses: resizable in width only, with a
// size grip, its placement kept in the profile (only its size shows, as the
// window is centred on its owner).
class CDlgPumpProgressResizable : public CDlgPumpProgress,
                                  public CResizableLayout,
                                  public CResizableGrip,
                                  public CResizableMinMax,
                                  public CResizableState {
public:
    explicit CDlgPumpProgressResizable(unsigned showDelayMs);
    ~CDlgPumpProgressResizable() override;

    // As CDlgPumpProgress::Open; with a profile and a section (callers pass
    // "Appearance\DlgProgress") the placement is restored now and saved when
    // the window is destroyed. The profile must outlive the window.
    bool Open(QWidget* parent, const wchar_t* caption, Profile* profile, const wchar_t* section,
              unsigned marqueePeriodMs);

protected:
    void OnInitDialog() override;
    void OnDestroy() override;
    void OnSize() override;

    QWidget* GetLayoutWindow() const override;
    QWidget* GetGripWindow() const override;
    QWidget* GetStateWindow() const override;

private:
    Profile* m_profile = nullptr;
    std::wstring m_section;
    bool m_initialised = false;
};
