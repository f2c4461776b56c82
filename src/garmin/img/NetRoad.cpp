/*
 * Decodes the road records of a tile's NET subfile and steps through its road index. Parse walks a
 * record once, front to back, and keeps pointers and counts instead of copies, so the tile and its
 * data must outlive the view. GetPolylines and GetHouseNumbers decode from those pointers on
 * demand: the first follows the record's references into the RGN subfile through RgnCursor, the
 * second hands the number, city and ZIP fields to their decoders. The index cursor turns an entry
 * into a road pointer and parses that road to look up the label the entry picks.
 */
#include "garmin/img/NetRoad.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/HouseNumbers.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/RgnCursor.h"

#include <algorithm>

namespace {

constexpr unsigned MaxRoadLabels = 4;

// The road record at an offset of the road records area, with at least 3
// bytes in the area; null otherwise.
const std::uint8_t* RoadAt(const GarminSubImage& tile, std::uint64_t offset)
{
    const GarminSubfileView* net = tile.GetNet();
    const NetRoadArea& area = tile.GetNetRoadArea();
    std::uint64_t pos = 0;
    // The 3 bytes are one label entry, the first thing Parse reads from a record.
    if (!net || !ShiftedPosition(area.roads.begin, area.roads.end, offset, area.shift, pos) || area.roads.end - pos < 3)
        return nullptr;
    return net->data + pos;
}

} // namespace

void NetRoad::Clear()
{
    *this = NetRoad{};
}

// The result is built in a local road and copied over at the very end, so a return on the way
// leaves the view cleared, not half filled. The fields have no fixed places: each starts where the
// one before it ended, so the order of the reads must not change.
bool NetRoad::Parse(const GarminSubImage& tile, const std::uint8_t* record)
{
    Clear();
    const GarminSubfileView* net = tile.GetNet();
    if (!net || !tile.GetTre() || !record)
        return false;
    const ByteArea& roads = tile.GetNetRoadArea().roads;
    const std::uint8_t* begin = net->data + roads.begin;
    const std::uint8_t* end = net->data + roads.end;
    if (record < begin || record >= end)
        return false;
    const std::uint8_t* p = record;
    // Bytes between the read position and the end of the area, not of the record, whose own length
    // is unknown until it is parsed.
    auto left = [&]() { return static_cast<std::size_t>(end - p); };

    // Labels up to the one marked last.
    unsigned labels = 0;
    for (;;) {
        if (left() < 3)
            return false;
        ++labels;
        // A label takes 3 bytes, and the top bit of the third marks the last one. GetLabelOffset
        // masks that bit off again.
        const bool last = (p[2] & 0x80) != 0;
        p += 3;
        if (last)
            break;
    }
    if (left() < 4)
        return false;
    const std::uint8_t flags = p[0];
    p += 4;  // flags and road length
    // Level counts up to the byte marked last, then the references.
    const std::uint8_t* counts = p;
    std::size_t references = 0;
    for (;;) {
        if (left() < 1)
            return false;
        const std::uint8_t c = *p++;
        // The low 7 bits count the references of one level, the top bit ends the list. Bytes 0x02
        // 0x81 mean two references on level 0 and one on level 1: 3 references, so 9 bytes follow.
        references += c & 0x7F;
        if (c & 0x80)
            break;
    }
    const unsigned countBytes = static_cast<unsigned>(p - counts);
    if (left() < references * 3)
        return false;
    const std::uint8_t* refs = p;
    p += references * 3;

    NetRoad road;
    road.tile_ = &tile;
    road.labelCount_ = labels;
    road.flags_ = flags;
    road.levelCounts_ = counts;
    road.levelCountBytes_ = countBytes;
    road.references_ = refs;
    bool nodeReadable = true;
    if (flags & 0x10) {
        if (left() < 2)
            return false;
        road.houseNumbers_ = p;
        // The count has 10 bits, the upper two in the second byte, and is stored less one: bytes
        // 0x05 0x01 give 0x105 + 1 = 262. The rest of the second byte holds three 2-bit forms.
        road.numberCount_ = (static_cast<unsigned>(p[1] & 3) << 8 | p[0]) + 1;
        road.zipForm_ = static_cast<FieldForm>((p[1] >> 2) & 3);
        road.cityForm_ = static_cast<FieldForm>((p[1] >> 4) & 3);
        road.numberForm_ = static_cast<FieldForm>((p[1] >> 6) & 3);
        p += 2;
        const LblHeader& lbl = tile.GetLblHeader();
        // ZIP and city fields: runs with their length, or one index.
        auto field = [&](FieldForm form, std::uint64_t tableRecords, const std::uint8_t*& start, std::size_t& length,
                         std::uint32_t& single) {
            if (form == Runs8 || form == Runs16) {
                const std::size_t head = form == Runs8 ? 1 : 2;
                if (left() < head)
                    return false;
                length = form == Runs8 ? p[0] : ReadU16(p);
                p += head;
                if (left() < length)
                    return false;
                start = p;
                p += length;
            } else if (form == Single) {
                // Indexes count from 1, so a table of 255 records still fits one byte, while 256
                // records need two.
                const std::size_t width = tableRecords < 256 ? 1 : 2;
                if (left() < width)
                    return false;
                single = width == 1 ? p[0] : ReadU16(p);
                p += width;
            }
            return true;
        };
        // The table sizes are needed just to tell how wide a single index is; a record size of 0
        // counts as an empty table instead of dividing by zero.
        const std::uint64_t zips = lbl.zipRecordSize ? lbl.zips.Size() / lbl.zipRecordSize : 0;
        const std::uint64_t cities = lbl.cityRecordSize ? lbl.cities.Size() / lbl.cityRecordSize : 0;
        if (!field(road.zipForm_, zips, road.zipField_, road.zipLength_, road.singleZip_) ||
            !field(road.cityForm_, cities, road.cityField_, road.cityLength_, road.singleCity_))
            return false;
        if (road.numberForm_ == Runs8 || road.numberForm_ == Runs16) {
            std::uint32_t unused = 0;
            if (!field(road.numberForm_, 0, road.numberField_, road.numberLength_, unused))
                return false;
        } else if (road.numberForm_ == Single) {
            nodeReadable = false;  // a form we cannot skip: nothing after it is read
        }
    }
    // The node is optional: with too few bytes or another form node_ stays null, yet the road is
    // still valid.
    if ((flags & 0x40) && nodeReadable && left() >= 1) {
        const unsigned form = p[0] & 3;
        if (form == 1 && left() >= 3) {
            road.node_ = p;
            road.nodeOffset_ = ReadU16(p + 1);
        } else if (form == 2 && left() >= 4) {
            road.node_ = p;
            road.nodeOffset_ = ReadU24(p + 1);
        }
    }
    // IsValid tests record_, so it is set once everything required has been read.
    road.record_ = record;
    *this = road;
    return true;
}

