#pragma once

#include <cstddef>

// A drawable set of polylines in degrees: the source of an outline layer of
// the world map.
class Outline {
public:
    virtual ~Outline() = default;
    virtual std::size_t GetPartCount() const = 0;
    // Number of points of the part; 0 when the part does not exist.
    virtual std::size_t GetPointCount(std::size_t part) const = 0;
    // One point, longitude first. Callers stay within the counts.
    virtual bool GetPoint(std::size_t part, std::size_t index, double* longitude, double* latitude) const = 0;
};
