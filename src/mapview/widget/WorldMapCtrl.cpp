/*
 * Shows a world map with sheet outlines on which the user can pan, zoom and pick an outline. The
 * map server keeps the projection, the zoom and the client rectangle and converts positions to
 * pixels; the control draws the server's map first, then the outlines and the focus frame. A mouse
 * press starts one tracked action through BeginTrack, moves go to TrackTo, and EndTrack or
 * CancelTrack closes it. A pick is only proposed to the parent by a signal; the parent answers
 * with SelectSheetline. Outlines are held as plain pointers, so the parent must remove one before
 * it destroys it.
 */
#include "mapview/widget/WorldMapCtrl.h"

#include "mapview/core/MapViewState.h"
#include "mapview/core/Sheetline.h"
#include "mapview/draw/OutlineResources.h"
#include "platform/qt/QtBridge.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CWorldMapCtrl::CWorldMapCtrl(QWidget* parent) : QWidget(parent)
{
    AddCoastlineLayers(m_server);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so Draw has to cover the whole widget;
    // DrawBackground does that first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_server.SetClientRect(Rect{0, 0, width(), height()});
}

CWorldMapCtrl::~CWorldMapCtrl() = default;

void CWorldMapCtrl::Invalidate()
{
    update();
}

void CWorldMapCtrl::AddSheetline(Sheetline* sheetline)
{
    if (sheetline == nullptr || std::find(m_sheetlines.begin(), m_sheetlines.end(), sheetline) != m_sheetlines.end())
        return;
    m_sheetlines.push_back(sheetline);
    Invalidate();
}

// Takes the pointer out of each place that holds it: the list, the selection and the hits of a
// running pick. False means that the outline was not in the list.
bool CWorldMapCtrl::RemoveSheetline(Sheetline* sheetline)
{
    const auto found = std::find(m_sheetlines.begin(), m_sheetlines.end(), sheetline);
    if (found == m_sheetlines.end())
        return false;
    m_sheetlines.erase(found);
    if (m_selected == sheetline)
        m_selected = nullptr;
    // A running pick must not propose an outline the parent took back.
    m_hits.erase(std::remove(m_hits.begin(), m_hits.end(), sheetline), m_hits.end());
    Invalidate();
    return true;
}

// An outline not yet listed is added, because only listed ones are drawn; null clears the
// selection. No signal is sent, so the parent can call this while it handles SheetlinePicked.
void CWorldMapCtrl::SelectSheetline(Sheetline* sheetline)
{
    if (sheetline == m_selected)
        return;
    if (sheetline != nullptr && std::find(m_sheetlines.begin(), m_sheetlines.end(), sheetline) == m_sheetlines.end())
        m_sheetlines.push_back(sheetline);
    m_selected = sheetline;
    Invalidate();
}

void CWorldMapCtrl::ShowGraticule(bool shown)
{
    m_server.SetGraticuleShown(shown);
    Invalidate();
}

void CWorldMapCtrl::ShowOutlines(bool shown)
{
    m_server.SetOutlinesShown(shown);
    Invalidate();
}

bool CWorldMapCtrl::SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin,
                                  double latMax)
{
    if (!m_server.SetProjection(initText, lonMin, lonMax, latMin, latMax))
        return false;
    Invalidate();
    return true;
}

void CWorldMapCtrl::ZoomToOutlines()
{
    // A control not shown yet has its size but has not had the resize event.
    m_server.SetClientRect(Rect{0, 0, width(), height()});
    m_server.ZoomToOutlines();
    Invalidate();
}

QString CWorldMapCtrl::GetViewState() const
{
    MapViewState state;
    if (!m_server.GetViewState(state))
        return {};
    return ToQString(state.ToText());
}

// The text is parsed in full before the server sees it, so text that cannot be read leaves the
// view as it was.
bool CWorldMapCtrl::SetViewState(const QString& text)
{
    MapViewState state;
    if (!state.FromText(FromQString(text)) || !m_server.SetViewState(state))
        return false;
    Invalidate();
    return true;
}

bool CWorldMapCtrl::ScrollBy(int dx, int dy)
{
    if (!m_server.ScrollBy(dx, dy))
        return false;
    Invalidate();
    return true;
}

// Ten steps make a factor of ten. The current factor is first rounded to the nearest step: 1100
// lies at 30.4 and counts as 30, so n = 1 gives 10^3.1, about 1259, and n = -1 about 794. The Plus
// key and turning the wheel up pass a negative n. Repainting is left to the caller.
bool CWorldMapCtrl::ZoomBySteps(int n, const QPoint* around)
{
    if (n == 0)
        return false;
    const double current = m_server.GetZoomFactor();
    const double step = std::floor(10.0 * std::log10(current) + 0.5);
    const double factor = std::pow(10.0, (step + n) / 10.0);
    if (factor == current)
        return false;
    if (around == nullptr)
        return m_server.SetZoomFactor(factor);
    const Rect& client = m_server.GetClientRect();
    const int dx = around->x() - (client.left + client.right) / 2;
    const int dy = around->y() - (client.top + client.bottom) / 2;
    // Brings the point to the centre, zooms there and scrolls back by the same pixels, so that the
    // place under the mouse stays put. In a client area of 400 by 300 the point (300, 100) gives
    // dx = 100 and dy = -50. The server is scrolled directly, which avoids a repaint request for
    // the steps between.
    if (!m_server.ScrollBy(dx, dy))
        return false;
    // A refused factor leaves the zoom as it was; scrolling back then
    // restores the view.
    const bool zoomed = m_server.SetZoomFactor(factor);
    m_server.ScrollBy(-dx, -dy);
    return zoomed;
}

