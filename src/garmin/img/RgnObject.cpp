/*
 * Measures and decodes single RGN records: points, polylines and polygons, in standard and
 * extended form. An RgnObject holds pointers into the tile's data, and its getters check the
 * record's size against the end before they read its fields. ParseShape finds the parts of a
 * polyline or polygon, WalkStream unpacks its bit stream into running offsets, and ShapePoints
 * scales these by the level's unit around the subdivision's centre. Labels are looked up through
 * the tile's LBL reader, and GetNetRoad leads from a polyline to its NET road record.
 */
#include "garmin/img/RgnObject.h"

#include "geo/base/BitReader.h"
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

namespace {

std::int32_t ReadS16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(ReadU16(p));
}

// Nibbles 0 to 9 give 2 to 11 bits; from 10 on the width grows by two a step, so 10 gives 13 bits
// and 15 gives 23.
unsigned BaseBits(unsigned nibble)
{
    return nibble <= 9 ? nibble + 2 : 2 * nibble - 7;
}

// One coordinate of the stream: its width and its sign when fixed.
struct Coordinate {
    unsigned bits = 0;
    int sign = 0;  // 0: two's complement with escape, else +1 or -1

    // One or two bits: a clear first bit means mixed signs and nothing more is read, a set one is
    // followed by the sign, 1 for negative.
    void ReadSign(BitReader& reader)
    {
        if (reader.ReadBitLsb())
            sign = reader.ReadBitLsb() ? -1 : 1;
    }

    // False when the stream ends inside the delta.
    bool Read(BitReader& reader, std::int64_t& delta) const
    {
        std::uint64_t value = 0;
        if (!reader.ReadBitsLsb(value, bits))
            return false;
        if (sign != 0) {
            delta = sign * static_cast<std::int64_t>(value);
            return true;
        }
        // The pattern with just the top bit set is an escape: it adds half - 1 to the size of the
        // delta and another value follows. With 4 bits, 8 then 3 gives 7 + 3 = 10, and 8 then 15
        // gives 15 - 16 - 7 = -8. The sign of the last value decides the direction.
        const std::uint64_t half = std::uint64_t(1) << (bits - 1);
        std::int64_t extra = 0;
        while (value == half) {
            extra += static_cast<std::int64_t>(half) - 1;
            if (!reader.ReadBitsLsb(value, bits))
                return false;
        }
        if (value & half)
            delta = static_cast<std::int64_t>(value) - static_cast<std::int64_t>(half << 1) - extra;
        else
            delta = static_cast<std::int64_t>(value) + extra;
        return true;
    }
};

std::int32_t Clamp32(std::int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Calls sink(index, lat, lon, marked) for every point of the stream, the
// first at (0, 0); answers the number of points.
template <class Sink>
std::size_t WalkStream(const std::uint8_t* stream, std::size_t length, bool extraBit, bool extended, Sink&& sink)
{
    if (!stream || length == 0)
        return 0;
    Coordinate lon, lat;
    // The first byte holds both widths, longitude in the low nibble and latitude in the high one;
    // the bits start in the byte after it.
    lon.bits = BaseBits(stream[0] & 0x0F);
    lat.bits = BaseBits(stream[0] >> 4);
    BitReader reader(stream + 1, length - 1);
    lon.ReadSign(reader);
    lat.ReadSign(reader);
    // These bits come before the first delta and must be consumed even though their values are not
    // used, or every delta after them would be read from the wrong place.
    if (extended)
        reader.ReadBitLsb();
    if (extraBit)
        reader.ReadBitLsb();
    // Mixed signs need one more bit for the sign. This has to wait until the sign bits are read
    // and come before pointBits is worked out.
    if (lon.sign == 0)
        ++lon.bits;
    if (lat.sign == 0)
        ++lat.bits;
    sink(std::size_t(0), std::int64_t(0), std::int64_t(0), false);
    std::size_t count = 1;
    std::int64_t sumLat = 0, sumLon = 0;
    // A point takes its node bit as well: fewer bits left are the padding
    // of the last byte, even when they would hold the two deltas.
    const std::uint64_t pointBits = static_cast<std::uint64_t>(lon.bits) + lat.bits + (extraBit ? 1 : 0);
    while (reader.GetBitsLeft() >= pointBits) {
        std::int64_t dLon = 0, dLat = 0;
        // Escapes can make a point longer than pointBits, so the stream may still end here; the
        // incomplete point is then dropped.
        if (!lon.Read(reader, dLon) || !lat.Read(reader, dLat))
            break;
        const bool marked = extraBit && reader.ReadBitLsb() != 0;
        // Deltas are relative to the point before, so the sums give offsets from the first point.
        sumLon += dLon;
        sumLat += dLat;
        sink(count, sumLat, sumLon, marked);
        ++count;
    }
    return count;
}

} // namespace

