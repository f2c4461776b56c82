#pragma once

// Sheets for the raster map server, written by the program's own map creator
// so that every pixel's colour is known: 8-bit sheets of 1024 x 768 pixels
// (tiles of 256 x 256) in Web Mercator whose pixel (x, y) has the palette
// index PatternIndex(x, y).

#include "support/TestSupport.h"
#include "support/raster/creator/MemoryImage.h"

#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/georef/GeoRefWebMercator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kvtest::raster {

constexpr int SheetWidth = 1024;
constexpr int SheetHeight = 768;

// Blocks of 8 x 8 pixels, sixteen colours, neighbours always different.
inline int PatternIndex(int x, int y)
{
    return (x / 8 + 3 * (y / 8)) % 16;
}

// Palette entry i: red 16 i, green 255 - 16 i, blue 40 + 8 i.
inline std::uint32_t PatternRgb(int i)
{
    return static_cast<std::uint32_t>(16 * i) << 16 | static_cast<std::uint32_t>(255 - 16 * i) << 8 |
           static_cast<std::uint32_t>(40 + 8 * i);
}

// Writes the sheet NAME into the folder with its top left corner at
// (lat, lon), spanning the given degrees, in Web Mercator or as an affine
// polynomial fit; returns the header path.
inline std::string WriteSheet(const std::string& folder, const std::string& name, double lat, double lon,
                              double dLat, double dLon, int scale, int bits = 8, bool polynomial = false)
{
    MemoryImage image(SheetWidth, SheetHeight, bits);
    for (int y = 0; y < SheetHeight; ++y)
        for (int x = 0; x < SheetWidth; ++x) {
            const int i = PatternIndex(x, y);
            if (bits == 24) {
                const std::uint32_t rgb = PatternRgb(i);
                image.Set(x, y, (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);
            } else {
                image.Set(x, y, static_cast<std::uint32_t>(i));
            }
        }
    if (bits == 8)
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t rgb = PatternRgb(i);
            image.palette.push_back({static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8),
                                     static_cast<std::uint8_t>(rgb >> 16), 0});
        }
    image.title = name;
    image.scale = scale;
    const GeoRefPoint corners[] = {{lat, lon, 0, 0}, {lat - dLat, lon + dLon, SheetWidth, SheetHeight}};
    const GeoRefWebMercator mercator(corners, 2, 0, nullptr);
    const GeoRefPoint three[] = {corners[0], {lat, lon + dLon, SheetWidth, 0}, {lat - dLat, lon, 0, SheetHeight}};
    const GeoRefPolynomial affine(three, 3, 1, nullptr);
    const IGeoRef& geoRef = polynomial ? static_cast<const IGeoRef&>(affine) : mercator;
    Top50MapCreator creator;
    const std::string path = folder + "/" + name + ".mph";
    EXPECT_TRUE(creator.Create(PathToWide(path), &image, &geoRef, false, nullptr, nullptr)) << creator.GetError();
    return path;
}

} // namespace kvtest::raster
