// Coordinates as text through the templates of the settings.
#include "geo/calc/CoordinateText.h"

#include <gtest/gtest.h>

#include <limits>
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
        // The default template; the 1e-8 offset shows in the minutes.
        CoordinateCase{47.5, 8.25, true, L"", L"N47 30.000001"},
        CoordinateCase{47.5, 8.25, true, L"%+.6c", L"+47.500000"},
        CoordinateCase{47.5, -8.25, false, L"%+.6c", L"-8.250000"},
        CoordinateCase{-33.8568, 151.2153, true, L"%02D %02M %05.2s %H", L"33 51 24.48 S"},
        CoordinateCase{-33.8568, 151.2153, false, L"%03D %02M %05.2s %H", L"151 12 55.08 E"},
        // Whole seconds are rounded without carrying into the minutes.
        CoordinateCase{10.999999, 0.0, true, L"%02D %02M %02S %H", L"10 59 60 N"},
        CoordinateCase{47.5, 8.25, true, L"%+03C %07.4m", L"+47 30.0000"},
        // Just south of the equator the sign of the degrees survives.
        CoordinateCase{-0.5, 0.0, true, L"%+03C %07.4m", L"-00 30.0000"},
        CoordinateCase{-0.5, 0.0, true, L"%C", L"-0"},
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

TEST(CoordinateText, LatLonJoinsBothOrTheGridReferenceAlone)
{
    EXPECT_EQ(FormatLatLon(47.5, 8.25, false, L"%.8c", L"%.8c"), L"47.50000000, 8.25000000");
    EXPECT_EQ(FormatLatLon(47.5, 8.25, true, L"%.8c", L"%.8c"), L"8.25000000, 47.50000000");
    EXPECT_EQ(FormatLatLon(47.5, 8.25, false, L"%U", L"%Z"), L"32T 443515E 5261002N");
}

} // namespace