// The answer is the full number of points even if fewer fit, so a caller can compare it with
// capacity or pass null offsets just to count.
std::size_t DecodeRgnBitstream(RgnOffset* offsets, std::size_t capacity, const std::uint8_t* stream,
    std::size_t length, bool extraBit, bool extended)
{
    return WalkStream(stream, length, extraBit, extended,
        [offsets, capacity](std::size_t i, std::int64_t lat, std::int64_t lon, bool marked) {
            if (offsets && i < capacity)
                offsets[i] = RgnOffset{Clamp32(lat), Clamp32(lon), marked};
        });
}

// The first byte tells the length, its own byte included. 0 stands for a length that cannot be
// told, as for first bytes 0x20 to 0x7F and 0xC0 to 0xDF, or for one that runs past the end.
std::size_t ExtraBytesLength(const std::uint8_t* cursor, const std::uint8_t* end)
{
    if (!cursor || cursor >= end)
        return 0;
    const unsigned b = cursor[0];
    std::size_t length = 0;
    if (b < 0x20)
        length = 1;
    else if (b >= 0x80 && b <= 0x9F)
        length = 2;
    else if (b >= 0xA0 && b <= 0xBF)
        length = 3;
    else if (b >= 0xE0) {
        if (end - cursor < 2)
            return 0;
        // The second byte halved counts the bytes after these two: 0xE0 0x05 gives 5 / 2 + 2 = 4.
        length = cursor[1] / 2 + 2;
    }
    if (length == 0 || length > static_cast<std::size_t>(end - cursor))
        return 0;
    return length;
}

// On failure the cursor stays where it was.
bool SkipExtraBytes(const std::uint8_t*& cursor, const std::uint8_t* end)
{
    const std::size_t length = ExtraBytesLength(cursor, end);
    if (length == 0)
        return false;
    cursor += length;
    return true;
}

void RgnObject::Set(const GarminSubImage* tile, unsigned level, const std::uint8_t* subdivision,
    const std::uint8_t* record, const std::uint8_t* end)
{
    tile_ = tile;
    subdivision_ = subdivision;
    record_ = record;
    // An end that does not lie beyond the record is pulled back to it, leaving an empty range.
    end_ = record && end > record ? end : record;
    // The level gets the low four bits, so it must be below 16; the top three flag bits survive,
    // here and in Reset.
    flags_ = static_cast<std::uint8_t>((flags_ & 0xE0) | (level & 0x0F));
}

void RgnObject::SetStandard(const std::uint8_t* record, const std::uint8_t* end)
{
    record_ = record;
    end_ = record && end > record ? end : record;
    flags_ = static_cast<std::uint8_t>(flags_ & ~ExtendedFlag);
}

void RgnObject::SetExtended(const std::uint8_t* record, const std::uint8_t* end)
{
    record_ = record;
    end_ = record && end > record ? end : record;
    flags_ = static_cast<std::uint8_t>(flags_ | ExtendedFlag);
}

void RgnObject::Reset()
{
    tile_ = nullptr;
    subdivision_ = nullptr;
    record_ = nullptr;
    end_ = nullptr;
    flags_ = static_cast<std::uint8_t>(flags_ & 0xE0);
}

// The outputs are written only on success. The centre lies in the subdivision record as two signed
// 24-bit values, longitude at byte 4 and latitude at byte 7; unit turns the record's deltas into
// degrees at this level.
bool RgnObject::Centre(double& lat, double& lon, double& unit) const
{
    if (IsEmpty() || !subdivision_ || !tile_->GetTre() || !tile_->GetRgn())
        return false;
    unit = tile_->GetTre()->GetLevelUnit(GetLevel());
    lon = CoordToDegrees(ReadS24(subdivision_ + 4));
    lat = CoordToDegrees(ReadS24(subdivision_ + 7));
    return true;
}

std::size_t RgnObject::GetPointRecordSize() const
{
    if (IsEmpty())
        return 0;
    const std::size_t available = Available();
    std::size_t size = 0;
    if (!IsExtended()) {
        if (available < 4)
            return 0;
        // Type, 3 label bytes and two 16-bit deltas make 8 bytes; the top bit of the last label
        // byte announces a subtype byte.
        size = (record_[3] & 0x80) ? 9 : 8;
    } else {
        if (available < 2)
            return 0;
        // Two type bytes and two deltas, then an optional label, then optional extra bytes. A
        // second byte of 0xA0 with extra bytes starting with 0x81 gives 6 + 3 + 2 = 11.
        size = 6 + ((record_[1] & 0x20) ? 3 : 0);
        if (record_[1] & 0x80) {
            if (size >= available)
                return 0;
            const std::size_t extra = ExtraBytesLength(record_ + size, end_);
            if (extra == 0)
                return 0;
            size += extra;
        }
    }
    return size <= available ? size : 0;
}

