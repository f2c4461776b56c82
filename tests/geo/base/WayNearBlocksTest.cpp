// A block may be passed over only when every one of its segments lies
// farther than the distance asked for, measured as CrossTrackAngle does.
#include "geo/base/WayNearBlocks.h"

#include "geo/base/Geodesy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// lonLat of a random walk: steps of metres to thousands of kilometres,
// across the antimeridian and up to the poles.
std::vector<double> RandomWay(std::mt19937_64& random, std::size_t points, double stepDegrees)
{
    // One distribution serves both coordinates, so the order of the draws is part of what a seed
    // produces.
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> lonLat;
    double lat = 89.0 * unit(random), lon = 180.0 * unit(random);
    for (std::size_t i = 0; i < points; ++i) {
        lonLat.push_back(lon);
        lonLat.push_back(lat);
        // Latitude stops at the poles, whereas longitude wraps. One turn of correction is enough
        // because the largest step used here is 40 degrees.
        lat = std::clamp(lat + stepDegrees * unit(random), -90.0, 90.0);
        lon += stepDegrees * unit(random);
        if (lon >= 180.0)
            lon -= 360.0;
        if (lon < -180.0)
            lon += 360.0;
    }
    return lonLat;
}

// Measures the block segment by segment as the reference for the bound. Segment j runs from point
// j - 1 to point j, and the array stores longitude first while CrossTrackAngle takes latitude
// first. For j = 1 the indices are therefore 1, 0, 3, 2. The range excludes GetLastEnd, and j must
// be at least 1.
double NearestInBlock(const WayNearBlocks& blocks, const std::vector<double>& lonLat, std::size_t block, double lat,
                      double lon)
{
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t j = blocks.GetFirstEnd(block); j < blocks.GetLastEnd(block); ++j)
        nearest = std::min(nearest, CrossTrackAngle(lonLat[2 * j - 1], lonLat[2 * j - 2], lonLat[2 * j + 1],
                                                    lonLat[2 * j], lat, lon));
    return nearest;
}

} // namespace

TEST(WayNearBlocks, PassesOverOnlyBlocksWhollyOutOfReach)
{
    // A fixed seed repeats the same engine output on each run, so a failure can be reproduced with
    // the same standard library.
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Both outcomes are counted because the distance check runs only for blocks passed over. A
    // MayBeWithin that returned true each time would never reach it, but would leave passedOver at
    // 0 and fail the last check.
    std::size_t passedOver = 0, kept = 0;
    for (const double step : {1e-5, 1e-3, 0.05, 2.0, 40.0}) {
        for (const std::size_t points : {std::size_t(2), std::size_t(64), std::size_t(65), std::size_t(1000)}) {
            const std::vector<double> lonLat = RandomWay(random, points, step);
            const WayNearBlocks blocks(lonLat.data(), points);
            // Blocks are numbered by the end points of their segments. Point 0 ends no segment, so
            // the first block starts at 1, and the last one ends at the point count.
            ASSERT_EQ(blocks.GetFirstEnd(0), 1u);
            ASSERT_EQ(blocks.GetLastEnd(blocks.GetBlockCount() - 1), points);
            for (int k = 0; k < 40; ++k) {
                // Beside a point of the way, or anywhere.
                const std::size_t at = static_cast<std::size_t>(random() % points);
                const bool beside = k % 2 == 0;
                const double lat = beside ? std::clamp(lonLat[2 * at + 1] + step * unit(random), -90.0, 90.0)
                                          : 90.0 * unit(random);
                const double lon = beside ? lonLat[2 * at] + step * unit(random) : 180.0 * unit(random);
                for (const double reach : {0.0, 1e-7, 1e-5, 1e-3, 0.1, 1.0}) {
                    for (std::size_t b = 0; b < blocks.GetBlockCount(); ++b) {
                        // True promises nothing, as the block may still be too far away. False is
                        // a firm statement and is checked against the measured distance.
                        if (blocks.MayBeWithin(b, lat, lon, reach)) {
                            ++kept;
                            continue;
                        }
                        ++passedOver;
                        ASSERT_GT(NearestInBlock(blocks, lonLat, b, lat, lon), reach)
                            << "step " << step << " points " << points << " block " << b;
                    }
                }
            }
        }
    }
    // The bound is of use: most far blocks are passed over.
    EXPECT_GT(passedOver, kept / 4);
}

TEST(WayNearBlocks, UnboundedBlocksAndPositionsAreAlwaysMeasured)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> lonLat;
        double lat, lon;
    };
    // Each way is short enough for one block and lies far from its position, yet must be kept.
    // Points half a turn apart are joined by many great circles, and comparisons with a value that
    // is not a number are false.
    const Case cases[] = {
        {"segment of a half turn", {0.0, 0.0, 180.0, 0.0}, 60.0, 90.0},
        {"point not a number", {0.0, 0.0, nan, 1.0, 0.1, 0.1}, 50.0, 50.0},
        {"position not a number", {0.0, 0.0, 0.1, 0.1}, nan, 3.0},
        {"points a quarter turn and more apart", {0.0, 0.0, 100.0, 0.0}, -80.0, 40.0},
    };
    for (const Case& c : cases) {
        const WayNearBlocks blocks(c.lonLat.data(), c.lonLat.size() / 2);
        ASSERT_EQ(blocks.GetBlockCount(), 1u) << c.what;
        EXPECT_TRUE(blocks.MayBeWithin(0, c.lat, c.lon, 1e-6)) << c.what;
    }
    // A single point has no segment and so no block.
    const double one[] = {8.0, 47.0};
    EXPECT_EQ(WayNearBlocks(one, 1).GetBlockCount(), 0u);
}
