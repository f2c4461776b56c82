#pragma once

#include "geo/base/Geodesy.h"
#include "geo/model/Waypoint.h"

#include <cstddef>

class ElevationAccumulator;

// Length, durations and the sums behind average heart rate, cadence and power
// of a way. Times are seconds, distances metres; a time that cannot be given
// holds NoValue, every other field starts at 0.
struct WaySummary {
    double totalDistance = 0.0;   // all legs; for a track including the legs between segments
    double totalTime = NoValue;   // last time − first time, pauses between segments included
    double segmentDistance = 0.0; // distance inside segments, only where the times are usable
    double segmentTime = NoValue; // time inside segments
    double movingDistance = 0.0;  // segment distance without stopped legs
    double movingTime = NoValue;  // segment time without stopped legs
    double heartBeats = 0.0;      // Σ heart rate × leg time / 60
    double heartBeatTime = 0.0;
    double revolutions = 0.0;     // Σ cadence × leg time / 60
    double revolutionTime = 0.0;
    double energy = 0.0;          // Σ power × leg time, joules
    double energyTime = 0.0;

    // Adds the other summary field by field; its times only when they are given.
    void Add(const WaySummary& other);
};

// A way that can measure itself. Distances are solved with the given method.
class IComputableDistance {
public:
    virtual ~IComputableDistance() = default;

    // Legs slower than movingSpeedLimit (m/s) count as stopped.
    virtual void ComputeSummary(WaySummary& summary, double movingSpeedLimit, GeodesyMethod method) const = 0;
    // All legs, for a track including the legs between segments.
    virtual double GetLength(GeodesyMethod method) const = 0;
    // The legs inside segments only.
    virtual double GetSegmentsLength(GeodesyMethod method) const = 0;

protected:
    IComputableDistance() = default;
    IComputableDistance(const IComputableDistance&) = default;
    IComputableDistance& operator=(const IComputableDistance&) = default;
};

// A way that feeds its elevations into an ElevationAccumulator.
class IComputableElevation {
public:
    virtual ~IComputableElevation() = default;

    // Every elevation in order; the ends of consecutive segments count as neighbours.
    virtual void AccumulateElevation(ElevationAccumulator& accumulator) const = 0;
    // The same, but each segment starts afresh (the accumulator's sums and
    // extremes go on). Returns the number of segments (1 for a point list).
    virtual std::size_t AccumulateElevationBySegment(ElevationAccumulator& accumulator) const = 0;

protected:
    IComputableElevation() = default;
    IComputableElevation(const IComputableElevation&) = default;
    IComputableElevation& operator=(const IComputableElevation&) = default;
};
