/*
 * Keeps three separate sizes for a dock widget, for horizontal docking, vertical docking and
 * floating, and uses the one that fits where the bar sits. Qt's dock signals keep the docking side
 * current, and resizeEvent writes a new size into the matching entry. RestoreSizes and StoreSizes
 * exchange the three with the profile. Restoring changes only the stored numbers, so ApplySize has
 * to follow before the bar takes them on.
 */
#include "controls/qt/SizingControlBar.h"

#include "app/profile/Profile.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <cwchar>

CSizingControlBar::CSizingControlBar(const QString& title, unsigned barId, QWidget* parent)
    : QDockWidget(title, parent), m_barId(barId)
{
    // QMainWindow identifies docks by object name when it saves and restores its state, so the
    // name must be unique and stable for each bar: id 7 gives "SCBar-7".
    setObjectName(QStringLiteral("SCBar-%1").arg(barId));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    connect(this, &QDockWidget::dockLocationChanged, this, &CSizingControlBar::OnDockLocationChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CSizingControlBar::OnTopLevelChanged);
}

CSizingControlBar::~CSizingControlBar() = default;

void CSizingControlBar::SetChildWidget(QWidget* child)
{
    setWidget(child);
    if (child == nullptr)
        return;
    // An explicit minimum wins where it is larger, and the hint fills in a missing dimension: a
    // minimum of 120 x 0 with a hint of 80 x 40 gives 120 x 40.
    QSize minimum = child->minimumSize();
    if (minimum.isEmpty())
        minimum = minimum.expandedTo(child->minimumSizeHint());
    minimum = minimum.expandedTo(QSize(0, 0));
    m_minFloat = minimum;
    // The docked minima add room around the child, an edge on both sides and the gripper in
    // height; the floating minimum is the child's own.
    m_minHorz = m_minVert = QSize(minimum.width() + 2 * kEdgeWidth, minimum.height() + kGripperWidth);
    // Sizes set earlier are raised to the new minima, dimension by dimension.
    m_horz = m_horz.expandedTo(m_minHorz);
    m_vert = m_vert.expandedTo(m_minVert);
    m_float = m_float.expandedTo(m_minFloat);
}

bool CSizingControlBar::IsFloatingBar() const
{
    // Goes by the recorded side, not by Qt's isFloating(), so a bar with no known side (0) counts
    // as floating here too.
    return !IsTopOrBottomDocked() && !IsLeftOrRightDocked();
}

bool CSizingControlBar::IsTopOrBottomDocked() const
{
    return m_dockingSide == DockTop || m_dockingSide == DockBottom;
}

bool CSizingControlBar::IsLeftOrRightDocked() const
{
    return m_dockingSide == DockLeft || m_dockingSide == DockRight;
}

void CSizingControlBar::SetDefaultSize(QSize size)
{
    // Stored as given, without applying the minima; a later SetChildWidget or RestoreSizes does
    // that.
    m_horz = m_vert = m_float = size;
}

std::wstring CSizingControlBar::GetSizeSection(std::wstring_view profileName) const
{
    wchar_t buffer[256] = {};
    // A string_view need not end in a null character, which %ls relies on, hence the copy. Profile
    // name "Main" and bar 7 give "Main-SCBar-7".
    const std::wstring name(profileName);
    std::swprintf(buffer, 256, L"%ls-SCBar-%d", name.c_str(), static_cast<int>(m_barId));
    return buffer;
}

namespace {

int ReadSize(const Profile& profile, const std::wstring& section, const wchar_t* key, int current, int minimum,
             int maximum)
{
    const int value = ProfileGetInt(profile, section, key, current);
    // The minimum wins over the maximum: with limits 300 and 200, a value of 250 becomes 300. With
    // limits 100 and 1920, a value of 5000 becomes 1920.
    return std::min(std::max(value, minimum), std::max(minimum, maximum));
}

} // namespace

