#include "garmintools/router/NodHeader.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

#include <algorithm>

namespace {

constexpr std::size_t MinimumSize = 127;
constexpr std::int32_t HalfTurn = 0x800000;  // 180 degrees in map units

std::int32_t Signed12(std::uint32_t v) { return static_cast<std::int32_t>(v << 20) >> 20; }
std::int32_t Signed16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

} // namespace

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
        const std::uint64_t offset = ReadU32(header + at);
        const std::uint64_t size = ReadU32(header + at + 4);
        if (offset >= size_)
            return;
        start = data_ + offset;
        length = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    };
    section(0x15, nodes_, nodeSize_);
    section(0x31, boundary_, boundarySize_);
    return true;
}

bool NodHeader::HasLatitudeBias() const
{
    if (GetBoundaryCount() == 0)
        return false;
    std::int32_t latitude, longitude;
    const std::uint32_t node = ReadU24(boundary_ + 6);
    return GetNodePosition24(node, latitude, longitude) && ReadS24(boundary_ + 3) + HalfTurn == latitude;
}

bool NodHeader::GetNodePosition24(std::uint32_t node, std::int32_t& latitude, std::int32_t& longitude) const
{
    if (!HoldsNode(node) || nodeSize_ - node < 6)
        return false;
    const std::uint8_t* record = nodes_ + node;
    const std::size_t table = (node & ~std::size_t{63}) + (static_cast<std::size_t>(record[0]) + 1) * 64;
    if (table + 7 > nodeSize_)
        return false;
    const std::uint8_t* header = nodes_ + table;
    std::int32_t dLat, dLon;
    if (record[1] & 0x20) {
        dLon = Signed16(ReadU16(record + 2));
        dLat = Signed16(ReadU16(record + 4));
    } else {
        const std::uint32_t packed = ReadU24(record + 2);
        dLon = Signed12(packed & 0xFFF);
        dLat = Signed12(packed >> 12);
    }
    longitude = ReadS24(header + 1) + dLon;
    latitude = ReadS24(header + 4) + dLat;
    return true;
}
