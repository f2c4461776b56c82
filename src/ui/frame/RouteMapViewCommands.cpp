// The commands of the document's map view and its box tool.

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/MapDialogs.h"
#include "app/qt/QtClipboard.h"
#include "controls/qt/DlgInfo.h"
#include "garmintools/router/CreatePathProfile.h"
#include "geo/base/TextHelpers.h"
#include "geo/calc/CoordinateText.h"
#include "geo/calc/Units.h"
#include "mapview/core/CoordinateBox.h"
#include "mapview/core/MapInfo.h"
#include "mapview/core/MapZoom.h"
#include "mapview/core/Sheetline.h"
#include "mapview/draw/MapItem.h"
#include "mapview/draw/MapServerCapabilities.h"
#include "mapview/draw/MapRouteStencil.h"
#include "mapview/draw/MapTrackStencil.h"
#include "mapview/draw/MapWptStencil.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "raster/download/MapTileQuery.h"
#include "raster/download/ZoomScale.h"
#include "ui/frame/MapPositionPrompts.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

Rect Normalised(const Point& a, const Point& b)
{
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}


} // namespace

std::unique_ptr<IPathProfile> CRouteMapView::CreatePathProfile() const
{
    const AppSettings& settings = m_document.GetSettings();
    return ::CreatePathProfile(settings.RoutingProfileType, settings.RoutingProfileFlags);
}

bool CRouteMapView::GetPaneText(unsigned id, std::wstring* text) const
{
    const IMapServer* server = m_map->GetMapServer();
    if (id == PaneId::MapInfo) {
        // The picked outline while picking a sheet, else the map's name.
        *text = L"---";
        const Sheetline* picked = m_map->GetHighlightedSheetline();
        std::wstring name;
        if (m_map->GetToolMode() == CMapView::ModeMapSelect && picked != nullptr)
            *text = L"Sel: " + picked->GetCaption();
        else if (server != nullptr && server->GetName(name) && !name.empty())
            *text = name;
        return true;
    }
    if (id == PaneId::Position) {
        *text = L"---";
        Point p;
        std::wstring position;
        if (m_map->GetCursorClientPos(&p) && FormatPositionAt(&position, p, true, true))
            *text = position;
        return true;
    }
    if (id == PaneId::ZoomLevel) {
        text->clear();
        if (server == nullptr)
            return true;
        const double zoom = server->GetZoomFactor();
        const int scale = server->GetScale();
        std::wstring scaleText;
        if (scale > 0)
            FormatThousands(scaleText, static_cast<std::uint64_t>(scale), L' ');
        if (zoom != 0.0) {
            const std::wstring percent = std::to_wstring(std::lround(100.0 / zoom)) + L"%";
            *text = scale > 0 ? L"1:" + scaleText + L" (" + percent + L")" : percent;
        } else if (scale > 0) {
            *text = L"1:" + scaleText;
        }
        return true;
    }
    if (id == PaneId::MapLock) {
        // Shown only while the map holds its level whatever the scale.
        const auto* lock = CurrentCapability<IMapLevelLock>();
        const bool locked = lock != nullptr && lock->IsLevelLocked();
        *text = locked ? L" MAP LOCKED" : L"";
        return true;
    }
    if (id != PaneId::WayLength)
        return false;
    text->clear();
    if (m_map->IsDrawingRunning() && m_map->GetStencil() != nullptr) {
        if (!m_map->GetStencil()->GetStatusText(text))
            text->clear();
    } else if (m_map->GetSelection().size() == 1) {
        if (!(*m_map->GetSelection().begin())->GetCaption(text))
            text->clear();
    }
    return true;
}

bool CRouteMapView::GetPaneImage(unsigned id, QImage* image) const
{
    if (id != PaneId::RoutingProfile)
        return false;
    const int type = m_document.GetSettings().RoutingProfileType;
    *image = type >= 0 && static_cast<std::size_t>(type) < m_routingIcons.size() ? m_routingIcons[type] : QImage();
    return true;
}

// --- The canvas: box tool -------------------------------------------------------------

int CRouteMapCanvas::GetBoxCursor(int purpose) const
{
    return purpose >= BoxDownload && purpose <= BoxSnapshot ? CursorBox : CursorDefault;
}

bool CRouteMapCanvas::UpdateMouseGeoPos(const Point& point, int mode)
{
    if (mode == ModeBox && GetBoxPurpose() == BoxSnapshot)
        return true; // the snapshot box needs no position
    return CMapView::UpdateMouseGeoPos(point, mode);
}

