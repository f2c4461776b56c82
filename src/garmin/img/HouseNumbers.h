#pragma once

#include "geo/base/BitReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The house numbers of a road's NET record: ranges along its intervals (the
// stretches between its house-number nodes) with the city and ZIP code of
// each side.
struct HouseNumberRange {
    enum Style : std::int32_t { None = 0, Even = 1, Odd = 2, Both = 3 };
    struct Side {
        std::int32_t style = None;
        std::int32_t first = -1;
        std::int32_t last = -1;  // inclusive
        std::uint64_t city = 0;  // 1-based in the tile's LBL city table, 0 none
        std::uint64_t zip = 0;   // 1-based in the tile's LBL ZIP table, 0 none
    };
    Side left;
    Side right;
    std::uint64_t interval = 0;
};

struct HouseNumberList {
    std::vector<HouseNumberRange> ranges;
    std::uint64_t defaultCity = 0;
    std::uint64_t defaultZip = 0;

    void Clear() { *this = HouseNumberList(); }
};

// Decodes the number stream of a road (least significant bit first) into
// ranges, one per interval up to the limit. A stream that ends early yields
// the ranges read so far, the last one completed with zeros.
class NetNumberDecoder {
public:
    NetNumberDecoder(const std::uint8_t* data, std::size_t length, std::uint64_t intervalLimit, bool parityFlag);

    // Appends the ranges to the list; answers how many.
    std::size_t DecodeAll(HouseNumberList& list);

    struct NumberField {
        bool negate = false;
        bool isSigned = false;
        std::uint8_t extraWidth = 0;
        unsigned baseWidth = 0;

        void Define(BitReader& reader);
        std::int32_t Read(BitReader& reader) const;
    };

private:
    void ReadFields();
    void ReadInitialNumber();
    void Step(HouseNumberList& list);
    void ReadStyles();
    void RedefineField();
    void Skip();
    void ReadRange(HouseNumberList& list);
    void ReadLeft(bool& startZero, bool& keepLength, std::int32_t& startDelta);
    void AddOneSidedRange(HouseNumberList& list);
    void RestoreFields();
    static void ApplyParity(std::int32_t style, std::int32_t& first, std::int32_t& last);

    BitReader reader_;
    NumberField start_;
    NumberField length_;
    NumberField savedStart_;
    NumberField savedLength_;
    bool saved_ = false;
    std::int32_t leftRunning_ = 0, rightRunning_ = 0;
    std::int32_t leftStyle_ = 0, rightStyle_ = 0;
    std::int32_t leftFirst_ = 0, leftLast_ = 0, rightFirst_ = 0, rightLast_ = 0;
    std::int32_t leftLength_ = 0, rightLength_ = 0;
    std::uint64_t interval_ = 0;
    std::uint64_t limit_ = 0;
};

// Decodes the runs of city or ZIP indexes of a road and assigns them to the
// ranges of their intervals. Decoding ends at the end of the block, also in
// the middle of a run's header or indexes.
class NetIndexRunDecoder {
public:
    enum Kind { City, Zip };

    NetIndexRunDecoder(const std::uint8_t* data, std::size_t length, std::uint64_t entryCount, Kind kind)
        : data_(data), end_(data ? data + length : nullptr), entryCount_(entryCount), kind_(kind)
    {
    }

    // Answers the number of runs read.
    std::size_t Decode(HouseNumberList& list) const;

private:
    const std::uint8_t* data_;
    const std::uint8_t* end_;
    std::uint64_t entryCount_;
    Kind kind_;
};
