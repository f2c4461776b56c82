// The input side of CMapView: the mode changes, the common frame of a mouse
// action (the tools in tools/ do the modes' own parts), the right-button
// recall, the drawing protocol, keys, wheel and navigation.

#include "mapview/widget/MapView.h"
#include "mapview/widget/MapCursors.h"
#include "mapview/widget/tools/BoxTool.h"
#include "mapview/widget/tools/MapSelectTool.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"
#include "mapview/widget/tools/RightButtonTool.h"

#include "app/commands/CommandHandlers.h"
#include "mapview/core/IMapServer.h"
#include "mapview/core/MapServerDecorators.h"
#include "mapview/core/MapStencil.h"
#include "mapview/core/MapZoom.h"
#include "mapview/core/Sheetline.h"
#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"
#include "platform/qt/QtBridge.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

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
    const QPoint q = p.toPoint();
    return Point{q.x(), q.y()};
}

// The keys the view knows without the program's key table.
bool DefaultKeyTranslation(int key, std::uint16_t& vk)
{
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

bool IsPlusKey(int key)
{
    return key == Qt::Key_Plus || key == Qt::Key_Equal;
}

bool IsMinusKey(int key)
{
    return key == Qt::Key_Minus || key == Qt::Key_Underscore;
}

} // namespace

// --- Cursors -------------------------------------------------------------------

QCursor CMapView::MakeCursor(int id) const
{
    return LoadMapCursor(id);
}

void CMapView::UpdateCursor()
{
    int id = CursorDefault;
    if (m_keyHover == 1) {
        id = CursorKeyHover;
    } else if (m_keyHover == 2) {
        id = CursorKeyHoverLink;
    } else {
        id = m_tools->Current().GetCursor(*this);
    }
    if (id == m_cursorId)
        return;
    m_cursorId = id;
    if (id == CursorDefault)
        unsetCursor();
    else
        setCursor(MakeCursor(id));
}

bool CMapView::GetCursorClientPos(Point* point) const
{
    if (m_mouseKnown) {
        *point = m_mousePos;
        return true;
    }
    const QPoint p = mapFromGlobal(QCursor::pos());
    *point = Point{p.x(), p.y()};
    return true;
}

// --- Mode selection ----------------------------------------------------------------

void CMapView::SetToolMode(int mode)
{
    const int old = m_tools->Mode();
    if (mode == old)
        return;
    if (m_tools->Current().IsRemembered())
        m_tools->SetRememberedMode(old);
    m_tools->SetMode(mode);
    OnToolModeChanged(old, mode);
    update();
}

int CMapView::GetToolMode() const
{
    return m_tools->Mode();
}

int CMapView::GetRememberedMode() const
{
    return m_tools->RememberedMode();
}

void CMapView::SetModeSelect()
{
    m_tools->Enter(ModeSelect);
}

void CMapView::SetModeMove()
{
    m_tools->Enter(ModeMove);
}

void CMapView::SetModeZoom()
{
    m_tools->Enter(ModeZoom);
}

void CMapView::SetModeErase()
{
    m_tools->Enter(ModeErase);
}

void CMapView::SetModeSplit()
{
    m_tools->Enter(ModeSplit);
}

void CMapView::SetModeLink()
{
    m_tools->Enter(ModeLink);
}

void CMapView::SetModeBranch()
{
    m_tools->Enter(ModeBranch);
}

void CMapView::SetModeInsert()
{
    m_tools->Enter(ModeInsert);
}

void CMapView::SetModeSync()
{
    m_tools->Enter(ModeSync);
}

void CMapView::SetModeMapSelect()
{
    m_tools->Enter(ModeMapSelect);
}

void CMapView::SetModeBox(int purpose)
{
    CancelToolAction();
    StopDrawing();
    SetToolMode(ModeBox);
    // The cursor shows the purpose.
    if (auto* box = m_tools->Get<CBoxTool>(ModeBox))
        box->SetPurpose(purpose);
    UpdateCursor();
}

int CMapView::GetBoxPurpose() const
{
    const auto* box = m_tools->Get<CBoxTool>(ModeBox);
    return box != nullptr ? box->GetPurpose() : 0;
}

