// Coordinates as text through the templates of the settings.
#include "geo/calc/CoordinateText.h"

#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <string>

namespace {

struct CoordinateCase {
    double latitude;
    double longitude;
    bool isLatitude;
    const wchar_t* format;
    const wchar_t* expected;
};

class CoordinateTextTest : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateTextTest, RendersTemplate)
{
    const CoordinateCase& c = GetParam();
    EXPECT_EQ(FormatCoordinate(c.latitude, c.longitude, c.isLatitude, c.format), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, CoordinateTextTest,
    ::testing::Values(
        // The default template prints the minutes' last digit rounded from
        // the value itself, at whole degrees and at the poles too.
        CoordinateCase{47.5, 8.25, true, L"", L"N47 30.000000"},
        CoordinateCase{47.82, 8.25, true, L"", L"N47 49.200000"},
        CoordinateCase{0.0, 0.0, false, L"", L"E0 0.000000"},
        CoordinateCase{-90.0, 0.0, true, L"", L"S90 0.000000"},
        CoordinateCase{47.5, 8.25, true, L"%+.6c", L"+47.500000"},
        CoordinateCase{47.5, -8.25, false, L"%+.6c", L"-8.250000"},
        CoordinateCase{-33.8568, 151.2153, true, L"%02D %02M %05.2s %H", L"33 51 24.48 S"},
        CoordinateCase{-33.8568, 151.2153, false, L"%03D %02M %05.2s %H", L"151 12 55.08 E"},
        // Whole seconds are rounded without carrying into the minutes.
        CoordinateCase{10.999999, 0.0, true, L"%02D %02M %02S %H", L"10 59 60 N"},
        // A hair short of a whole minute (or degree) the minutes have moved
        // on; the seconds start from 0, not at 60 of the minute before.
        CoordinateCase{47.499999998, 0.0, true, L"%02D %02M %05.2s %H", L"47 30 00.00 N"},
        CoordinateCase{47.499999998, 0.0, true, L"%02D %02M %02S %H", L"47 30 00 N"},
        CoordinateCase{89.99999999, 0.0, true, L"%02D %02M %05.2s %H", L"90 00 00.00 N"},
        CoordinateCase{0.0, -179.999999999, false, L"%+04C %02M %05.2s", L"-180 00 00.00"},
        CoordinateCase{47.5, 8.25, true, L"%+03C %07.4m", L"+47 30.0000"},
        // Just south of the equator the sign of the degrees survives.
        CoordinateCase{-0.5, 0.0, true, L"%+03C %07.4m", L"-00 30.0000"},
        CoordinateCase{-0.5, 0.0, true, L"%C", L"-0"},
        // A hair short of a whole degree the signed degrees are the ones the
        // minutes count from, not a degree less.
        CoordinateCase{46.99999999, 0.0, true, L"%+03C %07.4m", L"+47 00.0000"},
        CoordinateCase{0.0, -0.999999999, false, L"%+04C %07.4m", L"-001 00.0000"},
        CoordinateCase{-89.999999995, 0.0, true, L"%C %07.4m", L"-90 00.0000"},
        CoordinateCase{46.99999999, 0.0, true, L"%C", L"47"},
        // Minutes that round up to a whole degree carry into the degrees.
        CoordinateCase{46.9999999, 0.0, true, L"%C %07.4m", L"47 00.0000"},
        CoordinateCase{46.9999999, 0.0, true, L"%C %.8m", L"46 59.99999400"},
        CoordinateCase{47.5, 8.25, false, L"%012.8d %H", L"008.25000000 E"},
        CoordinateCase{0.0, 0.0, true, L"%G", L"NGAA00000000"},
        CoordinateCase{47.5, 8.25, true, L"%G", L"NKJC15003000"},
        CoordinateCase{47.5, 8.25, false, L"%Z", L""},
        CoordinateCase{0.0, 3.0, true, L"%U", L"31N 500000E 0N"},
        CoordinateCase{47.5, 8.25, true, L"%U", L"32T 443515E 5261002N"},
        CoordinateCase{85.0, 8.25, true, L"%U", L"---"},
        // Text without codes, printf letters before a code, stray percent signs.
        CoordinateCase{47.5, 8.25, true, L"lat", L"lat"},
        CoordinateCase{47.5, 8.25, true, L"%5.2f%H", L"%5.2f%H"},
        CoordinateCase{47.5, 8.25, true, L"100%% %H", L"100% N"},
        CoordinateCase{47.5, 8.25, true, L"%H%", L"N%"},
        // Specs printf could not take safely are copied as they stand.
        CoordinateCase{47.5, 8.25, true, L"%*c", L"%*c"},
        CoordinateCase{47.5, 8.25, true, L"%999c", L"%999c"},
        // A position that is not a number never prints "nan".
        CoordinateCase{std::numeric_limits<double>::quiet_NaN(), 8.25, true, L"%+.6c", L"---"}));

// The texts of the built-in formats against a table made with exact decimal
// arithmetic by data/make_coordinate_texts.py: named positions, exact ties,
// values a hair short of whole minutes and degrees, and seeded random ones.
TEST(CoordinateText, BuiltInFormatsMatchTheExactDecimalTable)
{
    std::ifstream in(kvtest::TestDataPath("geo/calc/data/coordinate_texts.csv"));
    ASSERT_TRUE(in.is_open());
    std::map<std::string, int> groups;
    std::string group;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# group ", 0) == 0)
            group = line.substr(8);
        if (line.empty() || line[0] == '#')
            continue;
        // lat|lon,row,value,text (the text may hold commas).
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        const std::size_t third = line.find(',', second + 1);
        ASSERT_NE(third, std::string::npos) << line;
        const bool isLatitude = line.compare(0, first, "lat") == 0;
        const int row = std::stoi(line.substr(first + 1, second - first - 1));
        double value = NAN;
        std::from_chars(line.data() + second + 1, line.data() + third, value);
        const std::string expected = line.substr(third + 1);
        const LatLonFormat& format = GetLatLonFormat(row);
        const std::wstring text = isLatitude ? FormatLatitude(value, 0.0, format.latitudeFormat)
                                             : FormatLongitude(0.0, value, format.longitudeFormat);
        EXPECT_EQ(WideToUtf8(text), expected) << group << ": row " << row << " of " << line.substr(0, third);
        ++groups[group];
    }
    for (const char* name : {"named", "ties", "short", "random"})
        EXPECT_GT(groups[name], 100) << name;
}

