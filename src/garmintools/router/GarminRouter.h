#pragma once

#include "garmintools/router/NodHeader.h"

#include <cstddef>
#include <map>

class GarminSubImage;

// The road router of a loaded map set. So far it keeps the registry of the
// tiles with routing data; the route search comes with routing.
class GarminRouter {
public:
    // False when the tile has no NOD subfile or is registered already; a
    // tile whose NOD view cannot be set up is registered holding no node.
    bool AddTile(const GarminSubImage& tile);
    void Clear() { tiles_.clear(); }
    std::size_t GetTileCount() const { return tiles_.size(); }
    const NodHeader* FindTile(const GarminSubImage& tile) const;

private:
    std::map<const GarminSubImage*, NodHeader> tiles_;
};
