/*
 * Creates an elevation source by number from the program's own table.
 */
#include "services/elevation/CreateGeoElevServer.h"

#include "services/elevation/ElevationSources.h"

std::unique_ptr<GeoElevServer> CreateGeoElevServer(const GeoElevServerArgs& args)
{
    return CreateElevationSource(args, ElevationSourceTable());
}
