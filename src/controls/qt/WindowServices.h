#pragma once

#include "platform/core/Geometry.h"

#include <QPointer>
#include <QScreen>

class QEvent;
class QWidget;

// Window services shared by the main window, the help window and the
// dialogs: monitors, keeping dialogs on screen, and the close keys of the
// dialogs that live inside docking panes. GUI thread only.

// One monitor (a screen); none for a default-constructed object.
class CMonitor {
public:
    CMonitor() = default;

    // The monitor nearest the window (its whole frame), the rectangle or the
    // point; there is always one while the system has a screen. A null
    // window gives the primary monitor.
    static CMonitor FromWindow(const QWidget* window);
    static CMonitor FromRect(const Rect& rect);
    static CMonitor FromPoint(Point point);

    bool IsValid() const { return !m_screen.isNull(); }
    QScreen* GetScreen() const { return m_screen.data(); }

    // Virtual-screen coordinates; empty without a monitor.
    void GetMonitorRect(Rect& rect) const;
    // The monitor without task bars and docks.
    void GetWorkAreaRect(Rect& rect) const;

    // Centres the rectangle, keeping its size, in the work area (or the whole
    // monitor); see CenterRectInArea. Nothing without a monitor.
    void CenterRect(Rect& rect, bool workArea = true) const;
    // Moves the rectangle, keeping its size, into the work area (or the whole
    // monitor); see ClipRectToArea. Nothing without a monitor.
    void ClipRect(Rect& rect, bool workArea = true) const;

private:
    explicit CMonitor(QScreen* screen) : m_screen(screen) {}

    QPointer<QScreen> m_screen;
};

// The application's main window: the first top-level main window; null
// before there is one.
QWidget* GetMainWindow();

// Whether the window's frame overlaps some monitor.
bool IsWindowOnAnyMonitor(const QWidget* window);

// Brings a window whose frame lies on no monitor back: centred in the work
// area of the monitor of its parent (or of the main window when it has no
// parent), then moved into that area. A window that still touches some
// monitor stays where it is. Call it after a placement was restored.
void EnsureDialogOnScreen(QWidget* dialog);

// Keys of dialogs inside docking panes; call it first when a key event
// reaches such a dialog. True when the key was handled and must go no
// further: Esc without Ctrl, Alt and Shift gives the keyboard focus to the
// main window (the pane stays open); Ctrl+F4 without Alt and Shift hides the
// nearest dock widget that holds the dialog and gives the focus to the main
// window (false when no dock widget holds it). Any other event is not handled.
bool HandleDialogCloseKeys(QWidget* dialog, QEvent* event);

// Centres a window on its owner (the parent's window, else the monitor's
// work area of the main window or the primary screen) and keeps it inside
// that monitor's work area.
void CenterWindowOnOwner(QWidget* window);
