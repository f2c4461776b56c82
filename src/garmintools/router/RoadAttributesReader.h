#pragma once

#include "garmin/set/GarminMapSet.h"

class GarminSubImage;
class RgnObject;

// The attributes of a line's road as its tile's routing graph holds them:
// the road-table entry of the road's arc at its first routing node. The road
// reader of a map set's item information; false for a line without a road
// record, a road without a routing node, a tile without NOD or a node none
// of whose first 64 arcs belongs to the road.
bool ReadRoadAttributes(const GarminSubImage& tile, const RgnObject& line, GarminMapSet::RoadAttributes& out);