void CWorldMapCtrl::DrawBackground(QPainter* painter)
{
    painter->fillRect(rect(), ToQColor(BackgroundColour));
}

void CWorldMapCtrl::Draw(QPainter* painter)
{
    DrawBackground(painter);
    painter->save();
    m_server.Draw(painter, nullptr);
    painter->restore();
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QPen thin(ToQColor(OutlineColour), 1, Qt::SolidLine);
    const QPen thick(ToQColor(SelectedOutlineColour), 3, Qt::SolidLine);
    for (const Sheetline* sheetline : m_sheetlines) {
        painter->setPen(sheetline == m_selected ? thick : thin);
        DrawSheetline(painter, sheetline);
    }
    painter->restore();
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = ToQRect(m_server.GetClientRect());
        option.backgroundColor = ToQColor(BackgroundColour);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    }
}

// Vertices that cannot be read or converted are skipped, and the line runs on from the last good
// one to the next. The last line leads back to the first vertex and closes the outline; if that
// vertex cannot be read, nothing is drawn.
void CWorldMapCtrl::DrawSheetline(QPainter* painter, const Sheetline* sheetline)
{
    const std::size_t count = sheetline->GetVertexCount();
    double firstLat = 0.0;
    double firstLon = 0.0;
    if (count == 0 || !sheetline->GetVertex(0, &firstLat, &firstLon))
        return;
    // Forgets the end of the outline drawn before. Otherwise a failed GeoMoveTo would let the
    // first line start there and join the two.
    m_hasPenPoint = false;
    GeoMoveTo(painter, firstLat, firstLon);
    for (std::size_t i = 1; i < count; ++i) {
        double lat = 0.0;
        double lon = 0.0;
        if (sheetline->GetVertex(i, &lat, &lon))
            GeoLineTo(painter, lat, lon);
    }
    GeoLineTo(painter, firstLat, firstLon);
}

bool CWorldMapCtrl::GeoMoveTo(QPainter*, double latitude, double longitude)
{
    Point pixel;
    if (!m_server.GeoToPixelPt(longitude, latitude, &pixel, true))
        return false;
    m_penPoint = ToQPoint(pixel);
    m_hasPenPoint = true;
    return true;
}

bool CWorldMapCtrl::GeoLineTo(QPainter* painter, double latitude, double longitude)
{
    Point pixel;
    if (!m_server.GeoToPixelPt(longitude, latitude, &pixel, true))
        return false;
    const QPoint to = ToQPoint(pixel);
    // After a first vertex that could not be converted the line starts here.
    if (m_hasPenPoint && painter != nullptr)
        painter->drawLine(m_penPoint, to);
    m_penPoint = to;
    m_hasPenPoint = true;
    return true;
}

void CWorldMapCtrl::NotifyParent(Sheetline* picked, int code)
{
    if (code == PickCode)
        emit SheetlinePicked(m_selected, picked);
}

void CWorldMapCtrl::UpdateCursor()
{
    if (m_tracking && m_mode == PanMode)
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

// Keeps the mode to return to and, for a pick, collects the outlines under the press in list
// order. EndTrack chooses from these, so the place of the press counts, not that of the release.
void CWorldMapCtrl::BeginTrack(const QPoint& point, int mode)
{
    m_previousMode = m_mode;
    m_mode = mode;
    m_tracking = true;
    m_mousePoint = point;
    m_hits.clear();
    m_dragged = false;
    UpdateCursor();
    if (mode == PickMode) {
        const Point at = FromQPoint(point);
        for (Sheetline* sheetline : m_sheetlines) {
            if (sheetline->HitTest(&m_server, at, PickTolerance))
                m_hits.push_back(sheetline);
        }
    }
}

void CWorldMapCtrl::TrackTo(const QPoint& point)
{
    if (m_mode == PickMode) {
        // Reaching DragDistance on one axis is enough. Moving back does not revive the pick, since
        // m_dragged stays set until the next BeginTrack.
        if (std::abs(point.x() - m_mousePoint.x()) >= DragDistance ||
            std::abs(point.y() - m_mousePoint.y()) >= DragDistance) {
            m_hits.clear();
            m_dragged = true;
        }
        return;
    }
    if (point == m_mousePoint)
        return;
    // The map follows the mouse: a move from x = 100 to 110 scrolls by -10. The reference point
    // advances only when the scroll succeeded, so a refused distance is still part of the next
    // move.
    if (ScrollBy(m_mousePoint.x() - point.x(), m_mousePoint.y() - point.y()))
        m_mousePoint = point;
}

void CWorldMapCtrl::EndTrack()
{
    if (!m_tracking)
        return;
    // A drag proposes nothing, not even to clear the selection.
    if (m_mode == PickMode && !m_dragged) {
        // Repeated clicks step through overlapping outlines: with hits A, B and C and B selected,
        // the pick is C; with C or none of them selected, it is A. Without hits the pick stays
        // null and proposes to clear the selection. A pick equal to the selection is not reported.
        Sheetline* pick = nullptr;
        if (!m_hits.empty()) {
            const auto selected = std::find(m_hits.begin(), m_hits.end(), m_selected);
            if (selected == m_hits.end() || selected + 1 == m_hits.end())
                pick = m_hits.front();
            else
                pick = *(selected + 1);
        }
        // The selection may change in the parent's answer: the action ends first.
        CancelTrack();
        if (pick != m_selected)
            NotifyParent(pick, PickCode);
        return;
    }
    CancelTrack();
}

// Ends the action without a proposal and restores the mode from before it. It does nothing when no
// action runs, so the hide and focus handlers call it without asking first.
void CWorldMapCtrl::CancelTrack()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    m_hits.clear();
    m_mode = m_previousMode;
    UpdateCursor();
    Invalidate();
}

void CWorldMapCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(&painter);
}

void CWorldMapCtrl::hideEvent(QHideEvent* event)
{
    CancelTrack();
    QWidget::hideEvent(event);
}

void CWorldMapCtrl::resizeEvent(QResizeEvent* event)
{
    // The zoom around the mouse takes its centre from this rectangle, so it must match the
    // widget's size.
    m_server.SetClientRect(Rect{0, 0, width(), height()});
    QWidget::resizeEvent(event);
}

void CWorldMapCtrl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus frame is drawn according to hasFocus(), so gaining the focus needs a repaint just
    // as losing it does.
    Invalidate();
}

void CWorldMapCtrl::focusOutEvent(QFocusEvent* event)
{
    // Another window or a popup took the input: the action ends without a pick.
    CancelTrack();
    QWidget::focusOutEvent(event);
    Invalidate();
}

void CWorldMapCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // A press during another button's action starts nothing, and that action goes on.
        if (!m_tracking)
            BeginTrack(point, PickMode);
        break;
    case Qt::MiddleButton:
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (!m_tracking && m_mode != PanMode)
            BeginTrack(point, PanMode);
        break;
    case Qt::RightButton:
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(event);
        break;
    default:
        QWidget::mousePressEvent(event);
        break;
    }
}

void CWorldMapCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton:
        // Only the button that began the action ends it: the left one a pick, the middle one a
        // pan.
        if (m_tracking && m_mode == PickMode)
            EndTrack();
        break;
    case Qt::MiddleButton:
        if (m_tracking && m_mode == PanMode && m_mode != m_previousMode)
            EndTrack();
        break;
    default:
        QWidget::mouseReleaseEvent(event);
        break;
    }
}

void CWorldMapCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_tracking)
        TrackTo(event->position().toPoint());
}

void CWorldMapCtrl::wheelEvent(QWheelEvent* event)
{
    // Accepted before the tests below, so a parent does not scroll on a wheel event that is
    // ignored here.
    event->accept();
    // No zooming while the middle button is held, as the map may be in the middle of a pan.
    if (event->buttons() & Qt::MiddleButton)
        return;
    // One notch up is 120 and gives -1. The division drops the remainder, so a delta of 60 gives 0
    // and leaves the zoom alone.
    const int n = event->angleDelta().y() / -120;
    const QPoint point = event->position().toPoint();
    const bool inside = rect().contains(point);
    // With the pointer outside the widget the zoom keeps to the centre.
    if (ZoomBySteps(n, inside ? &point : nullptr))
        Invalidate();
}

void CWorldMapCtrl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    // 80 % of the width or height, rounded.
    const int across = (width() * 8 + 5) / 10;
    const int down = (height() * 8 + 5) / 10;
    // Ctrl takes the large step, even together with Shift. Shift alone scrolls nothing, yet the
    // key still counts as handled.
    const auto scroll = [&](int step, int ctrlStep, bool horizontal) {
        if (ctrl)
            horizontal ? ScrollBy(ctrlStep, 0) : ScrollBy(0, ctrlStep);
        else if (!shift)
            horizontal ? ScrollBy(step, 0) : ScrollBy(0, step);
    };
    switch (event->key()) {
    case Qt::Key_Left: scroll(-KeyScrollStep, -across, true); break;
    case Qt::Key_Right: scroll(KeyScrollStep, across, true); break;
    case Qt::Key_Up: scroll(-KeyScrollStep, -down, false); break;
    case Qt::Key_Down: scroll(KeyScrollStep, down, false); break;
    case Qt::Key_PageUp:
        if (!ctrl && !shift)
            ScrollBy(0, -down);
        break;
    case Qt::Key_PageDown:
        if (!ctrl && !shift)
            ScrollBy(0, down);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ZoomBySteps(-1, nullptr);
        Invalidate();
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        ZoomBySteps(1, nullptr);
        Invalidate();
        break;
    // Returns before accept(), leaving it to the base class what becomes of other keys.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}
