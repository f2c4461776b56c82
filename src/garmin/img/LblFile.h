#pragma once

#include "garmin/img/GarminLabel.h"
#include "garmin/img/SubfileHeaders.h"

#include <cstddef>
#include <cstdint>
#include <string>

class GarminSubImage;
struct GarminPosition;

// The LBL subfile of a tile: its label texts and the tables of countries,
// regions, cities and ZIP codes. Road labels lead through the tile's NET
// subfile and cities named by an indexed point through its RGN, so the
// reader belongs to its tile and reads the subfiles' views from it.
class LblFile {
public:
    // Where a label offset points.
    enum class LabelKind {
        Text,  // into the label texts
        Poi,   // at a POI record of the LBL subfile
        Road,  // at a road record of the NET subfile
    };

    explicit LblFile(const GarminSubImage& tile) : tile_(tile) {}
    LblFile(const LblFile&) = delete;
    LblFile& operator=(const LblFile&) = delete;

    // Parses the header of the tile's LBL subfile, size bytes long.
    void ParseHeader(const std::uint8_t* header, std::size_t size) { header_.Parse(header, size); }
    const LblHeader& GetHeader() const { return header_; }
    // The code page of the labels (0: Windows-1252).
    unsigned GetCodePage() const { return header_.codePage; }

    // The label at an offset of its kind. False, with an empty label, when
    // the offset leads outside its area or nothing decodes.
    bool GetLabel(GarminLabel& label, std::uint64_t offset, LabelKind kind) const;
    // Tables of the LBL subfile, indexes counted from 1.
    bool GetRegion(std::wstring& region, std::wstring& country, std::uint64_t index) const;
    bool GetCountry(std::wstring& country, std::uint64_t index) const;
    bool GetZipCode(std::wstring& text, std::uint64_t index) const;
    // The city with the 1-based index: its name, region and country, and
    // for a city named by an indexed point that point's position (else NaN).
    bool GetCity(std::wstring& name, std::wstring& region, std::wstring& country, std::uint64_t index,
        GarminPosition* position = nullptr) const;

private:
    bool DecodeText(GarminLabel& label, std::uint64_t offset) const;
    // The record with the 1-based index of a table, or null.
    const std::uint8_t* TableRecord(const ByteArea& table, unsigned recordSize, std::uint64_t index) const;

    const GarminSubImage& tile_;
    LblHeader header_;
};
