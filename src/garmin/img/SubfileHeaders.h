#pragma once

#include "garmin/img/ImgBytes.h"

#include <cstddef>
#include <cstdint>

// The headers of the LBL, NET and RGN subfiles.

// The fields of an LBL subfile header, each area clipped to the subfile (the
// tables with fixed records to whole records). A field the header length
// does not cover stays empty.
struct LblHeader {
    ByteArea labels;          // label texts
    unsigned labelShift = 0;  // label offsets are shifted left by this
    unsigned encoding = 0;    // 6: 6-bit, 9 or 10: 8-bit; others give no texts
    ByteArea countries;
    unsigned countryRecordSize = 0;
    ByteArea regions;         // 5-byte records
    unsigned regionRecordSize = 0;
    ByteArea cities;          // 5-byte records
    unsigned cityRecordSize = 0;
    ByteArea pois;            // POI records of variable length
    unsigned poiShift = 0;
    ByteArea zips;
    unsigned zipRecordSize = 0;
    unsigned codePage = 0;    // 0: Windows-1252

    void Parse(const std::uint8_t* data, std::size_t size);
};

// The NET subfile header: the road records (offsets into them are shifted
// left by shift) and the sorted road index.
struct NetRoadArea {
    ByteArea roads;
    unsigned shift = 0;
    ByteArea index;                // whole records only
    unsigned indexRecordSize = 0;  // 0: no index

    void Parse(const std::uint8_t* data, std::size_t size);
};

// The RGN subfile header: the object data area of the standard objects and
// the sections of the extended ones.
struct RgnHeader {
    ByteArea data;
    ByteArea extendedPolygons;
    ByteArea extendedPolylines;
    ByteArea extendedPoints;
    bool hasExtended = false;  // the header is long enough for the sections

    void Parse(const std::uint8_t* data, std::size_t size);
};
