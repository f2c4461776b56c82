/*
 * Registers the map families in a fixed order: the world map, then the Garmin map, then Top50.
 */
#include "app/shell/MapFamilies.h"

#include "garmin/server/GarminMapFamily.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/WorldMapFamily.h"
#include "raster/server/Top50MapFamily.h"

void RegisterMapFamilies(MapServerRegistry& registry)
{
    RegisterWorldMapFamily(registry);
    RegisterGarminMapFamily(registry);
    RegisterTop50MapFamily(registry);
}
