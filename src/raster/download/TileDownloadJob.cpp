#include "raster/download/TileDownloadJob.h"

#include "raster/download/MapTileInfo.h"

#include <climits>

TileDownloadJob::TileDownloadJob(const MapTileInfoWebMercator& window, int fairUseLimit)
    : window_(window), count_(window.GetTileCount()), limit_(fairUseLimit)
{
}

bool TileDownloadJob::RunEach(const std::function<bool(const TileDownloadPlace& place)>& tile)
{
    missed_ = 0;
    if (IsOverLimit())
        return false;
    int begun = 0;
    for (int column = window_.GetFirstColumn(); column < window_.GetEndColumn(); ++column) {
        for (int row = window_.GetFirstRow(); row < window_.GetEndRow(); ++row) {
            if (IsCancelled())
                return false;
            // A window of more than INT_MAX tiles counts as INT_MAX of them.
            if (begun < INT_MAX)
                ++begun;
            if (progress_)
                progress_(begun, count_, missed_.load());
            TileDownloadPlace place;
            place.zoom = window_.GetZoom();
            // A row beyond the poles has no tile; its place stays empty.
            if (!window_.GetTileOffset(column, row, &place.x, &place.y, &place.left, &place.top))
                continue;
            if (!tile(place) && !IsCancelled())
                ++missed_;
        }
    }
    return missed_.load() == 0 && !IsCancelled();
}
