#include "garmintools/router/GarminRouter.h"

#include "garmin/img/GarminSubImage.h"

bool GarminRouter::AddTile(const GarminSubImage& tile)
{
    if (!tile.GetNod() || tiles_.count(&tile))
        return false;
    tiles_[&tile].Init(&tile);
    return true;
}

const NodHeader* GarminRouter::FindTile(const GarminSubImage& tile) const
{
    const auto it = tiles_.find(&tile);
    return it != tiles_.end() ? &it->second : nullptr;
}