bool CMapView::RunModeCommand(unsigned id)
{
    const MapToolRow* row = m_tools->FindCommand(id);
    if (row == nullptr)
        return false;
    if (QueryEndDrawing(false))
        m_tools->Enter(row->mode);
    return true;
}

bool CMapView::UpdateModeCommand(unsigned id, DocCommandState& state) const
{
    const MapToolRow* row = m_tools->FindCommand(id);
    if (row == nullptr)
        return false;
    const int mode = m_tools->Mode();
    state.enabled = true;
    state.radio = true;
    state.checked = mode == row->mode || (row->checkedAlsoIn >= 0 && mode == row->checkedAlsoIn);
    return true;
}

void CMapView::SetStencil(std::unique_ptr<CMapStencil> stencil)
{
    if (!stencil)
        return;
    // The old stencil may be drawing: it stops before it goes.
    if (m_stencil && m_drawingRunning)
        StopDrawing();
    m_stencil = std::move(stencil);
    if (m_stencil->IsIdle())
        m_tools->Enter(ModeStencil);
}

bool CMapView::UpdateMouseGeoPos(const Point& point, int mode)
{
    const CMapTool& tool = m_tools->Find(mode);
    GeoPos anchor = m_tools->ActionAnchor();
    const bool converted = m_server->PixelToGeoPt(point, &anchor.longitude, &anchor.latitude, tool.AnchorsUnbounded());
    m_tools->SetActionAnchor(anchor);
    return converted || tool.StartsBesideMap(*this, point);
}

IMapServer* CMapView::InputServer() const
{
    return m_snappingServer != nullptr ? static_cast<IMapServer*>(m_snappingServer) : m_server;
}

bool CMapView::IsCtrlHeld() const
{
    return m_modifiers.testFlag(Qt::ControlModifier);
}

bool CMapView::IsShiftHeld() const
{
    return m_modifiers.testFlag(Qt::ShiftModifier);
}

// --- Actions ------------------------------------------------------------------------

void CMapView::BeginToolAction(const Point& point, int mode)
{
    if (!UpdateMouseGeoPos(point, mode))
        return;
    m_tools->BeginAction(mode, point);
    m_tools->Current().Press(*this, point);
    // OnBoxBegin may have restarted the box mode and so ended the action.
    if (m_tools->IsActionRunning())
        UpdateCursor();
}

void CMapView::TrackToolAction(const Point& point)
{
    if (!m_tools->IsActionRunning())
        return;
    const bool moved = MovedBeyond(m_tools->ActionStart(), point, GetHitRadius() / 2);
    m_tools->Current().Move(*this, point, moved);
}

void CMapView::EndToolAction(const Point& point)
{
    if (!m_tools->IsActionRunning())
        return;
    if (m_tools->Current().Release(*this, point))
        CancelToolAction();
}

void CMapView::CancelToolAction()
{
    if (!m_tools->IsActionRunning())
        return;
    m_tools->Current().Cancel(*this);
    m_tools->EndAction();
    if (mouseGrabber() == this)
        releaseMouse();
    UpdateCursor();
    update();
}

bool CMapView::IsActionRunning() const
{
    return m_tools->IsActionRunning();
}

std::vector<CMapItem*> CMapView::GetPickList() const
{
    return m_tools->Current().GetPicks();
}

CMapItem* CMapView::GetLinkSource() const
{
    return m_tools->Current().GetLinkSource();
}

Waypoint* CMapView::GetLinkEndPoint() const
{
    return m_tools->Current().GetLinkEnd();
}

int CMapView::GetRightButtonState() const
{
    return m_tools->RightButton().GetState();
}

const QTimer& CMapView::GetRightButtonTimer() const
{
    return m_tools->RightButton().GetTimer();
}

// --- Drawing ------------------------------------------------------------------------

bool CMapView::BeginDrawing(const Point& point)
{
    if (!m_stencil)
        return false;
    if (!InputServer()->PixelToGeoPt(point, &m_drawPos.longitude, &m_drawPos.latitude, false))
        return false;
    m_tools->BeginDrawing();
    m_drawStart = point;
    m_drawingRunning = true;
    OnBeginDrawing();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsSelected() && (*it)->AttachStencil(m_server, point, m_stencil.get()))
            break;
    }
    const bool begun = m_stencil->Begin(InputServer(), point);
    if (!begun)
        FinishDrawing(point);
    update();
    return begun;
}

