#pragma once

#include "mapview/draw/MapServerCapabilities.h"
#include "mapview/draw/ProjMapServer.h"

class MapServerRegistry;

// The world map of the map view: the projected coastlines and graticule of
// the first world projection of the settings.
class WorldMapServer : public ProjMapServer, public IMapSettingsClient {
public:
    WorldMapServer();
    bool ApplyMapSettings(const AppSettings& settings, HintCode code, bool current, const Rect& client) override;
};

// Registers the world map (the view's default map: register it first).
void RegisterWorldMapFamily(MapServerRegistry& registry);
