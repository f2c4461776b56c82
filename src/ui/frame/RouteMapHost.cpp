/*
 * Links the map widget to the document's view: calls about selection, menus, gestures, sheets and
 * drawing go on to the view or its helpers, and questions are answered from the settings. The
 * settings are read at the time of the call, so a change counts from the next one. Around a
 * drawing, OnBeginDrawing prepares the stencil before it tells the view, and QueryEndDrawing
 * decides whether the drawing may end. DrawMap paints the map, while DrawDecorations and
 * DrawOverlay add the home icon and the pins, on screen but not in print. The view is held by
 * reference and must outlive the host.
 */
#include "ui/frame/RouteMapHost.h"

#include "mapview/core/IMapServer.h"
#include "mapview/core/MapStencil.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/SymbolServer.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "ui/frame/RouteMapView.h"

#include <QPainter>

#include <algorithm>
#include <new>

CRouteMapHost::CRouteMapHost(CRouteMapView& view) : m_view(view), m_symbols(std::make_unique<GarminSymbolServer>()) {}

CRouteMapHost::~CRouteMapHost() = default;

void CRouteMapHost::OnItemSelected(CMapItem* item)
{
    m_view.ReportSelection(item);
}

void CRouteMapHost::OnContextMenu(const Point* point)
{
    m_view.ShowContextMenu(point);
}

void CRouteMapHost::OnGestureBegin(const Point& point)
{
    m_view.Gestures().Begin(point);
}

void CRouteMapHost::OnGestureTrack(const Point& point)
{
    m_view.Gestures().Track(point);
}

void CRouteMapHost::OnGestureEnd(const Point& /*point*/)
{
    m_view.Gestures().End();
}

void CRouteMapHost::OnGestureCancel()
{
    m_view.Gestures().Cancel();
}

bool CRouteMapHost::QueryEndDrawing(bool fromEscape)
{
    CRouteMapCanvas& map = m_view.GetMap();
    if (!map.IsDrawingRunning())
        return true;
    // The view's own answer comes before the settings and the question, for Escape as well.
    if (m_view.queryEndDrawing)
        return m_view.queryEndDrawing();
    Point here;
    // Taken before the question is shown, since answering it moves the mouse; FinishDrawing gets
    // this point.
    map.GetCursorClientPos(&here);
    const int escapeMode = m_view.GetDocument().GetSettings().EscapeMode;
    // True lets the drawing end, but only FinishDrawing keeps it, so returning without that call
    // drops it. With any mode other than 1 or 2, Escape leads to the question below.
    if (fromEscape && escapeMode == 1)
        return true; // dropped
    if (fromEscape && escapeMode == 2) {
        map.FinishDrawing(here); // kept
        return true;
    }
    switch (ShowMessageBox(&map, L"Would you like to keep changes?", L"End drawing", MessageIcon::Question,
                           MessageButtons::YesNoCancel)) {
    case MessageResult::Yes: map.FinishDrawing(here); return true;
    case MessageResult::No: return true;
    // Cancel, or any result other than Yes and No, refuses the end and the drawing goes on.
    default: return false;
    }
}

void CRouteMapHost::OnBeginDrawing()
{
    CRouteMapCanvas& map = m_view.GetMap();
    if (CMapStencil* stencil = map.GetStencil(); stencil != nullptr) {
        // Types 0 to 5 route and 6 or more do not: 5 sets a context here, 6 skips it.
        // CreateRoutingContext tests the same limit, so change both together.
        if (m_view.GetDocument().GetSettings().RoutingProfileType < 6)
            stencil->SetRoutingContext(m_view.CreatePathProfile(), CRouteMapCanvas::CursorRouted,
                                       CRouteMapCanvas::CursorRouting);
        // A leg routed (or not) while the mouse rests changes the way-length
        // pane: the stencil's worker says so, and the pane is asked again on
        // this thread.
        stencil->SetStatusNotifier([&map, view = &m_view] {
            // The queued call runs on the map's thread, not on the worker's. With the map as
            // context object, Qt drops a call still waiting when the map is destroyed.
            QMetaObject::invokeMethod(&map, [view] { emit view->paneTextChanged(); }, Qt::QueuedConnection);
        });
    }
    m_view.OnBeginDrawing();
}

void CRouteMapHost::OnEndDrawing()
{
    m_view.OnEndDrawing();
}

