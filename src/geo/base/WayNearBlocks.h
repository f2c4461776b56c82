#pragma once

#include <cstddef>
#include <vector>

// For finding the segments of a long way that pass near a position without
// measuring every one: the way's segments in blocks of BlockSegments, each
// with a spherical cap that holds all of its segments. A position farther
// from a cap than some distance is farther than that from every segment of
// the block, as CrossTrackAngle measures it.
class WayNearBlocks {
public:
    static constexpr std::size_t BlockSegments = 64;

    // lonLat: longitude then latitude (degrees) of each point, in order.
    WayNearBlocks(const double* lonLat, std::size_t points);

    std::size_t GetBlockCount() const { return m_blocks.size(); }
    // The block's segments end at the points [GetFirstEnd, GetLastEnd): a
    // segment runs from point j - 1 to point j.
    std::size_t GetFirstEnd(std::size_t block) const { return block == 0 ? 1 : block * BlockSegments; }
    std::size_t GetLastEnd(std::size_t block) const;

    // False only when every segment of the block lies farther than angle
    // (radians) from the position (degrees); true for positions or blocks
    // that cannot be bounded (not a number, segments of a half turn).
    bool MayBeWithin(std::size_t block, double lat, double lon, double angle) const;

private:
    struct Block {
        double x, y, z; // centre of the cap
        double radius;  // radians; infinite when no cap holds the block
    };
    std::vector<Block> m_blocks;
    std::size_t m_points = 0;
};
