#pragma once

#include "garmin/img/GarminLabel.h"

#include <cstddef>
#include <cstdint>
#include <string>

class GarminSubImage;

// A position in degrees.
struct GarminPosition {
    double lat = 0.0;
    double lon = 0.0;
};

// One decoded point of a shape's bit stream: coordinate units relative to
// the shape's first point, and whether its extra bit was set.
struct RgnOffset {
    std::int32_t lat = 0;
    std::int32_t lon = 0;
    bool marked = false;
};

// Longitudes of routing nodes are moved by this many degrees when a caller
// asks for node markers.
inline constexpr double NodeMarkerShift = 720.0;

// A view of one map object of an RGN subfile: a point, a polyline or a
// polygon, standard or extended. It owns nothing and copies nothing; every
// decoder reads only the bytes of [record, end) and answers false, 0 or an
// empty label for a record that does not lie wholly inside.
class RgnObject {
public:
    RgnObject() = default;

    // Makes the view describe a standard object; end is the end of the range
    // the record lies in. Bits 5 to 7 of the flags belong to the caller and
    // are kept.
    void Set(const GarminSubImage* tile, unsigned level, const std::uint8_t* subdivision, const std::uint8_t* record,
        const std::uint8_t* end);
    void SetStandard(const std::uint8_t* record, const std::uint8_t* end);
    void SetExtended(const std::uint8_t* record, const std::uint8_t* end);
    void Reset();

    bool IsEmpty() const { return tile_ == nullptr || record_ == nullptr; }
    bool IsExtended() const { return (flags_ & ExtendedFlag) != 0; }
    unsigned GetLevel() const { return flags_ & 0x0F; }
    std::uint8_t GetCallerBits() const { return flags_ & 0xE0; }
    void SetCallerBits(std::uint8_t bits) { flags_ = static_cast<std::uint8_t>((flags_ & 0x1F) | (bits & 0xE0)); }
    const GarminSubImage* GetTile() const { return tile_; }
    const std::uint8_t* GetRecord() const { return record_; }
    const std::uint8_t* GetSubdivision() const { return subdivision_; }

    // Points (indexed points included).
    bool GetPoint(GarminPosition& position, GarminLabel* label = nullptr) const;
    bool GetLabelText(std::wstring& text) const;
    std::uint32_t GetPointType() const;
    std::size_t GetPointRecordSize() const;

    // Polygons.
    std::size_t GetPolygonPoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label = nullptr) const;
    std::uint32_t GetPolygonType() const;
    std::size_t GetPolygonRecordSize() const { return ShapeRecordSize(); }

    // Polylines. With node markers, the points whose extra bit is set get
    // NodeMarkerShift added to their longitude.
    std::size_t GetPolylinePoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label = nullptr,
        bool nodeMarkers = false) const;
    std::uint32_t GetPolylineType() const;
    // The label of a standard polyline names a NET road record.
    bool HasNetRoad() const;
    std::size_t GetPolylineRecordSize() const { return ShapeRecordSize(); }
    // The NET road record of a standard polyline, or null; offset receives
    // the record's offset in the road records area.
    const std::uint8_t* GetNetRoad(std::uint64_t* offset = nullptr) const;

private:
    static constexpr std::uint8_t ExtendedFlag = 0x10;

    struct Shape {
        const std::uint8_t* stream = nullptr;
        std::size_t length = 0;    // bytes of the stream, base byte included
        std::int32_t lonDelta = 0; // of the first point
        std::int32_t latDelta = 0;
        bool extraBit = false;
        const std::uint8_t* label = nullptr;  // 3 label bytes, or null
        std::size_t size = 0;      // the whole record
    };
    bool ParseShape(Shape& shape) const;
    std::size_t ShapeRecordSize() const;
    std::size_t ShapePoints(GarminPosition* positions, std::size_t capacity, GarminLabel* label, bool polyline,
        bool nodeMarkers) const;
    bool Centre(double& lat, double& lon, double& unit) const;
    std::size_t Available() const { return static_cast<std::size_t>(end_ - record_); }

    const GarminSubImage* tile_ = nullptr;
    const std::uint8_t* subdivision_ = nullptr;
    const std::uint8_t* record_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    std::uint8_t flags_ = 0;
};

// Decodes a shape's bit stream (base byte first) of length bytes into at
// most capacity offsets; answers the number of points in the stream, stored
// or not (a capacity of 0 only counts).
std::size_t DecodeRgnBitstream(RgnOffset* offsets, std::size_t capacity, const std::uint8_t* stream,
    std::size_t length, bool extraBit, bool extended);

// The length of the block of extra bytes at [cursor, end), or 0 when its
// first byte is invalid or the block does not fit.
std::size_t ExtraBytesLength(const std::uint8_t* cursor, const std::uint8_t* end);
// Moves the cursor over one block of extra bytes; false (cursor unchanged)
// when the block is invalid or does not fit.
bool SkipExtraBytes(const std::uint8_t*& cursor, const std::uint8_t* end);
