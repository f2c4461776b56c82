/*
 * Keeps the item list, the selection, the marker and the info box of a map view and paints them in
 * two layers. A full paint draws map, sheet outlines and items into a kept map picture, copies it
 * to the back buffer and draws the overlays there; when only overlays changed, the kept map is
 * reused. InvalidateOverlays asks for that cheaper paint, update() for a full one. The list runs
 * from bottom to top and the view deletes the items left in it. Commands on the selection are
 * passed to the host, which carries them out.
 */
#include "mapview/widget/MapView.h"
#include "mapview/widget/MapFootprint.h"
#include "mapview/widget/MapInput.h"
#include "mapview/widget/MapNotices.h"
#include "mapview/widget/MapTip.h"
#include "mapview/widget/MapViewPen.h"
#include "mapview/widget/tools/MapTool.h"
#include "mapview/widget/tools/MapToolSet.h"

#include "mapview/core/IMapServer.h"
#include "mapview/core/MapStencil.h"
#include "mapview/core/Sheetline.h"
#include "mapview/draw/MapItem.h"
#include "mapview/core/MapServerDecorators.h"
#include "mapview/draw/ScaleBar.h"
#include "platform/qt/QtBridge.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

// Marks a coordinate that was not given; SetInfoBox does not go to a position that holds it.
constexpr double kUnset = 1e25;
// Has the top byte set, which is zero in an RGB COLORREF, so it cannot collide with a real colour;
// DrawMarker then takes its default.
constexpr COLORREF kNoColour = 0xFF000000;

// Combines the overlay with the picture by AND and refills it with white.
void CombineOverlay(QPainter* painter, QPainter* overlay, QImage* overlayImage)
{
    // AND keeps what lies below visible through a light halo and never
    // covers darker lines; the overlay is white again for the next user.
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter->drawImage(painter->viewport().topLeft(), *overlayImage);
    painter->restore();
    overlay->fillRect(overlayImage->rect(), Qt::white);
}

// The position marker at the client point: a cross in two circles, or
// (look 1) a cross-hair over the whole view, in the colour over white.
void DrawMarker(QPainter* painter, const Point& p, std::int32_t look, COLORREF colour, const QSize& size)
{
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QPen white = MapViewSolidPen(0xFFFFFF, 4);
    const QPen pen = MapViewSolidPen(colour == kNoColour ? 0x0000FF : colour, 2);
    if (look == 1) {
        // Both white lines come before both coloured ones: drawn line by line, the white of the
        // second would cut a gap into the colour of the first where they cross.
        for (const QPen& passPen : {white, pen}) {
            painter->setPen(passPen);
            painter->drawLine(QPoint(0, p.y), QPoint(size.width(), p.y));
            painter->drawLine(QPoint(p.x, 0), QPoint(p.x, size.height()));
        }
    } else {
        painter->setPen(pen);
        painter->drawEllipse(ToQPoint(p), 10, 10);
        painter->drawEllipse(ToQPoint(p), 15, 15);
        painter->drawLine(QPoint(p.x - 20, p.y), QPoint(p.x + 20, p.y));
        painter->drawLine(QPoint(p.x, p.y - 20), QPoint(p.x, p.y + 20));
    }
    painter->restore();
}

