/*
 * Presents the segments of a track as the parts of an outline and fills such a track from binary
 * records. The loader walks the bytes with a single position and appends a segment only once its
 * points are read; the getters then read straight from the stored lists.
 */
#include "mapview/core/TrackOutline.h"

#include <bit>
#include <cstring>
#include <memory>

std::size_t TrackOutline::GetPartCount() const { return size(); }

std::size_t TrackOutline::GetPointCount(std::size_t part) const
{
    return part < size() ? (*this)[part]->size() : 0;
}

bool TrackOutline::GetPoint(std::size_t part, std::size_t index, double* longitude, double* latitude) const
{
    const Waypoint* point = (*(*this)[part])[index];
    *longitude = point->lon;
    *latitude = point->lat;
    return true;
}

namespace {

constexpr std::size_t RecordHeaderSize = 22;
constexpr std::size_t PointSize = 8;

double ReadFloat(const std::uint8_t* p)
{
    // Put together by shifts, so neither the machine's byte order nor the alignment of p matters:
    // 42 48 00 00 (hex) gives 50.0.
    const std::uint32_t bits = (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                               (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
    return std::bit_cast<float>(bits);
}

} // namespace

bool LoadOutlineMap(const std::uint8_t* data, std::size_t size, TrackOutline* outline)
{
    outline->DeleteAll();
    std::size_t pos = 0;
    try {
        // pos grows only after a check that enough bytes remain, so size - pos cannot wrap.
        while (size - pos >= RecordHeaderSize) {
            auto segment = std::make_unique<TrkSeg>();
            std::size_t n = data[pos + 1];
            pos += RecordHeaderSize;
            segment->reserve(n);
            // With n = 3 and 20 bytes left, two points are read and the last 4 bytes end both
            // loops.
            for (; n > 0 && size - pos >= PointSize; --n, pos += PointSize) {
                auto point = std::make_unique<Waypoint>();
                point->lat = ReadFloat(data + pos);
                point->lon = ReadFloat(data + pos + 4);
                segment->Append(std::move(point));
            }
            outline->Append(std::move(segment));
        }
    } catch (...) {
        outline->DeleteAll(); // no half-built outline on memory exhaustion
        throw;
    }
    return true;
}
