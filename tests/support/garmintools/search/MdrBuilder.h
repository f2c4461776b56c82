#pragma once

// Hand-made MDR subfiles, and a search index of one tile around one.

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/SubfileHeaders.h"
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

// The road data of a NET subfile the searches may look at: the bytes of its
// road records and the entries of its road index.
inline std::uint64_t SearchedRoadData(const std::uint8_t* net, std::size_t size)
{
    NetRoadArea area;
    area.Parse(net, size);
    return area.roads.Size() + (area.indexRecordSize ? area.index.Size() / area.indexRecordSize : 0);
}

// A street "Allee" of `roads` roads, each of local city 1 or, with
// `ownCities`, of city 1, 2, ... in turn (a single city each, no points), in
// the one street list that `cities` city records of map 1 share, or, with
// `ownLists`, in a list of each record; the city records are of local city
// 1 or, with `ownCities`, of 1, 2, ... in turn.
// The bytes read as the MDR, the label and the NET subfile of one tile
// (OneTileIndex with labels and roads): the fields of the three headers
// that are read lie apart, and the label area ("Allee" at 1, "Stadt" at 7)
// also holds the road records.
inline Bytes CitiesSharingAStreetWithRoads(unsigned cities, unsigned roads, bool ownCities, bool ownLists = false)
{
    MdrBuilder mdr;
    const std::size_t area = mdr.bytes.size();
    const Bytes labels{0, 'A', 'l', 'l', 'e', 'e', 0, 'S', 't', 'a', 'd', 't', 0};
    mdr.bytes.insert(mdr.bytes.end(), labels.begin(), labels.end());
    const std::uint8_t street = 1, town = 7;
    Bytes index;
    for (unsigned k = 0; k < roads; ++k) {
        const std::size_t offset = mdr.bytes.size() - area;
        PutLE(index, index.size(), offset, 3);
        const auto city = static_cast<std::uint8_t>(ownCities ? k % 255 + 1 : 1);
        // Label (last), flags 0x10 (house numbers), length, no polylines,
        // one entry: no ZIP, a single city, no numbers.
        mdr.bytes.insert(mdr.bytes.end(), {street, 0, 0x80, 0x10, 0, 0, 0, 0x80, 0x00, 0xEC, city});
    }
    PutLE(mdr.bytes, 0x15, area, 4);
    PutLE(mdr.bytes, 0x19, mdr.bytes.size() - area, 4);
    mdr.bytes[0x1E] = 9;  // 8-bit labels
    PutLE(mdr.bytes, 0x27, mdr.bytes.size(), 4);
    PutLE(mdr.bytes, 0x2B, index.size(), 4);
    PutLE(mdr.bytes, 0x2F, 3, 2);
    mdr.bytes.insert(mdr.bytes.end(), index.begin(), index.end());

    // Country 1, its cities from 1; city 1 of section 25 is record 1.
    const std::uint16_t cityWidth = cities > 0xFF ? 2 : 1;
    Bytes first(cityWidth, 0);
    first[0] = 1;
    Bytes country{1};
    country.insert(country.end(), first.begin(), first.end());
    mdr.Section(29, static_cast<std::uint16_t>(1 + cityWidth), 4, country);
    mdr.Section(25, cityWidth, 0, first);
    const unsigned lists = ownLists ? cities : 1;
    const std::uint16_t listWidth = lists > 0xFF ? 2 : 1;
    Bytes records, streets;
    for (unsigned k = 0; k < cities; ++k) {
        const auto local = static_cast<std::uint8_t>(ownCities ? k % 255 + 1 : 1);
        records.insert(records.end(), {1, local, town, 0, 0});
        PutLE(records, records.size(), ownLists ? k + 1 : 1, listWidth);
    }
    for (unsigned k = 0; k < lists; ++k)
        PutLE(streets, streets.size(), 1 << 1, listWidth);  // street 1
    mdr.Section(5, static_cast<std::uint16_t>(5 + listWidth), 0, records);
    mdr.Section(20, listWidth, 0, streets);
    mdr.Section(7, 4, 0, Bytes{1, street, 0, 0});
    return mdr.bytes;
}

// The search index of one product around an MDR subfile: one tile of map
// number 1 that holds the MDR, an empty TRE (so that it counts as a tile)
// and, when asked, the MDR's bytes as its LBL and NET subfiles too. The
// bytes must outlive the index.
class OneTileIndex {
public:
    OneTileIndex(const std::uint8_t* mdr, std::size_t size, bool labels = false, bool roads = false)
    {
        tile_.Attach(GarminMdr, mdr, size);
        tile_.Attach(GarminTre, tre_.data(), tre_.size());
        if (labels)
            tile_.Attach(GarminLbl, mdr, size);
        if (roads)
            tile_.Attach(GarminNet, mdr, size);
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
