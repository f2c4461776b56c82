#pragma once

#include "garmin/img/RgnObject.h"

#include <cstdint>
#include <string>

struct GarminTypStyle;

// What a search of Garmin map objects asks and tells while it walks the
// maps. Kinds: 0 point, 1 polygon, 2 polyline.
class GarminFindHelper {
public:
    enum Kind { Point = 0, Polygon = 1, Polyline = 2 };

    virtual ~GarminFindHelper() = default;

    // a lies farther from the search's reference than b.
    virtual bool IsFarther(const GarminPosition& a, const GarminPosition& b) = 0;
    virtual bool IsCancelled() = 0;
    // Whether a tile or subdivision with this centre and extent (degrees)
    // may hold hits.
    virtual bool IsAreaRelevant(double centreLatitude, double centreLongitude, double longitudeExtent,
                                double latitudeExtent) = 0;
    // Whether an object matches; style is the type's at any level, or none.
    virtual bool MatchObject(Kind kind, std::uint64_t type, const GarminTypStyle* style, const std::wstring& label) = 0;
    virtual bool IsKindEnabled(Kind kind) = 0;
    // One hit, numbered from 0 in the order handed over; data is the tile
    // the object lies in. False ends the search.
    virtual bool AddHit(unsigned number, Kind kind, std::uint64_t type, const GarminPosition& position,
                        const std::wstring& label, const void* data) = 0;
};