void CMapView::DrawingMouseMove(const Point& point)
{
    if (!m_drawingRunning || !m_stencil)
        return;
    m_stencil->OnMouseMove(InputServer(), point);
    InvalidateOverlays();
}

void CMapView::DrawingButtonUp(const Point& point)
{
    if (!m_drawingRunning || !m_stencil)
        return;
    if (!m_stencil->OnButtonUp(InputServer(), point)) {
        FinishDrawing(point);
        update();
        return;
    }
    // The new position lies where the line to the cursor ended.
    InvalidateOverlays();
}

void CMapView::DrawingRemoveLastPoint()
{
    if (m_drawingRunning && m_stencil && m_stencil->RemoveLastPoint())
        update();
}

void CMapView::FinishDrawing(const Point& /*point*/)
{
    if (m_stencil)
        m_stencil->Finish(-1);
    StopDrawing();
}

void CMapView::StopDrawing()
{
    if (!m_drawingRunning)
        return;
    if (m_stencil)
        m_stencil->Stop();
    m_drawingRunning = false;
    OnEndDrawing();
    if (mouseGrabber() == this)
        releaseMouse();
    UpdateCursor();
    update();
}

bool CMapView::QueryEndDrawing(bool /*fromEscape*/)
{
    return true;
}

// --- Key hover ----------------------------------------------------------------------

void CMapView::UpdateKeyHover()
{
    if (!m_drawingRunning && !m_tools->IsActionRunning() && IsCtrlHeld() && IsShiftHeld()) {
        m_keyHover = 1;
        Point p;
        if (GetCursorClientPos(&p)) {
            for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
                if ((*it)->GetLink(nullptr) && (*it)->HitTest(m_server, p)) {
                    m_keyHover = 2;
                    break;
                }
            }
        }
        UpdateCursor();
    } else if (m_keyHover != 0) {
        m_keyHover = 0;
        UpdateCursor();
    }
}

void CMapView::RepeatMouseMove()
{
    Point p;
    if (GetCursorClientPos(&p))
        OnMouseMove(p);
}

bool CMapView::IsKeyHeld(std::uint16_t virtualKey) const
{
    switch (virtualKey) {
    case VkControl: return m_modifiers.testFlag(Qt::ControlModifier);
    case VkShift: return m_modifiers.testFlag(Qt::ShiftModifier);
    case VkMenu: return m_modifiers.testFlag(Qt::AltModifier);
    default: return m_heldKeys.count(virtualKey) != 0;
    }
}

// --- Mouse --------------------------------------------------------------------------

void CMapView::OnButtonDown(Qt::MouseButton button, const Point& point)
{
    m_mousePos = point;
    m_mouseKnown = true;
    if (button == Qt::LeftButton) {
        if (m_keyHover != 0) {
            CMapItem* linked = nullptr;
            for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
                if ((*it)->GetLink(nullptr) && (*it)->HitTest(m_server, point)) {
                    if (linked == nullptr)
                        linked = *it;
                    if ((*it)->IsSelected()) {
                        linked = *it;
                        break;
                    }
                }
            }
            if (linked != nullptr)
                OnOpenItemLink({linked});
            return;
        }
        if (m_tools->IsActionRunning() || m_drawingRunning)
            return;
        m_tools->Current().OnLeftButton(*this, point);
    } else if (button == Qt::MiddleButton) {
        if (m_keyHover != 0 || m_tools->IsActionRunning())
            return;
        BeginToolAction(point, m_tools->Current().GetMiddleButtonMode());
    } else if (button == Qt::RightButton) {
        if (m_keyHover != 0) {
            m_tools->SwallowRightRelease(true);
            return;
        }
        m_tools->Current().OnRightButton(*this, point);
        if (!m_tools->IsActionRunning() && !m_drawingRunning)
            BeginToolAction(point, ModeRightButton);
        m_tools->SwallowRightRelease(false);
    }
}

