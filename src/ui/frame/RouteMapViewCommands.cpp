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

// The settings are read at each call, so a changed profile type or flag shows up in the next
// profile created; earlier profiles keep what they were built with.
std::unique_ptr<IPathProfile> CRouteMapView::CreatePathProfile() const
{
    const AppSettings& settings = m_document.GetSettings();
    // The leading :: picks the free function. Unqualified, the name would find this member first,
    // which takes no arguments.
    return ::CreatePathProfile(settings.RoutingProfileType, settings.RoutingProfileFlags);
}

// Returns true for each pane this view fills, even if the text is only dashes or empty. False
// means the id is none of its panes, and the text is then left untouched.
bool CRouteMapView::GetPaneText(unsigned id, std::wstring* text) const
{
    const IMapServer* server = m_map->GetMapServer();
    if (id == PaneId::MapInfo) {
        // The picked outline while picking a sheet, else the map's name.
        *text = L"---";
        const Sheetline* picked = m_map->GetHighlightedSheetline();
        std::wstring name;
        // A highlighted outline counts only in map select mode; outside it the name of the map is
        // shown. If the server gives no name or an empty one, the dashes set above remain.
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
        // The position goes into a string of its own, so a cursor outside the map leaves the
        // dashes in place. The two flags forbid swapping the coordinates and ask for the
        // elevation.
        if (m_map->GetCursorClientPos(&p) && FormatPositionAt(&position, p, true, true))
            *text = position;
        return true;
    }
    if (id == PaneId::ZoomLevel) {
        text->clear();
        if (server == nullptr)
            return true;
        // The percentage is the reciprocal of the zoom factor: 0.5 gives 200%, 2 gives 50%, 3
        // gives 33%. A factor of 0 must not reach the division, and a scale of 0 or less is left
        // out, so the pane can show both values, either one, or nothing.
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
    // A running drawing takes precedence over the selection. Without one, only a single selected
    // item has a caption to show; with none or several the pane stays empty. A failed call may
    // have written part of a text, hence the clearing.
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
    // The type comes from the settings, so both ends are checked before it is used as an index. A
    // type without an icon yields a null image, but the pane still counts as handled.
    const int type = m_document.GetSettings().RoutingProfileType;
    *image = type >= 0 && static_cast<std::size_t>(type) < m_routingIcons.size() ? m_routingIcons[type] : QImage();
    return true;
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
    // The centre has to be read before the switch, while GetMapServer() still answers with the
    // outgoing map. If that map has no known centre, the new one is not moved.
    double longitude = 0.0;
    double latitude = 0.0;
    const bool known = m_map->GetMapServer()->GetCenter(&longitude, &latitude);
    m_map->SetMapServer(server);
    if (known)
        server->MoveTo(longitude, latitude);
    m_map->update();
}

// The short form leaves out the elevation.
bool CRouteMapView::FormatPositionAt(std::wstring* text, const Point& point, bool noSwap) const
{
    return FormatPositionAt(text, point, noSwap, false);
}

// Returns false and leaves the text alone when the point lies outside the client area or can't be
// converted to a position. The longitude comes first only if the settings ask for the swap and the
// caller hasn't forbidden it with noSwap.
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
    // A failed elevation lookup is no error: the text then ends after the coordinates and the
    // result is still true.
    double elevation = 0.0;
    // Only the models at hand: the pane follows the mouse.
    if (withElevation && m_document.GetElevation(elevation, latitude, longitude, true))
        *text += L", " + UnitSystem(settings.SystemOfMeasurement).FormatShortDistance(elevation);
    return true;
}

// --- Handlers of the map commands (their rows: RouteMapViewCommandTable.cpp) -------

bool CRouteMapView::AskFirst()
{
    // A false answer must stop the caller: the draw commands replace the stencil only after true,
    // so refusing to end a drawing keeps it.
    return m_host.QueryEndDrawing(false);
}

// Each draw command hands its own command id to the stencil. UpdateDrawCommand compares that id
// later to find out which of the commands is active.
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

// The draw commands behave as a radio group: a row is marked only while the map is in stencil mode
// and the current stencil carries the id of that row.
void CRouteMapView::UpdateDrawCommand(unsigned id, DocCommandState& state) const
{
    state.enabled = true;
    state.radio = true;
    state.checked = m_map->GetToolMode() == CMapView::ModeStencil && m_map->GetStencil() != nullptr &&
                    m_map->GetStencil()->GetCommandId() == static_cast<int>(id);
}

