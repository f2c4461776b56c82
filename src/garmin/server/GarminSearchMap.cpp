/*
 * Forwards to the map; while it is closed, FindObjects returns false without searching.
 */
#include "garmin/server/GarminSearchMap.h"

#include "garmin/render/GarminMap.h"

bool GarminSearchMap::IsOpen() const
{
    return map_.IsOpen();
}

bool GarminSearchMap::FindObjects(GarminFindHelper& helper) const
{
    return map_.IsOpen() && map_.FindObjects(helper);
}
