// Typed UTM references against GeographicLib: references it makes for random
// positions read back to its positions, and references whose band letter or
// easting does not fit their position are refused.
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

constexpr wchar_t Bands[] = L"CDEFGHJKLMNPQRSTUVWX";

// The band of a latitude from 80 S to 84 N.
int BandOf(double lat)
{
    return std::min(19, static_cast<int>(std::floor((lat + 80.0) / 8.0)));
}

std::wstring Reference(int zone, int band, double easting, double northing)
{
    return std::to_wstring(zone) + Bands[band] + L" " + std::to_wstring(std::llround(easting)) + L" " +
           std::to_wstring(std::llround(northing));
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

struct Made {
    int zone = 0;
    int band = 0;
    double easting = 0.0;
    double northing = 0.0;
};

// GeographicLib's reference for a position in UTM's range, in whole metres.
Made MakeReference(double lat, double lon)
{
    Made made;
    bool north = false;
    GeographicLib::UTMUPS::Forward(lat, lon, made.zone, north, made.easting, made.northing);
    made.band = BandOf(lat);
    made.easting = static_cast<double>(std::llround(made.easting));
    made.northing = static_cast<double>(std::llround(made.northing));
    return made;
}

} // namespace

TEST(UtmBandAndZone, RandomReferencesReadBackToGeographicLibsPositions)
{
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> latitudes(-80.0, 84.0);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        const double lat = latitudes(random);
        const double lon = longitudes(random);
        const Made made = MakeReference(lat, lon);
        double refLat = 0.0;
        double refLon = 0.0;
        GeographicLib::UTMUPS::Reverse(made.zone, made.band >= 10, made.easting, made.northing, refLat, refLon);
        const std::wstring text = Reference(made.zone, made.band, made.easting, made.northing);
        ParsedPosition parsed;
        const bool ok = ParsePosition(text, parsed);
        if (!ok || std::fabs(parsed.latitude - refLat) > 1e-6 ||
            std::fabs(std::remainder(parsed.longitude - refLon, 360.0)) > 1e-6) {
            ++failures;
            ADD_FAILURE() << Narrow(text) << " (" << lat << ", " << lon << "): " << ok << " " << parsed.latitude
                          << ", " << parsed.longitude << " vs " << refLat << ", " << refLon;
        }
    }
}

// Another band letter on the same numbers: taken only where GeographicLib
// puts the numbers (read in the hemisphere the new letter names) inside the
// band it names and the zone.
TEST(UtmBandAndZone, BandLettersMustHoldTheirPosition)
{
    std::mt19937_64 random(1213);
    std::uniform_real_distribution<double> latitudes(-80.0, 84.0);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
    std::uniform_int_distribution<int> bands(0, 19);
    int refused = 0;
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        const Made made = MakeReference(latitudes(random), longitudes(random));
        const int band = bands(random);
        const std::wstring text = Reference(made.zone, band, made.easting, made.northing);
        ParsedPosition parsed;
        double refLat = 0.0;
        double refLon = 0.0;
        try {
            GeographicLib::UTMUPS::Reverse(made.zone, band >= 10, made.easting, made.northing, refLat, refLon);
        } catch (const GeographicLib::GeographicErr&) {
            // A northing beyond UTM's range in that hemisphere.
            EXPECT_FALSE(ParsePosition(text, parsed)) << Narrow(text);
            ++refused;
            continue;
        }
        if (band == 17 || band == 19 || made.band == 17 || made.band == 19)
            continue; // the wide zones of Norway and Svalbard
        // Band C reaches down to 80.5 S, where references end.
        const double south = band == 0 ? -80.5 : -80.0 + 8.0 * band;
        const double north = -80.0 + 8.0 * band + 8.0;
        if (std::fabs(refLat - south) < 0.01 || std::fabs(refLat - north) < 0.01)
            continue; // too near the band's edge to say
        // In another hemisphere the easting may leave the zone too.
        const double away = std::fabs(std::remainder(refLon - (6.0 * made.zone - 183.0), 360.0));
        if (away > 2.9 && away < 4.5)
            continue;
        const bool inside = refLat > south && refLat < north && away <= 2.9;
        const bool ok = ParsePosition(text, parsed);
        EXPECT_EQ(ok, inside) << Narrow(text) << ": GeographicLib " << refLat << ", " << refLon;
        (ok ? taken : refused) += 1;
    }
    // Both outcomes were met many times.
    EXPECT_GT(refused, 10000);
    EXPECT_GT(taken, 1000);
}

// Positions beyond the end of written references at 84.5 N and 80.5 S, put
// into a zone by the plain transverse Mercator projection and given the
// nearest band letter, are no UTM references.
TEST(UtmBandAndZone, PolarPositionsAreNoReferences)
{
    std::mt19937_64 random(84);
    std::uniform_real_distribution<double> offsets(0.51, 5.9);
    std::uniform_real_distribution<double> longitudes(-3.0, 3.0);
    const GeographicLib::TransverseMercator& utm = GeographicLib::TransverseMercator::UTM();
    for (int i = 0; i < 2000; ++i) {
        const bool north = i % 2 == 0;
        const double lat = north ? 84.0 + offsets(random) : -80.0 - offsets(random);
        const int zone = 1 + i % 60;
        const double lon0 = 6.0 * zone - 183.0;
        double x = 0.0;
        double y = 0.0;
        utm.Forward(lon0, lat, lon0 + longitudes(random), x, y);
        const std::wstring text = Reference(zone, north ? 19 : 0, x + 500000.0, north ? y : y + 10000000.0);
        ParsedPosition parsed;
        EXPECT_FALSE(ParsePosition(text, parsed)) << Narrow(text) << " at " << lat;
    }
}