void CMapView::OnButtonUp(Qt::MouseButton button, const Point& point)
{
    m_mousePos = point;
    m_mouseKnown = true;
    if (button == Qt::LeftButton) {
        if (m_tools->IsActionRunning())
            EndToolAction(point);
        else if (m_drawingRunning)
            DrawingButtonUp(point);
    } else if (button == Qt::MiddleButton) {
        if (m_tools->IsActionRunning() && m_tools->Mode() != m_tools->ModeBeforeAction())
            EndToolAction(point);
    } else if (button == Qt::RightButton) {
        if (m_tools->IsRightReleaseSwallowed())
            m_tools->SwallowRightRelease(false);
        else if (m_drawingRunning)
            FinishDrawing(point);
        else if (m_tools->IsActionRunning() && m_tools->Mode() == ModeRightButton)
            EndToolAction(point);
    }
}

void CMapView::OnMouseMove(const Point& point)
{
    m_mousePos = point;
    m_mouseKnown = true;
    UpdateKeyHover();
    if (m_tools->IsActionRunning())
        TrackToolAction(point);
    else if (m_drawingRunning)
        DrawingMouseMove(point);
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    OnButtonDown(event->button(), ToPoint(event->position()));
}

void CMapView::mouseMoveEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    OnMouseMove(ToPoint(event->position()));
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    OnButtonUp(event->button(), ToPoint(event->position()));
}

void CMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_modifiers = event->modifiers();
    const Point point = ToPoint(event->position());
    m_mousePos = point;
    m_mouseKnown = true;
    if (event->button() == Qt::RightButton) {
        m_tools->SwallowRightRelease(true);
        return;
    }
    if (event->button() != Qt::LeftButton || m_keyHover != 0)
        return;
    m_tools->Current().Activate(*this);
}

void CMapView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click asks for the menu through the right-button action; only the
    // keyboard's menu key comes here.
    if (event->reason() == QContextMenuEvent::Keyboard)
        OnContextMenu(nullptr);
    event->accept();
}

bool CMapView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
        // Someone else took the mouse: the action cannot end normally.
        CancelToolAction();
        break;
    default: break;
    }
    return QWidget::event(event);
}

bool CMapView::focusNextPrevChild(bool /*next*/)
{
    return false;
}

// --- Wheel --------------------------------------------------------------------------

void CMapView::wheelEvent(QWheelEvent* event)
{
    m_modifiers = event->modifiers();
    const Point point = ToPoint(event->position());
    m_mousePos = point;
    m_mouseKnown = true;
    const QPoint angle = event->angleDelta();
    if (angle.y() != 0) {
        const int notches = m_wheel.Add(angle.y());
        OnWheel(notches, angle.y(), point, event->modifiers(), event->buttons());
    }
    if (angle.x() != 0 && m_moveZoomMode == 1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
        // A horizontal wheel scrolls sideways (a touch pad's second axis).
        ScrollBy(angle.x(), 0);
    }
    event->accept();
}

void CMapView::OnWheel(int notches, int delta, const Point& point, Qt::KeyboardModifiers modifiers,
                       Qt::MouseButtons buttons)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool inside = m_server->GetClientRect().Contains(point);
    const Point* at = inside ? &point : nullptr;
    if (m_moveZoomMode == 0) {
        if (buttons.testFlag(Qt::MiddleButton) || notches == 0)
            return;
        bool changed = false;
        if (ctrl) {
            changed = ZoomByScaleSteps(notches, at);
        } else if (modifiers.testFlag(Qt::ShiftModifier)) {
            SwitchMap(at, notches < 0);
            return;
        } else if (buttons.testFlag(Qt::RightButton)) {
            CancelToolAction();
            m_tools->SwallowRightRelease(true);
            changed = ZoomByScaleSteps(notches, at);
        } else {
            changed = ZoomBySteps(notches, at);
        }
        if (changed)
            update();
    } else if (m_moveZoomMode == 1) {
        if (!ctrl) {
            ScrollBy(0, -delta);
        } else if (notches != 0 && ZoomBySteps(notches, at)) {
            update();
        }
    }
}

// --- Keys ---------------------------------------------------------------------------