TEST(CoordinateText, LatLonJoinsBothOrTheGridReferenceAlone)
{
    EXPECT_EQ(FormatLatLon(47.5, 8.25, false, L"%.8c", L"%.8c"), L"47.50000000, 8.25000000");
    EXPECT_EQ(FormatLatLon(47.5, 8.25, true, L"%.8c", L"%.8c"), L"8.25000000, 47.50000000");
    EXPECT_EQ(FormatLatLon(47.5, 8.25, false, L"%U", L"%Z"), L"32T 443515E 5261002N");
}

// Whole degrees, minutes and seconds of positions far outside the world are
// printed in full, as printf prints them from a 64-bit integer, never through
// an int that cannot hold them.
TEST(CoordinateText, WholeNumbersOfFarOutValuesPrintAsPrintfDoes)
{
    const double values[] = {2147483648.0, 3e9, -3e9, 1e10, -1e10, 9e15, -9e15};
    const char* const specs[] = {"", ".0", "+.0", "-15.0", "015.3", ".12", " 20.14", "+020.5", "-+14"};
    for (const double value : values) {
        for (const char* spec : specs) {
            const std::string between(spec);
            char expected[64];
            // %C: signed degrees truncated toward zero (a precision makes it an integer spec).
            if (between.find('.') != std::string::npos) {
                std::snprintf(expected, sizeof expected, ("%" + between + "lld").c_str(),
                              static_cast<long long>(std::trunc(value)));
                const std::wstring format = L"%" + std::wstring(between.begin(), between.end()) + L"C";
                EXPECT_EQ(FormatCoordinate(value, 0.0, true, format),
                          std::wstring(expected, expected + std::char_traits<char>::length(expected)))
                    << value << " %" << spec << "C";
            }
            // %D: whole degrees of the absolute value.
            std::snprintf(expected, sizeof expected, ("%" + between + "lld").c_str(),
                          static_cast<long long>(std::floor(std::fabs(value))));
            const std::wstring format = L"%" + std::wstring(between.begin(), between.end()) + L"D";
            EXPECT_EQ(FormatCoordinate(value, 0.0, true, format),
                      std::wstring(expected, expected + std::char_traits<char>::length(expected)))
                << value << " %" << spec << "D";
        }
    }
    EXPECT_EQ(FormatLatLon(1e10, 0.0, false, L"%H%D %m", L"%H%D"), L"N10000000000 0.000000, E0");
    const std::wstring huge = FormatCoordinate(-1e300, 0.0, true, L"%.0C");
    EXPECT_EQ(huge.size(), 302u);
    EXPECT_EQ(huge.substr(0, 2), L"-1");
}

// The grid reference of any finite position is a grid reference; whole turns
// of longitude change nothing.
TEST(CoordinateText, GeorefOfFarOutPositionsStaysOnTheGrid)
{
    const double big = std::numeric_limits<double>::max();
    const double cases[][2] = {{0.0, 1e300}, {0.0, -1e300}, {1e300, 0.0}, {-1e300, 8.0}, {big, big},
                               {-big, -big}, {1e10, 1e20}, {91.0, 181.0}, {-90.5, -180.5}};
    for (const auto& c : cases) {
        const std::wstring text = FormatGeoref(c[0], c[1], 4);
        ASSERT_EQ(text.size(), 12u) << c[0] << ", " << c[1];
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(text[i] >= L'A' && text[i] <= L'Z') << c[0] << ", " << c[1] << ": " << text.c_str();
        for (std::size_t i = 4; i < 12; ++i)
            EXPECT_TRUE(text[i] >= L'0' && text[i] <= L'9') << c[0] << ", " << c[1];
        double latitude = c[0];
        double longitude = c[1];
        NormalizeLatLon(latitude, longitude);
        EXPECT_TRUE(latitude >= -90.0 && latitude <= 90.0) << c[0];
        EXPECT_TRUE(longitude >= -180.0 && longitude < 180.0) << c[1];
    }
    EXPECT_EQ(FormatGeoref(47.5, 8.25 + 360.0 * 1000.0, 4), FormatGeoref(47.5, 8.25, 4));
    EXPECT_EQ(FormatGeoref(47.5, 8.25 - 360.0 * 3.0, 4), FormatGeoref(47.5, 8.25, 4));
    EXPECT_EQ(FormatCoordinate(0.0, 1e300, false, L"%G"), FormatGeoref(0.0, 1e300, 4));
}

} // namespace
