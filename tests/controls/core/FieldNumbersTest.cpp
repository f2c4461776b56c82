#include "controls/core/FieldNumbers.h"

#include "geo/calc/SpeedUnits.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldNumbersTest, WholeNumbersRefuseTrailingTextAndNonFiniteValues)
{
    long whole = -1;
    EXPECT_TRUE(ReadWholeLong(whole, L"") && whole == 0);
    EXPECT_TRUE(ReadWholeLong(whole, L"  42") && whole == 42);
    EXPECT_FALSE(ReadWholeLong(whole, L"2x"));
    EXPECT_FALSE(ReadWholeLong(whole, L"42 "));
    EXPECT_FALSE(ReadWholeLong(whole, L"99999999999999999999999"));

    double value = -1.0;
    EXPECT_TRUE(ReadWholeDouble(value, L"") && value == 0.0);
    EXPECT_TRUE(ReadWholeDouble(value, L" 2.5") && value == 2.5);
    for (const wchar_t* bad : {L"nan", L"inf", L"-INF", L"infinity", L"1e999", L"2.5m", L"4:45"})
        EXPECT_FALSE(ReadWholeDouble(value, bad)) << bad;

    EXPECT_TRUE(ReadLeadingDouble(value, L"1.5abc") && value == 1.5);
    for (const wchar_t* bad : {L"abc", L"", L"nan", L"inf"})
        EXPECT_FALSE(ReadLeadingDouble(value, bad)) << bad;

    int index = -1;
    EXPECT_TRUE(ReadScanfInt(index, L"010") && index == 8);
    EXPECT_TRUE(ReadScanfInt(index, L"0x10") && index == 16);
    EXPECT_TRUE(ReadScanfInt(index, L"12z") && index == 12);
    EXPECT_FALSE(ReadScanfInt(index, L""));
    EXPECT_FALSE(ReadScanfInt(index, L"z"));
}

TEST(FieldNumbersTest, SpeedsAndPacesBecomeMetresPerSecond)
{
    struct Case {
        const wchar_t* text;
        int unit;
        bool reads;
        double speed;
    } cases[] = {
        {L"00:04:45", 3, true, 1000.0 / 285.0},
        {L"285", 3, true, 1000.0 / 285.0},
        {L"00:06:00", 3, true, 1000.0 / 360.0},
        {L"4:45", 3, false, 0},
        {L"10", 8, true, 5.144},
        {L"5", 1, true, 1.389},
        {L"0", 3, true, 0.0},
        {L"", 3, true, 0.0},
        {L"0:01:00", 1, false, 0}, // a duration is a pace only
        {L"nan", 0, false, 0},
        {L"10", 9, false, 0},
        {L"60", 7, true, 1609.344 / 60.0},
    };
    for (const Case& c : cases) {
        double speed = -1.0;
        EXPECT_EQ(ReadSpeedText(speed, c.text, c.unit), c.reads) << c.text;
        if (c.reads) {
            EXPECT_NEAR(speed, c.speed, 0.0005) << c.text;
        }
    }
}

} // namespace
