/*
 * Reads a tile's road graph straight from the mapped bytes of its NOD subfile, without building a
 * graph in memory. Init has to succeed first, because it sets the section pointers the other
 * methods read. From a node record the first byte leads to the table its group shares, ReadTableAt
 * parses that table, and DecodeArcs reads the arc records against it; the restriction references
 * come after the arcs, so they can be found only by decoding those first. Const methods still
 * write shared state: the kept tables and the latitude bias.
 */
#include "garmintools/router/NodHeader.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

#include <algorithm>

namespace {

// The furthest header field Init reads ends at byte 57 (0x31 + 8), so this size covers all three
// section entries.
constexpr std::size_t MinimumSize = 127;
constexpr std::int32_t HalfTurn = 0x800000;  // 180 degrees in map units

// Moves the sign bit up to bit 31 and back, which fills the upper bits with it: 0xFFF becomes -1
// and 0x800 becomes -2048.
std::int32_t Signed12(std::uint32_t v) { return static_cast<std::int32_t>(v << 20) >> 20; }
// Bits 14 and up fall off in the left shift. DecodeArcs relies on this, as it passes a byte whose
// two top bits are flags.
std::int32_t Signed14(std::uint32_t v) { return static_cast<std::int32_t>(v << 18) >> 18; }
std::int32_t Signed16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// One arc record as it is coded.
struct RawArc {
    std::uint32_t to = 0;  // offset in the node section
    std::uint32_t length = 0;
    std::uint8_t roadIndex = 0;
    bool forward = false;
    bool curve = false;
    std::uint8_t headingIn = 0;
    std::uint8_t headingOut = 0;  // as coded in the curve data, else headingIn
};

// Reads the arc records of the node at the offset, calling report for each
// arc reported (continuation records are not) until it answers false.
// Answers the position after
// the last arc record (after the offsets for a node without arcs), or null
// when a record leaves the section, names a destination or road outside it,
// or the list does not end within MaxArcRecords records.
template <class Report>
const std::uint8_t* DecodeArcs(const std::uint8_t* nodes, std::size_t size, std::uint32_t offset,
    const NodTableInfo& table, Report&& report)
{
    const std::uint8_t* const end = nodes + size;
    const std::uint8_t* p = nodes + offset;
    // The offset must lie within the section, or this unsigned subtraction would wrap. Two bytes
    // are needed before the flags can be read.
    if (size - offset < 2)
        return nullptr;
    const std::uint8_t flags = p[1];
    // The table byte and the flag byte are followed by the position: three packed bytes, or four
    // when the offsets are wide.
    const std::size_t head = (flags & NodHeader::NodeWideOffsets) ? 6 : 5;
    if (static_cast<std::size_t>(end - p) < head)
        return nullptr;
    p += head;
    if (!(flags & NodHeader::NodeHasArcs))
        return p;
    auto has = [&](std::size_t n) { return static_cast<std::size_t>(end - p) >= n; };
    // These carry over from record to record: a record may leave out its road index, and two arcs
    // may share one heading byte.
    bool fourBit = false;
    bool upperHalf = false;
    std::uint8_t headingByte = 0;
    std::uint8_t roadIndex = 0;
    bool forward = false;
    for (unsigned i = 0; i < NodHeader::MaxArcRecords; ++i) {
        if (!has(2))
            return nullptr;
        const std::uint8_t a = *p++;
        const bool first = i == 0;
        // In the first record the top bit selects four-bit headings for the whole node. In later
        // records the same bit says that a new road index follows.
        if (first)
            fourBit = (a & 0x80) != 0;
        RawArc arc;
        const std::uint8_t b1 = *p++;
        if (!(b1 & 0x40)) {
            if (!has(1))
                return nullptr;
            // The low 14 bits are a signed distance from this node. At offset 1000 the bytes 3F F0
            // give 0x3FF0, which is -16, so the destination is 984. The sum is 64 bits wide so
            // that a result below zero can be seen.
            const std::int64_t to = static_cast<std::int64_t>(offset) + Signed14((static_cast<std::uint32_t>(b1) << 8) | *p++);
            if (to < 0 || static_cast<std::uint64_t>(to) >= size)
                return nullptr;
            arc.to = static_cast<std::uint32_t>(to);
        } else {
            unsigned index = b1 & 0x3F;
            // Six bits name links 0 to 62 directly; 63 is an escape meaning that the index is in
            // the next byte, so link 63 itself needs the longer form.
            if (index == 0x3F) {
                if (!has(1))
                    return nullptr;
                index = *p++;
            }
            if (index >= table.linkCount)
                return nullptr;
            arc.to = ReadU24(table.links + 3 * index);
            if (arc.to >= size)
                return nullptr;
        }
        const bool last = (b1 & 0x80) != 0;
        // Saved before the index and direction are overwritten, since the continuation test below
        // compares this record with the one before.
        const bool previousForward = forward;
        const std::uint8_t previousIndex = roadIndex;
        if (first || (a & 0x80)) {
            if (!has(1))
                return nullptr;
            roadIndex = *p++;
        }
        if (roadIndex >= table.roadCount)
            return nullptr;
        forward = (a & 0x40) != 0;
        // With all three bits set the length is in a longer form. Otherwise bits 3 and 4 are the
        // top of a 10-bit length and bit 5 marks a curve: 0x10 followed by 0x2C gives 2 * 256 + 44
        // = 556.
        if ((a & 0x38) == 0x38) {
            if (!has(2))
                return nullptr;
            const std::uint8_t l = *p++;
            // The top bits of the low byte choose the form: 0 is 15 bits with a curve, 10 is 14
            // bits without, 11 is 22 bits with a curve. For example 85 03 is the second form, (3
            // << 6) | 5 = 197.
            if (!(l & 0x80)) {
                arc.length = (static_cast<std::uint32_t>(*p++) << 7) | (l & 0x7Fu);
                arc.curve = true;
            } else if (!(l & 0x40)) {
                arc.length = (static_cast<std::uint32_t>(*p++) << 6) | (l & 0x3Fu);
            } else {
                if (!has(2))
                    return nullptr;
                arc.length = (ReadU16(p) << 6) | (l & 0x3Fu);
                p += 2;
                arc.curve = true;
            }
        } else {
            if (!has(1))
                return nullptr;
            arc.length = ((static_cast<std::uint32_t>(a >> 3) & 3u) << 8) | *p++;
            arc.curve = (a & 0x20) != 0;
        }
        // A further record with the same road and direction has no initial heading and is not
        // reported, but its curve bytes must still be consumed to reach the next record.
        const bool continuation = !first && roadIndex == previousIndex && forward == previousForward;
        if (!continuation) {
            // Four-bit headings come two to a byte, low half first, and are scaled to 256 units a
            // turn. The byte 0xA4 gives 0x40 (90 degrees) to one arc and 0xA0 (225 degrees) to the
            // next reported one.
            if (fourBit && upperHalf) {
                arc.headingIn = static_cast<std::uint8_t>(headingByte & 0xF0);
                upperHalf = false;
            } else {
                if (!has(1))
                    return nullptr;
                headingByte = *p++;
                arc.headingIn = fourBit ? static_cast<std::uint8_t>(headingByte << 4) : headingByte;
                upperHalf = fourBit;
            }
        }
        arc.headingOut = arc.headingIn;
        if (arc.curve) {
            if (!has(1))
                return nullptr;
            const std::uint8_t c = *p++;
            // When any of the top three bits is set, the low five bits are the heading in steps of
            // 8: 0x2A gives 10 * 8 = 80. Otherwise a full heading byte follows.
            if (c & 0xE0) {
                arc.headingOut = static_cast<std::uint8_t>(c << 3);
            } else {
                if (!has(1))
                    return nullptr;
                arc.headingOut = *p++;
            }
        }
        arc.roadIndex = roadIndex;
        arc.forward = forward;
        // Stopping here leaves the position inside the list, so a caller that goes on to the
        // restriction references must have a report that always answers true.
        if (!continuation && !report(arc))
            return p;
        if (last)
            return p;
    }
    return nullptr;
}

// Walks the restriction references at p, calling use with each offset.
// Answers the position after them, or null when they leave the section or
// do not end within MaxArcRecords references.
template <class Use>
const std::uint8_t* WalkRestrictionReferences(const std::uint8_t* p, const std::uint8_t* end, std::size_t tableLength,
    Use&& use)
{
    // The table's length decides the width of a reference, as its top bit is kept to mark the last
    // one. With one-byte references, 05 89 means offsets 5 and 9 and then the end. For a table of
    // 0x8000 bytes or more no reference is read and p comes back unchanged.
    const unsigned width = tableLength < 0x80 ? 1 : tableLength < 0x8000 ? 2 : 0;
    if (width == 0)
        return p;
    for (unsigned i = 0; i < NodHeader::MaxArcRecords; ++i) {
        if (static_cast<std::size_t>(end - p) < width)
            return nullptr;
        const std::uint32_t v = width == 1 ? *p : ReadU16(p);
        p += width;
        const std::uint32_t lastBit = width == 1 ? 0x80 : 0x8000;
        use(static_cast<std::size_t>(v & (lastBit - 1)));
        if (v & lastBit)
            return p;
    }
    return nullptr;
}

} // namespace

