/*
 * Connects the raster map server to the settings, the commands and the server registry of the map
 * view. A settings hint leads to a full reload that carries the view across, while locking only
 * flips the automatic switch. Stepping finds the neighbouring sheet at a position and activates it
 * without moving that position on screen.
 */
#include "raster/server/Top50MapFamily.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "mapview/draw/MapServerRegistry.h"
#include "raster/server/ExportMapAsBmp.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <iterator>
#include <vector>

Top50MapViewServer::Top50MapViewServer()
{
    SetNoMapText(L"no maps found\nplease verify settings", 0x808080);
}

void Top50MapViewServer::Reload(const AppSettings& settings, const Rect& client)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    MapViewState state;
    // The view must be read before Close, and it is put back only if a sheet was active.
    const bool hadSheet = GetActiveSheet() != nullptr && GetViewState(state);
    Close();
    // Grid, switch, hidden sheets and client area are set before the folder is loaded, so that
    // loading already works with them.
    SetTileGrid(settings.Top50TileGrid);
    SetAutoSwitch(settings.MapAutoSwitch);
    SetHiddenSheets(std::set<std::uint64_t>(settings.MapBlackList.begin(), settings.MapBlackList.end()));
    SetClientRect(client);
    if (!settings.Top50Dir.empty())
        LoadFolder(settings.Top50Dir, TileCapacity);
    if (hadSheet)
        SetViewState(state);
    Refresh();
    // Qt stacks override cursors, so each one set needs its own restore.
    QGuiApplication::restoreOverrideCursor();
}

bool Top50MapViewServer::ApplyMapSettings(const AppSettings& settings, HintCode code, bool current,
                                          const Rect& client)
{
    if (code != HintCode::RasterMaps && !(code == HintCode::ReloadMap && current))
        return false;
    Reload(settings, client);
    return true;
}

bool Top50MapViewServer::ExportViewBitmap(const std::wstring& path)
{
    return ExportMapAsBmp(*this, path);
}

void Top50MapViewServer::ToggleLock(AppSettings& settings)
{
    settings.MapAutoSwitch = !settings.MapAutoSwitch;
    SetAutoSwitch(settings.MapAutoSwitch);
}

bool Top50MapViewServer::StepSheet(const Point* point, bool previousInList, bool queryOnly)
{
    double longitude = 0.0;
    double latitude = 0.0;
    const bool located = point != nullptr ? PixelToGeoPt(*point, &longitude, &latitude, false)
                                          : GetCenter(&longitude, &latitude);
    if (!located)
        return false;
    std::vector<const Top50Sheet*> covering;
    const Top50Sheet* active = GetActiveSheet();
    // The count of 0 is refused here, which makes the front() below valid.
    if (active == nullptr || FindSheetsAt(latitude, longitude, &covering) == 0)
        return false;
    // There is no wrapping: with A, B, C covering the position and B active, previous gives A and
    // next gives C, but next from C finds no target and returns false.
    const auto here = std::find(covering.begin(), covering.end(), active);
    const Top50Sheet* target = nullptr;
    if (here == covering.end())
        target = covering.front();
    else if (previousInList && here != covering.begin())
        target = *std::prev(here);
    else if (!previousInList && std::next(here) != covering.end())
        target = *std::next(here);
    if (target == nullptr)
        return false;
    // A query ends before anything in the view changes.
    if (queryOnly)
        return true;
    // The position stays where it was in the view.
    Point offset{0, 0};
    // Measured while the old sheet is still active, because the pixel depends on the sheet. A
    // position at x = 500 with the middle at 400 has an offset of 100, which the scroll below
    // undoes after centring. If the conversion fails, the position ends up in the middle.
    Point pixel;
    if (GeoToPixelPt(longitude, latitude, &pixel, false)) {
        const Point middle = GetClientRect().Centre();
        offset = Point{pixel.x - middle.x, pixel.y - middle.y};
    }
    ActivateSheet(target);
    // The switch is off while the view moves, so that moving cannot swap the chosen sheet for
    // another; the user's setting is then restored.
    const bool autoSwitch = GetAutoSwitch();
    SetAutoSwitch(false);
    SetCenter(longitude, latitude);
    ScrollBy(-offset.x, -offset.y);
    SetAutoSwitch(autoSwitch);
    return true;
}

void RegisterTop50MapFamily(MapServerRegistry& registry)
{
    MapServerFamily family = MakeMapServerFamily<Top50MapViewServer>(Top50MapServer::TypeId, CmdId::MapRasterMaps);
    // The flags are set before the family is moved into the registry.
    family.mapInfo = true;
    family.startsOnlyWithMap = true;
    registry.Add(std::move(family));
}
