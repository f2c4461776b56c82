#pragma once

#include "geo/model/Waypoint.h"

#include <cstdint>

// Counts ascent and descent along a series of elevations with a hysteresis
// threshold and keeps the lowest and highest elevation.
//
// A turn of the way counts only once the elevation has moved the threshold
// away from the last turning point; while the way keeps climbing (or falling)
// every further rise (or drop) counts at once. None values (NoValue) are
// counted in `count` and otherwise ignored.
class ElevationAccumulator {
public:
    double threshold = 0.0;       // metres
    std::uint64_t count = 0;      // elevations fed, none values included
    std::uint64_t validCount = 0; // elevations fed that were not none
    double ascent = NoValue;      // ≥ 0; none until the first valid elevation
    double descent = NoValue;     // ≤ 0; none until the first valid elevation
    double minimum = NoValue;
    double maximum = NoValue;
    double reference = NoValue;   // elevation of the last counted turning point
    double lowTrigger = NoValue;  // at or below: descent
    double highTrigger = NoValue; // at or above: ascent
    bool restart = true;          // the next valid elevation only sets a new reference

    explicit ElevationAccumulator(double thresholdMetres);

    // Forgets everything fed so far; the threshold stays.
    void Reset();

    void Add(double elevation);

    // The climb or drop between the end of one segment and the start of the
    // next is not counted; sums and extremes stay.
    void RestartSegment() { restart = true; }
};
