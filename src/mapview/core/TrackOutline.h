#pragma once

#include "geo/model/Track.h"
#include "mapview/core/Outline.h"

#include <cstddef>
#include <cstdint>

// A track whose segments are the parts of an outline (the built-in coastlines).
class TrackOutline : public Track, public Outline {
public:
    std::size_t GetPartCount() const override;
    std::size_t GetPointCount(std::size_t part) const override;
    bool GetPoint(std::size_t part, std::size_t index, double* longitude, double* latitude) const override;
};

// Fills the outline from coastline records (the format of the built-in
// coastline resources): records follow each other, each a 22-byte header whose
// second byte is the point count n, then n points of a big-endian float32
// latitude and longitude. Every record becomes one segment; a record cut short
// keeps the points that are complete, and fewer than 22 trailing bytes are
// ignored. The outline's former segments are deleted. Always true.
bool LoadOutlineMap(const std::uint8_t* data, std::size_t size, TrackOutline* outline);
