// The keyboard and the mouse of a map view: what the view saw of them, the
// three buttons (and the keys that stand for them), the wheel and the view's
// own keys, handed to the view's actions, its drawing and its navigation.

#include "mapview/widget/MapInput.h"

#include "mapview/core/IMapServer.h"
#include "mapview/core/MapNavigation.h"
#include "mapview/core/MapZoom.h"
#include "mapview/draw/MapItem.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Windows virtual-key codes: m_heldKeys and the keys bound to mouse buttons are compared in this
// form, not as Qt keys.
constexpr std::uint16_t VkBack = 0x08;
constexpr std::uint16_t VkShift = 0x10;
constexpr std::uint16_t VkControl = 0x11;
constexpr std::uint16_t VkMenu = 0x12;
constexpr std::uint16_t VkLeft = 0x25;
constexpr std::uint16_t VkUp = 0x26;
constexpr std::uint16_t VkRight = 0x27;
constexpr std::uint16_t VkDown = 0x28;

Point ToPoint(const QPointF& p)
{
    // Qt reports fractional positions; toPoint rounds them to the nearest pixel.
    const QPoint q = p.toPoint();
    return Point{q.x(), q.y()};
}

// The keys the view knows without the program's key table.
bool DefaultKeyTranslation(int key, std::uint16_t& vk)
{
    // Qt's values for A to Z and 0 to 9 equal the virtual-key codes (both have 0x41 for A), so a
    // cast is enough.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        vk = static_cast<std::uint16_t>(key);
        return true;
    }
    switch (key) {
    case Qt::Key_Control: vk = VkControl; return true;
    case Qt::Key_Shift: vk = VkShift; return true;
    case Qt::Key_Alt: vk = VkMenu; return true;
    case Qt::Key_Left: vk = VkLeft; return true;
    case Qt::Key_Up: vk = VkUp; return true;
    case Qt::Key_Right: vk = VkRight; return true;
    case Qt::Key_Down: vk = VkDown; return true;
    case Qt::Key_Backspace: vk = VkBack; return true;
    case Qt::Key_Space: vk = 0x20; return true;
    default: return false;
    }
}

// On many keyboards plus is the shifted equals key; taking both lets it work without Shift.
bool IsPlusKey(int key)
{
    return key == Qt::Key_Plus || key == Qt::Key_Equal;
}

bool IsMinusKey(int key)
{
    return key == Qt::Key_Minus || key == Qt::Key_Underscore;
}

} // namespace

CMapInput::CMapInput(CMapView& view, CMapToolSet& tools) : m_view(view), m_tools(tools)
{
}