// References are written up to 84.5 N and 80.5 S, half a degree beyond the
// bands' 84 N and 80 S; what is written there reads back.
TEST(UtmBandAndZone, ReferencesWrittenNearThePolesReadBack)
{
    std::mt19937_64 random(845);
    std::uniform_real_distribution<double> offsets(0.0, 0.5);
    std::uniform_real_distribution<double> longitudes(-180.0, 180.0);
    for (int i = 0; i < 2000; ++i) {
        const bool north = i % 2 == 0;
        const double lat = north ? 84.0 + offsets(random) : -80.0 - offsets(random);
        const double lon = longitudes(random);
        const std::wstring text = FormatUtm(lat, lon);
        ASSERT_NE(text, L"---") << lat << ", " << lon;
        ParsedPosition parsed;
        ASSERT_TRUE(ParsePosition(text, parsed)) << Narrow(text) << " at " << lat << ", " << lon;
        EXPECT_NEAR(parsed.latitude, lat, 1.5e-5) << Narrow(text);
        EXPECT_NEAR(std::remainder(parsed.longitude - lon, 360.0) * std::cos(lat * 3.14159265358979 / 180.0), 0.0,
                    1.5e-5)
            << Narrow(text);
    }
}

// An easting that puts the position well outside its zone is refused, one
// inside is taken (the bands of the Norwegian and Svalbard zones left out).
TEST(UtmBandAndZone, EastingsMustFallInTheirZone)
{
    std::mt19937_64 random(6);
    std::uniform_real_distribution<double> latitudes(-80.0, 84.0);
    std::uniform_real_distribution<double> eastings(0.0, 1000000.0);
    std::uniform_int_distribution<int> zones(1, 60);
    int refused = 0;
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        const double lat = latitudes(random);
        const int band = BandOf(lat);
        if (band == 17 || band == 19)
            continue;
        const int zone = zones(random);
        const double lon0 = 6.0 * zone - 183.0;
        int madeZone = 0;
        bool north = false;
        double x = 0.0;
        double y = 0.0;
        GeographicLib::UTMUPS::Forward(lat, lon0, madeZone, north, x, y, zone);
        const double easting = std::round(eastings(random));
        const double northing = std::round(y);
        double refLat = 0.0;
        double refLon = 0.0;
        GeographicLib::UTMUPS::Reverse(zone, north, easting, northing, refLat, refLon);
        if (BandOf(refLat) != band || std::fabs(refLat - lat) > 1.0)
            continue; // the easting moved the position into another band
        const double away = std::fabs(std::remainder(refLon - lon0, 360.0));
        if (away > 2.9 && away < 4.5)
            continue; // near the zone's edge or the overlap taken beside it
        const std::wstring text = Reference(zone, band, easting, northing);
        ParsedPosition parsed;
        const bool ok = ParsePosition(text, parsed);
        EXPECT_EQ(ok, away <= 2.9) << Narrow(text) << ": GeographicLib " << refLat << ", " << refLon;
        (ok ? taken : refused) += 1;
    }
    EXPECT_GT(refused, 1000);
    EXPECT_GT(taken, 1000);
}

TEST(UtmBandAndZone, TypedReferencesOutsideTheirBandOrZone)
{
    struct Case {
        const wchar_t* text;
        bool ok;
    };
    const Case cases[] = {
        {L"60V 499999 9999999", false},       // near 90 N, where UTM is not defined
        {L"4H8 3434", false},                 // an easting of 8 m: in band N of another zone
        {L"4N 8 3434", false},                // the same on the equator: 4.5 degrees out of zone 4
        {L"31C 5261002N 444495677E", false},  // an easting of 444,495 km
        {L"32T 443515 6261002", false},       // a northing in band V
        {L"32U 443515 5261002", false},       // 47.5 N is band T
        {L"32S 443515 5261002", false},
        {L"32T 443515 5261002", true},
        {L"32T 200000 5261002", true},        // a little beyond the zone's west edge, as border maps are
        {L"32V 180000 6500000", true},        // southern Norway's wide zone reaches 3 E
        {L"33X 400000 8800000", true},        // and Svalbard's 33X 9 E
        {L"32T 1000001 5261002", false},
        {L"32T 443515 10000001", false},
    };
    for (const Case& c : cases) {
        ParsedPosition parsed;
        EXPECT_EQ(ParsePosition(c.text, parsed), c.ok) << Narrow(c.text);
    }
    // A NUL in the text is no band letter.
    ParsedPosition parsed;
    EXPECT_FALSE(ParseUtm(std::wstring(L"32\0 443515 5261002", 18), parsed));
}