// Points this view at the tile's data without copying it, so the tile and its mapped bytes must
// outlive the view. On failure the view stays as Clear left it.
bool NodHeader::Init(const GarminSubImage* tile)
{
    Clear();
    const GarminSubfileView* nod = tile ? tile->GetNod() : nullptr;
    if (!nod || !nod->data || nod->size < MinimumSize)
        return false;
    // The section fields come from the tile's copy of the header: a map
    // opening registers every tile, and a read of the subfile would map the
    // file's pages around it.
    const GarminSubfileView head = tile->GetHead(GarminNod);
    const std::uint8_t* header = head.size >= MinimumSize ? head.data : nod->data;
    tile_ = tile;
    data_ = nod->data;
    size_ = nod->size;
    // A section is cut at the end of the subfile.
    auto section = [&](std::size_t at, const std::uint8_t*& start, std::size_t& length) {
        // Each header entry is an offset and a size of four bytes each. An offset past the subfile
        // leaves the section as Clear set it; in a subfile of 1000 bytes, offset 900 with size 300
        // is cut to 100.
        const std::uint64_t offset = ReadU32(header + at);
        const std::uint64_t size = ReadU32(header + at + 4);
        if (offset >= size_)
            return;
        start = data_ + offset;
        length = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    };
    section(0x15, nodes_, nodeSize_);
    section(0x25, roads_, roadSize_);
    section(0x31, boundary_, boundarySize_);
    return true;
}