// True stops Qt from passing the event on to the widget, false lets it go there. KeyRelease
// decides this for itself.
bool CMapInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_view)
        return false;
    // A disabled view takes no input: the widget itself drops it then, but a
    // filter is asked before the widget is.
    if (!m_view.isEnabled() && event->isInputEvent())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: MousePress(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseMove: MouseMoveEvent(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonRelease: MouseRelease(static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonDblClick: MouseDoubleClick(static_cast<QMouseEvent*>(event)); break;
    case QEvent::Wheel: WheelEvent(static_cast<QWheelEvent*>(event)); break;
    case QEvent::ContextMenu: ContextMenu(static_cast<QContextMenuEvent*>(event)); break;
    // Tab and Shift+Tab belong to the view too: they step through the items.
    case QEvent::KeyPress: KeyPress(static_cast<QKeyEvent*>(event)); break;
    // A key the view leaves goes on to the window (the widget ignores it).
    case QEvent::KeyRelease: return KeyRelease(static_cast<QKeyEvent*>(event));
    case QEvent::FocusOut:
        // Keys released elsewhere never reach the view; a held drag would
        // follow a mouse the view no longer owns.
        m_heldKeys.clear();
        m_view.CancelToolAction();
        m_view.update();
        return false;
    case QEvent::FocusIn: m_view.update(); return false;
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        // Someone else took the mouse: the action cannot end normally.
        m_view.CancelToolAction();
        return false;
    default: return false;
    }
    // Reached by the cases that end with break: mouse, wheel, menu and key press events are used
    // up here even when nothing acted on them.
    event->accept();
    return true;
}

// Fails, leaving the point untouched, until a mouse event or a key bound to a button has brought a
// position.
bool CMapInput::GetMousePos(Point* point) const
{
    if (!m_mouseKnown)
        return false;
    *point = m_mousePos;
    return true;
}

// Ctrl, Shift and Alt are answered from the modifiers of the latest input event, which are right
// even if the key went down while another window had the focus. Other keys count from the presses
// recorded in KeyPress.
bool CMapInput::IsKeyHeld(std::uint16_t virtualKey) const
{
    switch (virtualKey) {
    case VkControl: return m_modifiers.testFlag(Qt::ControlModifier);
    case VkShift: return m_modifiers.testFlag(Qt::ShiftModifier);
    case VkMenu: return m_modifiers.testFlag(Qt::AltModifier);
    default: return m_heldKeys.count(virtualKey) != 0;
    }
}

// --- Mouse --------------------------------------------------------------------------

void CMapInput::ButtonDown(Qt::MouseButton button, const Point& point)
{
    m_mousePos = point;
    m_mouseKnown = true;
    // Stands ahead of the early returns below, so the selected items are told of a press whichever
    // button it was.
    for (CMapItem* item : m_view.GetSelection())
        item->OnNextStep();
    if (button == Qt::LeftButton) {
        if (m_view.GetKeyHoverState() != 0) {
            CMapItem* linked = nullptr;
            const std::vector<CMapItem*>& items = m_view.GetItems();
            // Goes from the last item to the first and keeps the first linked item hit, unless a
            // selected one is hit as well. If the point hits an unselected item and then a
            // selected one, the selected one is opened.
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                if ((*it)->GetLink(nullptr) && (*it)->HitTest(m_view.GetMapServer(), point)) {
                    if (linked == nullptr)
                        linked = *it;
                    if ((*it)->IsSelected()) {
                        linked = *it;
                        break;
                    }
                }
            }
            if (linked != nullptr)
                m_view.GetHost().OnOpenItemLink({linked});
            // In the hover state the press is used up even when no link was hit; the tool does not
            // see it.
            return;
        }
        // While something runs, the left press does nothing: its release, in ButtonUp, ends the
        // action or goes to the drawing.
        if (m_view.IsActionRunning() || m_view.IsDrawingRunning())
            return;
        m_tools.Current().OnLeftButton(m_view, point);
    } else if (button == Qt::MiddleButton) {
        // A running drawing is no obstacle here, so a middle-button action can take place in the
        // midst of it.
        if (m_view.GetKeyHoverState() != 0 || m_view.IsActionRunning())
            return;
        m_view.BeginToolAction(point, m_tools.Current().GetMiddleButtonMode());
    } else if (button == Qt::RightButton) {
        if (m_view.GetKeyHoverState() != 0) {
            // The press was not acted on, so its release must not finish a drawing or end an
            // action either.
            m_tools.SwallowRightRelease(true);
            return;
        }
        m_tools.Current().OnRightButton(m_view, point);
        // The tool has had its turn first; the general right-button action starts only if nothing
        // is running after it.
        if (!m_view.IsActionRunning() && !m_view.IsDrawingRunning())
            m_view.BeginToolAction(point, CMapView::ModeRightButton);
        // Clears a mark that an earlier press may have left, so that the release of this one
        // counts.
        m_tools.SwallowRightRelease(false);
    }
}

void CMapInput::ButtonUp(Qt::MouseButton button, const Point& point)
{
    m_mousePos = point;
    m_mouseKnown = true;
    if (button == Qt::LeftButton) {
        // The action is asked before the drawing because it can run on top of one; the release
        // then ends the action and leaves the drawing as it was.
        if (m_view.IsActionRunning())
            m_view.EndToolAction(point);
        else if (m_view.IsDrawingRunning())
            m_view.DrawingButtonUp(point);
    } else if (button == Qt::MiddleButton) {
        // Ends only an action that changed the mode. One running in the mode it was started from
        // is not ended by the middle button.
        if (m_view.IsActionRunning() && m_tools.Mode() != m_tools.ModeBeforeAction())
            m_view.EndToolAction(point);
    } else if (button == Qt::RightButton) {
        // The mark holds for one release. Otherwise a drawing comes before an action here, and
        // only the action started by the right button itself is ended.
        if (m_tools.IsRightReleaseSwallowed())
            m_tools.SwallowRightRelease(false);
        else if (m_view.IsDrawingRunning())
            m_view.FinishDrawing(point);
        else if (m_view.IsActionRunning() && m_tools.Mode() == CMapView::ModeRightButton)
            m_view.EndToolAction(point);
    }
}

void CMapInput::MouseMove(const Point& point)
{
    // Stored before the view is called, so that GetMousePos already answers with the new point
    // during the calls below.
    m_mousePos = point;
    m_mouseKnown = true;
    m_view.UpdateKeyHover();
    if (m_view.IsActionRunning())
        m_view.TrackToolAction(point);
    else if (m_view.IsDrawingRunning())
        m_view.DrawingMouseMove(point);
}

