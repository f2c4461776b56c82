#pragma once

#include "platform/core/Geometry.h"

#include <QPointer>
#include <QSizeGrip>
#include <string_view>

class Profile;
class QWidget;

// The parts a resizable window is built from besides its layout: the size
// grip, the minimum size and the placement kept in the profile.

// The size grip in the bottom-right corner of a window.
class CResizableGrip {
public:
    // The grip is as wide as a vertical scroll bar and as high as a
    // horizontal one.
    CResizableGrip();
    CResizableGrip(const CResizableGrip&) = delete;
    CResizableGrip& operator=(const CResizableGrip&) = delete;
    virtual ~CResizableGrip();

    // Creates the grip as a child of GetGripWindow, places and shows it.
    // False when there is no window to hold it.
    bool CreateSizeGrip();
    void ShowSizeGrip(bool show);
    // Moves the grip into the bottom-right corner and enables it only while
    // its window is not maximised.
    void UpdateSizeGrip();

    QSizeGrip* GetSizeGrip() const { return m_grip.data(); }
    Size GetGripSize() const { return m_gripSize; }

protected:
    // The window that owns the grip.
    virtual QWidget* GetGripWindow() const = 0;

private:
    Size m_gripSize;
    QPointer<QSizeGrip> m_grip;
};

// The smallest size a window may be given; none until set.
class CResizableMinMax {
public:
    virtual ~CResizableMinMax();

    void SetMinTrackSize(Size size);
    bool HasMinTrackSize() const { return m_minTrackSet; }
    Size GetMinTrackSize() const { return m_minTrackSize; }
    // Makes the minimum size, once set, the window's minimum size.
    void ApplyMinMaxInfo(QWidget* window) const;

private:
    bool m_minTrackSet = false;
    Size m_minTrackSize;
};

// Saving and restoring a window's placement as the profile value
// "WindowPlacement" of a section: "left,top,right,bottom,show,flags" (see
// FormatWindowState). The rectangle is the window's client area in screen
// coordinates.
class CResizableState {
public:
    virtual ~CResizableState();

    // Restores the placement. Rect only: moves and sizes the window to the
    // rectangle; otherwise the whole placement, so that a window saved
    // maximised comes back maximised. False for a missing or short value or
    // without a window; nothing changes then.
    bool LoadWindowRect(const Profile& profile, std::wstring_view section, bool rectOnly);
    // Stores the placement. Rect only: the current rectangle with show
    // command 1 and flags 0; otherwise the normal rectangle, show command and
    // flags. False without a window or when the profile cannot be written.
    bool SaveWindowRect(Profile& profile, std::wstring_view section, bool rectOnly);

protected:
    // The window whose placement is kept.
    virtual QWidget* GetStateWindow() const = 0;
};
