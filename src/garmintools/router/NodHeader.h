#pragma once

#include "garmintools/router/NodArc.h"
#include "garmintools/router/NodTableInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class GarminSubImage;

// A read-only view of a tile's NOD subfile, the routing graph: the node
// section, the road records and the boundary-node section. Nodes and arcs
// are decoded from the mapped bytes each time they are asked for; nothing is
// copied. A node is named by the address of its record (NodNode). A default
// view, or one whose set-up failed, holds no node.
//
// The bytes are untrusted: every offset the file gives is checked against
// the node section before it is followed. A node whose records do not fit
// in the section, or whose arc list does not end within 255 records, has no
// arcs.
// Where a walk over the node records of a section stands.
struct NodWalk {
    static constexpr std::size_t NoTable = ~std::size_t{0};
    std::size_t offset = 0;
    std::size_t table = NoTable;  // the current group's table header
};

class NodHeader {
public:
    // ReadNodeArcs modes.
    static constexpr unsigned KeepFinalHeadings = 0x02;  // no reverse-arc lookup
    static constexpr unsigned SkipRestrictions = 0x04;
    // Node flags.
    static constexpr std::uint8_t NodeHasArcs = 0x40;
    static constexpr std::uint8_t NodeWideOffsets = 0x20;
    static constexpr std::uint8_t NodeHasRestrictions = 0x10;
    static constexpr std::uint8_t NodeBoundary = 0x08;
    // Arc records a node may have.
    static constexpr unsigned MaxArcRecords = 255;

    // Clears the view; false without a tile, without a NOD subfile or when
    // it is shorter than 127 bytes. Section ranges are cut at the end of the
    // subfile.
    bool Init(const GarminSubImage* tile);
    void Clear() { *this = NodHeader(); }
    NodHeader() = default;
    NodHeader(const NodHeader&) = default;
    NodHeader& operator=(const NodHeader&) = default;

    const GarminSubImage* GetTile() const { return tile_; }
    // The node whose record starts at the offset from the node section's
    // start (a value HoldsNode refuses when outside the section).
    NodNode GetNode(std::uint32_t offset) const
    {
        return nodes_ ? reinterpret_cast<NodNode>(nodes_) + offset : NodNode{DestinationNode};
    }
    std::uint32_t GetNodeOffset(NodNode node) const
    {
        return static_cast<std::uint32_t>(node - reinterpret_cast<NodNode>(nodes_));
    }
    // Whether a node record starts inside the node section.
    bool HoldsNode(NodNode node) const
    {
        return nodes_ && node >= reinterpret_cast<NodNode>(nodes_) && node - reinterpret_cast<NodNode>(nodes_) < nodeSize_;
    }
    std::size_t GetNodeSectionSize() const { return nodeSize_; }
    std::size_t GetBoundaryCount() const { return boundarySize_ / 9; }
    // Boundary latitudes are stored unsigned with a bias of 0x800000 when
    // the first boundary record's latitude read so is its node's. Read
    // on first use, as it lies deep in the subfile, and kept.
    bool HasLatitudeBias() const;

    // The node's flags (0 without a record).
    std::uint8_t GetNodeFlags(NodNode node) const;
    // The table header of the node's block group, or null when it does not
    // lie in the node section.
    const std::uint8_t* GetTable(NodNode node) const;
    // The decoded table header; invalid when it or one of its tables does
    // not lie in the node section.
    NodTableInfo ReadTableInfo(NodNode node) const;
    // The node's offsets from its table's centre, in map units.
    bool GetNodeDelta(NodNode node, std::int32_t& latitude, std::int32_t& longitude) const;
    // The node's position in map units (360 / 2^24 degrees): its table's
    // centre plus its offsets; false when the record or its table does not
    // lie inside the node section.
    bool GetNodePosition24(NodNode node, std::int32_t& latitude, std::int32_t& longitude) const;
    bool GetNodePosition(NodNode node, double& latitude, double& longitude) const;

    // Decodes the arcs of a node: the first max reported arcs are written to
    // out, then its restriction references are applied to those (unless
    // SkipRestrictions). Answers the number of arcs the node reports, which
    // may exceed max: only min(answer, max) arcs are written. 0 for a node
    // without a record, without arcs or whose records are damaged.
    std::size_t ReadNodeArcs(NodNode node, NodArc* out, std::size_t max, unsigned mode = 0) const;
    // Decodes the restriction record at the offset into the table's
    // restriction table and applies it to the arcs: only records of two
    // roads are applied, and an arc holds at most 8 restrictions.
    void ApplyRestriction(std::size_t offset, const NodTableInfo& table, NodArc* arcs, std::size_t count) const;
    // Where the node's record ends, as an offset from the section's start;
    // false when the record is damaged. Restriction references included.
    bool GetNodeRecordEnd(NodNode node, std::size_t& end) const;

    // The class and access bytes of the road tables of every block group,
    // each as (class << 8) | access, sorted and without repeats. False when
    // a group cannot be read before the section ends: the list may then
    // miss some of the tile's roads.
    bool ListRoadKinds(std::vector<std::uint16_t>& kinds) const;

    // The next node record of the section in file order, 0 at the end or
    // at the first record that cannot be read.
    NodNode NextNode(NodWalk& walk) const;

    // Boundary record i: its node and position in degrees; false when the
    // record does not lie in the section.
    bool GetBoundaryRecord(std::size_t i, NodNode& node, double& latitude, double& longitude) const;
    // The boundary node at the position in map units; 0 when none.
    NodNode FindBoundaryNode(std::int32_t latitude, std::int32_t longitude) const;

    // The first routing node of the road whose NOD2 record lies at the
    // offset (as the NET road record gives it); 0 when none.
    NodNode GetRoadFirstNode(std::uint32_t roadRecord) const;

private:
    NodTableInfo ReadTableAt(const std::uint8_t* header) const;
    const std::uint8_t* RecordEnd(NodNode node, const NodTableInfo& table) const;
    bool ReadBoundary(std::size_t i, NodNode& node, std::int32_t& latitude, std::int32_t& longitude) const;

    const GarminSubImage* tile_ = nullptr;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    const std::uint8_t* nodes_ = nullptr;
    std::size_t nodeSize_ = 0;
    const std::uint8_t* roads_ = nullptr;
    std::size_t roadSize_ = 0;
    const std::uint8_t* boundary_ = nullptr;
    std::size_t boundarySize_ = 0;
    mutable std::int8_t bias_ = -1;  // -1 not read yet
    // The table headers decoded last, by their place in the section: the
    // nodes of a group share one, and a route search reads the groups of
    // a neighbourhood in turn. Like the bias, kept by a view that one
    // thread at a time reads.
    static constexpr std::size_t TablesKept = 32;
    mutable std::array<NodTableInfo, TablesKept> tables_{};
};