void CMapInput::MousePress(QMouseEvent* event)
{
    // Taken over before the press is handled, so that IsKeyHeld fits this very event.
    m_modifiers = event->modifiers();
    ButtonDown(event->button(), ToPoint(event->position()));
}

void CMapInput::MouseMoveEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    MouseMove(ToPoint(event->position()));
}

void CMapInput::MouseRelease(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    ButtonUp(event->button(), ToPoint(event->position()));
}

void CMapInput::MouseDoubleClick(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    const Point point = ToPoint(event->position());
    m_mousePos = point;
    m_mouseKnown = true;
    // Qt sends the double click in place of the second press, so ButtonDown does not run for it,
    // but the release still follows. For the right button that release is marked to be ignored.
    if (event->button() == Qt::RightButton) {
        m_tools.SwallowRightRelease(true);
        return;
    }
    if (event->button() != Qt::LeftButton || m_view.GetKeyHoverState() != 0)
        return;
    // The same call as for the Enter key.
    m_tools.Current().Activate(m_view);
}

void CMapInput::ContextMenu(QContextMenuEvent* event)
{
    // A click asks for the menu through the right-button action; only the
    // keyboard's menu key comes here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        m_view.GetHost().OnContextMenu(nullptr);
    event->accept();
}

// --- Wheel --------------------------------------------------------------------------

void CMapInput::WheelEvent(QWheelEvent* event)
{
    m_modifiers = event->modifiers();
    const Point point = ToPoint(event->position());
    m_mousePos = point;
    m_mouseKnown = true;
    const QPoint angle = event->angleDelta();
    if (angle.y() != 0) {
        // Fine wheels and touch pads send less than a notch at a time, so this can be 0; the raw
        // angle is passed as well because scrolling uses it.
        const int notches = m_wheel.Add(angle.y());
        Wheel(notches, angle.y(), point, event->modifiers(), event->buttons());
    }
    // Ctrl is left out because with it the wheel zooms in this mode.
    if (angle.x() != 0 && m_view.GetMoveZoomMode() == 1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
        // A horizontal wheel scrolls sideways (a touch pad's second axis).
        m_view.ScrollBy(angle.x(), 0);
    }
    event->accept();
}

void CMapInput::Wheel(int notches, int delta, const Point& point, Qt::KeyboardModifiers modifiers,
                       Qt::MouseButtons buttons)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool inside = m_view.GetMapServer()->GetClientRect().Contains(point);
    // Null tells the calls below that there is no point on the map to go by.
    const Point* at = inside ? &point : nullptr;
    // In mode 0 the wheel zooms or switches maps; in mode 1 it scrolls and zooms only with Ctrl.
    // Other modes ignore it.
    if (m_view.GetMoveZoomMode() == 0) {
        if (buttons.testFlag(Qt::MiddleButton) || notches == 0)
            return;
        bool changed = false;
        // The order settles combinations: Ctrl goes before Shift, and Shift before a held right
        // button.
        if (ctrl) {
            changed = ::ZoomByScaleSteps(*m_view.GetMapServer(), notches, at);
        } else if (modifiers.testFlag(Qt::ShiftModifier)) {
            m_view.GetHost().SwitchMap(at, notches < 0);
            return;
        } else if (buttons.testFlag(Qt::RightButton)) {
            // The right press has usually started an action by now. It is dropped in favour of
            // zooming, and the release to come is ignored so that it does not finish anything.
            m_view.CancelToolAction();
            m_tools.SwallowRightRelease(true);
            changed = ::ZoomByScaleSteps(*m_view.GetMapServer(), notches, at);
        } else {
            changed = ::ZoomBySteps(*m_view.GetMapServer(), notches, at);
        }
        if (changed)
            m_view.update();
    } else if (m_view.GetMoveZoomMode() == 1) {
        if (!ctrl) {
            // Uses the angle rather than the notches, so small movements scroll too. A usual notch
            // of 120 away from the user gives ScrollBy(0, -120).
            m_view.ScrollBy(0, -delta);
        } else if (notches != 0 && ::ZoomBySteps(*m_view.GetMapServer(), notches, at)) {
            m_view.update();
        }
    }
}

// --- Keys ---------------------------------------------------------------------------

