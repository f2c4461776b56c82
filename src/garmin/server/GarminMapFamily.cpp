/*
 * Ties the Garmin map server to the application: its settings, view, item texts, queries and
 * registration. Reload closes the map and builds it anew from the settings, keeping the view where
 * it can. A newly opened map is moved into view at once, or, while the client rectangle is still
 * empty, m_bringIntoView defers that to the first SetClientRect with a real size. A centre or view
 * state accepted in the meantime cancels the wait.
 */
#include "garmin/server/GarminMapFamily.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "garmin/img/GarminImgFile.h"
#include "garmin/img/TreFile.h"
#include "garmin/render/GarminMapKey.h"
#include "garmin/set/GarminMapSet.h"
#include "garmin/set/GarminMapSpec.h"
#include "geo/calc/CoordinateText.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/OutlineResources.h"
#include "platform/qt/MessageBox.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

GarminMapViewServer::GarminMapViewServer()
{
    AddCoastlineLayers(*this);
    SetNoMapText(L"no maps found\nplease verify settings", 0x808080);
    SetMemoryNotice([](const std::wstring& status) { ShowMessageBox(nullptr, status); });
}

void GarminMapViewServer::Reload(const AppSettings& settings, const Rect& client)
{
    const GarminMapConfig& config = settings.GarminMap;
    // The routing diagnostics ("Diagnostic" section) are read anew with
    // every map set.
    SetRoutingDiagnostics(GarminRouter::ParseFrameBytes(settings.RoutingMaxFrameBytes),
                          settings.RoutingDumpNextQueue);
    // Override cursors stack, so this needs the restoring call at the end: a return added in
    // between would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    MapViewState state;
    // Read before Close, to be put back on the reopened map below.
    const bool hasState = GetViewState(state);
    // Restoring the view below is no new position: a map still waiting to
    // come into view keeps waiting when it reopens.
    const bool waiting = m_bringIntoView;
    Close();
    if (!config.mapPath.empty()) {
        const WorldProjection& proj = settings.GarminMapProj;
        SetProjection(proj.parameters.c_str(), proj.lonMin, proj.lonMax, proj.latMin, proj.latMax);
        SetOutlinesShown(proj.shorelines);
        SetGraticuleShown(proj.graticule);
        // Mode 1 goes to OpenMap as a flag, mode 2 loads the file named in the settings once the
        // map is open, and other values do neither.
        OpenMap(config.mapPath, config.tileFilter, config.typMode == 1);
        if (config.typMode == 2 && !config.typPath.empty())
            LoadTypFile(GarminMapSpec(config.mapPath).ExpandMapDir(config.typPath));
        SetTypFilter(config.typFilter);
        // The base class is called directly, here and for the view state. The overrides act on
        // m_bringIntoView, so a waiting map would be centred at this point, before the rest of the
        // settings are in place.
        GarminMapServer::SetClientRect(client);
        if (hasState)
            GarminMapServer::SetViewState(state);
        // The low byte, capped at 100: 0x132 gives 50, 0xFF gives 100.
        SetDetail(static_cast<unsigned>(std::clamp(config.details & 0xFF, 0, 100)));
        SetFontScale(config.fontScale / 100.0);
        ShowPointLabels((config.flags & 1) != 0);
        ShowPolygonLabels((config.flags & 2) != 0);
        ShowPolylineLabels((config.flags & 4) != 0);
        ShowTypIdInTips((config.flags & 8) != 0);
        // Before the view is laid out (at start) the map comes into view
        // when the view first gives this map its size.
        m_bringIntoView = waiting;
        // The same path again is a mere reload and keeps the view. After a failed opening
        // m_openedPath is empty, so the next map that opens counts as new.
        if (IsMapOpen() && config.mapPath != m_openedPath) {
            m_bringIntoView = client.IsEmpty();
            if (!m_bringIntoView)
                BringMapIntoView(client);
        }
    }
    m_openedPath = IsMapOpen() ? config.mapPath : std::wstring();
    m_bringIntoView = m_bringIntoView && IsMapOpen();
    // Empty means not built: the next GetMapKeyPage makes the page from the new map's styles.
    m_mapKeyPage.clear();
    QGuiApplication::restoreOverrideCursor();
}

const std::wstring& GarminMapViewServer::GetMapKeyPage() const
{
    if (m_mapKeyPage.empty()) {
        // Without a map the key would be an empty table.
        if (IsMapOpen())
            BuildGarminMapKey(GetMap().GetTyp(), m_mapKeyPage);
        else
            m_mapKeyPage = NoMapKeyPage;
    }
    return m_mapKeyPage;
}

void GarminMapViewServer::SetClientRect(const Rect& rect)
{
    // The base must know the new size first, as the zooming in BringMapIntoView converts positions
    // to pixels.
    GarminMapServer::SetClientRect(rect);
    if (m_bringIntoView && !rect.IsEmpty()) {
        m_bringIntoView = false;
        BringMapIntoView(rect);
    }
}

bool GarminMapViewServer::SetCenter(double longitude, double latitude)
{
    if (!GarminMapServer::SetCenter(longitude, latitude))
        return false; // a refused position places nothing
    m_bringIntoView = false;
    return true;
}

