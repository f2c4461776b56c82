/*
 * Reads the fixed fields at the start of the LBL, NET and RGN subfiles into areas, shifts and
 * record sizes. Each Parse first resets its object, then takes groups of fields only as far as the
 * header length reaches, so a short header leaves the later fields at their defaults. The areas
 * are clipped against the subfile size, not the header length.
 */
#include "garmin/img/SubfileHeaders.h"

#include <algorithm>

namespace {

// The usable header length: the declared one cut to the bytes present, or 0 for null data or fewer
// than 2 bytes. A declared 0xC4 in a subfile of 0x20 bytes gives 0x20, so a test of the length
// also guards the reads.
std::uint32_t HeaderLength(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < 2)
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ReadU16(data), size));
}

} // namespace

void LblHeader::Parse(const std::uint8_t* data, std::size_t size)
{
    *this = LblHeader{};
    const std::uint32_t length = HeaderLength(data, size);
    // Each end is one past the last byte its block reads, as 0x29 is for the 16-bit value at 0x27.
    auto covers = [length](std::uint32_t end) { return length >= end; };
    if (covers(0x1F)) {
        labels = ClipArea(ReadU32(data + 0x15), ReadU32(data + 0x19), size);
        labelShift = data[0x1D];
        encoding = data[0x1E];
    }
    if (covers(0x29)) {
        countryRecordSize = ReadU16(data + 0x27);
        countries = ClipArea(ReadU32(data + 0x1F), ReadU32(data + 0x23), size, countryRecordSize);
    }
    if (covers(0x37)) {
        regionRecordSize = ReadU16(data + 0x35);
        regions = ClipArea(ReadU32(data + 0x2D), ReadU32(data + 0x31), size, regionRecordSize);
    }
    if (covers(0x45)) {
        cityRecordSize = ReadU16(data + 0x43);
        cities = ClipArea(ReadU32(data + 0x3B), ReadU32(data + 0x3F), size, cityRecordSize);
    }
    if (covers(0x60)) {
        pois = ClipArea(ReadU32(data + 0x57), ReadU32(data + 0x5B), size);
        poiShift = data[0x5F];
    }
    if (covers(0x7C)) {
        zipRecordSize = ReadU16(data + 0x7A);
        zips = ClipArea(ReadU32(data + 0x72), ReadU32(data + 0x76), size, zipRecordSize);
    }
    if (length > 0xAA && covers(0xAC))
        codePage = ReadU16(data + 0xAA);
}

void NetRoadArea::Parse(const std::uint8_t* data, std::size_t size)
{
    *this = NetRoadArea{};
    if (HeaderLength(data, size) < 0x1E)
        return;
    roads = ClipArea(ReadU32(data + 0x15), ReadU32(data + 0x19), size);
    shift = data[0x1D];
    if (HeaderLength(data, size) >= 0x31) {
        indexRecordSize = ReadU16(data + 0x2F);
        index = ClipArea(ReadU32(data + 0x27), ReadU32(data + 0x2B), size, indexRecordSize);
        // A nonzero indexRecordSize thus implies an index that is not empty.
        if (index.Empty())
            indexRecordSize = 0;
    }
}

void RgnHeader::Parse(const std::uint8_t* bytes, std::size_t size)
{
    *this = RgnHeader{};
    const std::uint32_t length = HeaderLength(bytes, size);
    if (length < 0x1D)
        return;
    data = ClipArea(ReadU32(bytes + 0x15), ReadU32(bytes + 0x19), size);
    // Shorter headers keep the standard area just set; from 125 bytes on hasExtended is true even
    // if all three sections turn out empty.
    if (length <= 124)
        return;
    hasExtended = true;
    extendedPolygons = ClipArea(ReadU32(bytes + 0x1D), ReadU32(bytes + 0x21), size);
    extendedPolylines = ClipArea(ReadU32(bytes + 0x39), ReadU32(bytes + 0x3D), size);
    extendedPoints = ClipArea(ReadU32(bytes + 0x55), ReadU32(bytes + 0x59), size);
}
