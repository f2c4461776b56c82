#pragma once

// Where relief_shading gets its elevations from a height file: the one
// place to change when the program's own SRTM sources take over.

#include "app/docapi/ElevationSource.h"

#include <memory>
#include <string>

// The elevation source over the SRTM height file at path (its folder's
// tiles); null, with a message on standard error, when it cannot be read.
std::unique_ptr<GeoElevServer> OpenReliefShadingSource(const std::string& path);