std::uint16_t CMapInput::TranslateKey(const QKeyEvent* event) const
{
    std::uint16_t vk = 0;
    // With a key table in place its answer is final: a key it does not know gives 0 and is not
    // looked up in the default translation. 0 stands for no key in the callers.
    if (m_view.HasKeyTranslator()) {
        if (!m_view.TranslateByKeyTable(event->key(), event->modifiers(), vk))
            vk = 0;
    } else if (!DefaultKeyTranslation(event->key(), vk)) {
        vk = 0;
    }
    return vk;
}

bool CMapInput::HandleButtonKeyDown(std::uint16_t vk)
{
    const ButtonKeyBinding bindings[3] = {
        {m_view.GetMouseButtonKey(CMapView::LeftButton)}, {m_view.GetMouseButtonKey(CMapView::MiddleButton)}, {m_view.GetMouseButtonKey(CMapView::RightButton)}};
    // Leaves before the cursor position is asked for when no button has a key.
    if (!bindings[0].IsSet() && !bindings[1].IsSet() && !bindings[2].IsSet())
        return false;
    Point p;
    // A press needs a place; without a cursor position the key is left to the table keys.
    if (!m_view.GetCursorClientPos(&p))
        return false;
    const auto held = [this](std::uint16_t key) { return IsKeyHeld(key); };
    static const Qt::MouseButton buttons[3] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
    // Left, middle, right: if one key fits several bindings, the first of them gets it.
    for (int i = 0; i < 3; ++i) {
        if (bindings[i].IsDown(vk, held)) {
            ButtonDown(buttons[i], p);
            return true;
        }
    }
    return false;
}

bool CMapInput::HandleButtonKeyUp(std::uint16_t vk)
{
    const std::uint32_t keys[3] = {m_view.GetMouseButtonKey(CMapView::LeftButton), m_view.GetMouseButtonKey(CMapView::MiddleButton),
                                   m_view.GetMouseButtonKey(CMapView::RightButton)};
    if (keys[0] == 0 && keys[1] == 0 && keys[2] == 0)
        return false;
    Point p;
    if (!m_view.GetCursorClientPos(&p))
        return false;
    static const Qt::MouseButton buttons[3] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
    for (int i = 0; i < 3; ++i) {
        // Looks at the released key alone and not at what else is held, so the button also goes up
        // when a modifier was let go first.
        if (keys[i] != 0 && ButtonKeyBinding{keys[i]}.Key() == vk) {
            ButtonUp(buttons[i], p);
            return true;
        }
    }
    return false;
}

void CMapInput::KeyPress(QKeyEvent* event)
{
    m_modifiers = event->modifiers();
    // The modifier key itself counts as held from its press on.
    if (event->key() == Qt::Key_Control)
        m_modifiers |= Qt::ControlModifier;
    else if (event->key() == Qt::Key_Shift)
        m_modifiers |= Qt::ShiftModifier;
    else if (event->key() == Qt::Key_Alt)
        m_modifiers |= Qt::AltModifier;
    // Returns before the key is recorded, so a shortcut's key never counts as held here; the
    // modifiers are already up to date.
    if (m_view.IsClaimedByAccelerator(*event))
        return;
    const std::uint16_t vk = TranslateKey(event);
    const bool repeat = event->isAutoRepeat();
    // Recorded before the handlers run, because both the button bindings and the arrow keys ask
    // IsKeyHeld about the key just pressed.
    if (vk != 0)
        m_heldKeys.insert(vk);
    // A held key repeats its press events; only the first may press the button.
    if (vk != 0 && !repeat && HandleButtonKeyDown(vk))
        return;
    HandleTableKey(event);
    m_view.UpdateKeyHover();
    // Once per press of Ctrl, not for its repeats; KeyRelease asks for the same when Ctrl goes up.
    if (vk == VkControl && !repeat)
        m_view.RepeatMouseMove();
}