bool NodHeader::HasLatitudeBias() const
{
    // A negative value means not yet tested. It is set to 0 before the test, so a tile without
    // boundary records, or whose first one names an unreadable node, counts as unbiased and is not
    // tested again.
    if (bias_ < 0) {
        bias_ = 0;
        std::int32_t latitude, longitude;
        if (GetBoundaryCount() > 0) {
            const NodNode node = GetNode(ReadU24(boundary_ + 6));
            // The node's own position settles how boundary latitudes are coded. A stored 0xA00000
            // is 0x200000 (45 degrees) with the bias, but -0x600000 when read as signed.
            if (GetNodePosition24(node, latitude, longitude) &&
                static_cast<std::int32_t>(ReadU24(boundary_ + 3)) - HalfTurn == latitude)
                bias_ = 1;
        }
    }
    return bias_ > 0;
}

// Answers 0 for a node that is not held or is cut off before its flag byte, which callers see as
// having no flags set.
std::uint8_t NodHeader::GetNodeFlags(NodNode node) const
{
    if (!HoldsNode(node) || nodeSize_ - GetNodeOffset(node) < 2)
        return 0;
    return nodes_[GetNodeOffset(node) + 1];
}

const std::uint8_t* NodHeader::GetTable(NodNode node) const
{
    if (!HoldsNode(node))
        return nullptr;
    const std::size_t offset = GetNodeOffset(node);
    // Tables start on multiples of 64, and the first byte of the node counts blocks from the
    // node's own. A node at offset 200 with first byte 2 has its table at 192 + 3 * 64 = 384.
    const std::size_t table = (offset & ~std::size_t{63}) + (static_cast<std::size_t>(nodes_[offset]) + 1) * 64;
    // Seven bytes cover the format and the group's centre, which is all GetNodePosition24 needs;
    // ReadTableAt checks the rest itself.
    return table + 7 <= nodeSize_ ? nodes_ + table : nullptr;
}