void CRouteMapCanvas::OnBoxBegin(const Point& point, int purpose)
{
    if (purpose == BoxDownload || purpose == BoxCoordinates) {
        if (!GetMapServer()->PixelToGeoPt(point, &m_boxCorner1.longitude, &m_boxCorner1.latitude, false)) {
            SetModeBox(purpose);
            return;
        }
        m_boxCorner2 = m_boxCorner1;
    }
    m_boxStart = point;
    m_boxEnd = point;
}

void CRouteMapCanvas::OnBoxTrack(const Point& point, int purpose)
{
    if (purpose == BoxDownload || purpose == BoxCoordinates) {
        if (GetMapServer()->PixelToGeoPt(point, &m_boxCorner2.longitude, &m_boxCorner2.latitude, false))
            m_boxEnd = point;
    } else {
        m_boxEnd = point;
    }
}

void CRouteMapCanvas::DrawBox(QPainter* painter, int purpose)
{
    Rect box;
    const Rect client = GetMapServer()->GetClientRect();
    if (purpose == BoxDownload || purpose == BoxCoordinates) {
        if (m_boxCorner1.longitude == m_boxCorner2.longitude && m_boxCorner1.latitude == m_boxCorner2.latitude)
            return;
        Point a;
        Point b;
        if (!GetMapServer()->GeoToPixelPt(m_boxCorner1.longitude, m_boxCorner1.latitude, &a, false)) {
            a.x = m_boxCorner2.longitude > m_boxCorner1.longitude ? client.left : client.right;
            a.y = m_boxCorner2.latitude > m_boxCorner1.latitude ? client.bottom : client.top;
        }
        if (!GetMapServer()->GeoToPixelPt(m_boxCorner2.longitude, m_boxCorner2.latitude, &b, false))
            b = Point{client.right, client.top};
        box = Normalised(a, b);
    } else if (purpose == BoxSnapshot) {
        box = Normalised(m_boxStart, m_boxEnd);
    } else {
        return;
    }
    if (box.IsEmpty())
        return;
    // The tint: the box filled light red and combined with the map by AND.
    painter->save();
    painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    painter->fillRect(ToQRect(box), ToQColor(0xC4C4FF));
    painter->restore();
}

