/*
 * Checks how DistanceAccumulator turns a run of positions, given as longitude then latitude, into
 * a sum, a leg count and the shortest and longest leg. Each Add returns the length of the leg it
 * closes, or 0 for the first position and the first one after Restart.
 */
#include "geo/calc/DistanceAccumulator.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Distances from GeographicLib's GeodSolve -i (WGS 84).
constexpr double Leg10E50N_11E50N = 71695.2196;
constexpr double Leg11E50N_11E51N = 111238.6809;

TEST(DistanceAccumulator, SumsLegsAndKeepsTheShortestAndLongest)
{
    DistanceAccumulator length(GeodesyMethod::Ellipsoid);
    EXPECT_EQ(length.Add(10.0, 50.0), 0.0);
    EXPECT_EQ(length.GetSum(), DBL_EPSILON); // one position: no length yet
    EXPECT_EQ(length.GetLegCount(), 0u);
    EXPECT_NEAR(length.Add(11.0, 50.0), Leg10E50N_11E50N, 1e-3);
    EXPECT_NEAR(length.Add(11.0, 51.0), Leg11E50N_11E51N, 1e-3);
    // DBL_EPSILON, the starting value of the sum, vanishes beside 182933.9 m.
    EXPECT_NEAR(length.GetSum(), Leg10E50N_11E50N + Leg11E50N_11E51N + DBL_EPSILON, 1e-3);
    EXPECT_NEAR(length.GetShortestLeg(), Leg10E50N_11E50N, 1e-3);
    EXPECT_NEAR(length.GetLongestLeg(), Leg11E50N_11E51N, 1e-3);
    EXPECT_EQ(length.GetPositionCount(), 3u);
    EXPECT_EQ(length.GetLegCount(), 2u);
}

TEST(DistanceAccumulator, RestartLeavesAGapAndKeepsTheSums)
{
    DistanceAccumulator length(GeodesyMethod::Ellipsoid);
    length.Add(10.0, 50.0);
    length.Restart();
    // The way from 10 E to 11 E is the gap: it adds neither length nor a leg.
    EXPECT_EQ(length.Add(11.0, 50.0), 0.0);
    EXPECT_EQ(length.GetLegCount(), 0u);
    EXPECT_EQ(length.GetSum(), DBL_EPSILON);
    EXPECT_NEAR(length.Add(11.0, 51.0), Leg11E50N_11E51N, 1e-3);
    length.Restart();
    length.Add(0.0, 0.0);
    EXPECT_NEAR(length.GetSum(), Leg11E50N_11E51N, 1e-3);
    // Positions are counted across both restarts, although only one leg was measured.
    EXPECT_EQ(length.GetPositionCount(), 4u);
}

TEST(DistanceAccumulator, ZeroLegSetsShortestAndLongestToZero)
{
    DistanceAccumulator length(GeodesyMethod::GreatCircle);
    length.Add(7.0, 46.0);
    EXPECT_EQ(length.Add(7.0, 46.0), 0.0);
    // A repeated position still counts as a leg, of length 0.
    EXPECT_EQ(length.GetLegCount(), 1u);
    EXPECT_EQ(length.GetShortestLeg(), 0.0);
    EXPECT_EQ(length.GetLongestLeg(), 0.0);
    // A later longer leg raises only the longest.
    EXPECT_GT(length.Add(8.0, 46.0), 0.0);
    EXPECT_EQ(length.GetShortestLeg(), 0.0);
    // One degree of longitude at 46 N is roughly 77 km.
    EXPECT_GT(length.GetLongestLeg(), 70000.0);
}

} // namespace