// A sheet outline as a closed line (thick for the highlighted one); a vertex
// that does not convert lies at the view's origin.
void DrawSheetline(QPainter* painter, const Sheetline& outline, const IMapServer& server, bool thick)
{
    const std::size_t count = outline.GetVertexCount();
    if (count == 0)
        return;
    QPolygon polygon;
    for (std::size_t i = 0; i < count; ++i) {
        double latitude = 0.0;
        double longitude = 0.0;
        Point p{0, 0};
        // Set back to the origin so that the result does not depend on what a failed conversion
        // left in the point.
        if (!outline.GetVertex(i, &latitude, &longitude) || !server.GeoToPixelPt(longitude, latitude, &p, true))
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

// The host of a view without one of its own: each hook does nothing.
IMapViewHost& NoHost()
{
    // One object shared by the views without a host. It lets m_host be called everywhere without a
    // null test.
    static IMapViewHost none;
    return none;
}

} // namespace

std::unique_ptr<RoutingContext> IMapViewHost::CreateRoutingContext()
{
    return nullptr;
}

// By default the map server draws the map; a host may override this. The result matters to
// DrawMapLayers, which drops the request for a later repaint when it is false.
bool IMapViewHost::DrawMap(QPainter* painter, IMapServer& server, bool* incomplete)
{
    return server.Draw(painter, incomplete);
}

CMapView::CMapView(QWidget* parent, std::span<const MapToolRow> tools)
    : QWidget(parent), m_host(&NoHost()), m_tools(std::make_unique<CMapToolSet>(*this, tools))
{
    // The server pointer starts at the view's own default and SetMapServer ignores null, so the
    // code below uses it untested.
    m_server = &m_defaultServer;
    m_incompleteTimer.setSingleShot(true);
    m_incompleteTimer.setInterval(kIncompleteRepaintMs);
    // An incomplete paint starts this timer, which asks for a full paint; if that one is
    // incomplete too, it starts the timer again. Starting it while it runs only begins the
    // interval anew.
    connect(&m_incompleteTimer, &QTimer::timeout, this, [this]() { update(); });
    // Items draw nothing of a list under projection: one repaint when it is
    // there. Told on the worker's thread; the event goes with the view.
    m_projectionNotice = std::make_shared<ProjectionArrivalNotice>([this]() {
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // Runs in the view's thread thanks to the queued call, so the counter needs no
                // lock and update() is allowed.
                ++m_projectionArrivals;
                update();
            },
            Qt::QueuedConnection);
    });
    m_input = std::make_unique<CMapInput>(*this, *m_tools);
    installEventFilter(m_input.get());
    m_mapTip = std::make_unique<CMapTip>(*this);
    // Qt does not clear the background before a paint, so paintEvent has to cover the whole region
    // it is given; it does so with finished pictures, which avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a button held as well.
    setMouseTracking(true);
    UpdateCursor();
}

CMapView::~CMapView()
{
    // What the view does on its way out is no news to the host.
    m_host = &NoHost();
    // The items share this notice and it calls back into the view, so it is cut off before the
    // view's parts go.
    m_projectionNotice->Detach();
    DeleteAllItems();
    m_stencil.reset();
    ClearSheetlines();
}

// --- Item list ---------------------------------------------------------------

void CMapView::DeleteAllItems()
{
    // A running action holds items (and points of their objects).
    CancelToolAction();
    // Emptied before the items are deleted, since it holds plain pointers to them.
    m_selection.clear();
    std::vector<CMapItem*> items;
    // The list is emptied before the first delete, so whatever looks at m_items meanwhile finds no
    // half-deleted list.
    items.swap(m_items);
    for (CMapItem* item : items) {
        m_tools->Forget(item);
        delete item;
    }
    m_markerKind = 0;
    m_infoBox.Clear();
}

bool CMapView::InsertItem(CMapItem* item, CMapItem* before)
{
    // Null and an item already in the list are refused; a second entry would be drawn twice and
    // deleted twice.
    if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        return false;
    // The place in the list is the place in the stack: X inserted before B in A, B, C gives A, X,
    // B, C and is drawn below B. With a null or unknown "before" it goes to the end, on top. No
    // repaint is asked for here.
    auto where = before ? std::find(m_items.begin(), m_items.end(), before) : m_items.end();
    m_items.insert(where, item);
    item->SetProjectionNotice(m_projectionNotice);
    return true;
}

bool CMapView::RemoveItem(CMapItem* item, bool del)
{
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return false;
    // An action that works on the item (a drag or an insertion in it, a link
    // from or to it, holding a point of its object) cannot go on without it:
    // it is cancelled first. A pending click only forgets the item.
    if (m_tools->IsActionRunning() && m_tools->Current().WorksOn(item))
        CancelToolAction();
    // Looked up again because cancelling the action may have changed the list and made the first
    // iterator invalid.
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    item->SetProjectionNotice(nullptr);
    // No tool may go on with an item that may be deleted now.
    m_tools->Forget(item);
    m_selection.erase(item);
    // Without del the item leaves the view alive and the caller is responsible for it from then
    // on.
    if (del)
        delete item;
    return true;
}

// --- Selection -------------------------------------------------------------

