/*
 * Checks how UnitSystem turns metres and degrees Celsius into the text and numbers shown to a
 * user, in metric and in imperial units. The two larger tests walk a table and build a new
 * UnitSystem from each case's system number, so no state passes between cases. The last test
 * instead switches one object with Init and reads its unit table.
 */
#include <gtest/gtest.h>

#include <string>

#include "geo/calc/Units.h"

// The length picks the unit, and the decimals count only for km and mi: 1234.5 m gives 1.23 km
// with two decimals and 1 km with none, while 523.4 m stays 523 m even with two. Lengths below the
// smallest unit, and negative ones, fall back to the base unit.
TEST(Units, FormatDistance)
{
    struct Case {
        int system;
        double metres;
        int decimals;
        const wchar_t* text;
    };
    const Case cases[] = {
        {UnitSystem::Metric, 1000.0, 2, L"1.00 km"}, // the comparison is ≥
        {UnitSystem::Metric, 999.4, 2, L"999 m"},
        {UnitSystem::Metric, 1234.5, 2, L"1.23 km"},
        {UnitSystem::Metric, 1234.5, 0, L"1 km"},
        {UnitSystem::Metric, 523.4, 2, L"523 m"},
        {UnitSystem::Metric, 1.0, 2, L"1 m"},
        {UnitSystem::Metric, 0.45, 2, L"45 cm"},
        {UnitSystem::Metric, 0.004, 2, L"4 mm"},
        {UnitSystem::Metric, 0.0004, 2, L"0 m"}, // below the smallest unit
        {UnitSystem::Metric, 0.0, 2, L"0 m"},
        {UnitSystem::Metric, -250.0, 2, L"-250 m"},
        {UnitSystem::Imperial, 2000.0, 1, L"1.2 mi"},
        {UnitSystem::Imperial, 1609.344, 3, L"1.000 mi"},
        {UnitSystem::Imperial, 100.0, 1, L"109 yd"},
        {UnitSystem::Imperial, 0.5, 1, L"2 ft"},   // between 1 ft and 1 yd
        {UnitSystem::Imperial, 0.2, 1, L"0 yd"},   // below 1 ft
        {UnitSystem::Imperial, 0.0, 1, L"0 yd"},
        {7, 1234.5, 2, L"1.23 km"},                 // unknown systems are metric
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.system << ": " << c.metres);
        EXPECT_EQ(UnitSystem(c.system).FormatDistance(c.metres, c.decimals), c.text);
    }
}

// Short distances keep one unit whatever their size: 1523.4 m stays in metres where FormatDistance
// would change to km, and 523 m × 3.28084 = 1715.9 rounds to 1716 ft.
TEST(Units, ShortDistanceAndPercent)
{
    EXPECT_EQ(UnitSystem(UnitSystem::Metric).FormatShortDistance(523.4), L"523 m");
    EXPECT_EQ(UnitSystem(UnitSystem::Metric).FormatShortDistance(1523.4), L"1523 m");
    EXPECT_EQ(UnitSystem(UnitSystem::Imperial).FormatShortDistance(523.0), L"1716 ft");
    EXPECT_EQ(FormatPercent(7.26), L"7.3 %");
    EXPECT_EQ(FormatPercent(-12.0), L"-12.0 %");
}

