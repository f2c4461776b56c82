/*
 * Finds the monitor that belongs to a window, rectangle or point, and uses it to centre dialogs
 * and bring them back on screen. Screen and window geometry is converted to Rect, the monitor math
 * picks an index or adjusts the rectangle, and the result goes back to Qt as a screen or a move.
 * Windows are measured by the frame of their top-level window. The file also handles the keys that
 * leave a dialog or hide a docked bar, passing the focus to the main window.
 */
#include "controls/qt/WindowServices.h"

#include "controls/core/MonitorMath.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <vector>

namespace {

// Keeps the order of the screens, so that an index found in the rectangles is valid in the list
// too.
std::vector<Rect> MonitorRects(const QList<QScreen*>& screens)
{
    std::vector<Rect> rects;
    rects.reserve(static_cast<std::size_t>(screens.size()));
    for (const QScreen* screen : screens)
        rects.push_back(FromQRect(screen->geometry()));
    return rects;
}

QScreen* NearestScreen(const Rect& rect)
{
    // The list is fetched once, so that the index refers to the same screens it was computed from.
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = NearestMonitorToRect(MonitorRects(screens), rect);
    return index >= 0 ? screens[index] : QGuiApplication::primaryScreen();
}

// The frame includes the title bar and borders, which is also what move() positions for a
// top-level window.
Rect FrameRectOf(const QWidget* widget)
{
    const QWidget* window = widget->window();
    return FromQRect(window->frameGeometry());
}

void GiveFocusToMainWindow()
{
    if (QWidget* main = GetMainWindow()) {
        main->activateWindow();
        main->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

// A null window is allowed and gives the primary screen; callers here pass null when there is
// neither an owner nor a main window.
CMonitor CMonitor::FromWindow(const QWidget* window)
{
    if (window == nullptr)
        return CMonitor(QGuiApplication::primaryScreen());
    return CMonitor(NearestScreen(FrameRectOf(window)));
}

CMonitor CMonitor::FromRect(const Rect& rect)
{
    return CMonitor(NearestScreen(rect));
}

CMonitor CMonitor::FromPoint(Point point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = NearestMonitorToPoint(MonitorRects(screens), point);
    return CMonitor(index >= 0 ? screens[index] : QGuiApplication::primaryScreen());
}

// Without a screen the caller's rectangle is overwritten with a default one, whereas CenterRect
// and ClipRect leave theirs as it was.
void CMonitor::GetMonitorRect(Rect& rect) const
{
    rect = m_screen.isNull() ? Rect{} : FromQRect(m_screen->geometry());
}

void CMonitor::GetWorkAreaRect(Rect& rect) const
{
    // The available geometry leaves out space reserved by the system, such as a taskbar.
    rect = m_screen.isNull() ? Rect{} : FromQRect(m_screen->availableGeometry());
}

void CMonitor::CenterRect(Rect& rect, bool workArea) const
{
    if (m_screen.isNull())
        return;
    Rect area;
    workArea ? GetWorkAreaRect(area) : GetMonitorRect(area);
    CenterRectInArea(rect, area);
}

void CMonitor::ClipRect(Rect& rect, bool workArea) const
{
    if (m_screen.isNull())
        return;
    Rect area;
    workArea ? GetWorkAreaRect(area) : GetMonitorRect(area);
    ClipRectToArea(rect, area);
}

// Hidden windows count too, and with several main windows the first one Qt lists is taken.
QWidget* GetMainWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            return window;
    }
    return nullptr;
}

bool IsWindowOnAnyMonitor(const QWidget* window)
{
    if (window == nullptr)
        return false;
    return RectTouchesAnyMonitor(MonitorRects(QGuiApplication::screens()), FrameRectOf(window));
}

void EnsureDialogOnScreen(QWidget* dialog)
{
    // The null test must come first, because a null window also counts as being on no monitor.
    if (dialog == nullptr || IsWindowOnAnyMonitor(dialog))
        return;
    QWidget* window = dialog->window();
    const QWidget* reference = window->parentWidget();
    if (reference == nullptr)
        reference = GetMainWindow();
    Rect rect = FromQRect(window->frameGeometry());
    const CMonitor monitor = CMonitor::FromWindow(reference);
    monitor.CenterRect(rect, true);
    // Clipping comes last, so the work area has the final say over the centred position. Only the
    // position is applied below; the size stays.
    monitor.ClipRect(rect, true);
    window->move(rect.left, rect.top);
}

bool HandleDialogCloseKeys(QWidget* dialog, QEvent* event)
{
    if (dialog == nullptr || event == nullptr || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
    // comparisons.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Esc only moves the focus and hides nothing; with Shift, Ctrl or Alt held it is not handled.
    if (key->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        GiveFocusToMainWindow();
        return true;
    }
    if (key->key() == Qt::Key_F4 && held == Qt::ControlModifier) {
        // The dialog may sit at any depth inside the dock widget, so the parents are searched
        // upwards. If there is none, the key counts as unhandled.
        for (QWidget* w = dialog; w != nullptr; w = w->parentWidget()) {
            if (auto* bar = qobject_cast<QDockWidget*>(w)) {
                bar->hide();
                GiveFocusToMainWindow();
                return true;
            }
        }
    }
    return false;
}

void CenterWindowOnOwner(QWidget* window)
{
    if (window == nullptr)
        return;
    // A child widget stands for its top-level window, since only that can be moved on the screen.
    window = window->window();
    const QWidget* owner = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    const CMonitor monitor = CMonitor::FromWindow(owner != nullptr ? owner : GetMainWindow());
    Rect area;
    if (owner != nullptr)
        area = FromQRect(owner->frameGeometry());
    else
        monitor.GetWorkAreaRect(area);
    Rect rect = FromQRect(window->frameGeometry());
    CenterRectInArea(rect, area);
    // An owner near a screen edge, or smaller than the window, can put the centred frame partly
    // outside the work area.
    monitor.ClipRect(rect, true);
    window->move(rect.left, rect.top);
}
