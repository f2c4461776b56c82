// The input side of CMapView: the mode changes and the mode commands, the
// common frame of a mouse action (the tools in tools/ do the modes' own
// parts), the drawing protocol, the key hover and navigation. The events
// themselves come through the view's CMapInput.

#include "mapview/widget/MapView.h"
#include "mapview/widget/MapCursors.h"
#include "mapview/widget/MapInput.h"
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

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// Windows virtual-key codes, the form IsKeyHeld takes; UpdateKeyHover asks for both.
constexpr std::uint16_t VkShift = 0x10;
constexpr std::uint16_t VkControl = 0x11;

} // namespace

// --- Cursors -------------------------------------------------------------------

QCursor CMapView::MakeCursor(int id) const
{
    return LoadMapCursor(id);
}

// The key hover outranks the cursor of the current tool. The id set last is kept in m_cursorId,
// and a call that finds the same id returns before it touches the widget; a cursor set past this
// function would leave that id stale.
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

// The position known to the input comes first; otherwise the global cursor is mapped into the
// widget. The answer is therefore always true, and the point may lie outside the client area,
// which ScrollBy checks for itself.
bool CMapView::GetCursorClientPos(Point* point) const
{
    if (m_input->GetMousePos(point))
        return true;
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
    // Has to run before SetMode, while Current() is still the tool being left: that tool decides
    // whether its mode is worth remembering.
    if (m_tools->Current().IsRemembered())
        m_tools->SetRememberedMode(old);
    m_tools->SetMode(mode);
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

void CMapView::EnterMode(int mode)
{
    m_tools->Enter(mode);
}

// True means that the id belongs to a mode, not that the mode changed: when the host refuses to
// end the drawing, the command still counts as handled.
bool CMapView::RunModeCommand(unsigned id)
{
    const MapToolRow* row = m_tools->FindCommand(id);
    if (row == nullptr)
        return false;
    if (m_host->QueryEndDrawing(false))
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
    // A row can name a second mode in which its command is shown as checked too; a negative
    // checkedAlsoIn means there is none.
    state.checked = mode == row->mode || (row->checkedAlsoIn >= 0 && mode == row->checkedAlsoIn);
    return true;
}

// Takes ownership. Null is ignored, so a stencil can be replaced here but not removed. The new
// stencil switches the view to ModeStencil only if it is idle.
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

// Stores the geographic position under the point as the anchor of the coming action. The anchor is
// written back whether or not the conversion succeeded, because a tool can still accept a point
// beside the map through StartsBesideMap.
bool CMapView::UpdateMouseGeoPos(const Point& point, int mode)
{
    const CMapTool& tool = m_tools->Find(mode);
    GeoPos anchor = m_tools->ActionAnchor();
    const bool converted = m_server->PixelToGeoPt(point, &anchor.longitude, &anchor.latitude, tool.AnchorsUnbounded());
    m_tools->SetActionAnchor(anchor);
    return converted || tool.StartsBesideMap(*this, point);
}

// The snapping server goes first when there is one. The drawing functions hand this server to the
// stencil, while tool anchors and hit tests use m_server directly.
IMapServer* CMapView::InputServer() const
{
    return m_snappingServer != nullptr ? static_cast<IMapServer*>(m_snappingServer) : m_server;
}

// --- Actions ------------------------------------------------------------------------

void CMapView::BeginToolAction(const Point& point, int mode)
{
    // Sets the anchor before the action begins, so that Press finds it in place. A point that
    // neither converts nor suits the tool starts nothing.
    if (!UpdateMouseGeoPos(point, mode))
        return;
    m_tools->BeginAction(mode, point);
    m_tools->Current().Press(*this, point);
    // The tool's press may have entered its mode again and so ended the action.
    if (m_tools->IsActionRunning())
        UpdateCursor();
}

void CMapView::TrackToolAction(const Point& point)
{
    if (!m_tools->IsActionRunning())
        return;
    // Measured from the start of the action, not from the last move, so the tool can tell a slight
    // tremor during a click from a drag.
    const bool moved = MovedBeyond(m_tools->ActionStart(), point, kHitRadius / 2);
    m_tools->Current().Move(*this, point, moved);
}

// The tool decides in Release: true closes the action through CancelToolAction, false leaves it
// running although the button is up.
void CMapView::EndToolAction(const Point& point)
{
    if (!m_tools->IsActionRunning())
        return;
    if (m_tools->Current().Release(*this, point))
        CancelToolAction();
}

// The common end of an action, whether completed or broken off. The tool's Cancel runs while the
// action still counts as running, and the cursor is chosen after EndAction because it depends on
// the tool's state by then.
void CMapView::CancelToolAction()
{
    if (!m_tools->IsActionRunning())
        return;
    m_tools->Current().Cancel(*this);
    m_tools->EndAction();
    // Releases only the view's own grab; one held by another widget stays.
    if (mouseGrabber() == this)
        releaseMouse();
    UpdateCursor();
    update();
}

bool CMapView::IsActionRunning() const
{
    return m_tools->IsActionRunning();
}

const CMapToolSet& CMapView::GetTools() const
{
    return *m_tools;
}

// --- Drawing ------------------------------------------------------------------------

bool CMapView::BeginDrawing(const Point& point)
{
    if (!m_stencil)
        return false;
    // A point that does not convert is refused here, before the drawing flag is set or the host
    // hears of a drawing.
    if (!InputServer()->PixelToGeoPt(point, &m_drawPos.longitude, &m_drawPos.latitude, false))
        return false;
    m_tools->BeginDrawing();
    m_drawStart = point;
    m_drawingRunning = true;
    m_host->OnBeginDrawing();
    // Searches from the end of the list and stops at the first selected item that accepts the
    // stencil, so at most one item is attached, and that before the stencil begins.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsSelected() && (*it)->AttachStencil(m_server, point, m_stencil.get()))
            break;
    }
    const bool begun = m_stencil->Begin(InputServer(), point);
    // The host has already been told of the beginning, so a refused one is closed in the regular
    // way and OnEndDrawing still follows.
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
    m_host->OnDrawingChanged();
}

