#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class Waypoint;

// Thinning a way: its least significant points, those closest to the great
// circle between their neighbours, go one at a time, and each removal makes
// its neighbours' significance anew. The end points stay; a point whose
// significance is not a number counts as most significant; of two equally
// significant points the later goes first. Both forms answer the indexes of
// the points kept, in order (all of them when nothing goes), in O(n log n)
// without allocating per removal.

// Down to maxPoints points; nothing goes for a maximum below 2.
std::vector<std::size_t> ThinWayToCount(std::span<Waypoint* const> points, std::uint64_t maxPoints);

// While the least significant point lies within tolerance metres of the
// great circle of its neighbours; nothing goes for a negative tolerance or
// one that is not a number.
std::vector<std::size_t> ThinWayToTolerance(std::span<Waypoint* const> points, double tolerance);