void CMapView::ClearSelection()
{
    for (CMapItem* item : m_selection)
        item->SetSelected(false);
    m_selection.clear();
}

void CMapView::ToggleSelection(const std::vector<CMapItem*>& items)
{
    // The items are toggled quietly and the host hears of one at most: the last in the list that
    // ended up selected. With A selected and B and C not, toggling A, B, C leaves B and C selected
    // and reports only C.
    for (CMapItem* item : items)
        ToggleItemSelection(item, true);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (*it != nullptr && (*it)->IsSelected()) {
            m_host->OnItemSelected(*it);
            break;
        }
    }
}

bool CMapView::ToggleItemSelection(CMapItem* item, bool quiet)
{
    if (!item)
        return false;
    // The item's own flag and the set m_selection change together. The result is the former state:
    // true means that the item was selected and no longer is. The host is told of selecting only,
    // not of deselecting.
    if (item->IsSelected()) {
        item->SetSelected(false);
        m_selection.erase(item);
        return true;
    }
    item->SetSelected(true);
    m_selection.insert(item);
    if (!quiet)
        m_host->OnItemSelected(item);
    return false;
}

std::vector<CMapItem*> CMapView::ItemsAt(const Point& point) const
{
    std::vector<CMapItem*> markers;
    std::vector<CMapItem*> lines;
    // Walked from the end, as later items lie on top. Hits on markers go before hits on lines
    // whatever their place: with M1, L1, M2, L2 from bottom to top, all hit, the result is M2, M1,
    // L2, L1. That selected items are drawn above the others plays no part here.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->HitTestMarker(m_server, point))
            markers.push_back(*it);
        else if ((*it)->HitTest(m_server, point))
            lines.push_back(*it);
    }
    markers.insert(markers.end(), lines.begin(), lines.end());
    return markers;
}

bool CMapView::SelectItemAt(const Point& point)
{
    const std::vector<CMapItem*> hits = ItemsAt(point);
    // A miss leaves the selection as it is.
    if (hits.empty())
        return false;
    if (!m_selection.empty())
        ClearSelection();
    // After the clearing no flag is set, so the toggle selects the item even if it was selected
    // before.
    ToggleItemSelection(hits.front());
    update();
    return true;
}

CMapItem* CMapView::ChooseNextItem(const std::vector<CMapItem*>& items)
{
    if (items.empty())
        return nullptr;
    std::size_t selected = 0;
    std::size_t lastSelected = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->IsSelected()) {
            ++selected;
            lastSelected = i;
        }
    }
    // For A, B, C: none or all selected gives A; only B selected gives C, the one after the last
    // selected. With A and C selected there is nothing after C, so the search below starts over
    // and finds B.
    if (selected == 0 || selected == items.size())
        return items.front();
    if (lastSelected + 1 < items.size())
        return items[lastSelected + 1];
    for (CMapItem* item : items) {
        if (!item->IsSelected())
            return item;
    }
    return items.front();
}

bool CMapView::SelectNextItem()
{
    // Chosen before the selection is cleared, because the choice reads the selected flags.
    CMapItem* next = ChooseNextItem(m_items);
    if (!next)
        return false;
    ClearSelection();
    ToggleItemSelection(next);
    return true;
}

bool CMapView::SelectPreviousItem()
{
    // The same choice on the reversed list steps backwards: with B selected in A, B, C it gives A.
    const std::vector<CMapItem*> reversed(m_items.rbegin(), m_items.rend());
    CMapItem* previous = ChooseNextItem(reversed);
    if (!previous)
        return false;
    ClearSelection();
    ToggleItemSelection(previous);
    return true;
}

// --- Sheet outlines ------------------------------------------------------------

void CMapView::ShowSheetlines(bool show)
{
    if (show == m_sheetlinesShown)
        return;
    m_sheetlinesShown = show;
    // The highlight points at one of the outlines and does not outlast a switch in either
    // direction.
    m_highlightedSheet = nullptr;
    update();
}

bool CMapView::AreSheetlinesShown() const
{
    // The host can hold the outlines back without changing the setting, so they return once it
    // allows them again.
    return m_sheetlinesShown && m_host->AllowsSheetlines();
}


// --- Handing the selection over ------------------------------------------------