NodTableInfo NodHeader::ReadTableInfo(NodNode node) const
{
    return ReadTableAt(GetTable(node));
}

NodTableInfo NodHeader::ReadTableAt(const std::uint8_t* header) const
{
    // Headers lie 64 bytes or a multiple apart, so the division spreads them over the slots. A
    // null header borrows slot 0 just to bind the reference and returns before anything is stored.
    NodTableInfo& kept = tables_[header ? static_cast<std::size_t>(header - nodes_) / 64 % TablesKept : 0];
    if (header && header == kept.header)
        return kept;
    NodTableInfo info;
    if (!header)
        return info;
    const std::uint8_t* const end = nodes_ + nodeSize_;
    if (end - header < 9)
        return info;
    info.format = header[0];
    info.centreLongitude = ReadS24(header + 1);
    info.centreLatitude = ReadS24(header + 4);
    info.roadCount = header[7];
    info.linkCount = header[8];
    const std::uint8_t* p = header + 9;
    // Steps over n bytes only if they fit, so after a successful take the bytes just passed are at
    // negative indexes from p.
    auto take = [&](std::size_t n) {
        if (static_cast<std::size_t>(end - p) < n)
            return false;
        p += n;
        return true;
    };
    info.roads = p;
    if (!take(5u * info.roadCount))
        return info;
    info.links = p;
    if (!take(3u * info.linkCount))
        return info;
    // The low two bits of the format tell whether a restriction table follows and how wide its
    // length field is: one byte for 1, two for 2 or 3.
    if (info.format & 3) {
        const std::size_t width = (info.format & 3) == 1 ? 1 : 2;
        if (!take(width))
            return info;
        info.restrictionLength = width == 1 ? p[-1] : ReadU16(p - 2);
        info.restrictions = p;
        if (!take(info.restrictionLength))
            return info;
    }
    // Each of the next three format bits announces one count byte; a group whose bit is clear
    // takes no byte.
    for (unsigned g = 0; g < 3; ++g) {
        if (info.format & (0x04 << g)) {
            if (!take(1))
                return info;
            info.groups[g] = p[-1];
        }
    }
    // Size and header are filled in last, when every part has fitted, so a table cut short is not
    // kept. Two roads, three links and ten restriction bytes with a one-byte length take 9 + 10 +
    // 9 + 1 + 10 = 39 bytes. NextNode uses the size to find the next group.
    info.size = static_cast<std::size_t>(p - header);
    info.header = header;
    kept = info;
    return info;
}

bool NodHeader::GetNodeDelta(NodNode node, std::int32_t& latitude, std::int32_t& longitude) const
{
    if (!HoldsNode(node))
        return false;
    const std::size_t offset = GetNodeOffset(node);
    const std::uint8_t* record = nodes_ + offset;
    const std::size_t left = nodeSize_ - offset;
    if (left >= 6 && (record[1] & NodeWideOffsets)) {
        longitude = Signed16(ReadU16(record + 2));
        latitude = Signed16(ReadU16(record + 4));
    } else if (left >= 5 && !(record[1] & NodeWideOffsets)) {
        // Longitude is in the low 12 bits and latitude in the high 12: 0x002FFF is longitude -1
        // and latitude 2.
        const std::uint32_t packed = ReadU24(record + 2);
        longitude = Signed12(packed & 0xFFF);
        latitude = Signed12(packed >> 12);
    } else {
        return false;
    }
    return true;
}

// Adds the node's offsets to the centre of its group, in map units. The outputs are written only
// on success.
bool NodHeader::GetNodePosition24(NodNode node, std::int32_t& latitude, std::int32_t& longitude) const
{
    std::int32_t dLat, dLon;
    const std::uint8_t* header = GetTable(node);
    if (!header || !GetNodeDelta(node, dLat, dLon))
        return false;
    longitude = ReadS24(header + 1) + dLon;
    latitude = ReadS24(header + 4) + dLat;
    return true;
}

