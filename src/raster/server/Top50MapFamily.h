#pragma once

#include "mapview/draw/MapServerCapabilities.h"
#include "mapview/draw/MapSheetCatalog.h"
#include "raster/server/Top50MapServer.h"

class MapServerRegistry;

// The raster maps as the map view shows them: the map sheets below
// "Top50Dir", with the tile grid, the automatic map switch and the hidden
// sheets of the settings. With the switch off the map is locked to its sheet.
class Top50MapViewServer : public Top50MapServer,
                           public IMapSettingsClient,
                           public IMapLevelLock,
                           public IMapSheetCatalog,
                           public IMapLockToggle,
                           public IMapSheetStep,
                           public IMapFileUpdate,
                           public IMapRoutingClient {
public:
    // Tiles each sheet keeps decoded.
    static constexpr std::size_t TileCapacity = 360;

    Top50MapViewServer();

    // Reloads the folder of the settings, keeping the view where a sheet
    // still shows it.
    void Reload(const AppSettings& settings, const Rect& client);

    // IMapSettingsClient: the raster maps hint reloads, and so does a reload
    // of the map on view.
    bool ApplyMapSettings(const AppSettings& settings, HintCode code, bool current, const Rect& client) override;
    // IMapLevelLock
    bool IsLevelLocked() const override { return !GetAutoSwitch(); }
    // IMapLockToggle: inverts "MapAutoSwitch" of the settings and follows it.
    void ToggleLock(AppSettings& settings) override;
    // IMapSheetStep: among the visible sheets with a tile at the position, in
    // the order FindSheetsAt gives them; an active sheet that is not among
    // them steps to the first.
    bool StepSheet(const Point* point, bool previousInList, bool queryOnly) override;
    // IMapSheetCatalog: the part on view as a Windows bitmap (ExportMapAsBmp).
    bool ExportViewBitmap(const std::wstring& path) override;
    // IMapFileUpdate
    bool ReleaseMapFile(const std::wstring& path) override { return RemoveSheetFile(path); }
    bool ShowMapFile(const std::wstring& path) override { return ActivateSheetFile(path); }
    // IMapRoutingClient
    void SetRoutingServer(IMapServer* server) override { Top50MapServer::SetRoutingServer(server); }
};

// Registers the raster maps: they are never the map the view starts with
// while no sheet is loaded.
void RegisterTop50MapFamily(MapServerRegistry& registry);