QImage CRouteMapCanvas::Snapshot(const Rect& rect)
{
    const Rect clipped = rect.Intersected(GetMapServer()->GetClientRect());
    if (clipped.IsEmpty())
        return {};
    QImage image(clipped.Width(), clipped.Height(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    const std::int32_t limit = GetItemDrawTimeLimit();
    SetItemDrawTimeLimit(0);
    {
        QPainter painter(&image);
        painter.translate(-clipped.left, -clipped.top);
        painter.setClipRect(ToQRect(clipped));
        OnDraw(&painter);
    }
    SetItemDrawTimeLimit(limit);
    return image;
}

void CRouteMapCanvas::OnBoxEnd(const Point& point, int purpose)
{
    CancelToolAction();
    if (purpose == BoxCoordinates) {
        if (!GetMapServer()->PixelToGeoPt(point, &m_boxCorner2.longitude, &m_boxCorner2.latitude, false))
            return;
        m_boxEnd = point;
        CopyTextToClipboard(FormatCoordinatesBox(m_boxCorner1.longitude, m_boxCorner1.latitude,
                                                 m_boxCorner2.longitude, m_boxCorner2.latitude));
    } else if (purpose == BoxSnapshot) {
        m_boxEnd = point;
        const QImage image = Snapshot(Normalised(m_boxStart, m_boxEnd));
        if (!image.isNull())
            CopyBitmapToClipboard(image);
    } else if (purpose == BoxDownload) {
        EndDownloadBox(point);
    }
}

void CRouteMapCanvas::EndDownloadBox(const Point& point)
{
    IMapServer* server = GetMapServer();
    if (server->PixelToGeoPt(point, &m_boxCorner2.longitude, &m_boxCorner2.latitude, false))
        m_boxEnd = point;
    double latitude = (m_boxCorner1.latitude + m_boxCorner2.latitude) / 2;
    double longitude = (m_boxCorner1.longitude + m_boxCorner2.longitude) / 2;
    int dx = m_boxEnd.x - m_boxStart.x;
    int dy = m_boxEnd.y - m_boxStart.y;
    Point a;
    Point b;
    if (server->GeoToPixelPt(m_boxCorner1.longitude, m_boxCorner1.latitude, &a, false)
        && server->GeoToPixelPt(m_boxCorner2.longitude, m_boxCorner2.latitude, &b, false)) {
        double lon = 0, lat = 0;
        if (server->PixelToGeoPt(Point{(a.x + b.x) / 2, (a.y + b.y) / 2}, &lon, &lat, false)) {
            longitude = lon;
            latitude = lat;
        }
        dx = b.x - a.x;
        dy = b.y - a.y;
    }
    const Rect client = server->GetClientRect();
    if (dx == 0 || dy == 0 || client.IsEmpty()) {
        m_owner.m_download.OpenMapDownload(nullptr);
        return;
    }
    // The box enlarged until it fills the client area, at the zoom level
    // that keeps its ground size; a box smaller than a hundredth of the view
    // counts as one hundredth.
    const double m = std::max(std::abs(dx) / static_cast<double>(client.Width()),
                              std::abs(dy) / static_cast<double>(client.Height()));
    const int level = ScaleToZoomLevel(server->GetZoomFactor() * server->GetScale() * m);
    const long long d = std::max(1LL, static_cast<long long>(std::floor(m * 100)));
    const auto enlarged = [d](int side) {
        return static_cast<int>((static_cast<long long>(std::abs(side)) * 100 + d / 2) / d);
    };
    MapTileQuery query;
    query.Set(latitude, longitude, enlarged(dx), enlarged(dy), level);
    m_owner.m_download.OpenMapDownload(&query);
}

// --- The view's commands ------------------------------------------------------------

void CRouteMapView::ChooseMapServer(IMapServer* server, bool keepPosition)
{
    if (server == nullptr)
        return;
    if (!keepPosition) {
        m_map->SetMapServer(server);
        return;
    }
    double longitude = 0.0;
    double latitude = 0.0;
    const bool known = m_map->GetMapServer()->GetCenter(&longitude, &latitude);
    m_map->SetMapServer(server);
    if (known)
        server->MoveTo(longitude, latitude);
    m_map->update();
}

bool CRouteMapView::FormatPositionAt(std::wstring* text, const Point& point, bool noSwap) const
{
    return FormatPositionAt(text, point, noSwap, false);
}

bool CRouteMapView::FormatPositionAt(std::wstring* text, const Point& point, bool noSwap, bool withElevation) const
{
    const IMapServer* server = m_map->GetMapServer();
    double longitude = 0.0;
    double latitude = 0.0;
    if (!server->GetClientRect().Contains(point) || !server->PixelToGeoPt(point, &longitude, &latitude, false))
        return false;
    const AppSettings& settings = m_document.GetSettings();
    *text = FormatLatLon(latitude, longitude, settings.UnitsSwapLatLon && !noSwap, settings.UnitsLatFormat,
                         settings.UnitsLonFormat);
    double elevation = 0.0;
    // Only the models at hand: the pane follows the mouse.
    if (withElevation && m_document.GetElevation(elevation, latitude, longitude, true))
        *text += L", " + UnitSystem(settings.SystemOfMeasurement).FormatShortDistance(elevation);
    return true;
}

// --- Handlers of the map commands (their rows: RouteMapViewCommandTable.cpp) -------

bool CRouteMapView::AskFirst()
{
    return m_host.QueryEndDrawing(false);
}

void CRouteMapView::DrawWaypoint()
{
    if (AskFirst())
        m_map->SetStencil(std::make_unique<CMapWptStencil>(&m_document, CRouteMapCanvas::CursorDrawWaypoint,
                                                           CmdId::MapDrawWaypoint));
}

void CRouteMapView::DrawRoute()
{
    if (AskFirst())
        m_map->SetStencil(
            std::make_unique<CMapRouteStencil>(&m_document, CRouteMapCanvas::CursorDrawRoute, CmdId::MapDrawRoute));
}

void CRouteMapView::DrawTrack()
{
    if (AskFirst())
        m_map->SetStencil(
            std::make_unique<CMapTrackStencil>(&m_document, CRouteMapCanvas::CursorDrawTrack, CmdId::MapDrawTrack));
}

void CRouteMapView::UpdateDrawCommand(unsigned id, DocCommandState& state) const
{
    state.enabled = true;
    state.radio = true;
    state.checked = m_map->GetToolMode() == CMapView::ModeStencil && m_map->GetStencil() != nullptr &&
                    m_map->GetStencil()->GetCommandId() == static_cast<int>(id);
}