std::uint16_t CMapView::TranslateKey(const QKeyEvent* event) const
{
    std::uint16_t vk = 0;
    if (m_keyTranslator) {
        if (!m_keyTranslator(event->key(), event->modifiers(), vk))
            vk = 0;
    } else if (!DefaultKeyTranslation(event->key(), vk)) {
        vk = 0;
    }
    return vk;
}

bool CMapView::HandleButtonKeyDown(std::uint16_t vk)
{
    const ButtonKeyBinding bindings[3] = {{m_buttonKeys[0]}, {m_buttonKeys[1]}, {m_buttonKeys[2]}};
    if (!bindings[0].IsSet() && !bindings[1].IsSet() && !bindings[2].IsSet())
        return false;
    Point p;
    if (!GetCursorClientPos(&p))
        return false;
    const auto held = [this](std::uint16_t key) { return IsKeyHeld(key); };
    static const Qt::MouseButton buttons[3] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
    for (int i = 0; i < 3; ++i) {
        if (bindings[i].IsDown(vk, held)) {
            OnButtonDown(buttons[i], p);
            return true;
        }
    }
    return false;
}

bool CMapView::HandleButtonKeyUp(std::uint16_t vk)
{
    if (m_buttonKeys[0] == 0 && m_buttonKeys[1] == 0 && m_buttonKeys[2] == 0)
        return false;
    Point p;
    if (!GetCursorClientPos(&p))
        return false;
    static const Qt::MouseButton buttons[3] = {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton};
    for (int i = 0; i < 3; ++i) {
        if (m_buttonKeys[i] != 0 && ButtonKeyBinding{m_buttonKeys[i]}.Key() == vk) {
            OnButtonUp(buttons[i], p);
            return true;
        }
    }
    return false;
}

void CMapView::keyPressEvent(QKeyEvent* event)
{
    m_modifiers = event->modifiers();
    // The modifier key itself counts as held from its press on.
    if (event->key() == Qt::Key_Control)
        m_modifiers |= Qt::ControlModifier;
    else if (event->key() == Qt::Key_Shift)
        m_modifiers |= Qt::ShiftModifier;
    else if (event->key() == Qt::Key_Alt)
        m_modifiers |= Qt::AltModifier;
    if (m_acceleratorHook && m_acceleratorHook(*event))
        return;
    const std::uint16_t vk = TranslateKey(event);
    const bool repeat = event->isAutoRepeat();
    if (vk != 0)
        m_heldKeys.insert(vk);
    if (vk != 0 && !repeat && HandleButtonKeyDown(vk))
        return;
    HandleTableKey(event);
    UpdateKeyHover();
    if (vk == VkControl && !repeat)
        RepeatMouseMove();
}

void CMapView::HandleTableKey(QKeyEvent* event)
{
    const int key = event->key();
    const Rect& r = m_server->GetClientRect();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const bool free = !m_tools->IsActionRunning() && !m_drawingRunning;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Left: ScrollBy(MulDiv(r.left - r.right, 8, 10), 0); return;
        case Qt::Key_Right: ScrollBy(MulDiv(r.right - r.left, 8, 10), 0); return;
        case Qt::Key_Up: ScrollBy(0, MulDiv(r.top - r.bottom, 8, 10)); return;
        case Qt::Key_Down: ScrollBy(0, MulDiv(r.bottom - r.top, 8, 10)); return;
        default:
            if (IsPlusKey(key) && ZoomByScaleSteps(-1, nullptr))
                update();
            else if (IsMinusKey(key) && ZoomByScaleSteps(1, nullptr))
                update();
            return;
        }
    }
    if (shift) {
        if (key == Qt::Key_Backtab || key == Qt::Key_Tab) {
            if (free && m_tools->Current().Step(*this, true))
                update();
        } else if (IsPlusKey(key)) {
            SwitchMap(nullptr, true);
        } else if (IsMinusKey(key)) {
            SwitchMap(nullptr, false);
        }
        return;
    }
    switch (key) {
    case Qt::Key_PageUp: ScrollBy(0, MulDiv(r.top - r.bottom, 8, 10)); return;
    case Qt::Key_PageDown: ScrollBy(0, MulDiv(r.bottom - r.top, 8, 10)); return;
    case Qt::Key_Backspace:
        if (m_drawingRunning)
            DrawingRemoveLastPoint();
        return;
    case Qt::Key_Tab:
        if (free && m_tools->Current().Step(*this, false))
            update();
        return;
    case Qt::Key_Backtab:
        if (free && m_tools->Current().Step(*this, true))
            update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_tools->Current().Activate(*this);
        return;
    case Qt::Key_Escape:
        if (m_tools->IsActionRunning())
            CancelToolAction();
        else if (!m_drawingRunning)
            SetModeSelect();
        else if (QueryEndDrawing(true))
            StopDrawing();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        int dx = 0;
        int dy = 0;
        if (ArrowKeyScroll(IsKeyHeld(VkLeft), IsKeyHeld(VkRight), IsKeyHeld(VkUp), IsKeyHeld(VkDown), &dx, &dy))
            ScrollBy(dx, dy);
        return;
    }
    case Qt::Key_Delete:
        m_tools->Current().DeleteKey(*this);
        return;
    default:
        if (IsPlusKey(key) && ZoomBySteps(-1, nullptr))
            update();
        else if (IsMinusKey(key) && ZoomBySteps(1, nullptr))
            update();
        return;
    }
}