void CRouteMapHost::OnDrawingChanged()
{
    emit m_view.paneTextChanged();
}

std::unique_ptr<RoutingContext> CRouteMapHost::CreateRoutingContext()
{
    if (m_view.GetDocument().GetSettings().RoutingProfileType >= 6)
        return nullptr;
    std::unique_ptr<IPathProfile> profile = m_view.CreatePathProfile();
    // Without a profile there is nothing to route with, so this gives the same null as routing
    // switched off.
    if (!profile)
        return nullptr;
    auto context = std::make_unique<RoutingContext>();
    context->profile = std::move(profile);
    context->routedCursor = CRouteMapCanvas::CursorRouted;
    context->busyCursor = CRouteMapCanvas::CursorRouting;
    return context;
}

void CRouteMapHost::ActivateSheetline(Sheetline* outline)
{
    m_view.Sheets().ActivateSheetline(outline);
}

void CRouteMapHost::SwitchMap(const Point* at, bool previous)
{
    m_view.Sheets().SwitchMapSheet(at, previous, false);
}

bool CRouteMapHost::AllowsSheetlines() const
{
    const MapServerFamily* family = m_view.CurrentFamily();
    // A map without a family shows outlines; only a family can turn them off.
    return family == nullptr || family->sheetLines;
}

bool CRouteMapHost::DrawMap(QPainter* painter, IMapServer& server, bool* incomplete)
{
    // Running out of memory while the map or its shading is drawn ends in a notice on the map and
    // does not leave the paint call as an exception.
    try {
        CRouteMapRelief& relief = m_view.Relief();
        if (!relief.IsShown())
            return server.Draw(painter, incomplete);
        return relief.DrawMap(painter, server, incomplete, m_view.GetMap().IsPrinting(painter));
    } catch (const std::bad_alloc&) {
        // The notice over what was drawn of the map.
        const QString text = QStringLiteral("Not enough memory to show map.\nZoom in or choose another map.");
        const QRect client = ToQRect(server.GetClientRect());
        painter->save();
        painter->setPen(Qt::black);
        // Measured at the origin first, then moved to the middle: in a client area 800 wide, a box
        // 300 wide starts 250 from the left edge.
        QRect box = painter->boundingRect(QRect(0, 0, client.width(), client.height()), Qt::AlignHCenter, text);
        box.moveTo(client.left() + (client.width() - box.width()) / 2,
                   client.top() + (client.height() - box.height()) / 2);
        painter->drawText(box, Qt::AlignHCenter, text);
        painter->restore();
        return false;
    }
}

void CRouteMapHost::DrawDecorations(QPainter* painter)
{
    const CRouteMapCanvas& map = m_view.GetMap();
    const QImage& home = m_view.m_homeImage;
    if (map.IsPrinting(painter) || home.isNull() || !m_view.GetDocument().GetSettings().HomeShowIcon ||
        !map.IsHomePositionValid())
        return;
    Point p;
    // A home position that cannot be turned into a pixel gets no icon.
    if (!map.GetMapServer()->GeoToPixelPt(map.GetHomePosition().longitude, map.GetHomePosition().latitude, &p, false))
        return;
    // Centres the image on the position: a 32 by 32 icon for the pixel (100, 80) is drawn from
    // (84, 64).
    painter->drawImage(QPoint(p.x - home.width() / 2, p.y - home.height() / 2), home);
}

void CRouteMapHost::DrawOverlay(QPainter* painter)
{
    const CRouteMapCanvas& map = m_view.GetMap();
    if (!map.IsPrinting(painter))
        m_view.Bookmarks().DrawPins(painter, *map.GetMapServer(), m_view.CurrentTypeId());
}

MapSymbolServer* CRouteMapHost::GetSymbolServer()
{
    // The caller gets a plain pointer; the host keeps ownership, and switching symbols off does
    // not destroy the server.
    return m_view.GetDocument().GetSettings().SymbolsShow ? m_symbols.get() : nullptr;
}

MapPrintPages CRouteMapHost::GetPrintPages() const
{
    const AppSettings& settings = m_view.GetDocument().GetSettings();
    MapPrintPages pages;
    // A stored 0 or negative count becomes 1, so there is at least one page each way.
    pages.across = std::max(settings.PrintMapTilesX, 1);
    pages.down = std::max(settings.PrintMapTilesY, 1);
    pages.preserveAspect = settings.PrintMapPreserveAspectRatio;
    return pages;
}
