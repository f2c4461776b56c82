/*
 * Checks the lookups that turn FIT numbers into words, the row counts of their tables, and the
 * conversion from FIT time to Unix time and text. A number without a row gets a fallback that
 * differs by lookup, either a word or an empty text.
 */
#include "fit/filter/FitTime.h"
#include "fit/filter/FitValueTextTables.h"
#include "fit/filter/FitValueTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FitValueTexts, ShowValuesAndFallbacksExactly)
{
    // The lookups share one signature, so a plain function pointer lets a single table cover them.
    struct Case {
        const wchar_t* (*text)(std::uint32_t);
        std::uint32_t value;
        const wchar_t* expected;
    };
    // 257 is 0x101 and its low byte is 1; 0x10001 likewise leaves 1 in its low 16 bits.
    const Case cases[] = {
        {FitSportText, 1, L"Running"},
        {FitSportText, 254, L"All"},
        {FitSportText, 255, L"Other"},
        {FitSportText, 49, L"Other"},
        {FitSubSportText, 3, L"Trail"},
        {FitSubSportText, 255, L"Invalid"},
        {FitSubSportText, 60, L"Unknown"},
        {FitBatteryStatusText, 3, L"ok"},
        {FitBatteryStatusText, 257, L"new"},   // the low byte counts
        {FitBatteryStatusText, 7, L""},
        {FitBatteryStatusText, 255, L"invalid"},
        {FitSourceTypeText, 6, L""},
        {FitSourceTypeText, 1, L"ANT+"},
        {FitCoursePointTypeText, 11, L"3th category"},
        {FitCoursePointTypeText, 26, L"unknown course point type"},
        {FitCoursePointTypeText, 255, L"invalid"},
        {FitSwimStrokeText, 6, L"mixed interval"},
        {FitIntensityText, 4, L"unknown"},
        {FitLapTriggerText, 7, L"session end"},
        {FitSessionTriggerText, 2, L"multisport"},
        {FitAntDeviceTypeText, 120, L"heart rate"},
        {FitAntDeviceTypeText, 2, L""},
        {FitManufacturerText, 1, L"GARMIN"},
        {FitManufacturerText, 58, L"ALATECH TECHNOLOGY_LTD"},
        {FitManufacturerText, 255, L"DEVELOPMENT"},
        {FitManufacturerText, 0x10001, L"GARMIN"},  // 16 bits count
        {FitManufacturerText, 74, L"Unknown"},
        {FitGarminProductText, 20119, L"TRAINING CENTER"},
        {FitGarminProductText, 65535, L"INVALID"},
        {FitGarminProductText, 474, L"FR301 JAPAN"},
        {FitGarminProductText, 17, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Wrapping the result compares the characters, where two bare pointers would compare
        // addresses.
        EXPECT_EQ(std::wstring(c.text(c.value)), c.expected);
    }
}

TEST(FitValueTexts, HoldEveryRowOfTheDeviceTables)
{
    // A lost row would otherwise show only as a fallback text for its number.
    EXPECT_EQ(fitText::ManufacturerTextCount, 203u);
    EXPECT_EQ(fitText::GarminProductTextCount, 385u);
    EXPECT_EQ(fitText::SportTextCount, 50u);
    EXPECT_EQ(fitText::SubSportTextCount, 67u);
}

TEST(FitTime, CountsFromTheFitEpoch)
{
    EXPECT_EQ(FitToUnixTime(0), 631065600);
    // The plain conversion does not treat the invalid time as special; the LL suffixes keep the
    // sum 4926032895 in 64 bits.
    EXPECT_EQ(FitToUnixTime(0xFFFFFFFF), 631065600LL + 0xFFFFFFFFLL);
    EXPECT_EQ(FitTimeText(0), L"1989-12-31T00:00:00Z");
    EXPECT_EQ(FitTimeText(802087200), L"2015-06-01T10:00:00Z");
}

} // namespace