std::uint32_t RgnObject::GetPointType() const
{
    if (GetPointRecordSize() == 0)
        return 0;
    // Type and subtype share one number: type 0x2A with subtype 0x03 is 0x2A03. Extended types are
    // set apart by 0x10000, so bytes 0x01 0x05 give 0x10105.
    if (!IsExtended())
        return (static_cast<std::uint32_t>(record_[0]) << 8) | ((record_[3] & 0x80) ? record_[8] : 0);
    return 0x10000 | (static_cast<std::uint32_t>(record_[0]) << 8) | (record_[1] & 0x1F);
}

bool RgnObject::GetPoint(GarminPosition& position, GarminLabel* label) const
{
    if (label)
        label->Clear();
    double lat = 0, lon = 0, unit = 0;
    if (GetPointRecordSize() == 0 || !Centre(lat, lon, unit))
        return false;
    const unsigned at = IsExtended() ? 2 : 4;
    position.lon = lon + ReadS16(record_ + at) * unit;
    position.lat = lat + ReadS16(record_ + at + 2) * unit;
    if (label) {
        const std::uint8_t* bytes = nullptr;
        if (!IsExtended())
            bytes = record_ + 1;
        else if (record_[1] & 0x20)
            bytes = record_ + 6;
        if (bytes) {
            const std::uint32_t v = ReadU24(bytes);
            // Bit 22 tells a POI record from a plain text offset. A label that cannot be read is
            // left empty and the point still succeeds.
            if (!tile_->GetLblFile().GetLabel(*label, v & 0x3FFFFF, (v & 0x400000) ? LblFile::LabelKind::Poi : LblFile::LabelKind::Text))
                label->Clear();
        }
    }
    return true;
}

// Unlike GetPoint this needs no subdivision centre, and it answers false when the point has no
// label or the label cannot be read.
bool RgnObject::GetLabelText(std::wstring& text) const
{
    text.clear();
    if (GetPointRecordSize() == 0 || !tile_)
        return false;
    const std::uint8_t* bytes = nullptr;
    if (!IsExtended())
        bytes = record_ + 1;
    else if (record_[1] & 0x20)
        bytes = record_ + 6;
    if (!bytes)
        return false;
    GarminLabel label;
    const std::uint32_t v = ReadU24(bytes);
    if (!tile_->GetLblFile().GetLabel(label, v & 0x3FFFFF, (v & 0x400000) ? LblFile::LabelKind::Poi : LblFile::LabelKind::Text))
        return false;
    text = std::move(label.text);
    return true;
}

// Finds the stream, start deltas, label and total size without decoding any points. The shape may
// be partly filled when the answer is false, so it may be used only after true.
bool RgnObject::ParseShape(Shape& shape) const
{
    if (IsEmpty())
        return false;
    const std::size_t available = Available();
    if (!IsExtended()) {
        const bool twoByteLength = (record_[0] & 0x80) != 0;
        const std::size_t head = twoByteLength ? 10 : 9;
        if (available < head)
            return false;
        // The stored length leaves out the byte with the bit widths, hence the 1 added: a stored
        // 20 means a stream of 21 bytes and, with a one-byte length, a record of 9 + 21 = 30.
        const std::size_t length = (twoByteLength ? ReadU16(record_ + 8) : record_[8]) + std::size_t(1);
        if (length > available - head)
            return false;
        shape.stream = record_ + head;
        shape.length = length;
        shape.lonDelta = ReadS16(record_ + 4);
        shape.latDelta = ReadS16(record_ + 6);
        shape.extraBit = (record_[3] & 0x40) != 0;
        shape.label = record_ + 1;
        shape.size = head + length;
        return true;
    }
    if (available < 7)
        return false;
    std::size_t start = 6, length = 0;
    // The low bits give the form of the length. An odd byte holds it alone: 0x15 is 10 bytes. Low
    // bits 10 add a second byte in steps of 64: 0x0A then 3 is 3 * 64 + 2 = 194 bytes.
    const std::uint8_t b6 = record_[6];
    if (b6 & 0x01) {
        length = b6 >> 1;
        start = 7;
    } else if ((b6 & 0x03) == 0x02) {
        if (available < 8)
            return false;
        length = static_cast<std::size_t>(record_[7]) * 64 + (b6 >> 2);
        start = 8;
    }
    std::size_t size = start + length;
    if (size > available)
        return false;
    // A null stream yields no points, though the record keeps its size and can be stepped over.
    shape.stream = length > 0 ? record_ + start : nullptr;
    shape.length = length;
    shape.lonDelta = ReadS16(record_ + 2);
    shape.latDelta = ReadS16(record_ + 4);
    shape.extraBit = false;
    shape.label = nullptr;
    // The label follows the stream and the extra bytes follow the label, so size must grow in this
    // order.
    if (record_[1] & 0x20) {
        if (available - size < 3)
            return false;
        shape.label = record_ + size;
        size += 3;
    }
    if (record_[1] & 0x80) {
        const std::size_t extra = ExtraBytesLength(record_ + size, end_);
        if (extra == 0)
            return false;
        size += extra;
    }
    shape.size = size;
    return true;
}

