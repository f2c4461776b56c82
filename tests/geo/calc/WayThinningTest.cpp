// Thinning a way by point count and by tolerance.
#include "geo/calc/WayThinning.h"

#include "geo/model/Waypoint.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct Position {
    double lat, lon;
};

// A way of bumps north of the equator, one degree of longitude apart. The
// significances (degrees off the great circle of the neighbours) are 0.01
// for B, 0.03 for C and 0.05 for D; with B gone, C lies 0.0333 off the
// circle from A to D (3,704 m); with B and C gone, D lies 0.05 off the
// equator (5,556 m). One degree is 111,120 m on the sphere.
const std::vector<Position> Bumps{{0.0, 0.0}, {0.01, 1.0}, {0.0, 2.0}, {0.05, 3.0}, {0.0, 4.0}};
// All on the equator: every inner point lies on its neighbours' circle, so
// the later of equally significant points goes first.
const std::vector<Position> Level{{0.0, 0.0}, {0.0, 1.0}, {0.0, 2.0}, {0.0, 3.0}};
// C has no latitude: its significance is no number and counts as most
// significant, so it stays while its finite neighbours go.
const std::vector<Position> Hole{{0.0, 0.0}, {0.01, 1.0}, {NaN, 2.0}, {0.01, 3.0}, {0.0, 4.0}};

class Way {
public:
    explicit Way(const std::vector<Position>& positions)
    {
        for (const Position& p : positions) {
            auto point = std::make_unique<Waypoint>();
            point->lat = p.lat;
            point->lon = p.lon;
            m_pointers.push_back(point.get());
            m_points.push_back(std::move(point));
        }
    }
    const std::vector<Waypoint*>& Points() const { return m_pointers; }

private:
    std::vector<std::unique_ptr<Waypoint>> m_points;
    std::vector<Waypoint*> m_pointers;
};

using Kept = std::vector<std::size_t>;

TEST(WayThinning, DownToACountTheLeastSignificantGoFirst)
{
    struct Case {
        const char* what;
        const std::vector<Position>& way;
        std::uint64_t maxPoints;
        Kept kept;
    };
    const Case cases[] = {
        {"as many as there are", Bumps, 5, {0, 1, 2, 3, 4}},
        {"more than there are", Bumps, 50, {0, 1, 2, 3, 4}},
        {"one less: the smallest bump", Bumps, 4, {0, 2, 3, 4}},
        {"significance made anew after each removal", Bumps, 3, {0, 3, 4}},
        {"down to the ends", Bumps, 2, {0, 4}},
        {"below two: nothing goes", Bumps, 1, {0, 1, 2, 3, 4}},
        {"zero: nothing goes", Bumps, 0, {0, 1, 2, 3, 4}},
        {"equal significance: the later first", Level, 3, {0, 1, 3}},
        {"no number counts as most significant", Hole, 4, {0, 2, 3, 4}},
        {"no number, down to three", Hole, 3, {0, 2, 4}},
        {"two points", {{0.0, 0.0}, {1.0, 1.0}}, 2, {0, 1}},
        {"no points", {}, 2, {}},
    };
    for (const Case& c : cases) {
        const Way way(c.way);
        EXPECT_EQ(ThinWayToCount(way.Points(), c.maxPoints), c.kept) << c.what;
    }
}

TEST(WayThinning, WithinAToleranceTheRunEndsOnTheLimit)
{
    struct Case {
        const char* what;
        const std::vector<Position>& way;
        double metres;
        Kept kept;
    };
    const Case cases[] = {
        {"every point beyond the tolerance", Bumps, 500.0, {0, 1, 2, 3, 4}},
        // B lies within; C, made anew without B, does not: B is taken back.
        {"the last removal before the limit is taken back", Bumps, 2000.0, {0, 1, 2, 3, 4}},
        {"B and C within, D beyond: C is taken back", Bumps, 4000.0, {0, 2, 3, 4}},
        {"all within: down to the ends", Bumps, 6000.0, {0, 4}},
        {"zero takes the points on the circle", Level, 0.0, {0, 3}},
        {"negative: nothing goes", Bumps, -1.0, {0, 1, 2, 3, 4}},
        {"not a number: nothing goes", Bumps, NaN, {0, 1, 2, 3, 4}},
        {"no number is never within", Hole, 1e9, {0, 1, 2, 3, 4}},
        {"two points", {{0.0, 0.0}, {1.0, 1.0}}, 1e9, {0, 1}},
        {"no points", {}, 1e9, {}},
    };
    for (const Case& c : cases) {
        const Way way(c.way);
        EXPECT_EQ(ThinWayToTolerance(way.Points(), c.metres), c.kept) << c.what;
    }
}

} // namespace
