/*
 * Reads the header, level table and subdivision table of a map subfile once, in the constructor,
 * and answers later lookups from the stored positions. The walk over the level table gives each
 * level its start, record count and number of preceding subdivisions; unnamed levels are then
 * filled with copies. GetSubdivision turns a level and index into a record pointer, from which
 * centre, size and bounds are computed on demand. Extended records are found by the subdivision's
 * number across the whole table. Returned pointers lead into the caller's data, which must outlive
 * their use.
 */
#include "garmin/img/TreFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned LevelRecordSize = 4;
constexpr unsigned ExtendedRecordSize = 13;

} // namespace

// With the data as its own head, every read during parsing comes from the data itself.
TreFile::TreFile(const std::uint8_t* data, std::size_t size) : TreFile(data, size, data, size) {}

TreFile::TreFile(const std::uint8_t* data, std::size_t size, const std::uint8_t* head, std::size_t headSize)
    : data_(data), size_(data ? size : 0)
{
    // Even the two-byte header length is missing, so bounds, levels and tables stay at their empty
    // defaults. Null data ends here too, since its size counts as 0.
    if (size_ < 2)
        return;
    if (!head)
        headSize = 0;
    // n bytes at a position of the subfile (inside it), from the copy when
    // they lie in it.
    auto at = [this, head, headSize](std::uint64_t pos, std::uint64_t n) {
        return pos + n <= headSize ? head + pos : data_ + pos;
    };
    // A header that claims more bytes than the subfile has is cut to the subfile's size, so the
    // checks below need only compare with this length.
    headerLength_ = std::min<std::uint32_t>(ReadU16(at(0, 2)), static_cast<std::uint32_t>(std::min<std::size_t>(size_, 0xFFFF)));
    auto covers = [this](std::uint32_t end) { return headerLength_ >= end; };

    // The header fields lie inside the header length, which is inside the
    // subfile; read them through one view of the header.
    const std::uint8_t* header = at(0, headerLength_);
    if (covers(0x21)) {
        north_ = CoordToDegrees(ReadS24(header + 0x15));
        east_ = CoordToDegrees(ReadS24(header + 0x18));
        south_ = CoordToDegrees(ReadS24(header + 0x1B));
        west_ = CoordToDegrees(ReadS24(header + 0x1E));
        // The 180th meridian wraps to -180 in signed 24-bit coordinates. A tile from 170 to 180
        // degrees would otherwise have its east edge far west of its west edge.
        if (west_ > east_ && east_ == -180.0)
            east_ = 180.0;
    }
    if (covers(0x86) && headerLength_ >= 154 && ReadU16(header + 0x84) == ExtendedRecordSize &&
        ReadU32(header + 0x80) > 12)
        extended_ = ClipArea(ReadU32(header + 0x7C), ReadU32(header + 0x80), size_, ExtendedRecordSize);
    if (!covers(0x31))
        return;

    const ByteArea levelTable = ClipArea(ReadU32(header + 0x21), ReadU32(header + 0x25), size_, LevelRecordSize);
    // The last level has shorter records; the table is clipped to 2-byte
    // steps here and each level checks its own records.
    subdivisions_ = ClipArea(ReadU32(header + 0x29), ReadU32(header + 0x2D), size_, 2);

    // Position of the table's last record (which gets 14-byte subdivisions
    // when the loop reaches it with subdivisions left).
    bool lastHasShortRecords = !levelTable.Empty();
    // The area is clipped to whole 4-byte records, so the last one starts 4 bytes before its end:
    // a table from 100 to 112 has it at 108.
    const std::uint64_t lastRecordPos = levelTable.Empty() ? 0 : levelTable.end - LevelRecordSize;
    std::uint64_t pointer = subdivisions_.begin;
    std::uint64_t running = 0;
    int previous = -1;
    int lastProcessed = -1;
    bool haveFirst = false;
    std::array<bool, LevelCount>& defined = defined_;
    for (std::uint64_t pos = levelTable.begin; pos < levelTable.end; pos += LevelRecordSize) {
        // Once the subdivision table is used up, the remaining level records are ignored and their
        // levels are filled in after the loop.
        if (pointer >= subdivisions_.end) {
            lastHasShortRecords = false;
            break;
        }
        const std::uint8_t* record = at(pos, LevelRecordSize);
        const unsigned number = record[0] & 0x0F;
        const unsigned bits = record[1] & 0x1F;
        const unsigned declared = ReadU16(record + 2);
        Level& level = levels_[number];
        level = Level{};
        // The full circle is divided into 2^bits units: 12 bits give 360 / 4096, about 0.0879
        // degrees.
        level.unit = 360.0 / std::ldexp(1.0, static_cast<int>(bits));
        level.hasRecord = true;
        level.bits = bits;
        level.first = pointer;
        level.before = static_cast<unsigned>(std::min<std::uint64_t>(running, 0xFFFFFFFFu));
        level.recordSize = lastHasShortRecords && pos == lastRecordPos ? 14 : 16;
        // Only the records that lie wholly inside the table.
        const std::uint64_t fit = (subdivisions_.end - pointer) / level.recordSize;
        // With 100 bytes left and 16-byte records, a level declaring 10 subdivisions gets 6.
        level.count = static_cast<unsigned>(std::min<std::uint64_t>(declared, fit));
        if (previous >= 0)
            levels_[static_cast<unsigned>(previous)].next = static_cast<int>(number);
        previous = static_cast<int>(number);
        lastProcessed = static_cast<int>(number);
        defined[number] = true;
        // Table order decides here, not level number: the first level having a subdivision with a
        // nonzero byte 3 wins, and later levels are no longer scanned.
        if (!haveFirst) {
            for (unsigned i = 0; i < level.count; ++i) {
                if (*at(level.first + static_cast<std::uint64_t>(i) * level.recordSize + 3, 1) != 0) {
                    firstLevel_ = static_cast<std::uint8_t>(number);
                    haveFirst = true;
                    break;
                }
            }
        }
        // Both totals advance by the declared count, not the clipped one, so that subdivision
        // numbers keep following the table's own numbering.
        pointer += static_cast<std::uint64_t>(declared) * 16;
        running += declared;
    }
    if (!haveFirst)
        firstLevel_ = 0;
    if (lastProcessed < 0)
        return;
    // Levels without a record take the nearest defined level below them;
    // those below the lowest take the last level of the table.
    const Level fallback = levels_[static_cast<unsigned>(lastProcessed)];
    int below = -1;
    for (unsigned l = 0; l < LevelCount; ++l) {
        if (defined[l]) {
            below = static_cast<int>(l);
            continue;
        }
        // If the table names 2 and 4 in that order, level 3 copies 2, levels 5 to 15 copy 4, and 0
        // and 1 also take 4. Copies have hasRecord set, so only defined_ tells them apart.
        levels_[l] = below >= 0 ? levels_[static_cast<unsigned>(below)] : fallback;
    }
}

