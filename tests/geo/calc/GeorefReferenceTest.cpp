// GEOREF texts against GeographicLib's, at random positions and on the edges.
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"

#include <GeographicLib/Georef.hpp>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Reference(double lat, double lon, int digits)
{
    std::string text;
    GeographicLib::Georef::Forward(lat, lon, digits, text);
    return text;
}

std::string Ours(double lat, double lon, int digits)
{
    const std::wstring text = FormatGeoref(lat, lon, digits);
    return std::string(text.begin(), text.end());
}

TEST(GeorefReference, RandomPositionsMatchGeographicLib)
{
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> latitudes(-90.0, 90.0);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
    int mismatches = 0;
    for (int i = 0; i < 100000; ++i) {
        const double lat = latitudes(random);
        const double lon = longitudes(random);
        const std::string expected = Reference(lat, lon, 4);
        const std::string actual = Ours(lat, lon, 4);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << lat << ", " << lon << ": " << actual << " vs " << expected;
    }
    EXPECT_EQ(mismatches, 0);
}

// Poles, the antimeridian, band edges and the three precisions. GeographicLib
// has 1 digit per minute value more than we offer (0 and 1); ours clamp.
TEST(GeorefReference, EdgesMatchGeographicLib)
{
    const double latitudes[] = {-90.0, -89.9999999, -75.0, -15.0, -1e-12, 0.0, 1e-12, 15.0, 47.5, 89.9999999, 90.0};
    const double longitudes[] = {-180.0, -179.9999999, -165.0, -0.0001, 0.0, 8.25, 15.0, 179.9999999};
    for (const double lat : latitudes) {
        for (const double lon : longitudes) {
            for (int digits = 2; digits <= 4; ++digits) {
                EXPECT_EQ(Ours(lat, lon, digits), Reference(lat, lon, digits)) << lat << ", " << lon << " " << digits;
            }
            // Too few or too many digits give the nearest precision we have.
            EXPECT_EQ(Ours(lat, lon, 0), Reference(lat, lon, 2));
            EXPECT_EQ(Ours(lat, lon, 9), Reference(lat, lon, 4));
        }
    }
    // The antimeridian from the east is the antimeridian from the west.
    EXPECT_EQ(Ours(10.0, 180.0, 4), Reference(10.0, -180.0, 4));
}

// The corner of every cell a text names writes that text again, at every
// precision: the round trip never slips into the neighbour cell.
TEST(GeorefReference, ParsedTextWritesTheSameText)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> latitudes(-90.0, 90.0);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
    for (int i = 0; i < 20000; ++i) {
        const int digits = 2 + i % 3;
        const std::wstring text = FormatGeoref(latitudes(random), longitudes(random), digits);
        double lat = 0.0;
        double lon = 0.0;
        ASSERT_TRUE(ParseGeoref(text, lat, lon)) << std::string(text.begin(), text.end());
        ASSERT_EQ(FormatGeoref(lat, lon, digits), text);
    }
}

} // namespace