std::vector<CMapItem*> CMapView::GetSelectedTopmostFirst() const
{
    std::vector<CMapItem*> list;
    // Goes through the item list and not the selection set, because the list has the stacking
    // order.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsSelected())
            list.push_back(*it);
    }
    return list;
}

void CMapView::DeleteSelectedItems(bool cut)
{
    // Refused while a tool action or a drawing runs, as in the three functions below: the host may
    // remove or change items that the action still works on.
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    // The view itself deletes nothing here. The host gets a list built for this call, which is
    // empty when nothing is selected.
    m_host->OnDeleteItems(GetSelectedTopmostFirst(), cut);
}

void CMapView::OpenSelectedItemLink()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    m_host->OnOpenItemLink(GetSelectedTopmostFirst());
}

void CMapView::ShowSelectedItemProperties()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    m_host->OnItemProperties(GetSelectedTopmostFirst());
}

void CMapView::CopySelectedItems()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    m_host->OnCopyItems(GetSelectedTopmostFirst());
}

void CMapView::SetHost(IMapViewHost* host)
{
    m_host = host != nullptr ? host : &NoHost();
    update();
}

// --- Servers and settings ------------------------------------------------------

void CMapView::SetMapServer(IMapServer* server)
{
    if (!server)
        return;
    // Done before the test for the same server, so the snapping server is set to it even when the
    // view's own pointer does not change.
    if (m_snappingServer)
        m_snappingServer->SetServer(server);
    if (server == m_server)
        return;
    // Servers otherwise learn the view's size only in resizeEvent, so a new one takes the
    // rectangle over before its first paint.
    server->SetClientRect(m_server->GetClientRect());
    m_server = server;
    update();
}

void CMapView::AttachSnappingServer(SnappingMapServer* server)
{
    m_snappingServer = server;
    // Brings it in step at once; later changes reach it through SetMapServer. Null detaches it.
    if (server)
        server->SetServer(m_server);
}

void CMapView::SetScaleBar(CScaleBar* scaleBar)
{
    if (scaleBar == m_scaleBar)
        return;
    m_scaleBar = scaleBar;
    update();
}

bool CMapView::MarkerPoint(Point* point) const
{
    // The point is tested only after a successful conversion. On false it may still have been
    // written, so callers use it only on true.
    return m_server->GeoToPixelPt(m_markerPos.longitude, m_markerPos.latitude, point, false) &&
           m_server->GetClientRect().Contains(*point);
}

bool CMapView::SetMarker(double longitude, double latitude, std::uint8_t kind, bool bringIntoView)
{
    m_markerPos = GeoPos{longitude, latitude};
    m_markerKind = kind;
    // The map is moved to the position only if ShowPosition reports false. The marker stays set
    // whatever the outcome.
    if (bringIntoView) {
        if (ShowPosition(longitude, latitude, false))
            return true;
        if (!m_server->MoveTo(longitude, latitude))
            return false;
        return ScrollBy(0, 0);
    }
    // Here the map stays where it is and the result only tells whether the position lies in the
    // client rectangle.
    Point p;
    return MarkerPoint(&p);
}

void CMapView::GetMarker(double* longitude, double* latitude, std::uint8_t* kind, bool* visible) const
{
    if (longitude)
        *longitude = m_markerPos.longitude;
    if (latitude)
        *latitude = m_markerPos.latitude;
    if (kind)
        *kind = m_markerKind;
    // Judged by the position alone: a marker of kind 0, which is not drawn, can count as visible.
    if (visible) {
        Point p;
        *visible = MarkerPoint(&p);
    }
}

std::uint8_t CMapView::SetMarkerKind(std::uint8_t kind)
{
    // Returns the former value so that the caller can put it back. Like the two setters below it
    // asks for no repaint; InvalidateOverlays afterwards also covers the old marker, whose area
    // the last paint recorded.
    return std::exchange(m_markerKind, kind);
}

COLORREF CMapView::SetMarkerColor(COLORREF colour)
{
    return std::exchange(m_markerColour, colour);
}

std::int32_t CMapView::SetMarkerLook(std::int32_t look)
{
    return std::exchange(m_markerLook, look);
}

