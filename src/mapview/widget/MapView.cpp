#include "mapview/widget/MapView.h"
#include "mapview/widget/MapFootprint.h"
#include "mapview/widget/MapInput.h"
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
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr double kUnset = 1e25;
constexpr COLORREF kNoColour = 0xFF000000;

// The notice of an exhausted memory over the client rectangle.
void DrawOutOfMemoryNotice(QPainter* painter, const Rect& clientRect)
{
    const QRect client = ToQRect(clientRect);
    painter->save();
    painter->fillRect(client, Qt::white);
    painter->setPen(Qt::black);
    painter->drawText(client, Qt::AlignCenter,
                      QStringLiteral("Not enough memory to show map.\nZoom in or choose another map."));
    painter->restore();
}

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

// The notice that the items ran out of their time, at the top of the view.
void DrawTooManyItems(QPainter* painter, const Rect& client)
{
    const QString text = QStringLiteral("Too many items to display, zoom in or reduce items!");
    const QFontMetrics metrics(painter->font());
    const int textHeight = metrics.height();
    const int textWidth = metrics.horizontalAdvance(text);
    const QRect box(QPoint(client.left + 10, client.top + 10), QPoint(client.right - 10 - 1, client.top + textHeight + 20 - 1));
    painter->save();
    painter->setBrush(Qt::white);
    QPen pen(ToQColor(0x0000FF));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->drawRect(box);
    painter->setPen(ToQColor(0x0000FF));
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter |
                      (textWidth + 20 <= box.width() ? Qt::AlignHCenter : Qt::AlignLeft);
    painter->drawText(box, flags, metrics.elidedText(text, Qt::ElideRight, box.width()));
    painter->restore();
}

} // namespace

CMapView::CMapView(QWidget* parent, std::span<const MapToolRow> tools)
    : QWidget(parent), m_tools(std::make_unique<CMapToolSet>(*this, tools))
{
    m_server = &m_defaultServer;
    m_incompleteTimer.setSingleShot(true);
    m_incompleteTimer.setInterval(kIncompleteRepaintMs);
    connect(&m_incompleteTimer, &QTimer::timeout, this, [this]() { update(); });
    // Items draw nothing of a list under projection: one repaint when it is
    // there. Told on the worker's thread; the event goes with the view.
    m_projectionNotice = std::make_shared<ProjectionArrivalNotice>([this]() {
        QMetaObject::invokeMethod(
            this,
            [this]() {
                ++m_projectionArrivals;
                update();
            },
            Qt::QueuedConnection);
    });
    m_input = std::make_unique<CMapInput>(*this, *m_tools);
    installEventFilter(m_input.get());
    m_mapTip = std::make_unique<CMapTip>(*this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    UpdateCursor();
}

CMapView::~CMapView()
{
    m_projectionNotice->Detach();
    CMapView::DeleteAllItems();
    m_stencil.reset();
    CMapView::ClearSheetlines();
}

// --- Item list ---------------------------------------------------------------

void CMapView::DeleteAllItems()
{
    // A running action holds items (and points of their objects).
    CancelToolAction();
    m_selection.clear();
    std::vector<CMapItem*> items;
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
    if (!item || std::find(m_items.begin(), m_items.end(), item) != m_items.end())
        return false;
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
    m_items.erase(std::find(m_items.begin(), m_items.end(), item));
    item->SetProjectionNotice(nullptr);
    // No tool may go on with an item that may be deleted now.
    m_tools->Forget(item);
    m_selection.erase(item);
    if (del)
        delete item;
    return true;
}

const std::vector<CMapItem*>& CMapView::GetItems() const
{
    return m_items;
}

const std::set<CMapItem*>& CMapView::GetSelection() const
{
    return m_selection;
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
    for (CMapItem* item : items)
        ToggleItemSelection(item);
}

bool CMapView::ToggleItemSelection(CMapItem* item)
{
    if (!item)
        return false;
    if (item->IsSelected()) {
        item->SetSelected(false);
        m_selection.erase(item);
        return true;
    }
    item->SetSelected(true);
    m_selection.insert(item);
    return false;
}

std::vector<CMapItem*> CMapView::ItemsAt(const Point& point) const
{
    std::vector<CMapItem*> markers;
    std::vector<CMapItem*> lines;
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
    if (hits.empty())
        return false;
    if (!m_selection.empty())
        ClearSelection();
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
    CMapItem* next = ChooseNextItem(m_items);
    if (!next)
        return false;
    ClearSelection();
    ToggleItemSelection(next);
    return true;
}

bool CMapView::SelectPreviousItem()
{
    const std::vector<CMapItem*> reversed(m_items.rbegin(), m_items.rend());
    CMapItem* previous = ChooseNextItem(reversed);
    if (!previous)
        return false;
    ClearSelection();
    ToggleItemSelection(previous);
    return true;
}

int CMapView::GetHitRadius() const
{
    return 5;
}

// --- Sheet outlines ------------------------------------------------------------

void CMapView::ShowSheetlines(bool show)
{
    if (show == m_sheetlinesShown)
        return;
    m_sheetlinesShown = show;
    m_highlightedSheet = nullptr;
    update();
}

bool CMapView::AreSheetlinesShown() const
{
    return m_sheetlinesShown;
}


// --- Handing the selection over ------------------------------------------------

std::vector<CMapItem*> CMapView::CollectSelectedTopmostFirst() const
{
    std::vector<CMapItem*> list;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if ((*it)->IsSelected())
            list.push_back(*it);
    }
    return list;
}