std::uint32_t NetRoad::GetLabelOffset(unsigned number) const
{
    if (!record_ || number >= labelCount_)
        return 0;
    // The low 22 bits are the offset; the two bits above them, with the last-label mark, are
    // dropped.
    return ReadU24(record_ + 3 * number) & 0x3FFFFF;
}

// Each reference names a subdivision and a polyline in it. One that leads nowhere is skipped and
// the others still count, so a result of 0 can also mean that none could be resolved.
std::size_t NetRoad::GetPolylines(std::vector<GarminPosition>& positions, unsigned level, bool nodeMarkers) const
{
    if (!record_ || level >= levelCountBytes_)
        return 0;
    const TreFile* tre = tile_->GetTre();
    if (!tre)
        return 0;
    // References of all levels lie in one run, so those of the levels before this one are stepped
    // over.
    std::size_t skip = 0;
    for (unsigned l = 0; l < level; ++l)
        skip += levelCounts_[l] & 0x7F;
    const unsigned count = levelCounts_[level] & 0x7F;
    const std::size_t before = positions.size();
    const unsigned first = tre->GetSubdivisionsBefore(level);
    const unsigned inLevel = tre->GetSubdivisionCount(level);
    for (unsigned r = 0; r < count; ++r) {
        const std::uint8_t* ref = references_ + 3 * (skip + r);
        const unsigned index = ref[0];
        const unsigned number = ReadU16(ref + 1);
        if (index == 0 || number == 0 || !tre->HasLevel(level))
            continue;
        // The subdivision must belong to the wanted level.
        if (number - 1 < first || number - 1 - first >= inLevel)
            continue;
        RgnCursor cursor;
        unsigned i = 1;
        // Records vary in length, so the polyline is reached by walking from the first one.
        // Extended polylines are left out, so an index past the standard ones ends the walk
        // instead of picking one of them.
        bool more = cursor.BeginPolylines(*tile_, level, number - 1 - first, true);
        for (; more && i < index; ++i)
            more = cursor.Next();
        if (!more)
            continue;
        const RgnObject& object = cursor.Object();
        const std::size_t at = positions.size();
        // Count first (a capacity of 0 only counts), then decode in place.
        GarminPosition probe;
        const std::size_t points = object.GetPolylinePoints(&probe, 0, nullptr, nodeMarkers);
        positions.resize(at + points);
        if (points > 0)
            object.GetPolylinePoints(positions.data() + at, points, nullptr, nodeMarkers);
    }
    return positions.size() - before;
}

