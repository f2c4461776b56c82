#pragma once

#include "geo/base/Geodesy.h"

#include <cstddef>
#include <cstdint>

class MetaItem;
class Track;
class Waypoint;
class Wpts;

// Rebuilding point lists along their own legs: intermediate points so that
// no leg is longer than a step, the same under a limit on the point count,
// and a point every so many metres (milestones). New points carry only a
// position; they lie on the leg's geodesic of the given method.
//
// A step or interval that is not a positive number, or one that would ask
// for more than MaxNewPoints new points, inserts no point (the points are
// still copied) and makes no milestone.
inline constexpr std::uint64_t MaxNewPoints = 10000000;
// DensifyWithinLimit's answer when no limit can be met ("no limit" as a limit).
inline constexpr std::uint64_t AllPoints = ~std::uint64_t{0};

// Appends copies of the points to the target, with ceil(L/step) - 1 new
// points on every leg of length L (also on the leg from previous, when
// given, to the first point). Returns the number of points appended.
std::size_t AppendDensified(const Wpts& points, Wpts& target, double step, GeodesyMethod method,
                            const Waypoint* previous);
// The same for every segment of a track; with join the leg from one
// segment's last point to the next non-empty segment's first is densified
// too.
std::size_t AppendDensified(const Track& track, Wpts& target, double step, GeodesyMethod method, bool join);
// A waypoint list, route or segment alone, or a track with its segments
// joined; 0 for other kinds.
std::size_t AppendDensifiedPoints(const MetaItem& item, Wpts& target, double step, GeodesyMethod method);

// Replaces the target's points by the source's with the longest legs split
// first, each into pieces no longer than maxLeg, as long as the point count
// stays within maxPoints (AllPoints: no limit). New points interpolate
// elevation and time (rounded to whole seconds, halves up) where both ends
// have them. Returns the count the whole result would need: above maxPoints
// when some legs stayed too long; AllPoints (nothing inserted) for a step
// that is not a positive number or one that would ask more than
// MaxNewPoints. Source and target may be the same list.
std::uint64_t DensifyWithinLimit(const Wpts& source, Wpts& target, double maxLeg, GeodesyMethod method,
                                 std::uint64_t maxPoints);

// Appends a point every interval metres along the points: without a last
// point carried in, a copy of the first point starts the count. last and
// remainder (either may be null) carry the way on from a previous list: the
// last point walked and the distance walked since the last milestone; they
// are handed back the same way. Returns the number of points appended.
std::size_t CreateMilestones(const Wpts& points, Wpts& target, double interval, GeodesyMethod method,
                             const Waypoint** last, double* remainder);
// The same along every segment of a track, the distance running on across
// the gaps between segments.
std::size_t CreateMilestones(const Track& track, Wpts& target, double interval, GeodesyMethod method);
