/*
 * Steps through fixed-size records of a section and decodes the current one into the public fields
 * of the derived cursor. The base constructor clips the section and sets the position, the derived
 * constructor then calls Load, and Next repeats that for each following record. Decode reads
 * fields strictly in order, because the section's flags and the index widths of other sections
 * decide where each later field begins.
 */
#include "garmintools/search/MdrCursor.h"

#include <algorithm>

MdrCursor::MdrCursor(const MdrSectionTable& table, int section, std::uint64_t position, bool atEnd)
    : table_(&table), section_(section > 0 && section < MdrSectionTable::SectionCount ? table.GetSection(section)
                                                                                        : MdrSection{})
{
    // Returning here leaves the count at 0, so the cursor starts out exhausted and begin_ is not
    // used.
    if (table.IsEmpty() || section_.recordSize == 0)
        return;
    // The section's end is cut at the subfile's; only whole records count.
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{section_.offset} + section_.size, table.GetSize());
    if (section_.offset >= end)
        return;
    begin_ = table.GetData() + section_.offset;
    // The division drops a partial record: 25 bytes of 10-byte records count as 2.
    count_ = (end - section_.offset) / section_.recordSize;
    position_ = atEnd ? count_ : std::min(position, count_);
}

// Decode is virtual and cannot reach the derived class from the base constructor, so each derived
// constructor makes the first call. On an exhausted cursor the fields keep their previous values.
void MdrCursor::Load()
{
    if (IsExhausted())
        return;
    Fields fields(begin_ + position_ * section_.recordSize, section_.recordSize);
    Decode(fields);
}

bool MdrCursor::Next()
{
    if (IsExhausted())
        return false;
    ++position_;
    Load();
    return !IsExhausted();
}

std::uint32_t MdrCursor::Fields::Read(unsigned width)
{
    if (width == 0)
        return 0;
    // A field that does not fit moves the reader to the record's end, so the fields after it read
    // as 0 too instead of picking up leftover bytes.
    if (static_cast<std::size_t>(end_ - p_) < width) {
        p_ = end_;
        return 0;
    }
    std::uint32_t value = 0;
    // Bytes are little-endian. A field wider than 4 bytes yields its low four, but the whole width
    // is still skipped so that the next field stays aligned.
    for (unsigned i = 0; i < width && i < 4; ++i)
        value |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += width;
    return value;
}

void MdrCityCursor::Decode(Fields& fields)
{
    const std::uint32_t flags = Flags();
    mapIndex = fields.Read(Section(1).indexWidth);
    // The two low flag bits hold the width less one: flags ending in binary 01 mean a 2-byte
    // index.
    localCityIndex = static_cast<std::uint16_t>(fields.Read((flags & 3) + 1));
    label = fields.Read(3);
    regionIndex = flags & 4 ? fields.Read(2) : 0;
    stringOffset = flags & 8 ? fields.Read(Section(15).indexWidth) : 0;
    streetListStart = fields.Read(Section(20).indexWidth);
}

void MdrZipCursor::Decode(Fields& fields)
{
    mapIndex = fields.Read(Section(1).indexWidth);
    zipIndex = fields.Read(Section(6).indexWidth);
    stringOffset = Flags() & 4 ? fields.Read(Section(15).indexWidth) : 0;
}

void MdrStreetCursor::Decode(Fields& fields)
{
    const std::uint32_t flags = Flags();
    mapIndex = fields.Read(Section(1).indexWidth);
    label = fields.Read(3);
    stringOffset = flags & 1 ? fields.Read(Section(15).indexWidth) : 0;
    extra = static_cast<std::uint8_t>(flags & 0x20 ? fields.Read(1) : 0);
    // Peeked after the optional byte has been consumed, so its place depends on the flags.
    flag = fields.PeekBit0();
}

void MdrCityStreetCursor::Decode(Fields& fields)
{
    if (IsFull()) {
        mapIndex = fields.Read(Section(1).indexWidth);
        label = fields.Read(3);
        extra = static_cast<std::uint8_t>(fields.Read(1));
        flag = fields.PeekBit0();
        streetNumber = 0;
    } else {
        // One number carries both values: 7 gives the flag set and street number 3. The fields of
        // the full form are zeroed so that none holds a stale value.
        const std::uint32_t value = fields.Read(Section(20).indexWidth);
        flag = (value & 1) != 0;
        streetNumber = value >> 1;
        mapIndex = 0;
        label = 0;
        extra = 0;
    }
}

void MdrCountryCursor::Decode(Fields& fields)
{
    mapIndex = fields.Read(Section(1).indexWidth);
    countryIndex = fields.Read(2);
    label = fields.Read(3);
}

void MdrCountryCityCursor::Decode(Fields& fields)
{
    cityNumber = fields.Read(Section(5).indexWidth);
}

void MdrCountryIndexCursor::Decode(Fields& fields)
{
    const std::uint32_t flags = Flags();
    countryNumber = fields.Read(Section(24).indexWidth);
    stringOffset = flags & 1 ? fields.Read(Section(15).indexWidth) : 0;
    number22 = flags & 2 ? fields.Read(Section(22).indexWidth) : 0;
    citiesStart = flags & 4 ? fields.Read(Section(5).indexWidth) : 0;
    number26 = flags & 8 ? fields.Read(Section(26).indexWidth) : 0;
    trailing = flags & 0x30 ? fields.Read(flags >> 4) : 0;
}
