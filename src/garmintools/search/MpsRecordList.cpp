#include "garmintools/search/MpsRecordList.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"

MpsRecordList::MpsRecordList(const GarminSubImage& tile)
{
    const GarminSubfileView* mps = tile.GetMps();
    if (!mps || !mps->data)
        return;
    hasMps_ = true;
    const std::uint8_t* p = mps->data;
    const std::uint8_t* end = mps->data + mps->size;
    while (end - p > 3) {
        const std::size_t length = ReadU16(p + 1);
        // The record's three leading bytes and its length must be there.
        if (static_cast<std::size_t>(end - p) < 3 + length)
            break;
        // A record too short for its map number is not taken.
        if (p[0] == 'L' && length + 3 >= 11)
            numbers_.push_back(ReadU32(p + 7));
        p += 3 + length;
    }
}

bool MpsRecordList::GetMapNumbers(std::vector<std::uint32_t>& numbers) const
{
    if (!hasMps_)
        return false;
    numbers = numbers_;
    return true;
}
