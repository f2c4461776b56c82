#pragma once

// Hand-made MDR subfiles, and a search index of one tile around one.

#include "garmin/img/GarminSubImage.h"
#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/MdrCursor.h"
#include "garmintools/search/MdxFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvtest::search {

using Bytes = std::vector<std::uint8_t>;

inline void PutLE(Bytes& out, std::size_t at, std::uint64_t value, unsigned width)
{
    if (out.size() < at + width)
        out.resize(at + width, 0);
    for (unsigned i = 0; i < width; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The position of a section's 14-byte descriptor.
inline std::size_t SlotOf(int n)
{
    if (n <= 9)
        return 0x1D + 14 * static_cast<std::size_t>(n - 1);
    if (n <= 14)
        return 0xA7 + 14 * static_cast<std::size_t>(n - 11);
    if (n == 16)
        return 0xE8;
    return 0x102 + 14 * static_cast<std::size_t>(n - 18);
}

// A hand-made MDR subfile: a header of the given length, then sections of
// records appended after it.
struct MdrBuilder {
    Bytes bytes;
    explicit MdrBuilder(std::size_t headerLength = 0x1B8)
    {
        bytes.assign(headerLength, 0);
        PutLE(bytes, 0, headerLength, 2);
    }
    // Appends records as a section; the size may claim other than their bytes.
    void Section(int n, std::uint16_t recordSize, std::uint32_t flags, const Bytes& records,
                 std::int64_t sizeDelta = 0)
    {
        Describe(n, bytes.size(), static_cast<std::uint64_t>(static_cast<std::int64_t>(records.size()) + sizeDelta),
                 recordSize, flags);
        bytes.insert(bytes.end(), records.begin(), records.end());
    }
    // Writes a section's descriptor only: its records may lie on another
    // section's.
    void Describe(int n, std::size_t offset, std::uint64_t size, std::uint16_t recordSize, std::uint32_t flags)
    {
        const std::size_t at = SlotOf(n);
        PutLE(bytes, at, offset, 4);
        PutLE(bytes, at + 4, size, 4);
        PutLE(bytes, at + 8, recordSize, 2);
        PutLE(bytes, at + 10, flags, 4);
    }
};

// The records of the sections the address and postcode searches walk.
inline std::uint64_t SearchedRecords(const MdrSectionTable& table)
{
    return MdrCountryIndexCursor(table, 0, true).GetPosition() + MdrCountryCityCursor(table, 0, true).GetPosition() +
           MdrCityCursor(table, 0, true).GetPosition() + MdrCityStreetCursor(table, 0, true).GetPosition() +
           MdrStreetCursor(table, 0, true).GetPosition() + MdrCountryCursor(table, 0, true).GetPosition() +
           MdrZipCursor(table, 0, true).GetPosition();
}

// The search index of one product around an MDR subfile: one tile of map
// number 1 that holds the MDR, an empty TRE (so that it counts as a tile)
// and, when asked, the MDR's bytes as its LBL subfile too. The bytes must
// outlive the index.
class OneTileIndex {
public:
    OneTileIndex(const std::uint8_t* mdr, std::size_t size, bool labels = false)
    {
        tile_.Attach(GarminMdr, mdr, size);
        tile_.Attach(GarminTre, tre_.data(), tre_.size());
        if (labels)
            tile_.Attach(GarminLbl, mdr, size);
        index.BeginProduct();
        index.AddTile(tile_);
        Bytes mdx(14 + 12, 0);
        PutLE(mdx, 10, 1, 4);
        PutLE(mdx, 14 + 8, 1, 4);
        MdxFile numbers;
        if (numbers.Parse(mdx.data(), mdx.size()))
            index.AddMdx(numbers);
        index.EndProduct();
    }
    OneTileIndex(const OneTileIndex&) = delete;
    OneTileIndex& operator=(const OneTileIndex&) = delete;

    GarminIndex index;

private:
    Bytes tre_ = Bytes(32, 0);
    GarminSubImage tile_{0x3130303030303030};  // "00000001"
};

} // namespace kvtest::search
