#pragma once

#include "mapview/core/MapNavigation.h"
#include "platform/core/Geometry.h"

#include <QObject>

#include <cstdint>
#include <set>

class CMapToolSet;
class CMapView;
class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// The keyboard and the mouse of one map view, which owns it and has it filter
// its events: the three buttons (and the keys that stand for them) go to the
// tool of the view's mode, its drawing or its right-button action, the wheel
// zooms or scrolls, and the view's own keys (arrows, Page Up and Down, Plus
// and Minus, Tab, Enter, Escape, Delete, Backspace) step, scroll and end
// what runs. It keeps what it saw: where the mouse is, the modifiers and the
// keys held.
class CMapInput : public QObject {
    Q_OBJECT

public:
    CMapInput(CMapView& view, CMapToolSet& tools);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The mouse position in client pixels; false before the view saw one.
    bool GetMousePos(Point* point) const;
    // Whether a key (virtual-key code) is held, as far as the view saw it.
    bool IsKeyHeld(std::uint16_t virtualKey) const;
    // Handles a mouse move to the point as if the mouse went there.
    void MouseMove(const Point& point);

private:
    void ButtonDown(Qt::MouseButton button, const Point& point);
    void ButtonUp(Qt::MouseButton button, const Point& point);
    // One wheel turn of n notches (n < 0: away from the user) and a raw delta.
    void Wheel(int notches, int delta, const Point& point, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

    void MousePress(QMouseEvent* event);
    void MouseMoveEvent(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void WheelEvent(QWheelEvent* event);
    void ContextMenu(QContextMenuEvent* event);
    void KeyPress(QKeyEvent* event);
    // False: the view leaves the key to the window.
    bool KeyRelease(QKeyEvent* event);

    std::uint16_t TranslateKey(const QKeyEvent* event) const;
    bool HandleButtonKeyDown(std::uint16_t vk);
    bool HandleButtonKeyUp(std::uint16_t vk);
    void HandleTableKey(QKeyEvent* event);

    CMapView& m_view;
    CMapToolSet& m_tools;
    Point m_mousePos{};
    bool m_mouseKnown = false;
    Qt::KeyboardModifiers m_modifiers;
    std::set<std::uint16_t> m_heldKeys;
    WheelAccumulator m_wheel;
    WheelAccumulator m_hwheel;
};
