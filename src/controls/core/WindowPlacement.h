#pragma once

#include "platform/core/Geometry.h"

#include <string>

// The placement of a top-level window and its two text forms.

// Show commands of a placement.
inline constexpr unsigned ShowCmdNormal = 1;
inline constexpr unsigned ShowCmdMinimized = 2;
inline constexpr unsigned ShowCmdMaximized = 3;
// Placement flag: a minimised window comes back maximised.
inline constexpr unsigned PlacementRestoreToMaximized = 2;

struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCmd = 0;
    Point minPosition;
    Point maxPosition;
    Rect normalPosition; // screen coordinates, right and bottom exclusive

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The complete placement as ten numbers "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d":
// flags, show command, minimised x, y, maximised x, y, normal left, top,
// right, bottom.
void FormatWindowPlacement(std::wstring& out, const WindowPlacement& placement);
// False for an empty text or when fewer than ten numbers can be read (the
// numbers are read as by scanf; text after the tenth is ignored); the record
// is then left as it was.
bool ParseWindowPlacement(const std::wstring& text, WindowPlacement& placement);

// The "WindowPlacement" value of a resizable window: six numbers
// "%d,%d,%d,%d,%d,%d": normal left, top, right, bottom, show command, flags.
void FormatWindowState(std::wstring& out, const WindowPlacement& placement);
// False when fewer than six numbers can be read; the record is then left as
// it was. The minimised and maximised positions are not part of the text.
bool ParseWindowState(const std::wstring& text, WindowPlacement& placement);