std::size_t NetRoad::GetHouseNumbers(HouseNumberList& list) const
{
    list.Clear();
    if (!record_ || !houseNumbers_ || (numberForm_ != Runs8 && numberForm_ != Runs16))
        return 0;
    // The entry count holds the node count plus one: the intervals.
    NetNumberDecoder numbers(numberField_, numberLength_, numberCount_, (flags_ & 0x20) != 0);
    // The ranges must exist before the cities and ZIP codes, which are filled into the sides of
    // ranges already in the list.
    const std::size_t count = numbers.DecodeAll(list);
    const LblHeader& lbl = tile_->GetLblHeader();
    auto indexes = [&](FieldForm form, const std::uint8_t* field, std::size_t length, std::uint64_t entries,
                       NetIndexRunDecoder::Kind kind, std::uint32_t single) {
        if ((form == Runs8 || form == Runs16) && field && length > 0) {
            NetIndexRunDecoder(field, length, entries, kind).Decode(list);
            return;
        }
        // Without runs, each side that has numbers gets the same index; for an absent field or an
        // empty run that is 0.
        for (HouseNumberRange& range : list.ranges)
            for (HouseNumberRange::Side* side : {&range.left, &range.right})
                if (side->style != HouseNumberRange::None)
                    (kind == NetIndexRunDecoder::City ? side->city : side->zip) = single;
    };
    const std::uint64_t cities = lbl.cityRecordSize ? lbl.cities.Size() / lbl.cityRecordSize : 0;
    const std::uint64_t zips = lbl.zipRecordSize ? lbl.zips.Size() / lbl.zipRecordSize : 0;
    indexes(cityForm_, cityField_, cityLength_, cities, NetIndexRunDecoder::City, singleCity_);
    indexes(zipForm_, zipField_, zipLength_, zips, NetIndexRunDecoder::Zip, singleZip_);
    return count;
}

NetRoadIndexCursor::NetRoadIndexCursor(const GarminSubImage& tile, std::uint64_t firstEntry)
{
    const GarminSubfileView* net = tile.GetNet();
    const NetRoadArea& area = tile.GetNetRoadArea();
    if (!net || area.indexRecordSize == 0)
        return;
    tile_ = &tile;
    recordSize_ = area.indexRecordSize;
    end_ = net->data + area.index.end;
    const std::uint64_t entries = area.index.Size() / recordSize_;
    // Entries count from 0 here, and the cap keeps a large firstEntry from moving the pointer
    // beyond the index.
    entry_ = net->data + area.index.begin + std::min(firstEntry, entries) * recordSize_;
    Load();
}

bool NetRoadIndexCursor::Load()
{
    road_ = nullptr;
    labelOffset_ = 0;
    if (!IsValid())
        return false;
    const std::uint8_t* cursor = entry_;
    // The low 22 bits are the road offset, the next two the label number: 0x400010 is label 1 of
    // the road at offset 0x10. Entries wider than 4 bytes are read just as far as this value.
    const std::uint64_t value = ReadUIntLE(cursor, std::min(recordSize_, 4u));
    road_ = RoadAt(*tile_, value & 0x3FFFFF);
    if (road_) {
        const unsigned number = static_cast<unsigned>((value >> 22) & 3);
        NetRoad road(*tile_, road_);
        labelOffset_ = road.IsValid() ? road.GetLabelOffset(number) : 0;
    }
    // True even when the road could not be found, so one bad entry does not stop a walk; callers
    // check GetRoad for null.
    return true;
}

bool NetRoadIndexCursor::Next()
{
    if (!IsValid())
        return false;
    entry_ += recordSize_;
    return Load();
}

void NetRoadIndexCursor::Reset()
{
    *this = NetRoadIndexCursor{};
}
