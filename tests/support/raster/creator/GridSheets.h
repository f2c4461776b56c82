#pragma once

// Sheets in a metric grid (UTM or Gauss-Krueger) written by the program's own
// map creator: the header names the projection and zone (or central
// meridian) and carries easting/northing reference points. Every tile has its
// own colour and a 1-pixel coordinate grid is drawn every GridStep pixels, so
// a picture shows which sheet and tile it came from and where.

#include "support/TestSupport.h"
#include "support/raster/creator/MemoryImage.h"

#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/format/Top50HeaderRecord.h"
#include "raster/georef/IGeoRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvtest::raster {

// A grid sheet: pixel (x, y) lies at easting east + x * metresPerPixel and
// northing north - y * metresPerPixel (in the projection of the header).
struct GridSheet {
    std::string name = "grid";
    std::uint32_t projection = Top50ProjUtm;
    int meridian = 32;  // UTM zone, or the Gauss-Krueger central meridian
    std::uint32_t datum = Top50DatumWgs84;
    double east = 500000;
    double north = 5500000;
    double metresPerPixel = 5;  // 1:50,000 at 10 pixels per millimetre
    int width = 1024;
    int height = 768;
    int scale = 50000;
    int firstColour = 1;  // palette index of tile (0, 0); the grid is index 0
    // Reference points as written; empty: the corners and the centre, in the
    // sheet's own grid.
    std::vector<Top50RefPoint> refPoints;
};

constexpr int GridTile = 256;
constexpr int GridStep = 100;  // pixels between grid lines (500 m at 5 m)

// Palette index 0 is the black grid; i > 0 a tile colour, distinct for
// i < 64 and never black.
inline std::uint32_t GridRgb(int i)
{
    if (i == 0)
        return 0;
    return static_cast<std::uint32_t>(4 * i) << 16 | static_cast<std::uint32_t>(255 - 4 * i) << 8 |
           static_cast<std::uint32_t>(64 + (i % 3) * 64);
}

// The palette index of sheet pixel (x, y).
inline int GridIndex(const GridSheet& sheet, int x, int y)
{
    if (x % GridStep == 0 || y % GridStep == 0)
        return 0;
    const int across = (sheet.width + GridTile - 1) / GridTile;
    return sheet.firstColour + x / GridTile + across * (y / GridTile);
}

// Hands the creator a metric projection and its reference points.
class GridGeoRef : public IGeoRef {
public:
    explicit GridGeoRef(const GridSheet& sheet) : sheet_(sheet)
    {
        points_ = sheet.refPoints;
        if (points_.empty()) {
            const std::int32_t kind = sheet.projection == Top50ProjGaussKrueger ? Top50CoordGk : Top50CoordUtm;
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{sheet.width / 2, sheet.height / 2},
                                       std::pair{sheet.width, sheet.height}})
                points_.push_back({x, y, kind, static_cast<std::int32_t>(sheet.datum),
                                   sheet.east + x * sheet.metresPerPixel, sheet.north - y * sheet.metresPerPixel});
        }
    }

    bool IsValid() const override { return true; }
    int GetType() const override { return 0; }
    bool PixelToGeo(int, int, double*, double*) const override { return false; }
    bool GeoToPixel(double, double, int*, int*) const override { return false; }
    bool FillSheetHeader(Top50HeaderRecord* header) const override
    {
        header->projection = sheet_.projection;
        header->meridian = static_cast<std::int16_t>(sheet_.meridian);
        header->datum = sheet_.datum;
        header->metresPerPixelEast = sheet_.metresPerPixel;
        header->metresPerPixelNorth = sheet_.metresPerPixel;
        header->pixelsPerMm = header->scale / sheet_.metresPerPixel / 1000;
        header->geoReferenced = 1;
        header->refPointCount = static_cast<std::uint32_t>(points_.size());
        for (std::size_t i = 0; i < points_.size() && i < static_cast<std::size_t>(Top50HeaderRecord::MaxRefPoints); ++i)
            header->refPoints[i] = points_[i];
        return true;
    }
    unsigned GetRefPointCount() const override { return 0; }
    bool GetRefPoint(unsigned, double*, double*, int*, int*) const override { return false; }
    const GeoRefPoint* GetRefPoints() const override { return nullptr; }
    double GetScale() const override { return sheet_.scale; }

private:
    GridSheet sheet_;
    std::vector<Top50RefPoint> points_;
};

// Writes the sheet into the folder as NAME.mph / NAME.mpr (8 bits per pixel);
// returns the header path.
inline std::string WriteGridSheet(const std::string& folder, const GridSheet& sheet)
{
    MemoryImage image(sheet.width, sheet.height, 8);
    int last = 0;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const int i = GridIndex(sheet, x, y);
            image.Set(x, y, static_cast<std::uint32_t>(i));
            last = std::max(last, i);
        }
    for (int i = 0; i <= last; ++i) {
        const std::uint32_t rgb = GridRgb(i);
        image.palette.push_back({static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb >> 16), 0});
    }
    image.title = sheet.name;
    image.scale = sheet.scale;
    const GridGeoRef geoRef(sheet);
    Top50MapCreator creator;
    const std::string path = folder + "/" + sheet.name + ".mph";
    EXPECT_TRUE(creator.Create(PathToWide(path), &image, &geoRef, false, nullptr, nullptr)) << creator.GetError();
    return path;
}

// Two adjacent 1:50,000 UTM sheets (zone 32, 5 m per pixel, 1024 x 768) that
// share the west sheet's east edge, by default just east of the zone's
// central meridian; tile colours 1-12 in the west, 13-24 in the east. The
// west sheet comes first in folder order.
inline GridSheet AdjacentUtmSheet(bool east, double westEasting = 500000, double northing = 5540000)
{
    GridSheet s;
    s.name = east ? "utm_b_east" : "utm_a_west";
    s.east = westEasting + (east ? s.width * s.metresPerPixel : 0);
    s.north = northing;
    s.firstColour = east ? 13 : 1;
    return s;
}

} // namespace kvtest::raster
