#pragma once

#include <atomic>
#include <functional>
#include <utility>

class MapTileInfoWebMercator;

// One tile of a download window: the numbers the server knows it by and
// where its picture lands in the mosaic.
struct TileDownloadPlace {
    int x = 0;    // the column on the server, wrapped into the world
    int y = 0;    // the row on the server
    int zoom = 0;
    int left = 0; // of the tile's picture in the mosaic, in pixels
    int top = 0;
};

// Fetches the tiles of a web-map window one after the other: columns from
// west to east, each from north to south. The job keeps the count, the
// fair-use limit, the tiles it missed and the cancel; what fetches a tile
// and what takes it are handed to Run, so that the job knows no web client
// and no picture type. Run goes on the caller's thread; Cancel and the
// getters may be called from any thread.
class TileDownloadJob {
public:
    // Before each tile of a run: the tiles begun so far (this one
    // included), of how many, and how many of the earlier ones were missed.
    using Progress = std::function<void(int begun, int count, int missed)>;

    // fairUseLimit: the most tiles a run may fetch (0: any number; a
    // negative limit allows none). The window must outlive the job.
    TileDownloadJob(const MapTileInfoWebMercator& window, int fairUseLimit);

    // The tiles of the window; INT_MAX for a window of more.
    int GetTileCount() const { return count_; }
    int GetFairUseLimit() const { return limit_; }
    // The window has more tiles than the fair-use limit allows: Run fetches none.
    bool IsOverLimit() const { return limit_ != 0 && limit_ < count_; }

    // Set before Run. The job counts as cancelled also while stop answers
    // true; it is asked between tiles and after a tile failed.
    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    void SetStop(std::function<bool()> stop) { stop_ = std::move(stop); }
    // Ends the run before its next tile; the tile being fetched, should its
    // fetch fail now, is not counted as missed.
    void Cancel() { cancelled_ = true; }
    bool IsCancelled() const { return cancelled_.load() || (stop_ && stop_()); }

    // The tiles the fetch could not give, in the last run.
    int GetMissed() const { return missed_.load(); }

    // Fetches each tile of the window with fetch, which fills the tile and
    // answers false when it cannot be had, and hands what it got to sink.
    // True when every tile came: not over the limit, not cancelled, none missed.
    template <class Tile>
    bool Run(const std::function<bool(Tile& tile, const TileDownloadPlace& place)>& fetch,
             const std::function<void(Tile&& tile, const TileDownloadPlace& place)>& sink)
    {
        return RunEach([&fetch, &sink](const TileDownloadPlace& place) {
            Tile tile;
            if (!fetch(tile, place))
                return false;
            sink(std::move(tile), place);
            return true;
        });
    }

private:
    // The loop of Run: one call of tile for each tile of the window.
    bool RunEach(const std::function<bool(const TileDownloadPlace& place)>& tile);

    const MapTileInfoWebMercator& window_;
    int count_ = 0;
    int limit_ = 0;
    Progress progress_;
    std::function<bool()> stop_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> missed_{0};
};
