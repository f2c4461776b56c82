// The frame tests make their main frames without the program's start-up:
// the program's map families register here, once, before any test runs.
// This file is part of the test program itself, so the linker keeps it.

#include "garmin/server/GarminMapFamily.h"
#include "mapview/draw/MapServerRegistry.h"
#include "mapview/draw/WorldMapFamily.h"

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterWorldMapFamily(MapServerRegistry::Global());
    RegisterGarminMapFamily(MapServerRegistry::Global());
    return true;
}();

} // namespace