// Works on Qt's key rather than the translated code, except for the plain arrows. The Ctrl part
// comes first and always returns, so Ctrl with Shift is treated as Ctrl alone.
void CMapInput::HandleTableKey(QKeyEvent* event)
{
    const int key = event->key();
    const Rect& r = m_view.GetMapServer()->GetClientRect();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Stepping through items has to wait until no action or drawing is running.
    const bool free = !m_view.IsActionRunning() && !m_view.IsDrawingRunning();
    if (ctrl) {
        switch (key) {
        // Scrolls by eight tenths of the client area, so a fifth of the old view stays in sight:
        // 1000 pixels of width give -800 here and 800 for the right key.
        case Qt::Key_Left: m_view.ScrollBy(MulDiv(r.left - r.right, 8, 10), 0); return;
        case Qt::Key_Right: m_view.ScrollBy(MulDiv(r.right - r.left, 8, 10), 0); return;
        case Qt::Key_Up: m_view.ScrollBy(0, MulDiv(r.top - r.bottom, 8, 10)); return;
        case Qt::Key_Down: m_view.ScrollBy(0, MulDiv(r.bottom - r.top, 8, 10)); return;
        default:
            // Plus passes -1 and minus 1, the same signs as in the plain zoom at the end.
            if (IsPlusKey(key) && ::ZoomByScaleSteps(*m_view.GetMapServer(), -1, nullptr))
                m_view.update();
            else if (IsMinusKey(key) && ::ZoomByScaleSteps(*m_view.GetMapServer(), 1, nullptr))
                m_view.update();
            return;
        }
    }
    if (shift) {
        // Qt usually reports Shift+Tab as Backtab; plain Tab is taken too in case it does not.
        if (key == Qt::Key_Backtab || key == Qt::Key_Tab) {
            if (free && m_tools.Current().Step(m_view, true))
                m_view.update();
        } else if (IsPlusKey(key)) {
            // True corresponds to negative notches in Wheel, as plus does when zooming.
            m_view.GetHost().SwitchMap(nullptr, true);
        } else if (IsMinusKey(key)) {
            m_view.GetHost().SwitchMap(nullptr, false);
        }
        // Other keys with Shift end here, so Shift with an arrow or page key does not scroll.
        return;
    }
    switch (key) {
    case Qt::Key_PageUp: m_view.ScrollBy(0, MulDiv(r.top - r.bottom, 8, 10)); return;
    case Qt::Key_PageDown: m_view.ScrollBy(0, MulDiv(r.bottom - r.top, 8, 10)); return;
    case Qt::Key_Backspace:
        // Only a running drawing has points to take back; otherwise the key does nothing.
        if (m_view.IsDrawingRunning())
            m_view.DrawingRemoveLastPoint();
        return;
    case Qt::Key_Tab:
        if (free && m_tools.Current().Step(m_view, false))
            m_view.update();
        return;
    case Qt::Key_Backtab:
        if (free && m_tools.Current().Step(m_view, true))
            m_view.update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_tools.Current().Activate(m_view);
        return;
    case Qt::Key_Escape:
        // One press undoes one layer. With an action on top of a drawing, the first Escape cancels
        // the action and the second asks the host whether the drawing may end. With neither
        // running, it goes back to the select mode.
        if (m_view.IsActionRunning())
            m_view.CancelToolAction();
        else if (!m_view.IsDrawingRunning())
            m_view.EnterMode(CMapView::ModeSelect);
        else if (m_view.GetHost().QueryEndDrawing(true))
            m_view.StopDrawing();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        int dx = 0;
        int dy = 0;
        // Asks about all four arrows, not just the one that sent the event, so that two held
        // together can give one slanting scroll.
        if (ArrowKeyScroll(IsKeyHeld(VkLeft), IsKeyHeld(VkRight), IsKeyHeld(VkUp), IsKeyHeld(VkDown), &dx, &dy))
            m_view.ScrollBy(dx, dy);
        return;
    }
    case Qt::Key_Delete:
        m_tools.Current().DeleteKey(m_view);
        return;
    default:
        if (IsPlusKey(key) && ::ZoomBySteps(*m_view.GetMapServer(), -1, nullptr))
            m_view.update();
        else if (IsMinusKey(key) && ::ZoomBySteps(*m_view.GetMapServer(), 1, nullptr))
            m_view.update();
        return;
    }
}

bool CMapInput::KeyRelease(QKeyEvent* event)
{
    m_modifiers = event->modifiers();
    // The counterpart of KeyPress: the released modifier no longer counts, even if the event still
    // reports it.
    if (event->key() == Qt::Key_Control)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
    else if (event->key() == Qt::Key_Shift)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::ShiftModifier);
    else if (event->key() == Qt::Key_Alt)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::AltModifier);
    const std::uint16_t vk = TranslateKey(event);
    // Auto-repeat sends releases while the key is still down, so the key stays in m_heldKeys and
    // no button goes up.
    if (event->isAutoRepeat())
        return true;
    // Removed before the calls below, so that they already find the key up.
    if (vk != 0)
        m_heldKeys.erase(vk);
    m_view.UpdateKeyHover();
    // Only a release that let a button go is kept from the widget; the others return false at the
    // end.
    if (vk != 0 && HandleButtonKeyUp(vk))
        return true;
    if (vk == VkControl)
        m_view.RepeatMouseMove();
    return false;
}