bool NodHeader::GetNodePosition(NodNode node, double& latitude, double& longitude) const
{
    std::int32_t lat, lon;
    if (!GetNodePosition24(node, lat, lon))
        return false;
    latitude = CoordToDegrees(lat);
    longitude = CoordToDegrees(lon);
    return true;
}

// Answers how many arcs the node has while storing at most max of them, so a result above max
// tells the caller that the buffer was too small. A list that fails to decode answers 0, even if
// some arcs were already stored.
std::size_t NodHeader::ReadNodeArcs(NodNode node, NodArc* out, std::size_t max, unsigned mode) const
{
    if (!HoldsNode(node))
        return 0;
    const NodTableInfo table = ReadTableInfo(node);
    if (!table.IsValid())
        return 0;
    const std::uint32_t offset = GetNodeOffset(node);
    // The road table is ordered by group, and these are the running ends. Counts of 5, 3 and 2 put
    // roads 0-4 in group 1, 5-7 in group 2 and 8-9 in group 3; later roads get no group flag.
    const std::uint32_t group1 = table.groups[0];
    const std::uint32_t group2 = group1 + table.groups[1];
    const std::uint32_t group3 = group2 + table.groups[2];
    std::size_t count = 0;
    std::size_t written = 0;
    const std::uint8_t* after = DecodeArcs(nodes_, nodeSize_, offset, table, [&](const RawArc& raw) {
        ++count;
        // Decoding goes on when the buffer is full, both to finish the count and to reach the
        // restriction references after the last arc.
        if (written >= max)
            return true;
        // Every field is set: the restriction entries beyond the count are
        // not read, so they are not cleared.
        NodArc& arc = out[written++];
        arc.restrictionCount = 0;
        arc.flags = 0;
        arc.from = node;
        arc.to = GetNode(raw.to);
        arc.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(raw.length, 0xFFFF));
        arc.classByte = table.GetClass(raw.roadIndex);
        arc.access = table.GetAccess(raw.roadIndex);
        arc.headingIn = raw.headingIn;
        arc.headingOut = raw.headingOut;
        arc.roadIndex = raw.roadIndex;
        arc.road = table.GetRoad(raw.roadIndex);
        if (raw.roadIndex < group1)
            arc.flags |= NodArc::Group1;
        else if (raw.roadIndex < group2)
            arc.flags |= NodArc::Group2;
        else if (raw.roadIndex < group3)
            arc.flags |= NodArc::Group3;
        if (raw.forward)
            arc.flags |= NodArc::Forward;
        if (raw.curve)
            arc.flags |= NodArc::Curve;
        if (raw.curve && !(mode & KeepFinalHeadings)) {
            // The final heading is the reverse arc's initial heading turned
            // round: the arc of the same road, the other way, at the far end.
            // Nodes of one group share their table.
            const std::uint8_t* farHeader = GetTable(arc.to);
            const NodTableInfo far = farHeader == table.header ? table : ReadTableAt(farHeader);
            if (!far.IsValid())
                return true;
            DecodeArcs(nodes_, nodeSize_, raw.to, far, [&](const RawArc& back) {
                // Roads are matched by NET offset, since a road index has meaning only within its
                // own group's table. The first match ends the search; without one the coded
                // heading stays.
                if (back.forward != raw.forward && far.GetRoad(back.roadIndex) == arc.road) {
                    // Adding 128 is half a turn, and the cast wraps it: 200 becomes 328 and then
                    // 72.
                    arc.headingOut = static_cast<std::uint8_t>(back.headingIn + 128);
                    return false;
                }
                return true;
            });
        }
        return true;
    });
    if (!after)
        return 0;
    // Must come after the arcs are stored, because each restriction is attached to those it
    // matches in out.
    if (!(mode & SkipRestrictions) && (GetNodeFlags(node) & NodeHasRestrictions) && table.restrictions) {
        WalkRestrictionReferences(after, nodes_ + nodeSize_, table.restrictionLength,
            [&](std::size_t ref) { ApplyRestriction(ref, table, out, written); });
    }
    return count;
}

bool NodHeader::GetNodeRecordEnd(NodNode node, std::size_t& end) const
{
    if (!HoldsNode(node))
        return false;
    const NodTableInfo table = ReadTableInfo(node);
    const std::uint8_t* p = RecordEnd(node, table);
    if (!p)
        return false;
    end = static_cast<std::size_t>(p - nodes_);
    return true;
}

