#include "garmintools/search/MdrSectionTable.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

#include <algorithm>

namespace {

// The end of the last descriptor (section 30's slot at 0x1AA).
constexpr std::size_t HeaderEnd = 0x1B8;

} // namespace

std::uint8_t MdrSectionTable::ByteWidth(std::uint64_t value)
{
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFF ? 3 : 4;
}

bool MdrSectionTable::Read(const GarminSubImage& tile)
{
    Clear();
    const GarminSubfileView* mdr = tile.GetMdr();
    if (!mdr || !mdr->data || mdr->size < 2)
        return false;
    data_ = mdr->data;
    size_ = mdr->size;
    // The descriptors come from the tile's copy of the header, which a map
    // opening reads without mapping the file.
    const GarminSubfileView head = tile.GetHead(GarminMdr);
    const bool useHead = head.data && head.size >= std::min<std::size_t>(size_, HeaderEnd);
    const std::uint8_t* header = useHead ? head.data : data_;
    // A slot that does not lie wholly inside the header (by its own length
    // and by the subfile) is an absent section.
    const std::size_t headerLength =
        std::min<std::size_t>({ReadU16(header), size_, useHead ? head.size : size_});
    auto inside = [&](std::size_t at, std::size_t length) { return at + length <= headerLength; };
    auto slot = [&](int number, std::size_t at) {
        MdrSection& s = sections_[static_cast<std::size_t>(number)];
        s.indexWidth = 1;  // as for a record count of 0
        if (!inside(at, 14))
            return;
        s.offset = ReadU32(header + at);
        s.size = ReadU32(header + at + 4);
        s.recordSize = static_cast<std::uint16_t>(ReadU16(header + at + 8));
        s.flags = ReadU32(header + at + 10);
        s.indexWidth = s.recordSize == 0 ? 1 : ByteWidth(s.size / s.recordSize);
    };
    auto plain = [&](int number, std::size_t at, bool flags) {
        if (!inside(at, flags ? 12 : 8))
            return;
        MdrSection& s = sections_[static_cast<std::size_t>(number)];
        s.offset = ReadU32(header + at);
        s.size = ReadU32(header + at + 4);
        s.flags = flags ? ReadU32(header + at + 8) : 0;
    };
    for (int n = 1; n <= 9; ++n)
        slot(n, 0x1D + 14 * static_cast<std::size_t>(n - 1));
    plain(10, 0x9B, true);
    for (int n = 11; n <= 14; ++n)
        slot(n, 0xA7 + 14 * static_cast<std::size_t>(n - 11));
    plain(15, 0xDF, false);
    sections_[15].indexWidth = std::max<std::uint8_t>(ByteWidth(sections_[15].size), 3);
    slot(16, 0xE8);
    plain(17, 0xF6, true);
    for (int n = 18; n <= 30; ++n)
        slot(n, 0x102 + 14 * static_cast<std::size_t>(n - 18));
    return true;
}
