/*
 * Gives a projected map server its coastline layers and the first world projection of the
 * settings, and registers it as a map family. Settings are taken over only under the world
 * projections hint.
 */
#include "mapview/draw/WorldMapFamily.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/OutlineResources.h"

WorldMapServer::WorldMapServer()
{
    AddCoastlineLayers(*this);
}

bool WorldMapServer::ApplyMapSettings(const AppSettings& settings, HintCode code, bool, const Rect&)
{
    if (code != HintCode::WorldProjections)
        return false;
    const WorldProjection& proj = settings.WorldProj1;
    SetProjection(proj.parameters.c_str(), proj.lonMin, proj.lonMax, proj.latMin, proj.latMax);
    SetOutlinesShown(proj.shorelines);
    SetGraticuleShown(proj.graticule);
    // False on both paths, so the result does not tell whether the settings were taken.
    return false;
}

void RegisterWorldMapFamily(MapServerRegistry& registry)
{
    // The constant, not a server's answer: a server opens PROJ's database.
    MapServerFamily family = MakeMapServerFamily<WorldMapServer>(ProjMapServer::TypeId, CmdId::MapWorldMap);
    family.mapInfo = true;
    registry.Add(std::move(family));
}