void CSizingControlBar::RestoreSizes(const Profile& profile, std::wstring_view profileName)
{
    const std::wstring section = GetSizeSection(profileName);
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // The limit spans the whole virtual desktop, so a size wider than one monitor is kept when
    // several lie side by side.
    const QSize limit = screen != nullptr ? screen->availableVirtualGeometry().size() : QSize(32767, 32767);
    m_horz.setWidth(ReadSize(profile, section, L"sizeHorzCX", m_horz.width(), m_minHorz.width(), limit.width()));
    m_horz.setHeight(ReadSize(profile, section, L"sizeHorzCY", m_horz.height(), m_minHorz.height(), limit.height()));
    m_vert.setWidth(ReadSize(profile, section, L"sizeVertCX", m_vert.width(), m_minVert.width(), limit.width()));
    m_vert.setHeight(ReadSize(profile, section, L"sizeVertCY", m_vert.height(), m_minVert.height(), limit.height()));
    m_float.setWidth(ReadSize(profile, section, L"sizeFloatCX", m_float.width(), m_minFloat.width(), limit.width()));
    m_float.setHeight(
        ReadSize(profile, section, L"sizeFloatCY", m_float.height(), m_minFloat.height(), limit.height()));
}

void CSizingControlBar::StoreSizes(Profile& profile, std::wstring_view profileName) const
{
    const std::wstring section = GetSizeSection(profileName);
    ProfileWriteInt(profile, section, L"sizeHorzCX", m_horz.width());
    ProfileWriteInt(profile, section, L"sizeHorzCY", m_horz.height());
    ProfileWriteInt(profile, section, L"sizeVertCX", m_vert.width());
    ProfileWriteInt(profile, section, L"sizeVertCY", m_vert.height());
    ProfileWriteInt(profile, section, L"sizeFloatCX", m_float.width());
    ProfileWriteInt(profile, section, L"sizeFloatCY", m_float.height());
}

QMainWindow* CSizingControlBar::GetMainWindow() const
{
    // Null when the parent is not a main window; the callers then leave the docked size or side
    // alone.
    return qobject_cast<QMainWindow*>(parentWidget());
}

void CSizingControlBar::ApplySize()
{
    // Resize events delivered during these calls must not count as the user's resizing, or they
    // would overwrite the stored sizes.
    m_applying = true;
    if (isFloating()) {
        resize(m_float);
    } else if (QMainWindow* frame = GetMainWindow()) {
        // Only the dimension across the docking edge is requested, as the main window's layout
        // decides the one along it: a stored horizontal size of 600 x 150 asks for a height of
        // 150.
        if (IsTopOrBottomDocked())
            frame->resizeDocks({this}, {m_horz.height()}, Qt::Vertical);
        else if (IsLeftOrRightDocked())
            frame->resizeDocks({this}, {m_vert.width()}, Qt::Horizontal);
    }
    m_applying = false;
}

void CSizingControlBar::OnDockLocationChanged(Qt::DockWidgetArea area)
{
    // An area reported while the bar floats must not replace DockFloat. OnTopLevelChanged asks for
    // the area once the bar is docked again.
    if (isFloating())
        return;
    switch (area) {
    case Qt::TopDockWidgetArea: m_dockingSide = DockTop; break;
    case Qt::BottomDockWidgetArea: m_dockingSide = DockBottom; break;
    case Qt::LeftDockWidgetArea: m_dockingSide = DockLeft; break;
    case Qt::RightDockWidgetArea: m_dockingSide = DockRight; break;
    // Without a known side, ApplySize and resizeEvent leave a docked bar's sizes untouched.
    default: m_dockingSide = 0; break;
    }
}

void CSizingControlBar::OnTopLevelChanged(bool floating)
{
    if (floating) {
        m_dockingSide = DockFloat;
    } else if (QMainWindow* frame = GetMainWindow()) {
        // The signal carries no area, so the main window is asked for it; by now isFloating() is
        // false and the handler accepts the value.
        OnDockLocationChanged(frame->dockWidgetArea(this));
    }
}

void CSizingControlBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
    // Sizes a hidden bar is given are not the user's choice and are not recorded.
    if (m_applying || !isVisible())
        return;
    const QSize size = event->size();
    // The sizes follow the user's resizing, never below their minima.
    if (isFloating())
        m_float = size.expandedTo(m_minFloat);
    else if (IsTopOrBottomDocked())
        m_horz = size.expandedTo(m_minHorz);
    else if (IsLeftOrRightDocked())
        m_vert = size.expandedTo(m_minVert);
}

CSizingControlBarG::~CSizingControlBarG() = default;