// Decodes the whole record just to learn where it ends, as no length is stored. The node must be
// one this view holds; it is not checked here.
const std::uint8_t* NodHeader::RecordEnd(NodNode node, const NodTableInfo& table) const
{
    if (!table.IsValid())
        return nullptr;
    const std::uint8_t* p =
        DecodeArcs(nodes_, nodeSize_, GetNodeOffset(node), table, [](const RawArc&) { return true; });
    if (p && (GetNodeFlags(node) & NodeHasRestrictions) && table.restrictions)
        p = WalkRestrictionReferences(p, nodes_ + nodeSize_, table.restrictionLength, [](std::size_t) {});
    return p;
}

void NodHeader::ApplyRestriction(std::size_t offset, const NodTableInfo& table, NodArc* arcs, std::size_t count) const
{
    if (!table.IsValid() || !table.restrictions || offset >= table.restrictionLength)
        return;
    const std::uint8_t* record = table.restrictions + offset;
    const std::size_t left = table.restrictionLength - offset;
    if (left < 3)
        return;
    // The top three bits give the number of roads. Only records of two roads, and so three nodes,
    // are applied.
    const unsigned k = record[1] >> 5;
    if (k != 2)
        return;
    const bool hasException = (record[1] & 0x08) != 0;
    const std::size_t at = hasException ? 4 : 3;
    // Three two-byte nodes and two one-byte roads follow the head, so the record takes 11 bytes,
    // or 12 with an exception byte.
    if (left < at + 2 * (k + 1) + k)
        return;
    const std::uint8_t exception = hasException ? record[3] : 0;
    NodNode node[3];
    for (unsigned i = 0; i < 3; ++i) {
        const std::uint32_t v = ReadU16(record + at + 2 * i);
        // The top bit marks a distance back from the table header, otherwise the value is a link
        // index. With the header at 384, 0x80B8 goes back 184 to the node at 200.
        if (v & 0x8000) {
            const std::size_t back = v & 0x7FFF;
            const std::size_t header = static_cast<std::size_t>(table.header - nodes_);
            if (back > header)
                return;
            node[i] = GetNode(static_cast<std::uint32_t>(header - back));
        } else {
            if (v >= table.linkCount)
                return;
            const std::uint32_t link = ReadU24(table.links + 3 * v);
            if (link >= nodeSize_)
                return;
            node[i] = GetNode(link);
        }
    }
    const std::uint8_t* roads = record + at + 2 * (k + 1);
    if (roads[0] >= table.roadCount || roads[1] >= table.roadCount)
        return;
    const std::uint32_t approach = table.GetRoad(roads[0]);
    const std::uint32_t exit = table.GetRoad(roads[1]);
    // Packed the way NodArcRestriction unpacks it: road 0x012345 with exception 0x02 becomes
    // 0x02012345.
    const std::uint32_t word = (approach & 0xFFFFFF) | (static_cast<std::uint32_t>(exception) << 24);
    for (std::size_t i = 0; i < count; ++i) {
        NodArc& arc = arcs[i];
        // The restriction belongs to arcs that leave the middle node for the last one along the
        // exit road; the first node and the approach road are stored with it as the forbidden way
        // in.
        if (arc.from != node[1] || arc.to != node[2] || arc.road != exit)
            continue;
        if (!arc.AddRestriction(node[0], word))
            break;
    }
}

bool NodHeader::ReadBoundary(std::size_t i, NodNode& node, std::int32_t& latitude, std::int32_t& longitude) const
{
    if (i >= GetBoundaryCount())
        return false;
    // A record is nine bytes: longitude, latitude and node offset, three each.
    const std::uint8_t* record = boundary_ + 9 * i;
    const std::uint32_t offset = ReadU24(record + 6);
    if (!nodes_ || offset >= nodeSize_)
        return false;
    node = GetNode(offset);
    longitude = ReadS24(record);
    latitude = HasLatitudeBias() ? static_cast<std::int32_t>(ReadU24(record + 3)) - HalfTurn : ReadS24(record + 3);
    return true;
}