TEST(Units, NiceScaleLength)
{
    struct Case {
        int system;
        double metres;
        const wchar_t* label;
        // The labelled length divided by the given one: 3800 m is 3.8 km, the label says 5 km, and
        // 5 / 3.8 is about 1.316.
        double ratio;
    };
    // The given length fixes the unit: 999 m yields 500 m although 1 km would be nearer. Its ratio
    // of 0.5005 lies just above the lower bound checked below.
    const Case cases[] = {
        {UnitSystem::Metric, 3800.0, L"5 km", 5.0 / 3.8},
        {UnitSystem::Metric, 1300.0, L"1.5 km", 1.5 / 1.3},
        {UnitSystem::Metric, 12000.0, L"10 km", 10.0 / 12.0},
        {UnitSystem::Metric, 2400.0, L"2.5 km", 2.5 / 2.4},
        {UnitSystem::Metric, 1900.0, L"2 km", 2.0 / 1.9},
        {UnitSystem::Metric, 1000.0, L"1 km", 1.0},
        {UnitSystem::Metric, 999.0, L"500 m", 500.0 / 999.0},
        {UnitSystem::Metric, 140.0, L"150 m", 150.0 / 140.0},
        {UnitSystem::Metric, 0.23, L"25 cm", 25.0 / 23.0},
        {UnitSystem::Metric, 0.0004, L"0.5 mm", 0.5 / 0.4}, // below the smallest unit
        {UnitSystem::Imperial, 3000.0, L"2 mi", 2.0 / (3000.0 * 0.000621371192237334)},
        {UnitSystem::Imperial, 400.0, L"500 yd", 500.0 / (400.0 * 1.0936132983377078)},
        {UnitSystem::Imperial, 0.6, L"2 ft", 2.0 / (0.6 * 1.0936132983377078 / 0.3333333333333333)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.system << ": " << c.metres);
        std::wstring label;
        const double ratio = UnitSystem(c.system).NiceScaleLength(c.metres, &label);
        EXPECT_EQ(label, c.label);
        EXPECT_NEAR(ratio, c.ratio, 1e-12);
        EXPECT_GE(ratio, 0.5);
        EXPECT_LE(ratio, 4.0 / 3.0 + 1e-12);
        // The label is optional, and leaving it out must not change the ratio even in the last
        // bit.
        EXPECT_EQ(UnitSystem(c.system).NiceScaleLength(c.metres), ratio);
    }
    // No length: no scale.
    std::wstring label = L"stale";
    // The label holds old text before this call, so finding it empty afterwards proves that it was
    // cleared.
    EXPECT_EQ(UnitSystem().NiceScaleLength(0.0, &label), 0.0);
    EXPECT_EQ(label, L"");
    EXPECT_EQ(UnitSystem().NiceScaleLength(-5.0, &label), 0.0);
}

TEST(Units, Temperatures)
{
    const UnitSystem metric(UnitSystem::Metric), imperial(UnitSystem::Imperial);
    EXPECT_EQ(metric.CelsiusToDisplay(100.0), 100.0);
    EXPECT_EQ(metric.DisplayToCelsius(-3.5), -3.5);
    EXPECT_DOUBLE_EQ(imperial.CelsiusToDisplay(100.0), 212.0);
    EXPECT_DOUBLE_EQ(imperial.CelsiusToDisplay(-40.0), -40.0);
    EXPECT_DOUBLE_EQ(imperial.DisplayToCelsius(32.0), 0.0);
    EXPECT_DOUBLE_EQ(imperial.DisplayToCelsius(imperial.CelsiusToDisplay(21.3)), 21.3);
    EXPECT_STREQ(metric.GetTemperatureUnit(), L"\u00B0C");
    EXPECT_STREQ(imperial.GetTemperatureUnit(), L"\u00B0F");

    // An unknown system value shows metric lengths, so its temperatures stay
    // Celsius too (a round trip through a dialog keeps the value).
    const UnitSystem unknown(2);
    // The unknown number is kept as given and not replaced by Metric.
    EXPECT_EQ(unknown.GetSystem(), 2);
    EXPECT_EQ(unknown.CelsiusToDisplay(18.5), 18.5);
    EXPECT_EQ(unknown.DisplayToCelsius(18.5), 18.5);
    EXPECT_STREQ(unknown.GetTemperatureUnit(), L"\u00B0C");
}

TEST(Units, Tables)
{
    UnitSystem units;
    // The base unit is an index into the unit table. The short unit is a choice of its own: ft
    // beside the base unit yd, but m for both in metric.
    units.Init(UnitSystem::Imperial);
    EXPECT_EQ(units.GetUnitCount(), 3);
    EXPECT_EQ(units.GetBaseUnit(), 1);
    EXPECT_STREQ(units.GetUnits()[units.GetBaseUnit()].name, L"yd");
    EXPECT_STREQ(units.GetShortUnitName(), L"ft");
    units.Init(UnitSystem::Metric);
    EXPECT_EQ(units.GetUnitCount(), 4);
    EXPECT_STREQ(units.GetUnits()[units.GetBaseUnit()].name, L"m");
    EXPECT_STREQ(units.GetShortUnitName(), L"m");
}
