#pragma once

#include <cstddef>
#include <cstdint>

// Coordinate kinds of a reference point.
enum Top50CoordKind : std::int32_t {
    Top50CoordUtm = 2,     // easting, northing
    Top50CoordLatLon = 4,  // latitude, longitude in degrees
    Top50CoordGk = 7,      // Gauss-Krueger easting, northing
    Top50CoordBmn = 8,     // BMN easting, northing
};

enum Top50MapKind : std::uint32_t {
    Top50KindMap = 0,
    Top50KindElevation = 1,
    Top50KindLegend = 3,
    Top50KindOverview = 9,
};

enum Top50Datum : std::uint32_t {
    Top50DatumWgs84 = 2,
    Top50DatumPotsdam = 3,
    Top50DatumMgi = 6,
    Top50DatumEtrs89 = 9,
};

enum Top50Projection : std::uint32_t {
    Top50ProjNone = 1,
    Top50ProjUtm = 2,
    Top50ProjGaussKrueger = 3,
    Top50ProjLambert = 4,
    Top50ProjPolynomial = 7,
    Top50ProjBmn = 9,
    Top50ProjWebMercator = 100,
};

struct Top50RefPoint {
    std::int32_t pixelX;
    std::int32_t pixelY;
    std::int32_t kind;   // Top50CoordKind
    std::int32_t datum;  // Top50Datum
    double first;        // latitude or easting
    double second;       // longitude or northing
};

// The parsed sheet header. Its 2784 bytes are the identity of a sheet (their
// CRC-32), so every byte is named: the record is zeroed before it is filled,
// and the pad fields stay zero. Values are in the machine's byte order.
struct Top50HeaderRecord {
    static constexpr int MaxRefPoints = 32;
    static constexpr int MaxColours = 256;
    static constexpr int MaxNameLength = 255;

    char name[256];
    std::uint8_t bigEndian;
    std::uint8_t pad0[3];
    std::uint32_t mapKind;
    std::uint32_t compression;
    std::uint32_t geoReferenced;
    std::uint8_t sheetInfo;
    std::uint8_t pad1[3];
    std::int32_t tileWidth;
    std::int32_t tileHeight;
    std::uint32_t tilesAcross;
    std::uint32_t tilesDown;
    std::uint32_t bitsPerPixel;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t tileBytes;
    std::uint32_t datum;
    std::uint32_t projectionWord2;
    std::uint32_t projection;
    double metresPerPixelEast;
    double metresPerPixelNorth;
    std::int16_t meridian;
    std::uint8_t pad2[6];
    double lambertParallel1;
    double lambertParallel2;
    double lambertMeridian;
    double coefficients[4][10];
    std::int16_t coefficientsPerRow;
    std::int16_t coefficientRows;
    std::uint8_t pad3[4];
    std::int32_t scale;
    std::uint8_t pad4[4];
    double pixelsPerMm;
    std::int32_t gridEast;
    std::int32_t gridNorth;
    std::uint32_t refPointCount;
    std::uint8_t pad5[4];
    Top50RefPoint refPoints[MaxRefPoints];
    std::int16_t colourCount;
    std::uint8_t palette[MaxColours][4];  // blue, green, red, 0
    std::uint8_t pad6[6];
};

static_assert(sizeof(Top50RefPoint) == 32);
static_assert(sizeof(Top50HeaderRecord) == 2784);
static_assert(offsetof(Top50HeaderRecord, mapKind) == 260);
static_assert(offsetof(Top50HeaderRecord, sheetInfo) == 272);
static_assert(offsetof(Top50HeaderRecord, tileWidth) == 276);
static_assert(offsetof(Top50HeaderRecord, tileBytes) == 304);
static_assert(offsetof(Top50HeaderRecord, projection) == 316);
static_assert(offsetof(Top50HeaderRecord, metresPerPixelEast) == 320);
static_assert(offsetof(Top50HeaderRecord, meridian) == 336);
static_assert(offsetof(Top50HeaderRecord, lambertParallel1) == 344);
static_assert(offsetof(Top50HeaderRecord, coefficients) == 368);
static_assert(offsetof(Top50HeaderRecord, coefficientsPerRow) == 688);
static_assert(offsetof(Top50HeaderRecord, scale) == 696);
static_assert(offsetof(Top50HeaderRecord, pixelsPerMm) == 704);
static_assert(offsetof(Top50HeaderRecord, refPointCount) == 720);
static_assert(offsetof(Top50HeaderRecord, refPoints) == 728);
static_assert(offsetof(Top50HeaderRecord, colourCount) == 1752);
static_assert(offsetof(Top50HeaderRecord, palette) == 1754);

// Sets width, height and tile byte size from the tile geometry (tag 100 and
// the text header's "Pixel" section). Products are taken in 64 bits and kept
// modulo 2^32; ValidTop50Geometry refuses what did not fit.
void DeriveTop50Sizes(Top50HeaderRecord& record);

// Largest tile a sheet may declare.
constexpr std::uint32_t MaxTop50TileBytes = 64u << 20;

// Whether the tile geometry is one a sheet can be read with: tile sides of at
// least 1, 4, 8, 16 or 24 bits, a tile of at most 64 MiB and pixel sizes that
// fit 31 bits.
bool ValidTop50Geometry(const Top50HeaderRecord& record);

// CRC-32 (zlib, initial value 0) of the record's 2784 bytes.
std::uint32_t Top50RecordCrc(const Top50HeaderRecord& record);