bool CMapView::SetInfoBox(const MapInfoBox& info, int kind)
{
    const bool changed = m_infoBox.Set(info, kind);
    bool result = false;
    // Kind 1 succeeds without moving anything. Kinds 2 and 3 depend on ShowPosition and fail when
    // either coordinate is unset; other kinds give false.
    if (kind == 1)
        result = true;
    else if ((kind == 2 || kind == 3) && info.longitude != kUnset && info.latitude != kUnset)
        result = ShowPosition(info.longitude, info.latitude, kind == 3);
    // Comes after ShowPosition, so that the footprint is reckoned with the map where it now lies.
    if (changed)
        InvalidateOverlays();
    return result;
}

// --- Widget events -----------------------------------------------------------------


void CMapView::ReservePictures()
{
    if (screen() != nullptr)
        m_pictures.Reserve(screen()->size());
}

void CMapView::paintEvent(QPaintEvent* event)
{
    // A page being printed has the server's client rectangle.
    if (m_paintingSuspended)
        return;
    // Taken and emptied in one step: what is asked for during this paint counts for the next one.
    const QRegion asked = std::exchange(m_overlayDirty, QRegion());
    const QRegion region = event->region();
    // Up to the screen's size the pictures' memory is made ready ahead for a
    // larger window.
    if (!m_pictures.Prepare(size(), screen() != nullptr ? screen()->size() : QSize())) {
        // No memory for the kept pictures: one paint through a transient buffer.
        QImage buffer(size(), QImage::Format_RGB32);
        QPainter screen(this);
        // If even this buffer cannot be had, the notice goes straight to the widget.
        if (buffer.isNull()) {
            DrawOutOfMemoryNotice(&screen, m_server->GetClientRect());
            return;
        }
        buffer.fill(Qt::white);
        {
            QPainter painter(&buffer);
            OnDraw(&painter);
        }
        screen.drawImage(0, 0, buffer);
        return;
    }
    // Only the overlays changed when everything to repaint was asked for by
    // InvalidateOverlays and that was not the whole view: any other change
    // (update()) asks for the whole view.
    const bool overlaysOnly = m_pictures.IsMapValid() && !asked.isEmpty() &&
                              !QRegion(rect()).subtracted(asked).isEmpty() && region.subtracted(asked).isEmpty();
    bool incomplete = false;
    // Say the view is 800 × 600 and InvalidateOverlays asked for a 47 × 47 box. If the event's
    // region is that box, the overlay path runs. If the event covers more, say after an update(),
    // something is left outside the box and the map is drawn anew.
    if (overlaysOnly) {
        ++m_overlayPaints;
        QPainter painter(&m_pictures.BackBuffer());
        // Replaces the pixels instead of blending, which wipes the old overlays off the back
        // buffer.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            painter.drawImage(r.topLeft(), m_pictures.MapPicture(), r);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Outside the region the old overlays are still in the buffer; drawing over them again
        // would darken their smoothed edges.
        painter.setClipRegion(region);
        QPainter overlay(&m_pictures.Overlay());
        DrawOverlayLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
    } else {
        ++m_fullPaints;
        m_pictures.MapPicture().fill(Qt::white);
        // Invalid until the layers are done: should drawing be left by an exception, the next
        // paint does not take a half-drawn map for a finished one.
        m_pictures.SetMapValid(false);
        {
            // The block ends both painters before the picture is copied and before the overlay
            // gets its next painter, as Qt allows one at a time on an image.
            QPainter painter(&m_pictures.MapPicture());
            QPainter overlay(&m_pictures.Overlay());
            DrawMapLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
        }
        m_pictures.SetMapValid(true);
        // Copies the pixels into the back buffer's own memory; assigning the QImage would share
        // the data and cost an allocation at the next change. Both pictures must therefore have
        // the same size and format.
        std::memcpy(m_pictures.BackBuffer().bits(), m_pictures.MapPicture().constBits(), static_cast<std::size_t>(m_pictures.MapPicture().sizeInBytes()));
        QPainter painter(&m_pictures.BackBuffer());
        QPainter overlay(&m_pictures.Overlay());
        DrawOverlayLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
    }
    QPainter screen(this);
    for (const QRect& r : region)
        screen.drawImage(r.topLeft(), m_pictures.BackBuffer(), r);
    // Remembers what the overlays cover now, so the next change can wipe it. When that cannot be
    // told, the whole view counts, and the next InvalidateOverlays leads to a full paint.
    if (!OverlayFootprint(&m_paintedOverlays))
        m_paintedOverlays = QRegion(rect());
    if (incomplete)
        m_incompleteTimer.start();
    // Routed legs of a drag finish on their worker; the paint after that
    // (the unfinished picture asks for one) shows their state in the cursor.
    if (m_tools->Current().EditsPickedItems())
        UpdateCursor();
}