unsigned TreFile::GetLevelBits(unsigned level) const
{
    if (level >= LevelCount || !levels_[level].hasRecord)
        return 0;
    return levels_[level].bits;
}

unsigned TreFile::GetSubdivisionRecordSize(unsigned level) const
{
    return level < LevelCount ? levels_[level].recordSize : 16;
}

const std::uint8_t* TreFile::GetSubdivision(unsigned level, unsigned index) const
{
    if (level >= LevelCount)
        return nullptr;
    const Level& l = levels_[level];
    if (!l.hasRecord || index >= l.count)
        return nullptr;
    // The size differs by level: index 3 lies 48 bytes after the first 16-byte record, but 42
    // after a 14-byte one.
    const std::uint64_t pos = l.first + static_cast<std::uint64_t>(index) * l.recordSize;
    if (pos + l.recordSize > subdivisions_.end)
        return nullptr;
    return data_ + pos;
}

bool TreFile::GetSubdivisionCentreAndSize(unsigned level, unsigned index, double& centreLat, double& centreLon,
    double& width, double& height) const
{
    const std::uint8_t* s = GetSubdivision(level, index);
    if (!s)
        return false;
    const double f = levels_[level].unit;
    centreLon = CoordToDegrees(ReadS24(s + 4));
    centreLat = CoordToDegrees(ReadS24(s + 7));
    // The top bit is not part of the width and is masked off. The stored value is a half extent in
    // level units, so 10 gives 21 units across.
    width = (2.0 * (ReadU16(s + 10) & 0x7FFF) + 1.0) * f;
    height = (2.0 * ReadU16(s + 12) + 1.0) * f;
    return true;
}

bool TreFile::GetSubdivisionBounds(unsigned level, unsigned index, double& north, double& east, double& south,
    double& west) const
{
    double lat = 0, lon = 0, width = 0, height = 0;
    if (!GetSubdivisionCentreAndSize(level, index, lat, lon, width, height))
        return false;
    north = lat + height / 2;
    // South is taken from north before the clamping below, so cutting one edge does not move the
    // other: centre 89 with height 4 gives 87 to 90.
    south = north - height;
    west = lon - width / 2;
    east = west + width;
    north = std::min(north, 90.0);
    south = std::max(south, -90.0);
    west = std::max(west, -180.0);
    east = std::min(east, 180.0);
    return true;
}

bool TreFile::FindSubdivision(unsigned number, unsigned& level, unsigned& index) const
{
    for (unsigned l = 0; l < firstLevel_ && l < LevelCount; ++l) {
        const Level& entry = levels_[l];
        if (!defined_[l])
            continue;  // a copy of a neighbour answers for that one
        // The first test keeps the unsigned subtraction from wrapping. With 5 subdivisions before
        // the level and a count of 3, number 6 gives index 1.
        if (number >= entry.before && number - entry.before < entry.count) {
            level = l;
            index = number - entry.before;
            return true;
        }
    }
    return false;
}

const std::uint8_t* TreFile::GetExtendedRecord(unsigned level, unsigned index) const
{
    if (extended_.Empty() || level >= LevelCount || !levels_[level].hasRecord)
        return nullptr;
    // Widened to 64 bits so the sum cannot wrap. The index is not checked against the level's
    // count, only the resulting number against the extended table.
    return GetExtendedRecordAt(static_cast<std::uint64_t>(levels_[level].before) + index);
}

const std::uint8_t* TreFile::GetExtendedRecordAt(std::uint64_t number) const
{
    // Comparing the number with the record count first also keeps the multiplication below from
    // overflowing; 39 bytes hold numbers 0 to 2.
    if (extended_.Empty() || number >= extended_.Size() / ExtendedRecordSize)
        return nullptr;
    const std::uint64_t pos = extended_.begin + number * ExtendedRecordSize;
    if (pos + ExtendedRecordSize > extended_.end)
        return nullptr;
    return data_ + pos;
}