bool GarminMapViewServer::SetViewState(const MapViewState& state)
{
    if (!GarminMapServer::SetViewState(state))
        return false;
    m_bringIntoView = false;
    return true;
}

void GarminMapViewServer::BringMapIntoView(const Rect& client)
{
    // The bounds start inside out, so the first tile with a TRE replaces all four.
    double north = -90.0;
    double south = 90.0;
    double west = 180.0;
    double east = -180.0;
    bool any = false;
    for (const auto& tile : GetMap().GetTiles()) {
        const TreFile* tre = tile->GetTre();
        if (tre == nullptr)
            continue;
        north = std::max(north, tre->GetNorth());
        south = std::min(south, tre->GetSouth());
        west = std::min(west, tre->GetWest());
        east = std::max(east, GarminMapSet::TileEast(*tre));
        any = true;
    }
    // Without such tiles, or with bounds of no width or height, there is nothing to centre on.
    if (!any || !(south < north) || !(west < east))
        return;
    double lon = 0.0;
    double lat = 0.0;
    if (GetCenter(&lon, &lat) && lon >= west && lon <= east && lat >= south && lat <= north)
        return; // the view is on the map already
    if (!SetCenter((west + east) / 2.0, (south + north) / 2.0))
        return;
    // Zoom in until the map fills at least half the width or height.
    for (int step = 0; step < 64; ++step) {
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        // A corner that cannot be converted ends the zooming; the centre set above stays.
        if (!GeoToPixel(west, north, &x1, &y1, true) || !GeoToPixel(east, south, &x2, &y2, true))
            return;
        // If halving the factor doubles the size, a map of 100 by 80 pixels in a client of 1000 by
        // 600 stops after two steps at 400 by 320, since 640 reaches 600.
        if (std::abs(x2 - x1) * 2.0 >= client.Width() || std::abs(y2 - y1) * 2.0 >= client.Height())
            return;
        if (!SetZoomFactor(GetZoomFactor() / 2.0))
            return;
    }
}

bool GarminMapViewServer::ApplyMapSettings(const AppSettings& settings, HintCode code, bool current,
                                           const Rect& client)
{
    // GarminMaps reloads whether or not this server is current, ReloadMap just when it is. The
    // result tells that a reload was made, not that a map opened.
    if (code == HintCode::GarminMaps || (code == HintCode::ReloadMap && current)) {
        Reload(settings, client);
        return true;
    }
    return false;
}

bool GarminMapViewServer::StepSheet(const Point*, bool previousInList, bool queryOnly)
{
    const unsigned level = GetLevel();
    // Levels run from 0 to 15. The test at 0 also keeps the unsigned subtraction below from
    // wrapping. With queryOnly the result tells whether a step is possible.
    if (previousInList ? level == 0 : level >= 15)
        return false;
    if (!queryOnly)
        SetLevel(previousInList ? level - 1 : level + 1);
    return true;
}

bool GarminMapViewServer::FormatItemInfo(const Point& point, const AppSettings& settings, std::wstring* text) const
{
    std::wstring items;
    // On false the caller's text is left untouched.
    if (!IsMapOpen() || !GetItemInfo(point, items) || items.empty())
        return false;
    double longitude = 0.0;
    double latitude = 0.0;
    // Where the pixel has no position on the map, the items are given without the heading.
    if (!PixelToGeoPt(point, &longitude, &latitude, false)) {
        *text = items;
        return true;
    }
    const unsigned level = GetLevel();
    *text = L"Position[lat,lon]:" +
            FormatLatLon(latitude, longitude, false, settings.UnitsLatFormat, settings.UnitsLonFormat) +
            L"\nMap level:" + std::to_wstring(level) + L"\n";
    if (level != 0)
        *text += L"Levels 1..15 show items in a lower resolution, positions may diverge from the real world!\n";
    *text += L"\n" + items;
    return true;
}

bool GarminMapViewServer::AnswerQuery(HintCode code, CUpdateHint& hint)
{
    if (code != HintCode::QueryGarminMap)
        return false;
    // The maps as the search page searches them when asked so, else as the
    // document routes on them.
    if (hint.value == IGarminSearchMap::AskForSearch)
        hint.data = &GetSearchMap();
    else
        hint.data = &GetRouteMap();
    // The value carries the question in and the answer out, so it must be overwritten after the
    // test above.
    hint.value = 1;
    return true;
}

void RegisterGarminMapFamily(MapServerRegistry& registry)
{
    MapServerFamily family = MakeMapServerFamily<GarminMapViewServer>(GarminMapServer::TypeId, CmdId::MapGarminMap);
    family.sheetLines = false;
    family.routes = true;
    family.canOpen = [](const std::wstring& path) { return IsGarminImgFile(path, true); };
    family.adoptPath = [](const std::wstring& path, AppSettings& settings) {
        // True is returned for a changed path alone. The comparison is exact, so another spelling
        // of the same file counts as a change.
        if (settings.GarminMap.mapPath == path)
            return false;
        settings.GarminMap.mapPath = path;
        return true;
    };
    registry.Add(std::move(family));
}
