// The tile download job with the tile client against tiles served on
// 127.0.0.1, without a window: the order of the tiles and where each lands,
// missed tiles (none, an error status, a reply that is no picture), the
// fair-use limit, and a cancel from the sink or from another thread.
#include "raster/download/TileDownloadJob.h"

#include "raster/download/MapTileInfo.h"
#include "services/tiles/GeoMapTileServer.h"
#include "support/services/LocalWebServer.h"
#include "support/services/RawBitsPng.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Reply = LocalWebServer::Reply;

namespace {

// The colour of the one pixel of a served tile: it names the tile.
std::uint32_t TileColour(int zoom, int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8
           | static_cast<std::uint32_t>(zoom);
}

// A PNG of one pixel of the colour 0xAARRGGBB.
std::string OnePixelPng(std::uint32_t colour)
{
    BYTE bits[4] = {static_cast<BYTE>(colour), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour >> 16), 0};
    return kvtest::RawBitsPng(bits, 1, 1, 4);
}

std::string TilePath(int zoom, int x, int y)
{
    return "/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
}

// A tile that came: where the job put it and the colour it has.
struct Got {
    int x, y, left, top;
    std::uint32_t colour;
    bool operator==(const Got&) const = default;
};

class TileDownloadJobTest : public ::testing::Test {
protected:
    // Serves the tiles of a zoom's columns [x0, x1) and rows [y0, y1).
    void Serve(int zoom, int x0, int x1, int y0, int y1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                web.Route(TilePath(zoom, x, y), Reply().Body(OnePixelPng(TileColour(zoom, x, y))));
    }

    std::wstring Template() const
    {
        const std::string base = web.BaseUrl();
        return std::wstring(base.begin(), base.end()) + L"{{z}}/{{x}}/{{y}}.png";
    }

    // Runs the job with the client; onTile (may be empty) is told of each
    // tile that came, after it was recorded.
    bool Run(TileDownloadJob& job, const std::function<void(int got)>& onTile = {})
    {
        job.SetProgress([this](int begun, int count, int missed) { progress.push_back({begun, count, missed}); });
        using Tile = std::shared_ptr<const TileImage>;
        return job.Run<Tile>(
            [this](Tile& tile, const TileDownloadPlace& place) {
                return client->GetTile(tile, place.x, place.y, place.zoom);
            },
            [this, &onTile](Tile&& tile, const TileDownloadPlace& place) {
                got.push_back({place.x, place.y, place.left, place.top, tile->IsEmpty() ? 0u : tile->At(0, 0)});
                if (onTile)
                    onTile(static_cast<int>(got.size()));
            });
    }

    std::vector<std::string> Targets() const
    {
        std::vector<std::string> out;
        for (const auto& request : web.Requests())
            out.push_back(request.target);
        return out;
    }

    LocalWebServer web;
    std::unique_ptr<GeoMapTileServer> client = std::make_unique<GeoMapTileServer>(Template());
    std::vector<Got> got;
    std::vector<std::array<int, 3>> progress; // begun, count, missed
};

// 600 x 300 pixels about (0, 0) at zoom 2: columns 0..3, rows 1..2, the
// window's left and top at 212 and 362 global pixels.
const MapTileInfoWebMercator& Window()
{
    static const MapTileInfoWebMercator window(0, 0, 600, 300, 2, nullptr);
    return window;
}

