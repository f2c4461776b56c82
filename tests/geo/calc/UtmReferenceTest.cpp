// UTM and datum shifts against GeographicLib and PROJ: the tables come from
// data/make_coordinates.py.
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "geo/calc/DatumShift.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double Wgs84A = 6378137.0;
constexpr double Wgs84Rf = 298.257223563;
constexpr double Pi = 3.14159265358979323846;
constexpr const char* Bands = "CDEFGHJKLMNPQRSTUVWX";

// The rows of a table, split at commas, with the group each belongs to.
struct Row {
    std::string group;
    std::vector<std::string> fields;
    // Numbers in the C format, whatever the locale of the run.
    double Number(std::size_t i) const
    {
        const std::string& text = fields.at(i);
        double value = NAN;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
};

std::vector<Row> LoadTable(const char* name)
{
    std::ifstream in(kvtest::TestDataPath(std::string("geo/calc/data/") + name));
    std::vector<Row> rows;
    std::string group = "random";
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# group ", 0) == 0) {
            group = line.substr(8);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        Row row{group, {}};
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            row.fields.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

double AngleDiff(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}

TEST(UtmReference, ForwardMatchesGeoConvertToTheMillimetre)
{
    const std::vector<Row> rows = LoadTable("utm.csv");
    std::map<std::string, int> groups;
    for (const Row& row : rows) {
        ++groups[row.group];
        ASSERT_EQ(row.fields.size(), 9u);
        const double lat = row.Number(0);
        const double lon = row.Number(1);
        double northing = 0.0;
        double easting = 0.0;
        int band = -1;
        int zone = 0;
        ASSERT_TRUE(LatLonToUtm(lat, lon, Wgs84A, Wgs84Rf, northing, easting, band, zone)) << lat << " " << lon;
        SCOPED_TRACE(row.group + ": " + row.fields[0] + ", " + row.fields[1]);
        EXPECT_EQ(zone, std::atoi(row.fields[2].c_str()));
        EXPECT_NEAR(easting, row.Number(4), 1e-3);
        EXPECT_NEAR(northing, row.Number(5), 1e-3);
        ASSERT_GE(band, 0);
        ASSERT_LE(band, 19);
        EXPECT_EQ(Bands[band], row.fields[6][0]);
        EXPECT_EQ(band >= 10 ? "n" : "s", row.fields[3]);
    }
    EXPECT_EQ(groups["random"], 1000) << "data/utm.csv missing or incomplete";
    EXPECT_GT(groups["edges"], 50);
}

TEST(UtmReference, InverseMatchesGeoConvert)
{
    const std::vector<Row> rows = LoadTable("utm.csv");
    ASSERT_GT(rows.size(), 1000u);
    for (const Row& row : rows) {
        const int zone = std::atoi(row.fields[2].c_str());
        // Any band of the right hemisphere serves the inverse.
        const int band = row.fields[3] == "n" ? 10 : 0;
        double lat = 0.0;
        double lon = 0.0;
        SCOPED_TRACE(row.group + ": " + row.fields[0] + ", " + row.fields[1]);
        ASSERT_TRUE(UtmToLatLon(row.Number(5), row.Number(4), band, zone, Wgs84A, Wgs84Rf, lat, lon));
        EXPECT_NEAR(lat, row.Number(7), 1e-8);
        EXPECT_LE(AngleDiff(lon, row.Number(8)), 1e-8) << lon << " vs " << row.fields[8];
    }
}

// The text a position formats to reads back to the same position.
TEST(UtmReference, FormattedUtmParsesBack)
{
    const std::vector<Row> rows = LoadTable("utm.csv");
    for (const Row& row : rows) {
        const std::wstring text = FormatUtm(row.Number(0), row.Number(1));
        ParsedPosition position;
        ASSERT_TRUE(ParsePosition(text, position)) << row.fields[0] << ", " << row.fields[1];
        // Whole metres: within a metre and a bit.
        EXPECT_NEAR(position.latitude, row.Number(0), 1.5e-5);
        EXPECT_LE(AngleDiff(position.longitude, row.Number(1)) * std::cos(row.Number(0) * Pi / 180.0), 1.5e-5);
        EXPECT_EQ(position.latitudeFormat, L"%U");
        EXPECT_EQ(position.longitudeFormat, L"%Z");
    }
}

TEST(UtmReference, OutsideTheGridOrNotANumberFails)
{
    struct Case {
        double northing, easting;
        int band, zone;
    };
    const Case cases[] = {
        {5261002.0, 443515.0, 10, 0},    {5261002.0, 443515.0, 10, 61},
        {5261002.0, 443515.0, 20, 32},   {5261002.0, 443515.0, -1, 32},
        {NAN, 443515.0, 10, 32},         {5261002.0, INFINITY, 10, 32},
        {1e300, 443515.0, 10, 32},       {5261002.0, 1e300, 10, 32},
    };
    for (const Case& c : cases) {
        double lat = 1.0;
        double lon = 2.0;
        EXPECT_FALSE(UtmToLatLon(c.northing, c.easting, c.band, c.zone, Wgs84A, Wgs84Rf, lat, lon))
            << c.northing << " " << c.easting << " " << c.band << " " << c.zone;
    }
}

TEST(DatumReference, MolodenskyMatchesProj)
{
    const std::vector<Row> rows = LoadTable("datum.csv");
    ASSERT_GT(rows.size(), 200u) << "data/datum.csv missing or incomplete";
    const Molodensky shift(6378388.0, 1.0 / 297.0, Wgs84A, 1.0 / Wgs84Rf, -87.0, -98.0, -121.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields[0] + ", " + row.fields[1] + ", " + row.fields[2]);
        double lon = row.Number(0) * Pi / 180.0;
        double lat = row.Number(1) * Pi / 180.0;
        double h = row.Number(2);
        ASSERT_TRUE(shift.Forward(lon, lat, h));
        EXPECT_LE(AngleDiff(lon * 180.0 / Pi, row.Number(3)), 1e-9);
        EXPECT_NEAR(lat * 180.0 / Pi, row.Number(4), 1e-9);
        EXPECT_NEAR(h, row.Number(5), 1e-3);
        // The geocentric datum change agrees with the series within a few
        // centimetres on the ground (longitudes shrink toward the poles).
        const double metresPerDegree = 111320.0;
        const double coslat = std::cos(lat);
        EXPECT_LE(AngleDiff(lon * 180.0 / Pi, row.Number(6)) * metresPerDegree * coslat, 0.05);
        EXPECT_LE(std::fabs(lat * 180.0 / Pi - row.Number(7)) * metresPerDegree, 0.05);
        // And back again: the series is not exactly invertible; for shifts of
        // about 100 m it comes back within a centimetre or two, a few more
        // near the poles.
        ASSERT_TRUE(shift.Inverse(lon, lat, h));
        const double tolerance = std::fabs(row.Number(1)) <= 70.0 ? 0.02 : 0.1;
        EXPECT_LE(AngleDiff(lon * 180.0 / Pi, row.Number(0)) * metresPerDegree *
                      std::cos(row.Number(1) * Pi / 180.0),
                  tolerance);
        EXPECT_LE(std::fabs(lat * 180.0 / Pi - row.Number(1)) * metresPerDegree, tolerance);
        EXPECT_NEAR(h, row.Number(2), tolerance);
    }
}

TEST(DatumShift, KnownShiftAndTheNeutralOne)
{
    const Molodensky shift(6378388.0, 1.0 / 297.0, Wgs84A, 1.0 / Wgs84Rf, -87.0, -98.0, -121.0);
    double lon = 8.25 * Pi / 180.0;
    double lat = 47.5 * Pi / 180.0;
    double h = 0.0;
    shift.Forward(lon, lat, h);
    EXPECT_NEAR(lon * 180.0 / Pi, 8.248878497, 1e-9);
    EXPECT_NEAR(lat * 180.0 / Pi, 47.499110041, 1e-9);
    EXPECT_NEAR(h, 44.5296, 1e-3);
    // cs2cs through geocentric coordinates (+towgs84).
    EXPECT_NEAR(lon * 180.0 / Pi, 8.2488784715, 1e-7);
    EXPECT_NEAR(lat * 180.0 / Pi, 47.4991100437, 1e-7);

    const Molodensky neutral(Wgs84A, 1.0 / Wgs84Rf, Wgs84A, 1.0 / Wgs84Rf, 0.0, 0.0, 0.0);
    for (const double degrees : {-90.0, -47.5, 0.0, 33.3, 90.0}) {
        double x = 12.5 * Pi / 180.0;
        double y = degrees * Pi / 180.0;
        double z = 250.0;
        neutral.Forward(x, y, z);
        EXPECT_EQ(x, 12.5 * Pi / 180.0);
        EXPECT_DOUBLE_EQ(y, degrees * Pi / 180.0);
        EXPECT_DOUBLE_EQ(z, 250.0);
    }
}

// On a pole every longitude is the same point; the longitude stays as given
// and nothing becomes a NaN.
TEST(DatumShift, PoleKeepsItsLongitude)
{
    const Molodensky shift(6378388.0, 1.0 / 297.0, Wgs84A, 1.0 / Wgs84Rf, -87.0, -98.0, -121.0);
    for (const double pole : {Pi / 2.0, -Pi / 2.0}) {
        for (const double start : {0.0, 1.0, -2.5}) {
            double lon = start;
            double lat = pole;
            double h = 0.0;
            ASSERT_TRUE(shift.Forward(lon, lat, h));
            EXPECT_EQ(lon, start);
            EXPECT_TRUE(std::isfinite(lat));
            EXPECT_TRUE(std::isfinite(h));
            lon = start;
            lat = pole;
            h = 0.0;
            ASSERT_TRUE(shift.Inverse(lon, lat, h));
            EXPECT_EQ(lon, start);
            EXPECT_TRUE(std::isfinite(lat));
            EXPECT_TRUE(std::isfinite(h));
        }
    }
}

// A shift across a pole goes on down the opposite meridian: the latitude
// stays within the poles, a shift's length from where it was.
TEST(DatumShift, ShiftAcrossAPoleGoesDownTheOtherSide)
{
    const Molodensky shift(6378388.0, 1.0 / 297.0, Wgs84A, 1.0 / Wgs84Rf, -87.0, -98.0, -121.0);
    for (const double start : {89.9999, 89.99999, -89.9999, -89.99999}) {
        for (const double startLon : {0.0, 41.6, 180.0, -138.4}) {
            SCOPED_TRACE(std::to_string(start) + ", " + std::to_string(startLon));
            for (const bool forward : {true, false}) {
                double lon = startLon * Pi / 180.0;
                double lat = start * Pi / 180.0;
                double h = 0.0;
                ASSERT_TRUE(forward ? shift.Forward(lon, lat, h) : shift.Inverse(lon, lat, h));
                EXPECT_LE(std::fabs(lat), Pi / 2.0);
                // The shift moves the point by some 180 m at most.
                EXPECT_LT(std::fabs(lat * 180.0 / Pi - start), 0.01);
            }
        }
    }
}

} // namespace
