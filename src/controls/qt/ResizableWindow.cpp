/*
 * Implements three independent helpers that reach their window through a virtual getter or a
 * parameter: a size grip, a minimum size and a stored placement. The owner has to call
 * UpdateSizeGrip after each resize or window state change, as the grip does not follow by itself.
 * Loading and saving a placement mirror each other: both use screen coordinates for the rectangle
 * and treat a child window as having a rectangle only, whatever rectOnly says.
 */
#include "controls/qt/ResizableWindow.h"

#include "app/profile/Profile.h"
#include "controls/core/WindowPlacement.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QSizeGrip>
#include <QStyle>
#include <QWidget>
#include <string>

namespace {

constexpr std::wstring_view WindowPlacementKey = L"WindowPlacement";

// The client rectangle in screen coordinates.
Rect ScreenRectOf(const QWidget* window)
{
    // For a top-level window geometry() is already in screen coordinates and leaves out the frame;
    // for a child it is relative to the parent and has to be mapped.
    if (window->isWindow())
        return FromQRect(window->geometry());
    return FromQRect(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
}

} // namespace

CResizableGrip::CResizableGrip()
{
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_gripSize = {extent, extent};
}

CResizableGrip::~CResizableGrip() = default;

bool CResizableGrip::CreateSizeGrip()
{
    QWidget* owner = GetGripWindow();
    if (owner == nullptr)
        return false;
    // A further call reuses the existing grip. The QPointer turns null if the owner deletes the
    // grip as its child, so the other methods test it first.
    if (m_grip.isNull()) {
        m_grip = new QSizeGrip(owner);
        m_grip->resize(m_gripSize.cx, m_gripSize.cy);
    }
    UpdateSizeGrip();
    ShowSizeGrip(true);
    return true;
}

void CResizableGrip::ShowSizeGrip(bool show)
{
    if (!m_grip.isNull())
        m_grip->setVisible(show);
}

void CResizableGrip::UpdateSizeGrip()
{
    QWidget* owner = GetGripWindow();
    if (m_grip.isNull() || owner == nullptr)
        return;
    // With a 16 pixel grip, a 400 x 300 window puts it at (384, 284).
    m_grip->move(owner->width() - m_gripSize.cx, owner->height() - m_gripSize.cy);
    // Kept above the other children: a control may reach into the corner.
    m_grip->raise();
    // The state is that of the top-level window, which for a child owner is the window around it.
    m_grip->setEnabled(!owner->window()->isMaximized());
}

CResizableMinMax::~CResizableMinMax() = default;

void CResizableMinMax::SetMinTrackSize(Size size)
{
    m_minTrackSet = true;
    m_minTrackSize = size;
}

void CResizableMinMax::ApplyMinMaxInfo(QWidget* window) const
{
    if (m_minTrackSet && window != nullptr)
        window->setMinimumSize(m_minTrackSize.cx, m_minTrackSize.cy);
}

CResizableState::~CResizableState() = default;

bool CResizableState::LoadWindowRect(const Profile& profile, std::wstring_view section, bool rectOnly)
{
    const std::wstring text = ProfileGetString(profile, section, WindowPlacementKey, L"");
    if (text.empty())
        return false;
    QWidget* window = GetStateWindow();
    if (window == nullptr)
        return false;
    WindowPlacement placement;
    placement.normalPosition = ScreenRectOf(window);
    if (!ParseWindowState(text, placement))
        return false;
    QRect geometry = ToQRect(placement.normalPosition);
    // The stored rectangle is in screen coordinates, while setGeometry on a child expects the
    // parent's.
    if (!window->isWindow() && window->parentWidget() != nullptr)
        geometry.moveTopLeft(window->parentWidget()->mapFromGlobal(geometry.topLeft()));
    // The rectangle is set before the state, so that a window restored as maximised has it as the
    // normal size to return to.
    window->setGeometry(geometry);
    if (rectOnly || !window->isWindow())
        return true;
    // Only these two bits are replaced; other state bits of the window stay as they are.
    Qt::WindowStates state = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (placement.showCmd == ShowCmdMaximized)
        state |= Qt::WindowMaximized;
    else if (placement.showCmd == ShowCmdMinimized)
        state |= (placement.flags & PlacementRestoreToMaximized) != 0 ? Qt::WindowMinimized | Qt::WindowMaximized
                                                                     : Qt::WindowMinimized;
    window->setWindowState(state);
    return true;
}

bool CResizableState::SaveWindowRect(Profile& profile, std::wstring_view section, bool rectOnly)
{
    const QWidget* window = GetStateWindow();
    if (window == nullptr)
        return false;
    WindowPlacement placement;
    placement.showCmd = ShowCmdNormal;
    if (rectOnly || !window->isWindow()) {
        placement.normalPosition = ScreenRectOf(window);
    } else {
        const Qt::WindowStates state = window->windowState();
        const QRect normal = window->normalGeometry();
        // While the window is maximised or minimised, its current rectangle is not the one to
        // return to, so the normal geometry is preferred and the current one serves only when Qt
        // has none.
        placement.normalPosition = normal.isValid() ? FromQRect(normal) : ScreenRectOf(window);
        // Minimised is tested first because both bits can be set together. The maximised bit then
        // survives as the flag, from which LoadWindowRect sets both bits again.
        if ((state & Qt::WindowMinimized) != 0) {
            placement.showCmd = ShowCmdMinimized;
            if ((state & Qt::WindowMaximized) != 0)
                placement.flags = PlacementRestoreToMaximized;
        } else if ((state & Qt::WindowMaximized) != 0) {
            placement.showCmd = ShowCmdMaximized;
        }
    }
    std::wstring text;
    FormatWindowState(text, placement);
    return profile.WriteProfileString(section, WindowPlacementKey, text);
}