void CMapView::keyReleaseEvent(QKeyEvent* event)
{
    m_modifiers = event->modifiers();
    if (event->key() == Qt::Key_Control)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
    else if (event->key() == Qt::Key_Shift)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::ShiftModifier);
    else if (event->key() == Qt::Key_Alt)
        m_modifiers &= ~Qt::KeyboardModifiers(Qt::AltModifier);
    const std::uint16_t vk = TranslateKey(event);
    if (event->isAutoRepeat())
        return;
    if (vk != 0)
        m_heldKeys.erase(vk);
    UpdateKeyHover();
    if (vk != 0 && HandleButtonKeyUp(vk))
        return;
    if (vk == VkControl)
        RepeatMouseMove();
    QWidget::keyReleaseEvent(event);
}

// --- Navigation ------------------------------------------------------------------------

bool CMapView::ScrollBy(int dx, int dy)
{
    if (!m_server->ScrollBy(dx, dy))
        return false;
    if ((m_tools->IsActionRunning() || m_drawingRunning) && m_tools->Current().FollowsScroll()) {
        Point p;
        if (GetCursorClientPos(&p) && m_server->GetClientRect().Contains(p)) {
            if (m_tools->IsActionRunning())
                TrackToolAction(p);
            if (m_drawingRunning)
                DrawingMouseMove(p);
        }
    }
    update();
    return true;
}

bool CMapView::ShowPosition(double longitude, double latitude, bool centre)
{
    if (centre) {
        if (!m_server->SetCenter(longitude, latitude))
            return false;
        update();
        return true;
    }
    Point p;
    if (!m_server->GeoToPixelPt(longitude, latitude, &p, false)) {
        if (!m_server->SetCenter(longitude, latitude))
            return false;
        update();
        return true;
    }
    int dx = 0;
    int dy = 0;
    if (!ScrollToShow(p, m_server->GetClientRect(), &dx, &dy) || (dx == 0 && dy == 0))
        return true;
    if (!ScrollBy(dx, dy)) {
        if (!m_server->SetCenter(longitude, latitude))
            return false;
        update();
    }
    return true;
}

bool CMapView::GoHome()
{
    if (!IsHomePositionValid())
        return false;
    if (!m_server->MoveTo(m_homePos.longitude, m_homePos.latitude))
        return false;
    return ScrollBy(0, 0);
}

bool CMapView::ZoomBySteps(int n, const Point* at)
{
    return ::ZoomBySteps(*m_server, n, at);
}

bool CMapView::ZoomByScaleSteps(int n, const Point* at)
{
    return ::ZoomByScaleSteps(*m_server, n, at);
}

bool CMapView::ResetZoom()
{
    return m_server->SetZoomFactor(1.0);
}

void CMapView::GetCenter(double* latitude, double* longitude) const
{
    m_server->GetCenter(longitude, latitude);
}

void CMapView::GetCenterPos(GeoPos* position) const
{
    m_server->GetCenter(&position->longitude, &position->latitude);
}

void CMapView::SwitchMap(const Point* /*at*/, bool /*previous*/) {}

