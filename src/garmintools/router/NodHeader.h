#pragma once

#include <cstddef>
#include <cstdint>

class GarminSubImage;

// A read-only view of a tile's NOD subfile, the routing graph: the node
// section and the boundary-node section. A node reference is the offset of
// the node's record from the start of the node section. A default view, or
// one whose set-up failed, holds no node.
class NodHeader {
public:
    // Clears the view; false without a tile, without a NOD subfile or when
    // it is shorter than 127 bytes. Section ranges are cut at the end of the
    // subfile.
    bool Init(const GarminSubImage* tile);
    void Clear() { *this = NodHeader(); }

    const GarminSubImage* GetTile() const { return tile_; }
    // Whether a node record starts at the reference.
    bool HoldsNode(std::uint32_t node) const { return nodes_ && node < nodeSize_; }
    std::size_t GetNodeSectionSize() const { return nodeSize_; }
    std::size_t GetBoundaryCount() const { return boundarySize_ / 9; }
    // Boundary latitudes are stored unsigned with a bias of 0x800000: the
    // first boundary record's latitude plus the bias is its node's. Read
    // when asked, as it lies deep in the subfile.
    bool HasLatitudeBias() const;

    // The node's position in map units (360 / 2^24 degrees): its table's
    // centre plus its offsets; false when the record or its table does not
    // lie inside the subfile.
    bool GetNodePosition24(std::uint32_t node, std::int32_t& latitude, std::int32_t& longitude) const;

private:
    const GarminSubImage* tile_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    const std::uint8_t* nodes_ = nullptr;
    std::size_t nodeSize_ = 0;
    const std::uint8_t* boundary_ = nullptr;
    std::size_t boundarySize_ = 0;
};