void CMapView::DeleteSelectedItems(bool cut)
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    OnDeleteItems(CollectSelectedTopmostFirst(), cut);
}

void CMapView::OpenSelectedItemLink()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    OnOpenItemLink(CollectSelectedTopmostFirst());
}

void CMapView::ShowSelectedItemProperties()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    OnItemProperties(CollectSelectedTopmostFirst());
}

void CMapView::CopySelectedItems()
{
    if (m_tools->IsActionRunning() || m_drawingRunning)
        return;
    OnCopyItems(CollectSelectedTopmostFirst());
}

void CMapView::OnOpenItemLink(const std::vector<CMapItem*>& /*items*/) {}
void CMapView::OnItemProperties(const std::vector<CMapItem*>& /*items*/) {}
void CMapView::OnDeleteItems(const std::vector<CMapItem*>& /*items*/, bool /*cut*/) {}
void CMapView::OnCopyItems(const std::vector<CMapItem*>& /*items*/) {}
void CMapView::DrawMapDecorations(QPainter* /*painter*/) {}

MapSymbolServer* CMapView::GetSymbolServer()
{
    return nullptr;
}

// --- Servers and settings ------------------------------------------------------

void CMapView::SetMapServer(IMapServer* server)
{
    if (!server)
        return;
    if (m_snappingServer)
        m_snappingServer->SetServer(server);
    if (server == m_server)
        return;
    server->SetClientRect(m_server->GetClientRect());
    m_server = server;
    update();
}

