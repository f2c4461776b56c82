/*
 * Fixes what users of the filters can rely on: the texts of the error codes, the limits and
 * default names of devices, and the way a filter refers to its device traits. The limits also
 * shape the names, as a number is padded to the digits of the limit for its kind. A filter works
 * with a traits object from outside, and null selects the shared standard one.
 */
#include "filters/core/DeviceTraits.h"
#include "filters/core/Filter.h"
#include "filters/gpx/FilterGPX.h"

#include <gtest/gtest.h>

#include <string>

TEST(FilterError, TextsOfTheCodes)
{
    EXPECT_STREQ(FilterError::GetText(0), L"Successfully done.");
    EXPECT_STREQ(FilterError::GetText(1), L"File not found.");
    EXPECT_STREQ(FilterError::GetText(2), L"Error on open file.");
    EXPECT_STREQ(FilterError::GetText(3), L"Error on reading file.");
    EXPECT_STREQ(FilterError::GetText(4), L"Error on parsing file.");
    EXPECT_STREQ(FilterError::GetText(5), L"Error on writing file.");
    EXPECT_STREQ(FilterError::GetText(6), L"The selected file type is not yet supported.");
    EXPECT_STREQ(FilterError::GetText(7), L"Unknown error.");
    // A code below the range is answered too, with the same text as 7.
    EXPECT_STREQ(FilterError::GetText(-1), L"Unknown error.");
}

TEST(DeviceTraits, DefaultNamesArePaddedToTheLimitsDigits)
{
    Geko201 geko;
    StandardDeviceTraits standard;
    std::wstring name;
    // The limits give the widths: 20 routes make two digits, 100 tracks and 500 waypoints three,
    // and the standard device's single track makes one.
    EXPECT_TRUE(geko.GetDefaultRouteName(name, 7));
    EXPECT_EQ(name, L"R07");
    EXPECT_TRUE(geko.GetDefaultTrackName(name, 7));
    EXPECT_EQ(name, L"T007");
    EXPECT_TRUE(geko.GetDefaultWaypointName(name, 7));
    EXPECT_EQ(name, L"W007");
    EXPECT_TRUE(standard.GetDefaultTrackName(name, 7));
    EXPECT_EQ(name, L"T7");
    EXPECT_TRUE(standard.GetDefaultTrackName(name, 12));
    EXPECT_EQ(name, L"T12");  // the width is a minimum
    EXPECT_TRUE(geko.GetDefaultWaypointName(name, 12345));
    EXPECT_EQ(name, L"W12345");
    // The minus sign counts towards the width of three, leaving one zero.
    EXPECT_TRUE(geko.GetDefaultWaypointName(name, -5));
    EXPECT_EQ(name, L"W-05");  // as "%03i" writes it
}

TEST(DeviceTraits, Limits)
{
    Geko201 geko;
    StandardDeviceTraits standard;
    EXPECT_EQ(standard.GetLimit1(), 8);
    EXPECT_EQ(standard.GetLimit2(), 8);
    EXPECT_EQ(standard.GetMaxWaypoints(), 500);
    EXPECT_EQ(standard.GetMaxRoutes(), 20);
    EXPECT_EQ(standard.GetMaxTracks(), 1);
    EXPECT_EQ(standard.GetLimit6(), 125);
    EXPECT_EQ(geko.GetLimit1(), 12);
    EXPECT_EQ(geko.GetLimit2(), 6);
    EXPECT_EQ(geko.GetMaxWaypoints(), 500);
    EXPECT_EQ(geko.GetMaxRoutes(), 20);
    EXPECT_EQ(geko.GetMaxTracks(), 100);
    EXPECT_EQ(geko.GetLimit6(), 125);
}

TEST(DeviceTraits, CountDecimalDigits)
{
    // Zero still takes one digit, though dividing by ten until nothing is left would count none.
    EXPECT_EQ(CountDecimalDigits(0), 1);
    EXPECT_EQ(CountDecimalDigits(9), 1);
    EXPECT_EQ(CountDecimalDigits(20), 2);
    EXPECT_EQ(CountDecimalDigits(100), 3);
    EXPECT_EQ(CountDecimalDigits(999), 3);
    EXPECT_EQ(CountDecimalDigits(UINT64_MAX), 20);
}

TEST(Filter, TraitsLastErrorAndClone)
{
    Geko201 geko;
    FilterGPX filter(&geko);
    EXPECT_EQ(filter.GetLastError(), 0);
    // The very pointer passed in comes back, also from the clone below, so geko has to outlive
    // both filters.
    EXPECT_EQ(filter.GetDeviceTraits(), &geko);
    EXPECT_EQ(filter.GetFileFilter(), L"GPS Exchange Format(*.gpx)|*.gpx|");
    EXPECT_TRUE(filter.CanImport());
    EXPECT_TRUE(filter.CanExport());

    const auto clone = filter.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(dynamic_cast<FilterGPX*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetDeviceTraits(), &geko);

    filter.SetDeviceTraits(nullptr);
    EXPECT_EQ(filter.GetDeviceTraits(), GetStandardDeviceTraits());
    EXPECT_NE(dynamic_cast<StandardDeviceTraits*>(filter.GetDeviceTraits()), nullptr);
    EXPECT_EQ(FilterGPX(nullptr).GetDeviceTraits(), GetStandardDeviceTraits());
}