// --- Sheet outlines ----------------------------------------------------------------------

void CMapView::LoadSheetlines(IMapServer* server)
{
    ClearSheetlines();
    if (server != nullptr)
        server->GetSheetlines(m_sheetlines);
    update();
}

void CMapView::ClearSheetlines()
{
    m_highlightedSheet = nullptr;
    if (m_sheetlines.empty())
        return;
    if (auto* picking = m_tools->Get<CMapSelectTool>(ModeMapSelect))
        picking->ForgetSheets();
    m_sheetlines.clear();
    update();
}

void CMapView::AddSheetline(std::unique_ptr<Sheetline> outline)
{
    if (outline)
        m_sheetlines.push_back(std::move(outline));
}

bool CMapView::HighlightNextSheetline()
{
    if (m_sheetlines.empty())
        return false;
    auto it = std::find_if(m_sheetlines.begin(), m_sheetlines.end(),
                           [this](const auto& s) { return s.get() == m_highlightedSheet; });
    m_highlightedSheet = (it == m_sheetlines.end() || it + 1 == m_sheetlines.end()) ? m_sheetlines.front().get()
                                                                                   : (it + 1)->get();
    return true;
}

bool CMapView::HighlightPreviousSheetline()
{
    if (m_sheetlines.empty())
        return false;
    auto it = std::find_if(m_sheetlines.begin(), m_sheetlines.end(),
                           [this](const auto& s) { return s.get() == m_highlightedSheet; });
    m_highlightedSheet =
        (it == m_sheetlines.end() || it == m_sheetlines.begin()) ? m_sheetlines.back().get() : (it - 1)->get();
    return true;
}

void CMapView::ActivateSheetline(Sheetline* /*outline*/) {}

bool CMapView::DrawSheetlines(QPainter* painter)
{
    for (const auto& outline : m_sheetlines)
        DrawSheetline(painter, *outline);
    return true;
}

void CMapView::DrawSheetline(QPainter* painter, const Sheetline& outline)
{
    // Thick while picking a sheet, and while panning in the middle of it.
    const bool thick = m_tools->Current().HighlightsSheets() && &outline == m_highlightedSheet;
    const std::size_t count = outline.GetVertexCount();
    if (count == 0)
        return;
    QPolygon polygon;
    for (std::size_t i = 0; i < count; ++i) {
        double latitude = 0.0;
        double longitude = 0.0;
        Point p{0, 0};
        if (!outline.GetVertex(i, &latitude, &longitude) || !m_server->GeoToPixelPt(longitude, latitude, &p, true))
            p = Point{0, 0};
        polygon << ToQPoint(p);
    }
    painter->save();
    QPen pen(ToQColor(thick ? 0xA0A0FF : 0xC4C4FF));
    pen.setWidth(thick ? 3 : 1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolygon(polygon);
    painter->restore();
}

// --- Feedback --------------------------------------------------------------------------

void CMapView::DrawToolFeedback(QPainter* painter)
{
    if (!m_tools->IsActionRunning())
        return;
    m_tools->Current().DrawFeedback(*this, painter);
}

// --- Hooks of the derived view ----------------------------------------------------------

void CMapView::OnBeginDrawing() {}
void CMapView::OnEndDrawing() {}
void CMapView::OnBoxBegin(const Point& /*point*/, int /*purpose*/) {}
void CMapView::OnBoxTrack(const Point& /*point*/, int /*purpose*/) {}
void CMapView::OnBoxEnd(const Point& /*point*/, int /*purpose*/) {}
void CMapView::OnBoxCancel(int /*purpose*/) {}
void CMapView::DrawBox(QPainter* /*painter*/, int /*purpose*/) {}
int CMapView::GetBoxCursor(int /*purpose*/) const
{
    return CursorZoom;
}
void CMapView::OnGestureBegin(const Point& /*point*/) {}
void CMapView::OnGestureTrack(const Point& /*point*/) {}
void CMapView::OnGestureEnd(const Point& /*point*/) {}
void CMapView::OnGestureCancel() {}
void CMapView::OnContextMenu(const Point* /*point*/) {}
std::unique_ptr<RoutingContext> CMapView::CreateRoutingContext()
{
    return nullptr;
}