void CMapView::DrawingButtonUp(const Point& point)
{
    if (!m_drawingRunning || !m_stencil)
        return;
    // False means that the drawing ends with this point; true keeps it running with the line to
    // the cursor.
    if (!m_stencil->OnButtonUp(InputServer(), point)) {
        FinishDrawing(point);
        update();
        return;
    }
    // The new position lies where the line to the cursor ended.
    InvalidateOverlays();
    m_host->OnDrawingChanged();
}

void CMapView::DrawingRemoveLastPoint()
{
    if (m_drawingRunning && m_stencil && m_stencil->RemoveLastPoint()) {
        update();
        m_host->OnDrawingChanged();
    }
}

// Finish comes before Stop. StopDrawing alone leaves Finish out, as SetStencil does with the
// stencil it replaces.
void CMapView::FinishDrawing(const Point& /*point*/)
{
    if (m_stencil)
        m_stencil->Finish(-1);
    StopDrawing();
}

// A second call does nothing, so the host is not told twice of the same end. The flag is cleared
// before the host is called; if the host comes back here, it returns at once.
void CMapView::StopDrawing()
{
    if (!m_drawingRunning)
        return;
    if (m_stencil)
        m_stencil->Stop();
    m_drawingRunning = false;
    m_host->OnEndDrawing();
    if (mouseGrabber() == this)
        releaseMouse();
    UpdateCursor();
    update();
}

// --- Key hover ----------------------------------------------------------------------

void CMapView::UpdateKeyHover()
{
    // The hover is 0 when off, 1 while Ctrl and Shift are held, and 2 when an item with a link
    // also lies under the cursor. Each pass starts again from 1, so leaving the item drops the
    // link cursor. A running action or drawing turns the hover off even with both keys down.
    if (!m_drawingRunning && !m_tools->IsActionRunning() && IsKeyHeld(VkControl) && IsKeyHeld(VkShift)) {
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

// Sends the resting cursor through the input's normal move handling, as if the mouse had moved
// there.
void CMapView::RepeatMouseMove()
{
    Point p;
    if (GetCursorClientPos(&p))
        m_input->MouseMove(p);
}

bool CMapView::IsKeyHeld(std::uint16_t virtualKey) const
{
    return m_input->IsKeyHeld(virtualKey);
}

// --- Navigation ------------------------------------------------------------------------

bool CMapView::ScrollBy(int dx, int dy)
{
    if (!m_server->ScrollBy(dx, dy))
        return false;
    // The map has moved under a resting mouse, so a tool that follows scrolling gets the cursor
    // position again, unless the cursor is outside the client area.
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

// Without centre the map moves only as far as ScrollToShow asks. Centring is the fallback when the
// position has no pixel or the scroll is refused. The result is also true when nothing had to
// move, and false only when SetCenter refuses.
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
    // A home position that was never set holds 1e25 twice, fails the range check and ends here.
    if (!IsHomePositionValid())
        return false;
    if (!m_server->MoveTo(GetHomePosition().longitude, GetHomePosition().latitude))
        return false;
    // Moves by nothing but takes the common path: a following tool or drawing gets the cursor
    // position again and the view is repainted.
    return ScrollBy(0, 0);
}

// --- Sheet outlines ----------------------------------------------------------------------

void CMapView::LoadSheetlines(IMapServer* server)
{
    ClearSheetlines();
    if (server != nullptr)
        server->GetSheetlines(m_sheetlines);
    update();
}

// The list owns the outlines, so the plain pointers to them go first: the highlight, and the
// sheets the select tool remembers. Either would dangle after clear().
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

// Takes ownership and ignores null. No repaint is requested, so that is up to the caller.
void CMapView::AddSheetline(std::unique_ptr<Sheetline> outline)
{
    if (outline)
        m_sheetlines.push_back(std::move(outline));
}

// Steps through the list and wraps around. With outlines A, B and C, no highlight leads to A, then
// come B, C and A again. The caller has to repaint.
bool CMapView::HighlightNextSheetline()
{
    if (m_sheetlines.empty())
        return false;
    auto it = std::find_if(m_sheetlines.begin(), m_sheetlines.end(),
                           [this](const auto& s) { return s.get() == m_highlightedSheet; });
    // The end() test must stand first, since it + 1 is not allowed on the end iterator.
    m_highlightedSheet = (it == m_sheetlines.end() || it + 1 == m_sheetlines.end()) ? m_sheetlines.front().get()
                                                                                   : (it + 1)->get();
    return true;
}

// The same walk backwards: with A, B and C, no highlight leads to C, then come B, A and C again.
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