void CMapView::AttachSnappingServer(SnappingMapServer* server)
{
    m_snappingServer = server;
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

bool CMapView::GeoToClient(const GeoPos& position, Point* point, bool unbounded) const
{
    return m_server->GeoToPixelPt(position.longitude, position.latitude, point, unbounded);
}

bool CMapView::IsInsideClient(const Point& point) const
{
    return m_server->GetClientRect().Contains(point);
}

bool CMapView::SetMarker(double longitude, double latitude, std::uint8_t kind, bool bringIntoView)
{
    m_markerPos = GeoPos{longitude, latitude};
    m_markerKind = kind;
    if (bringIntoView) {
        if (ShowPosition(longitude, latitude, false))
            return true;
        if (!m_server->MoveTo(longitude, latitude))
            return false;
        return ScrollBy(0, 0);
    }
    Point p;
    return GeoToClient(m_markerPos, &p, false) && IsInsideClient(p);
}

void CMapView::GetMarker(double* longitude, double* latitude, std::uint8_t* kind, bool* visible) const
{
    if (longitude)
        *longitude = m_markerPos.longitude;
    if (latitude)
        *latitude = m_markerPos.latitude;
    if (kind)
        *kind = m_markerKind;
    if (visible) {
        Point p;
        *visible = GeoToClient(m_markerPos, &p, false) && IsInsideClient(p);
    }
}

std::uint8_t CMapView::SetMarkerKind(std::uint8_t kind)
{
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
    if (kind == 1)
        result = true;
    else if ((kind == 2 || kind == 3) && info.longitude != kUnset && info.latitude != kUnset)
        result = ShowPosition(info.longitude, info.latitude, kind == 3);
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
    const QRegion asked = std::exchange(m_overlayDirty, QRegion());
    const QRegion region = event->region();
    // Up to the screen's size the pictures' memory is made ready ahead for a
    // larger window.
    if (!m_pictures.Prepare(size(), screen() != nullptr ? screen()->size() : QSize())) {
        // No memory for the kept pictures: one paint through a transient buffer.
        QImage buffer(size(), QImage::Format_RGB32);
        QPainter screen(this);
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
    if (overlaysOnly) {
        ++m_overlayPaints;
        QPainter painter(&m_pictures.BackBuffer());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : region)
            painter.drawImage(r.topLeft(), m_pictures.MapPicture(), r);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRegion(region);
        QPainter overlay(&m_pictures.Overlay());
        DrawOverlayLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
    } else {
        ++m_fullPaints;
        m_pictures.MapPicture().fill(Qt::white);
        m_pictures.SetMapValid(false);
        {
            QPainter painter(&m_pictures.MapPicture());
            QPainter overlay(&m_pictures.Overlay());
            DrawMapLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
        }
        m_pictures.SetMapValid(true);
        std::memcpy(m_pictures.BackBuffer().bits(), m_pictures.MapPicture().constBits(), static_cast<std::size_t>(m_pictures.MapPicture().sizeInBytes()));
        QPainter painter(&m_pictures.BackBuffer());
        QPainter overlay(&m_pictures.Overlay());
        DrawOverlayLayers(&painter, &overlay, &m_pictures.Overlay(), &incomplete);
    }
    QPainter screen(this);
    for (const QRect& r : region)
        screen.drawImage(r.topLeft(), m_pictures.BackBuffer(), r);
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
    const QRegion dirty = (now | m_paintedOverlays) & QRegion(rect());
    if (dirty.isEmpty())
        return;
    m_overlayDirty |= dirty;
    update(dirty);
}

bool CMapView::OverlayFootprint(QRegion* region) const
{
    QRegion r;
    const QRect whole = rect();
    m_infoBox.AddFootprint(&r, *m_server);
    Point p;
    if (m_markerKind != 0 && GeoToClient(m_markerPos, &p, false) && IsInsideClient(p)) {
        if (m_markerLook == 1) {
            r |= QRect(whole.left(), p.y - 3, whole.width(), 7);
            r |= QRect(p.x - 3, whole.top(), 7, whole.height());
        } else {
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
    m_pictures.SetMapValid(false);
}

// --- Painting ------------------------------------------------------------------------

void CMapView::OnDraw(QPainter* painter)
{
    // The shared white overlay for the halos, combined with AND.
    const QRect clip = painter->viewport();
    QImage overlayImage(clip.size(), QImage::Format_RGB32);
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
        if (!DrawMap(painter, incomplete))
            *incomplete = false;
    } catch (const std::bad_alloc&) {
        *incomplete = false;
        DrawOutOfMemory(painter);
    }
    DrawMapDecorations(painter);
    if (AreSheetlinesShown())
        DrawSheetlines(painter);
    if (overlay)
        overlay->setRenderHint(QPainter::Antialiasing, painter->testRenderHint(QPainter::Antialiasing));
    DrawItems(painter, overlay, overlayImage, m_server, incomplete);
}

void CMapView::DrawOverlayLayers(QPainter* painter, QPainter* overlay, QImage* overlayImage, bool* incomplete)
{
    if (m_stencil && m_drawingRunning) {
        if (overlay && overlayImage && m_stencil->DrawOverlay(overlay, m_server, incomplete))
            CombineOverlay(painter, overlay, overlayImage);
        m_stencil->Draw(painter, m_server, incomplete);
    }
    if (m_scaleBar)
        m_scaleBar->Draw(painter, m_server);
    DrawMarker(painter, m_markerPos);
    DrawToolFeedback(painter);
    DrawInfoBox(painter);
    if (IsFocusRectShown() && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = ToQRect(m_server->GetClientRect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, this);
    }
}

bool CMapView::DrawMap(QPainter* painter, bool* incomplete)
{
    return m_server->Draw(painter, incomplete);
}

void CMapView::DrawOutOfMemory(QPainter* painter)
{
    DrawOutOfMemoryNotice(painter, m_server->GetClientRect());
}



void CMapView::DrawItems(QPainter* painter, QPainter* overlay, QImage* overlayImage, IMapServer* server,
                         bool* incomplete)
{
    MapSymbolServer* symbols = GetSymbolServer();
    LabelRectList labels;
    const std::uint64_t start = Ticks();
    const std::uint64_t limit =
        IsPrinting(painter) || GetItemDrawTimeLimit() <= 0 ? 0 : static_cast<std::uint64_t>(GetItemDrawTimeLimit());
    bool stopped = false;
    // Copy the list: an item must not be drawn twice nor skipped when a hook
    // changes the list during the paint.
    const std::vector<CMapItem*> items = m_items;
    for (int pass = 0; pass < 2 && !stopped; ++pass) {
        for (CMapItem* item : items) {
            if (item->IsSelected() != (pass == 1))
                continue;
            if (overlay && overlayImage && item->DrawHalo(overlay, server, symbols, incomplete))
                CombineOverlay(painter, overlay, overlayImage);
            item->Draw(painter, server, symbols, incomplete, &labels);
            if (limit != 0 && Ticks() - start >= limit) {
                stopped = true;
                break;
            }
        }
    }
    m_itemsCut = stopped;
    if (stopped)
        DrawTooManyItems(painter, server->GetClientRect());
}



bool CMapView::DrawGeoLine(QPainter* painter, const GeoPos& from, const GeoPos& to)
{
    Point a;
    Point b;
    if (!GeoToClient(from, &a, true) || !GeoToClient(to, &b, true))
        return false;
    painter->drawLine(ToQPoint(a), ToQPoint(b));
    return true;
}

bool CMapView::DrawMarker(QPainter* painter, const GeoPos& position)
{
    Point p;
    if (m_markerKind == 0 || !GeoToClient(position, &p, false) || !IsInsideClient(p))
        return false;
    const COLORREF colour = m_markerColour == kNoColour ? 0x0000FF : m_markerColour;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    const QPen white = MapViewSolidPen(0xFFFFFF, 4);
    const QPen pen = MapViewSolidPen(colour, 2);
    if (m_markerLook == 1) {
        for (const QPen& passPen : {white, pen}) {
            painter->setPen(passPen);
            painter->drawLine(QPoint(0, p.y), QPoint(width(), p.y));
            painter->drawLine(QPoint(p.x, 0), QPoint(p.x, height()));
        }
    } else {
        painter->setPen(pen);
        painter->drawEllipse(ToQPoint(p), 10, 10);
        painter->drawEllipse(ToQPoint(p), 15, 15);
        painter->drawLine(QPoint(p.x - 20, p.y), QPoint(p.x + 20, p.y));
        painter->drawLine(QPoint(p.x, p.y - 20), QPoint(p.x, p.y + 20));
    }
    painter->restore();
    return true;
}

bool CMapView::DrawInfoBox(QPainter* painter)
{
    return m_infoBox.Draw(painter, *m_server);
}