std::size_t RgnObject::ShapeRecordSize() const
{
    Shape shape;
    return ParseShape(shape) ? shape.size : 0;
}

std::uint32_t RgnObject::GetPolylineType() const
{
    if (ShapeRecordSize() == 0)
        return 0;
    if (!IsExtended())
        return record_[0] & 0x3F;
    return 0x10000 | (static_cast<std::uint32_t>(record_[0]) << 8) | (record_[1] & 0x1F);
}

std::uint32_t RgnObject::GetPolygonType() const
{
    if (ShapeRecordSize() == 0)
        return 0;
    if (!IsExtended())
        return record_[0] & 0x7F;
    return 0x10000 | (static_cast<std::uint32_t>(record_[0]) << 8) | (record_[1] & 0x1F);
}

bool RgnObject::HasNetRoad() const
{
    return !IsEmpty() && !IsExtended() && Available() >= 4 && (record_[3] & 0x80) != 0;
}

// Answers the full number of points, however few fit into capacity. With a capacity of 0 it just
// counts, but positions must still not be null.
std::size_t RgnObject::ShapePoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label,
    bool polyline, bool nodeMarkers) const
{
    if (label)
        label->Clear();
    Shape shape;
    double lat = 0, lon = 0, unit = 0;
    if (!positions || !ParseShape(shape) || !Centre(lat, lon, unit))
        return 0;
    const bool mark = polyline && nodeMarkers;
    const std::size_t count = WalkStream(shape.stream, shape.length, shape.extraBit, IsExtended(),
        [&](std::size_t i, std::int64_t dLat, std::int64_t dLon, bool marked) {
            if (i >= capacity)
                return;
            GarminPosition& p = positions[i];
            // The start delta and the running offset are added as whole units and scaled once, so
            // rounding does not build up along the line.
            p.lat = lat + static_cast<double>(shape.latDelta + dLat) * unit;
            p.lon = lon + static_cast<double>(shape.lonDelta + dLon) * unit;
            // A marked node is signalled by a shift of its longitude, so callers that ask for
            // markers must allow for it before using the position.
            if (mark && marked)
                p.lon += NodeMarkerShift;
        });
    if (label && shape.label) {
        const std::uint32_t v = ReadU24(shape.label);
        // The top bit sends a standard record's label through the NET road, the same bit that
        // HasNetRoad tests; extended records have no such link.
        const LblFile::LabelKind kind = (!IsExtended() && (v & 0x800000)) ? LblFile::LabelKind::Road : LblFile::LabelKind::Text;
        if (!tile_->GetLblFile().GetLabel(*label, v & 0x3FFFFF, kind))
            label->Clear();
    }
    return count;
}

std::size_t RgnObject::GetPolygonPoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label) const
{
    return ShapePoints(positions, capacity, label, false, false);
}

std::size_t RgnObject::GetPolylinePoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label,
    bool nodeMarkers) const
{
    return ShapePoints(positions, capacity, label, true, nodeMarkers);
}

// The pointer can be handed to NetRoad::Parse. The offset is written only when a road is found.
const std::uint8_t* RgnObject::GetNetRoad(std::uint64_t* offset) const
{
    if (!HasNetRoad() || ShapeRecordSize() == 0 || !tile_->GetNet())
        return nullptr;
    const std::uint64_t roadOffset = ReadU24(record_ + 1) & 0x3FFFFF;
    const NetRoadArea& net = tile_->GetNetRoadArea();
    std::uint64_t pos = 0;
    if (!ShiftedPosition(net.roads.begin, net.roads.end, roadOffset, net.shift, pos) || net.roads.end - pos < 3)
        return nullptr;
    if (offset)
        *offset = roadOffset;
    return tile_->GetNet()->data + pos;
}