void CMapView::InvalidateOverlays()
{
    QRegion now;
    if (!OverlayFootprint(&now)) {
        update();
        return;
    }
    // Old and new area together: for a marker moved from x = 100 to x = 300, columns 77 to 123 are
    // wiped and 277 to 323 drawn.
    const QRegion dirty = (now | m_paintedOverlays) & QRegion(rect());
    if (dirty.isEmpty())
        return;
    // Gathered over several calls until the next paint, just as Qt joins the update regions;
    // paintEvent compares the two.
    m_overlayDirty |= dirty;
    update(dirty);
}

bool CMapView::OverlayFootprint(QRegion* region) const
{
    // Must cover what the info box, the marker, the tool feedback and the stencil paint. The scale
    // bar, the host's overlay and the focus frame are not in it, so a change of those needs
    // update(). On false the caller's region is left untouched.
    QRegion r;
    const QRect whole = rect();
    m_infoBox.AddFootprint(&r, *m_server);
    Point p;
    if (m_markerKind != 0 && MarkerPoint(&p)) {
        if (m_markerLook == 1) {
            // The white line is 4 wide and reaches 2 pixels to either side; 3 on each side plus
            // the middle makes 7.
            r |= QRect(whole.left(), p.y - 3, whole.width(), 7);
            r |= QRect(p.x - 3, whole.top(), 7, whole.height());
        } else {
            // The arms reach 20 pixels and the pen is 2 wide; 23 on each side plus the middle
            // makes 47.
            r |= QRect(p.x - 23, p.y - 23, 47, 47);
        }
    }
    if (m_tools->IsActionRunning() && !m_tools->Current().AddFeedbackFootprint(*this, &r))
        return false;
    if (m_stencil && m_drawingRunning) {
        std::vector<Point> path;
        int margin = 0;
        if (!m_stencil->GetLivePath(m_server, &path, &margin))
            return false;
        AddPathFootprint(&r, path, margin);
    }
    *region = r & QRegion(whole);
    return true;
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_clientRect = Rect{0, 0, width(), height()};
    m_server->SetClientRect(m_clientRect);
    // The kept map has the old size, so the next paint must draw it anew even if only overlays
    // were asked for.
    m_pictures.SetMapValid(false);
}

// --- Painting ------------------------------------------------------------------------

void CMapView::OnDraw(QPainter* painter)
{
    // The shared white overlay for the halos, combined with AND.
    const QRect clip = painter->viewport();
    QImage overlayImage(clip.size(), QImage::Format_RGB32);
    // Declared after the image, so the painter is destroyed before the image it draws on.
    std::optional<QPainter> overlay;
    if (!overlayImage.isNull()) {
        overlayImage.fill(Qt::white);
        overlay.emplace(&overlayImage);
    }
    // Without memory for the overlay the items and the stencil are drawn without halos.
    QPainter* overlayPainter = overlay ? &*overlay : nullptr;
    QImage* overlayTarget = overlay ? &overlayImage : nullptr;
    bool incomplete = false;
    DrawMapLayers(painter, overlayPainter, overlayTarget, &incomplete);
    DrawOverlayLayers(painter, overlayPainter, overlayTarget, &incomplete);
    if (incomplete)
        m_incompleteTimer.start();
}

