#pragma once

#include "services/elevation/GeoElevServerArgs.h"

#include <memory>

// The numbers of the elevation sources, as the settings store them: the rows
// of ElevationSourceTable.
enum GeoElevSource : int {
    ElevSourceTop50 = 0,
    ElevSourceGeoNamesSrtm3 = 1,
    ElevSourceGeoNamesAster = 2,
    ElevSourceGeoNamesGtopo30 = 3,
    ElevSourceUsgs = 4,
    ElevSourceSrtm3Files = 5,
    ElevSourceOpenElevation = 6,
    ElevSourceSrtm1Files = 7,
};

// Makes the source of args.source: the Top50 model's source (null while the
// provider yields no model), a GeoNames model, USGS, Open-Elevation, or the
// SRTM3 or SRTM1 files of the set folder (made even when the folder holds no
// file; it then reports itself unavailable). The web sources get the
// options of args (a time-out of at most MaxElevLookupSecs; none also gets
// that bound), kept for the source's life, and their address; local ones
// none of them. Null for any other number. The
// provider is called at most once and dropped before the call returns.
std::unique_ptr<GeoElevServer> CreateGeoElevServer(const GeoElevServerArgs& args);