TEST_F(TileDownloadJobTest, FetchesColumnByColumnAndCountsWhatDidNotCome)
{
    ASSERT_FALSE(OnePixelPng(0).empty());
    ASSERT_TRUE(Window().IsValid());
    ASSERT_EQ(Window().GetLeft(), 212);
    ASSERT_EQ(Window().GetTop(), 362);
    // Tile (1, 1) is not on the server, (2, 2) answers with a page; the
    // routes before Serve's win.
    web.Route(TilePath(2, 1, 1), Reply().Status(404));
    web.Route(TilePath(2, 2, 2), Reply().Body("<html><body>Service unavailable</body></html>"));
    Serve(2, 0, 4, 1, 3);
    TileDownloadJob job(Window(), 50);
    EXPECT_FALSE(job.IsOverLimit());
    EXPECT_FALSE(Run(job));
    EXPECT_EQ(job.GetMissed(), 2);

    std::vector<std::string> order;
    for (int x = 0; x < 4; ++x)
        for (int y = 1; y < 3; ++y)
            order.push_back(TilePath(2, x, y));
    EXPECT_EQ(Targets(), order);
    const auto came = [](int x, int y) { return Got{x, y, x * 256 - 212, y * 256 - 362, TileColour(2, x, y)}; };
    EXPECT_EQ(got, (std::vector<Got>{came(0, 1), came(0, 2), came(1, 2), came(2, 1), came(3, 1), came(3, 2)}));
    // Each report comes before its tile, with the tiles missed before it.
    const int missedBefore[] = {0, 0, 0, 1, 1, 1, 2, 2};
    ASSERT_EQ(progress.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(progress[i], (std::array<int, 3>{i + 1, 8, missedBefore[i]})) << i;

    // The same window again with every tile served: all come, none missed.
    web.ClearRoutes();
    Serve(2, 0, 4, 1, 3);
    TileDownloadJob again(Window(), 0);
    got.clear();
    progress.clear();
    EXPECT_TRUE(Run(again));
    EXPECT_EQ(again.GetMissed(), 0);
    EXPECT_EQ(got.size(), 8u);
}

// Columns are asked for as the server numbers them, wrapped round the world,
// while their pictures keep their place east of the date line; rows beyond
// the pole have no tile and are neither asked for nor missed.
TEST_F(TileDownloadJobTest, AsksForTilesAcrossTheDateLineByTheirNumbersAndSkipsRowsBeyondThePole)
{
    Serve(1, 0, 2, 0, 2);
    // 512 x 512 pixels about (80, 180) at zoom 1: columns -1..0 (-1 is column
    // 1 west of the date line), rows -1..1; the window's left at -256 and its
    // top at -199 global pixels.
    const MapTileInfoWebMercator window(80, 180, 512, 512, 1, nullptr);
    ASSERT_TRUE(window.IsValid());
    ASSERT_EQ(window.GetLeft(), -256);
    ASSERT_EQ(window.GetTop(), -199);
    TileDownloadJob job(window, 0);
    EXPECT_EQ(job.GetTileCount(), 6);
    EXPECT_TRUE(Run(job));
    EXPECT_EQ(Targets(), (std::vector<std::string>{"/1/1/0.png", "/1/1/1.png", "/1/0/0.png", "/1/0/1.png"}));
    EXPECT_EQ(got, (std::vector<Got>{{1, 0, 0, 199, TileColour(1, 1, 0)},
                                     {1, 1, 0, 455, TileColour(1, 1, 1)},
                                     {0, 0, 256, 199, TileColour(1, 0, 0)},
                                     {0, 1, 256, 455, TileColour(1, 0, 1)}}));
    ASSERT_EQ(progress.size(), 6u);
    EXPECT_EQ(progress.back(), (std::array<int, 3>{6, 6, 0}));
}

TEST_F(TileDownloadJobTest, FairUseLimitRefusesTheWholeWindowOverIt)
{
    Serve(2, 0, 4, 1, 3);
    const struct {
        int limit;
        bool over;
        std::size_t requests;
    } rows[] = {{0, false, 8}, {8, false, 8}, {9, false, 8}, {7, true, 0}, {1, true, 0}, {-1, true, 0}};
    for (const auto& row : rows) {
        web.ClearRequests();
        got.clear();
        progress.clear();
        client = std::make_unique<GeoMapTileServer>(Template()); // no tile from the last row's cache
        TileDownloadJob job(Window(), row.limit);
        EXPECT_EQ(job.GetTileCount(), 8) << row.limit;
        EXPECT_EQ(job.IsOverLimit(), row.over) << row.limit;
        EXPECT_EQ(Run(job), !row.over) << row.limit;
        EXPECT_EQ(web.Requests().size(), row.requests) << row.limit;
        EXPECT_EQ(got.size(), row.requests) << row.limit;
        EXPECT_EQ(progress.size(), row.requests) << row.limit;
        EXPECT_EQ(job.GetMissed(), 0) << row.limit;
    }
}

// Cancelled from the sink as the third tile comes, by the job's Cancel or by
// the stop it was given, the run ends before the fourth tile.
TEST_F(TileDownloadJobTest, CancelFromTheSinkEndsTheRunBeforeTheNextTile)
{
    Serve(2, 0, 4, 1, 3);
    for (const bool byStop : {false, true}) {
        web.ClearRequests();
        got.clear();
        progress.clear();
        client = std::make_unique<GeoMapTileServer>(Template());
        TileDownloadJob job(Window(), 0);
        bool stop = false;
        if (byStop)
            job.SetStop([&stop] { return stop; });
        EXPECT_FALSE(Run(job, [&](int tiles) {
            if (tiles == 3 && byStop)
                stop = true;
            else if (tiles == 3)
                job.Cancel();
        })) << byStop;
        EXPECT_TRUE(job.IsCancelled()) << byStop;
        EXPECT_EQ(Targets(), (std::vector<std::string>{TilePath(2, 0, 1), TilePath(2, 0, 2), TilePath(2, 1, 1)}))
            << byStop;
        EXPECT_EQ(got.size(), 3u) << byStop;
        EXPECT_EQ(progress.size(), 3u) << byStop;
        EXPECT_EQ(job.GetMissed(), 0) << byStop;
    }
}

// Cancelled from another thread while the server holds the second tile, the
// transfer that waits ends (the client stops with the job), the tile that
// failed by it is not counted as missed and no further tile is asked for.
TEST_F(TileDownloadJobTest, CancelFromAnotherThreadEndsTheTransferThatWaitsWithoutAMissedTile)
{
    web.Route(TilePath(2, 0, 2), Reply().Body(OnePixelPng(TileColour(2, 0, 2))).Delay(600000));
    Serve(2, 0, 4, 1, 3);
    TileDownloadJob job(Window(), 0);
    client->SetStop([&job] { return job.IsCancelled(); });
    bool ended = true;
    std::thread run([&] { ended = Run(job); });
    // The event that proves the wait: the server has the second request.
    while (web.Requests().size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    job.Cancel();
    run.join();
    EXPECT_FALSE(ended);
    EXPECT_EQ(job.GetMissed(), 0);
    EXPECT_EQ(Targets(), (std::vector<std::string>{TilePath(2, 0, 1), TilePath(2, 0, 2)}));
    EXPECT_EQ(got, (std::vector<Got>{{0, 1, -212, -106, TileColour(2, 0, 1)}}));
    EXPECT_EQ(progress.size(), 2u);
}

} // namespace