void CMapView::DrawMapLayers(QPainter* painter, QPainter* overlay, QImage* overlayImage, bool* incomplete)
{
    try {
        // A map that failed to draw does not ask for another try by the timer. The items further
        // down can still set the flag.
        if (!m_host->DrawMap(painter, *m_server, incomplete))
            *incomplete = false;
    } catch (const std::bad_alloc&) {
        *incomplete = false;
        // Only the map is given up: decorations, outlines and items are still drawn, over the
        // notice.
        DrawOutOfMemoryNotice(painter, m_server->GetClientRect());
    }
    m_host->DrawDecorations(painter);
    if (AreSheetlinesShown()) {
        // Thick while picking a sheet, and while panning in the middle of it.
        const bool highlights = m_tools->Current().HighlightsSheets();
        for (const auto& outline : m_sheetlines)
            DrawSheetline(painter, *outline, *m_server, highlights && outline.get() == m_highlightedSheet);
    }
    // Keeps the edges of the halos in line with those of the items they surround.
    if (overlay)
        overlay->setRenderHint(QPainter::Antialiasing, painter->testRenderHint(QPainter::Antialiasing));
    DrawItems(painter, overlay, overlayImage, m_server, incomplete);
}

void CMapView::DrawOverlayLayers(QPainter* painter, QPainter* overlay, QImage* overlayImage, bool* incomplete)
{
    // The order from here on is the stacking order, from the stencil at the bottom to the focus
    // frame on top.
    if (m_stencil && m_drawingRunning) {
        // The overlay is combined only if something was drawn on it, which saves a pass over the
        // whole picture.
        if (overlay && overlayImage && m_stencil->DrawOverlay(overlay, m_server, incomplete))
            CombineOverlay(painter, overlay, overlayImage);
        m_stencil->Draw(painter, m_server, incomplete);
    }
    if (m_scaleBar)
        m_scaleBar->Draw(painter, m_server);
    Point marker;
    if (m_markerKind != 0 && MarkerPoint(&marker))
        DrawMarker(painter, marker, m_markerLook, m_markerColour, size());
    if (m_tools->IsActionRunning())
        m_tools->Current().DrawFeedback(*this, painter);
    m_host->DrawOverlay(painter);
    m_infoBox.Draw(painter, *m_server);
    if (IsFocusRectShown() && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = ToQRect(m_server->GetClientRect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    }
}

void CMapView::DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                         bool* incomplete)
{
    // The painters saved here are restored under the same test at the end. Overlay, its image and
    // incomplete may be null: printing passes none of them.
    if (m_labelFont) {
        painter->save();
        painter->setBackgroundMode(Qt::TransparentMode);
        painter->setFont(*m_labelFont);
        // The halos are drawn around the same label texts.
        if (overlay != nullptr) {
            overlay->save();
            overlay->setFont(*m_labelFont);
        }
    }
    MapSymbolServer* symbols = m_host->GetSymbolServer();
    // Starts empty for each paint and goes through all items, so that a later one can see the
    // entries of those before it.
    LabelRectList labels;
    const std::uint64_t start = Ticks();
    // Zero means no limit: for printing, where the page has to be complete, and for a setting of
    // zero or less.
    const std::uint64_t limit =
        IsPrinting(painter) || GetItemDrawTimeLimit() <= 0 ? 0 : static_cast<std::uint64_t>(GetItemDrawTimeLimit());
    bool stopped = false;
    // Copy the list: an item must not be drawn twice nor skipped when a hook
    // changes the list during the paint.
    const std::vector<CMapItem*> items = m_items;
    // The first pass draws the items that are not selected, the second the selected ones, which so
    // lie on top; within a pass the list order holds.
    for (int pass = 0; pass < 2 && !stopped; ++pass) {
        for (CMapItem* item : items) {
            if (item->IsSelected() != (pass == 1))
                continue;
            // The halo goes into the picture before its own item, so it lightens nothing and the
            // item is drawn clear over it.
            if (overlay && overlayImage && item->DrawHalo(overlay, server, symbols, incomplete))
                CombineOverlay(painter, overlay, overlayImage);
            item->Draw(painter, server, symbols, incomplete, &labels);
            // Tested after an item is drawn, so at least one appears however short the limit. A
            // stop in the first pass also skips the second, and no selected item is drawn then.
            if (limit != 0 && Ticks() - start >= limit) {
                stopped = true;
                break;
            }
        }
    }
    m_itemsCut = stopped;
    if (stopped)
        DrawTooManyItemsNotice(painter, server->GetClientRect());
    if (m_labelFont) {
        if (overlay != nullptr)
            overlay->restore();
        painter->restore();
    }
}

