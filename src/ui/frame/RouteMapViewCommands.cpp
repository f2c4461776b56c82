// The commands of the document's map view.

#include "ui/frame/RouteMapView.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/MapDialogs.h"
#include "controls/qt/DlgInfo.h"
#include "garmintools/router/CreatePathProfile.h"
#include "geo/base/TextHelpers.h"
#include "geo/calc/CoordinateText.h"
#include "geo/calc/Units.h"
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
#include "ui/frame/MapPositionPrompts.h"

#include <QGuiApplication>

std::unique_ptr<IPathProfile> CRouteMapView::CreatePathProfile() const
{
    const AppSettings& settings = m_document.GetSettings();
    return ::CreatePathProfile(settings.RoutingProfileType, settings.RoutingProfileFlags);
}

bool CRouteMapCanvas::BeginDrawing(const Point& point)
{
    if (GetStencil() != nullptr && m_owner.m_document.GetSettings().RoutingProfileType < 6)
        GetStencil()->SetRoutingContext(m_owner.CreatePathProfile(), CursorRouted, CursorRouting);
    // A leg routed (or not) while the mouse rests changes the way-length
    // pane: the stencil's worker says so, and the pane is asked again on this
    // thread.
    if (GetStencil() != nullptr) {
        GetStencil()->SetStatusNotifier([this] {
            QMetaObject::invokeMethod(this, [this] { emit m_owner.paneTextChanged(); }, Qt::QueuedConnection);
        });
    }
    return CMapView::BeginDrawing(point);
}

std::unique_ptr<RoutingContext> CRouteMapCanvas::CreateRoutingContext()
{
    if (m_owner.m_document.GetSettings().RoutingProfileType >= 6)
        return nullptr;
    std::unique_ptr<IPathProfile> profile = m_owner.CreatePathProfile();
    if (!profile)
        return nullptr;
    auto context = std::make_unique<RoutingContext>();
    context->profile = std::move(profile);
    context->routedCursor = CursorRouted;
    context->busyCursor = CursorRouting;
    return context;
}

void CRouteMapCanvas::DrawingMouseMove(const Point& point)
{
    CMapView::DrawingMouseMove(point);
    emit m_owner.paneTextChanged();
}

void CRouteMapCanvas::DrawingButtonUp(const Point& point)
{
    CMapView::DrawingButtonUp(point);
    emit m_owner.paneTextChanged();
}

void CRouteMapCanvas::DrawingRemoveLastPoint()
{
    CMapView::DrawingRemoveLastPoint();
    emit m_owner.paneTextChanged();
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

// --- The canvas: drawing agreement ---------------------------------

bool CRouteMapCanvas::QueryEndDrawing(bool fromEscape)
{
    if (!IsDrawingRunning())
        return true;
    if (m_owner.queryEndDrawing)
        return m_owner.queryEndDrawing();
    Point here;
    GetCursorClientPos(&here);
    const int escapeMode = m_owner.m_document.GetSettings().EscapeMode;
    if (fromEscape && escapeMode == 1)
        return true; // dropped
    if (fromEscape && escapeMode == 2) {
        FinishDrawing(here); // kept
        return true;
    }
    switch (ShowMessageBox(this, L"Would you like to keep changes?", L"End drawing", MessageIcon::Question,
                           MessageButtons::YesNoCancel)) {
    case MessageResult::Yes: FinishDrawing(here); return true;
    case MessageResult::No: return true;
    default: return false;
    }
}

void CRouteMapCanvas::OnBeginDrawing()
{
    m_owner.OnBeginDrawing();
}

void CRouteMapCanvas::OnEndDrawing()
{
    m_owner.OnEndDrawing();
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

void CRouteMapCanvas::ActivateSheetline(Sheetline* outline)
{
    m_owner.m_sheets.ActivateSheetline(outline);
}

void CRouteMapCanvas::SwitchMap(const Point* at, bool previous)
{
    m_owner.m_sheets.SwitchMapSheet(at, previous, false);
}

// --- Handlers of the map commands (their rows: RouteMapViewCommandTable.cpp) -------

bool CRouteMapView::AskFirst()
{
    return m_map->QueryEndDrawing(false);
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