bool NodHeader::GetBoundaryRecord(std::size_t i, NodNode& node, double& latitude, double& longitude) const
{
    std::int32_t lat, lon;
    if (!ReadBoundary(i, node, lat, lon))
        return false;
    latitude = CoordToDegrees(lat);
    longitude = CoordToDegrees(lon);
    return true;
}

// Binary search for an exact position, which needs the records sorted by longitude and then
// latitude. The latitude must be decoded with the bias before comparing, or the order would not
// hold. Answers SourceNode when nothing matches.
NodNode NodHeader::FindBoundaryNode(std::int32_t latitude, std::int32_t longitude) const
{
    const bool bias = HasLatitudeBias();
    std::size_t lo = 0, hi = GetBoundaryCount();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const std::uint8_t* record = boundary_ + 9 * mid;
        const std::int32_t lon = ReadS24(record);
        const std::int32_t lat = bias ? static_cast<std::int32_t>(ReadU24(record + 3)) - HalfTurn : ReadS24(record + 3);
        if (lon == longitude && lat == latitude) {
            const std::uint32_t offset = ReadU24(record + 6);
            return offset < nodeSize_ ? GetNode(offset) : NodNode{SourceNode};
        }
        if (lon < longitude || (lon == longitude && lat < latitude))
            lo = mid + 1;
        else
            hi = mid;
    }
    return SourceNode;
}

NodNode NodHeader::GetRoadFirstNode(std::uint32_t roadRecord) const
{
    if (!roads_ || roadRecord >= roadSize_ || roadSize_ - roadRecord < 4)
        return SourceNode;
    // The node offset follows the first byte of the road record, hence the four bytes asked for
    // above.
    const std::uint32_t offset = ReadU24(roads_ + roadRecord + 1);
    return offset < nodeSize_ ? GetNode(offset) : NodNode{SourceNode};
}

// Collects each distinct pair of class and access bytes, class in the high byte: 0x23 and 0x01
// give 0x2301. On false the list may be incomplete.
bool NodHeader::ListRoadKinds(std::vector<std::uint16_t>& kinds) const
{
    kinds.clear();
    NodWalk walk;
    // One node of each group leads to the group's table; the walk then
    // goes on past that table to the next group.
    while (NextNode(walk) != SourceNode) {
        const NodTableInfo table = ReadTableAt(nodes_ + walk.table);
        if (!table.IsValid())
            return false;
        for (unsigned i = 0; i < table.roadCount; ++i)
            kinds.push_back(static_cast<std::uint16_t>((table.GetClass(i) << 8) | table.GetAccess(i)));
        walk.offset = walk.table;
    }
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    // NextNode answers SourceNode at the end and on a bad record alike; the offset tells them
    // apart, as a failed walk stops short of the section's end.
    return walk.offset >= nodeSize_;
}

// Steps through the section group by group: node records, zero padding, the table, then the next
// group. The walk holds the position after the last node and that node's table, and moves past a
// node only once its end is known.
NodNode NodHeader::NextNode(NodWalk& walk) const
{
    while (nodes_ && walk.offset < nodeSize_) {
        if (walk.table != NodWalk::NoTable) {
            if (walk.offset >= walk.table) {
                // Past the group's table header: the next group follows it.
                const NodTableInfo info = ReadTableAt(nodes_ + walk.table);
                if (!info.IsValid())
                    return SourceNode;
                walk.offset = walk.table + info.size;
                walk.table = NodWalk::NoTable;
                continue;
            }
            // Zeros pad the last record of a group to its table header.
            if (std::all_of(nodes_ + walk.offset, nodes_ + walk.table, [](std::uint8_t b) { return b == 0; })) {
                walk.offset = walk.table;
                continue;
            }
        }
        const NodNode node = GetNode(static_cast<std::uint32_t>(walk.offset));
        const std::uint8_t* table = GetTable(node);
        if (!table || table <= nodes_ + walk.offset)
            return SourceNode;
        const std::uint8_t* end = RecordEnd(node, ReadTableAt(table));
        if (!end)
            return SourceNode;
        walk.offset = static_cast<std::size_t>(end - nodes_);
        walk.table = static_cast<std::size_t>(table - nodes_);
        return node;
    }
    return SourceNode;
}
