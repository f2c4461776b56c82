// Positions as people type or paste them.
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    const wchar_t* text;
    bool ok;
    double latitude;
    double longitude;
    int notation; // row of the notation table; -1 GEOREF, -2 UTM, -3 not checked
};

// Templates of some notations, as the parser hands them back.
struct Templates {
    const wchar_t* latitude;
    const wchar_t* longitude;
};
Templates NotationTemplates(int notation)
{
    switch (notation) {
    case 0: return {L"%.8c", L"%.8c"};
    case 2: return {L"%011.8d %H", L"%012.8d %H"};
    case 6: return {L"%+03C %07.4m", L"%+04C %07.4m"};
    case 7: return {L"%H %02D %07.4m", L"%H %03D %07.4m"};
    case 13: return {L"%H %02D %02M %02S", L"%H %03D %02M %02S"};
    case 20: return {L"%02D\u00b0%02M'%05.2s\" %H", L"%03D\u00b0%02M'%05.2s\" %H"};
    case 23: return {L"%02D\u00b0%02M'%05.2s %H", L"%03D\u00b0%02M'%05.2s %H"};
    case -1: return {L"%G", L"%Z"};
    case -2: return {L"%U", L"%Z"};
    default: return {nullptr, nullptr};
    }
}

class ParsePositionTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsePositionTest, ReadsTheNotation)
{
    const ParseCase& c = GetParam();
    ParsedPosition position;
    position.latitude = 99.0;
    position.latitudeFormat = L"stale";
    ASSERT_EQ(ParsePosition(c.text, position), c.ok);
    if (!c.ok) {
        EXPECT_EQ(position.latitude, 0.0);
        EXPECT_EQ(position.longitude, 0.0);
        EXPECT_TRUE(position.latitudeFormat.empty());
        EXPECT_TRUE(position.longitudeFormat.empty());
        return;
    }
    // UTM comes back to about a metre; everything else exactly as written.
    const double tolerance = c.notation == -2 ? 1e-5 : 5e-8;
    EXPECT_NEAR(position.latitude, c.latitude, tolerance);
    EXPECT_NEAR(position.longitude, c.longitude, tolerance);
    const Templates templates = NotationTemplates(c.notation);
    if (templates.latitude != nullptr) {
        EXPECT_EQ(position.latitudeFormat, templates.latitude);
        EXPECT_EQ(position.longitudeFormat, templates.longitude);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notations, ParsePositionTest,
    ::testing::Values(
        ParseCase{L"47.5 8.25", true, 47.5, 8.25, 0}, ParseCase{L"47.5, 8.25", true, 47.5, 8.25, 0},
        ParseCase{L"  47.5 ;8.25\t", true, 47.5, 8.25, 0},
        // Decimal commas, a semicolon between.
        ParseCase{L"47,5; 8,25", true, 47.5, 8.25, 0}, ParseCase{L"47,5 8,25", true, 47.5, 8.25, 0},
        ParseCase{L"-47.5 -8.25", true, -47.5, -8.25, 0}, ParseCase{L"+.5 +180", true, 0.5, 180.0, 0},
        ParseCase{L"N47 30.5 E8 15.25", true, 47.5083333333, 8.2541666667, 7},
        ParseCase{L"n47 30.5, w8 15.25", true, 47.5083333333, -8.2541666667, 7},
        ParseCase{L"47.5 N 8.25 E", true, 47.5, 8.25, 2},
        // Lower-case hemispheres, O for east.
        ParseCase{L"10s 20o", true, -10.0, 20.0, 2},
        ParseCase{L"47\u00b030'15.5\"S 8\u00b015'30.25\"W", true, -47.5043055556, -8.2584027778, 20},
        ParseCase{L"47\u00b030'15.5S 8\u00b015'30.25W", true, -47.5043055556, -8.2584027778, 23},
        // Other minute and second symbols; two minute symbols are a second symbol.
        ParseCase{L"47\u00b030\u203215.5\u2033S 8\u00b015\u203230.25\u2033W", true, -47.5043055556, -8.2584027778,
                  20},
        ParseCase{L"47\u00b030'15.5''S 8\u00b015'30.25''W", true, -47.5043055556, -8.2584027778, 20},
        // The sign is a token of its own and holds for the whole latitude.
        ParseCase{L"-0 30 8 15", true, -0.5, 8.25, 6}, ParseCase{L"- 0 30 8 15", true, -0.5, 8.25, 6},
        ParseCase{L"N 10 20 30 E 1 2 3", true, 10.3416666667, 1.0341666667, 13},
        // Sixty seconds are accepted, sixty minutes are not, but for decimal
        // minutes as the formatter rounds them a hair short of a whole degree.
        ParseCase{L"N 10 20 60 E 1 2 3", true, 10.35, 1.0341666667, 13},
        ParseCase{L"N 10 60 0 E 1 2 3", false, 0, 0, 0},
        ParseCase{L"N 47 60.0000 E 008 60.0000", true, 48.0, 9.0, 7},
        ParseCase{L"-00 60.0000 +179 60.0000", true, -1.0, 180.0, 6},
        ParseCase{L"N 47 60.0001 E 008 30", false, 0, 0, 0}, ParseCase{L"N 89 60.0000 E 8 0", true, 90.0, 8.0, 7},
        ParseCase{L"N 90 60.0000 E 8 0", false, 0, 0, 0},
        // Out of range, malformed, empty.
        ParseCase{L"91 10", false, 0, 0, 0}, ParseCase{L"10 181", false, 0, 0, 0},
        ParseCase{L"-90.0000001 0", false, 0, 0, 0}, ParseCase{L"47.5.1 8", false, 0, 0, 0},
        ParseCase{L"47.5 8.25 1 2 3", false, 0, 0, 0}, ParseCase{L"", false, 0, 0, 0},
        ParseCase{L"   ", false, 0, 0, 0}, ParseCase{L"N", false, 0, 0, 0}, ParseCase{L"47.5 x 8", false, 0, 0, 0},
        ParseCase{L". .", false, 0, 0, 0},
        // Pasted digit strings of any length never overflow; they fail the checks.
        ParseCase{L"47.5 8.25000000000000000000000000000000000001", true, 47.5, 8.25, 0},
        ParseCase{L"99999999999999999999999999999999999999999999999999 8", false, 0, 0, 0},
        ParseCase{L"N 0000000000000000000000000000000000000000047 30 E 8 15", true, 47.5, 8.25, 7},
        // GEOREF.
        ParseCase{L"NKJC15003000", true, 47.5, 8.25, -1}, ParseCase{L"NKJC1530", true, 47.5, 8.25, -1},
        ParseCase{L"  NKJC1530  ", true, 47.5, 8.25, -1}, ParseCase{L"NKJC1530H", true, 47.5, 8.25, -1},
        ParseCase{L"NKJC1500030000Xignored", true, 47.5, 8.25, -1},
        ParseCase{L"NGAA0000", true, 0.0, 0.0, -1}, ParseCase{L"NKJC6030", false, 0, 0, 0},
        ParseCase{L"NKJC1560", false, 0, 0, 0}, ParseCase{L"NKJC153", false, 0, 0, 0},
        ParseCase{L"NKJC", false, 0, 0, 0}, ParseCase{L"NKJC153000300000", false, 0, 0, 0},
        ParseCase{L"NIJC1530", false, 0, 0, 0}, ParseCase{L"nkjc1530", false, 0, 0, 0},
        // UTM: the letters, not their order, say which number is the easting.
        ParseCase{L"32T 443515 5261002", true, 47.5, 8.25, -2},
        ParseCase{L"32T 443515E 5261002N", true, 47.5, 8.25, -2},
        ParseCase{L"32T 5261002N 443515E", true, 47.5, 8.25, -2},
        ParseCase{L"32t 443515.07 5261002.31", true, 47.5, 8.25, -2},
        ParseCase{L"32T E443515 N5261002", true, 47.5, 8.25, -2},
        ParseCase{L"32T N5261002 E443515", true, 47.5, 8.25, -2},
        ParseCase{L"31N 500000E 0N", true, 0.0, 3.0, -2},
        ParseCase{L"61T 443515 5261002", false, 0, 0, 0}, ParseCase{L"0T 443515 5261002", false, 0, 0, 0},
        ParseCase{L"32T 443515N 5261002N", false, 0, 0, 0}, ParseCase{L"32I 443515 5261002", false, 0, 0, 0},
        ParseCase{L"99999999999999999999T 443515 5261002", false, 0, 0, 0},
        ParseCase{L"32T 443515 1e300", false, 0, 0, 0},
        ParseCase{L"32T 443515 999999999999999999999999999999999999999", false, 0, 0, 0}));

// Each built-in format writes a position that reads back to it within what
// the format prints, and hands back templates that print the same text.
TEST(ParsePosition, EveryBuiltInFormatReadsBack)
{
    const double positions[][2] = {{47.5, 8.25},  {-33.8568, 151.2153}, {-0.5, -0.25},   {0.0, 0.0},
                                   {89.99, -179.99}, {12.3456789, -98.7654321}, {-65.4321, 33.3}};
    // The smallest step each row prints, in degrees.
    const double steps[] = {1e-5 / 60,   1e-8,        1e-8,       1e-8,      1e-4 / 60,
                            1e-4 / 60,   1e-4 / 60,   0.01 / 3600, 0.01 / 3600, 0.01 / 3600,
                            1.0 / 3600,  1e-4 / 60,   1.0 / 3600,  0.01 / 60,  1e-5};
    ASSERT_EQ(GetLatLonFormatCount(), 15);
    for (int row = 0; row < GetLatLonFormatCount(); ++row) {
        const LatLonFormat& format = GetLatLonFormat(row);
        for (const auto& p : positions) {
            const std::wstring text = FormatLatLon(p[0], p[1], false, format.latitudeFormat, format.longitudeFormat);
            if (text == L"---")
                continue; // no UTM so near the pole
            SCOPED_TRACE("row " + std::to_string(row) + ": " + std::string(text.begin(), text.end()));
            ParsedPosition parsed;
            ASSERT_TRUE(ParsePosition(text, parsed));
            // UTM prints whole metres.
            const double step = row == 14 ? 1.5e-5 / std::cos(p[0] * 3.14159265358979 / 180.0) : steps[row];
            EXPECT_NEAR(parsed.latitude, p[0], row == 14 ? 1.5e-5 : steps[row]);
            EXPECT_NEAR(parsed.longitude, p[1], step);
            // Written again in the same format, the same text (UTM near a zone
            // border may land in the neighbour zone).
            if (row != 14) {
                EXPECT_EQ(FormatLatLon(parsed.latitude, parsed.longitude, false, format.latitudeFormat,
                                       format.longitudeFormat),
                          text);
            }
        }
    }
}

// A hair short of a whole degree or minute each built-in format still writes
// a text that reads back to the position (minutes that round to 60 carry
// into the degrees). Seeded positions within 1e-12 to 1e-6 degrees of whole minutes.
TEST(ParsePosition, BuiltInFormatsReadBackJustShortOfAWholeDegree)
{
    std::vector<std::array<double, 2>> positions = {
        {47.9999999, 8.9999999}, {-47.9999999, -8.9999999}, {-0.9999999, 179.9999999}, {89.99999999, -179.999999999}};
    std::mt19937_64 random(1214);
    std::uniform_int_distribution<int> minutesOfLatitude(-89 * 60, 89 * 60);
    std::uniform_int_distribution<int> minutesOfLongitude(-179 * 60, 179 * 60);
    std::uniform_int_distribution<int> exponents(6, 12);
    for (int i = 0; i < 400; ++i) {
        const double below = std::pow(10.0, -exponents(random));
        const double lat = minutesOfLatitude(random) / 60.0;
        const double lon = minutesOfLongitude(random) / 60.0;
        positions.push_back({lat - std::copysign(below, lat), lon - std::copysign(below, lon)});
    }
    for (int row = 1; row < GetLatLonFormatCount(); ++row) {
        const LatLonFormat& format = GetLatLonFormat(row);
        for (const auto& p : positions) {
            const std::wstring text = FormatLatLon(p[0], p[1], false, format.latitudeFormat, format.longitudeFormat);
            SCOPED_TRACE("row " + std::to_string(row) + ": " + std::string(text.begin(), text.end()));
            ParsedPosition parsed;
            if (text == L"---")
                continue; // no UTM so near the pole
            ASSERT_TRUE(ParsePosition(text, parsed));
            // GEOREF gives its cell's corner, UTM whole metres, whole seconds
            // half a second, the rest the step they print.
            double tolerance = 3e-6;
            if (row == 13)
                tolerance = 0.01 / 60;
            else if (row == 14)
                tolerance = 2e-5;
            else if (row == 10 || row == 12)
                tolerance = 0.5 / 3600;
            const double across = row == 14 ? std::cos(p[0] * 3.14159265358979 / 180.0) : 1.0;
            EXPECT_NEAR(parsed.latitude, p[0], tolerance);
            EXPECT_NEAR(std::remainder(parsed.longitude - p[1], 360.0) * across, 0.0, tolerance);
        }
    }
}

TEST(ParsePosition, FormatListRows)
{
    EXPECT_STREQ(GetLatLonFormat(0).name, L"user defined format");
    EXPECT_STREQ(GetLatLonFormat(0).latitudeFormat, L"");
    EXPECT_STREQ(GetLatLonFormat(12).latitudeFormat, L"%02D\u00b0 %02M' %02S\" %H");
    EXPECT_STREQ(GetLatLonFormat(14).name, L"Universal Transverse Mercator (UTM)");
    EXPECT_STREQ(GetLatLonFormat(99).name, L"user defined format");
    EXPECT_STREQ(GetLatLonFormat(-1).name, L"user defined format");
}

// Row 4 ("%C %07.4m") has no notation of its own: it reads back as row 6;
// just south of the equator row 5 keeps the sign of the zero degrees.
TEST(ParsePosition, SignOfZeroDegreesSurvives)
{
    ParsedPosition parsed;
    ASSERT_TRUE(ParsePosition(FormatLatLon(47.5, 8.25, false, L"%C %07.4m", L"%C %07.4m"), parsed));
    EXPECT_EQ(parsed.latitudeFormat, L"%+03C %07.4m");
    const LatLonFormat& row5 = GetLatLonFormat(5);
    EXPECT_EQ(FormatLatitude(-0.5, 8.25, row5.latitudeFormat), L"-00 30.0000");
    ASSERT_TRUE(ParsePosition(FormatLatLon(-0.5, -0.25, false, row5.latitudeFormat, row5.longitudeFormat), parsed));
    EXPECT_DOUBLE_EQ(parsed.latitude, -0.5);
    EXPECT_DOUBLE_EQ(parsed.longitude, -0.25);
}

} // namespace
