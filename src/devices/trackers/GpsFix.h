#pragma once

#include <cfloat>
#include <cstdint>

// The last position a live tracker received. Values a receiver did not
// give keep their "none" marker.
struct GpsFix {
    static constexpr double NoPosition = 1e25;  // latitude, longitude, course
    static constexpr double NoValue = DBL_EPSILON;  // speed, altitude

    double latitude = NoPosition;   // degrees
    double longitude = NoPosition;  // degrees
    double speed = NoValue;         // metres per second
    double altitude = NoValue;      // metres above mean sea level
    double course = NoPosition;     // degrees true, clockwise from north
    std::int64_t satellites = -1;   // in use; -1 = none
    std::int64_t time = 0;          // seconds since 1970 (UTC) by our clock when it arrived; 0 = none

    bool HasPosition() const { return latitude != NoPosition && longitude != NoPosition; }
};
