#pragma once

#include "garmin/img/RgnObject.h"

struct HouseNumberList;

#include <cstddef>
#include <cstdint>
#include <vector>

class GarminSubImage;

// A view of one road record of a tile's NET subfile: its labels, the
// polylines that draw it on each level, where its house-number data lie and
// its routing node. Parsing stops at the end of the road records area; a
// record that does not end inside it leaves the view empty.
class NetRoad {
public:
    // Forms of the house-number fields.
    enum FieldForm : std::uint8_t { Runs8 = 0, Runs16 = 1, Single = 2, Absent = 3 };

    NetRoad() = default;
    NetRoad(const GarminSubImage& tile, const std::uint8_t* record) { Parse(tile, record); }

    bool Parse(const GarminSubImage& tile, const std::uint8_t* record);
    bool IsValid() const { return record_ != nullptr; }

    const std::uint8_t* GetRecord() const { return record_; }
    unsigned GetLabelCount() const { return labelCount_; }
    // The LBL offset of a label (from 0), 0 past the last.
    std::uint32_t GetLabelOffset(unsigned number) const;
    std::uint8_t GetFlags() const { return flags_; }

    // The positions of the road's polylines at the level, appended to the
    // array; answers how many were appended.
    std::size_t GetPolylines(std::vector<GarminPosition>& positions, unsigned level, bool nodeMarkers = false) const;

    // House-number data (flag 0x10): the entry count and the three fields.
    const std::uint8_t* GetHouseNumberBlock() const { return houseNumbers_; }
    unsigned GetHouseNumberCount() const { return numberCount_; }
    FieldForm GetZipForm() const { return zipForm_; }
    FieldForm GetCityForm() const { return cityForm_; }
    FieldForm GetNumberForm() const { return numberForm_; }
    // Start and length of the runs of a field of form 0 or 1, or of the
    // number stream.
    const std::uint8_t* GetZipField() const { return zipField_; }
    std::size_t GetZipFieldLength() const { return zipLength_; }
    const std::uint8_t* GetCityField() const { return cityField_; }
    std::size_t GetCityFieldLength() const { return cityLength_; }
    const std::uint8_t* GetNumberField() const { return numberField_; }
    std::size_t GetNumberFieldLength() const { return numberLength_; }
    // The index of a field of form 2 (0 otherwise).
    std::uint32_t GetSingleZip() const { return singleZip_; }
    std::uint32_t GetSingleCity() const { return singleCity_; }

    // Empties the list and fills it with the road's house-number ranges,
    // their cities and ZIP codes; answers the number of ranges. A road
    // whose numbers are stored as one index or not at all has none.
    std::size_t GetHouseNumbers(HouseNumberList& list) const;

    // The routing node (flag 0x40): the pointer bytes and the offset they
    // hold; null without a node.
    const std::uint8_t* GetNodePointer() const { return node_; }
    std::uint32_t GetNodeOffset() const { return nodeOffset_; }

private:
    void Clear();

    const GarminSubImage* tile_ = nullptr;
    const std::uint8_t* record_ = nullptr;
    unsigned labelCount_ = 0;
    std::uint8_t flags_ = 0;
    const std::uint8_t* levelCounts_ = nullptr;
    unsigned levelCountBytes_ = 0;
    const std::uint8_t* references_ = nullptr;
    const std::uint8_t* houseNumbers_ = nullptr;
    unsigned numberCount_ = 0;
    FieldForm zipForm_ = Absent, cityForm_ = Absent, numberForm_ = Absent;
    const std::uint8_t* zipField_ = nullptr;
    std::size_t zipLength_ = 0;
    const std::uint8_t* cityField_ = nullptr;
    std::size_t cityLength_ = 0;
    const std::uint8_t* numberField_ = nullptr;
    std::size_t numberLength_ = 0;
    std::uint32_t singleZip_ = 0, singleCity_ = 0;
    const std::uint8_t* node_ = nullptr;
    std::uint32_t nodeOffset_ = 0;
};

// Walks the sorted road index of a tile's NET subfile.
class NetRoadIndexCursor {
public:
    NetRoadIndexCursor() = default;
    NetRoadIndexCursor(const GarminSubImage& tile, std::uint64_t firstEntry);

    // Reads the current entry; false past the end.
    bool Load();
    bool Next();
    void Reset();
    bool IsValid() const { return entry_ != nullptr && entry_ < end_; }

    // The road of the entry (null when its offset leads outside the road
    // records) and the LBL offset of the label the entry sorts by (0 when
    // the road has fewer labels).
    const std::uint8_t* GetRoad() const { return road_; }
    std::uint32_t GetLabelOffset() const { return labelOffset_; }

private:
    const GarminSubImage* tile_ = nullptr;
    const std::uint8_t* entry_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    unsigned recordSize_ = 0;
    const std::uint8_t* road_ = nullptr;
    std::uint32_t labelOffset_ = 0;
};
