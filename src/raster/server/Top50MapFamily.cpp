#include "raster/server/Top50MapFamily.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "mapview/draw/MapServerRegistry.h"

#include <QCursor>
#include <QGuiApplication>

Top50MapViewServer::Top50MapViewServer()
{
    SetNoMapText(L"no maps found\nplease verify settings", 0x808080);
}

void Top50MapViewServer::Reload(const AppSettings& settings, const Rect& client)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    MapViewState state;
    const bool hadSheet = GetActiveSheet() != nullptr && GetViewState(state);
    Close();
    SetTileGrid(settings.Top50TileGrid);
    SetAutoSwitch(settings.MapAutoSwitch);
    SetHiddenSheets(std::set<std::uint64_t>(settings.MapBlackList.begin(), settings.MapBlackList.end()));
    SetClientRect(client);
    if (!settings.Top50Dir.empty())
        LoadFolder(settings.Top50Dir, TileCapacity);
    if (hadSheet)
        SetViewState(state);
    Refresh();
    QGuiApplication::restoreOverrideCursor();
}

bool Top50MapViewServer::ApplyMapSettings(const AppSettings& settings, HintCode code, bool, const Rect& client)
{
    if (code != HintCode::RasterMaps)
        return false;
    Reload(settings, client);
    return true;
}

void RegisterTop50MapFamily(MapServerRegistry& registry)
{
    MapServerFamily family;
    family.typeId = Top50MapServer::TypeId;
    family.section = family.typeId;
    family.command = CmdId::MapRasterMaps;
    family.mapInfo = true;
    family.startsOnlyWithMap = true;
    family.create = [](const AppSettings&) { return std::make_unique<Top50MapViewServer>(); };
    registry.Add(std::move(family));
}
