#include "app/shell/MapFamilies.h"

#include "garmin/server/GarminMapFamily.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/WorldMapFamily.h"

void RegisterMapFamilies(MapServerRegistry& registry)
{
    RegisterWorldMapFamily(registry);
    RegisterGarminMapFamily(registry);
}
