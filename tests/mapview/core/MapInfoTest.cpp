/*
 * Checks the whole text that FormatMapInfoText builds from a MapInfo, a zoom factor and an address
 * space figure in MiB. One record is formatted twice, first with size and note left at their
 * defaults.
 */
#include "mapview/core/MapInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(MapInfo, TextOfTheMapInfoCommand)
{
    MapInfo info;
    info.name = L"World (Equidistant Cylindrical (Plate Carree))";
    info.path = L"built in";
    info.scale = 50000000;
    info.bitsPerPixel = 24;
    // The percentage is the reciprocal of the factor: 100 / 3.0 shows as 33%, and 0.5 further down
    // as 200%.
    EXPECT_EQ(FormatMapInfoText(info, 3.0, 131072),
              L"Name:   World (Equidistant Cylindrical (Plate Carree))\n"
              L"Path:   built in\n"
              L"Size:   0x0 px\n"
              L"Scale:  1:50 000 000\n"
              L"Colors: 24 bit\n"
              L"Zoom:   33%\n"
              L"Available Address Space: 131072 MiB");

    info.width = 4000;
    info.height = 3000;
    info.scale = 2500;
    info.note = L"Some tiles could not be loaded.";
    EXPECT_EQ(FormatMapInfoText(info, 0.5, 0),
              L"Name:   World (Equidistant Cylindrical (Plate Carree))\n"
              L"Path:   built in\n"
              L"Size:   4000x3000 px\n"
              L"Scale:  1:2 500\n"
              L"Colors: 24 bit\n"
              L"Zoom:   200%\n"
              L"Available Address Space: 0 MiB\n\n"
              L"Some tiles could not be loaded.");
}

} // namespace
