/*
 * Fills a download request, first bringing its centre into the world's range.
 */
#include "raster/download/MapTileQuery.h"

#include "raster/format/GeoWrap.h"

void MapTileQuery::Set(double lat, double lon, int w, int h, int z)
{
    ClampLatLon(lat, lon);
    latitude = lat;
    longitude = lon;
    width = w;
    height = h;
    zoom = z;
}
