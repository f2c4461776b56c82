/*
 * Checks a histogram that adds weights into zones between ascending limits. The limits come from a
 * numbered preset, an array or a text, and each of these routes returns the number of zones, 0
 * when it is refused. The tests first set limits, then add samples, then read sums, limits and the
 * sample count back. Limits() turns the zones back into a flat list, so results of different
 * routes can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "geo/calc/ZoneHistogram.h"

namespace {

// Takes the lower limit of each zone plus the upper limit of the last, so n zones give n + 1
// values and no zones give an empty list. It also expects every sum to be 0, so call it before
// adding weight or after the histogram was cleared.
std::vector<double> Limits(const ZoneHistogram& histogram)
{
    std::vector<double> limits;
    for (std::size_t i = 0; i < histogram.GetZoneCount(); ++i) {
        limits.push_back(histogram.GetZoneLower(i));
        EXPECT_EQ(histogram.GetZoneSum(i), 0.0);
        // Neighbouring zones must share their limit exactly; otherwise the flat list would hide a
        // gap or an overlap.
        if (i > 0) {
            EXPECT_EQ(histogram.GetZoneUpper(i - 1), histogram.GetZoneLower(i));
        }
    }
    // Without this check the unsigned count minus 1 would wrap around for an empty histogram.
    if (histogram.GetZoneCount() > 0)
        limits.push_back(histogram.GetZoneUpper(histogram.GetZoneCount() - 1));
    return limits;
}

} // namespace

TEST(ZoneHistogram, AddChoosesTheZone)
{
    ZoneHistogram histogram;
    ASSERT_EQ(histogram.SetPreset(0), 7u); // -20, -12, -6, -2.5, 2.5, 6, 12, 20
    struct Case {
        double value;
        std::size_t zone;
    };
    const Case cases[] = {
        {3.0, 4},     // 2.5..6
        {-25.0, 0},   // below the first limit: first zone
        {-20.0, 0},
        {-12.0, 1},   // a shared limit belongs to the zone that starts there
        {-2.5, 3},
        {0.0, 3},
        {2.5, 4},
        {11.99, 5},
        {12.0, 6},
        {20.0, 6},    // the last upper limit is in the last zone
        {25.0, 6},    // and so is everything beyond
    };
    // Weights run 1, 2, 4 and so on, which doubles add exactly. Zone 0 gets 2 + 4 = 6 from -25 and
    // -20, and zone 6 gets 256 + 512 + 1024 = 1792, so a sample in the wrong zone shows up in the
    // sums.
    double weight = 1.0;
    std::vector<double> sums(7, 0.0);
    for (const Case& c : cases) {
        EXPECT_TRUE(histogram.Add(c.value, weight));
        sums[c.zone] += weight;
        weight *= 2.0; // every sample leaves its own bit in the sums
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        EXPECT_EQ(histogram.GetZoneSum(i), sums[i]) << "zone " << i;
    EXPECT_EQ(histogram.GetSampleCount(), std::size(cases));

    // A refused sample must not be counted either, while an infinite value is accepted.
    EXPECT_FALSE(histogram.Add(std::numeric_limits<double>::quiet_NaN(), 1.0));
    EXPECT_EQ(histogram.GetSampleCount(), std::size(cases));
    EXPECT_TRUE(histogram.Add(-std::numeric_limits<double>::infinity(), 0.0));
}

TEST(ZoneHistogram, ZeroWidthZones)
{
    ZoneHistogram histogram;
    // Unsorted with duplicates: sorted to 1, 1, 1, 5 they give the zones 1..1, 1..1 and 1..5. A
    // value of 1 goes to the last zone starting there, index 2, while 0 lies below all limits and
    // goes to index 0.
    const double limits[] = {5.0, 1.0, 1.0, 1.0};
    ASSERT_EQ(histogram.SetLimits(limits, 4), 3u);
    EXPECT_EQ(Limits(histogram), (std::vector<double>{1, 1, 1, 5}));
    EXPECT_TRUE(histogram.Add(1.0, 1.0));
    EXPECT_EQ(histogram.GetZoneSum(2), 1.0);
    EXPECT_TRUE(histogram.Add(0.0, 1.0));
    EXPECT_EQ(histogram.GetZoneSum(0), 1.0);
}

TEST(ZoneHistogram, ParseLimits)
{
    struct Case {
        const wchar_t* text;
        std::vector<double> limits; // empty: no zones
    };
    const std::vector<Case> cases = {
        {L"10, 0, 5", {0, 5, 10}},
        {L"1,2", {1, 2}},
        {L" -2.5,\t2.5", {-2.5, 2.5}},
        {L"1e2, 50", {50, 100}},
        {L"1,,2", {}},          // an empty piece
        {L"1 ,2", {}},          // a blank after a number
        {L"1, 2,", {}},         // a trailing empty piece
        {L"5", {}},             // one number is no zone
        {L"", {}},
        {L"1, x", {}},
        {L"1, nan", {}},
        {L"2,5", {2, 5}},       // the comma always separates
        {L"2.5; 3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        ZoneHistogram histogram;
        ASSERT_EQ(histogram.SetPreset(3), 5u);
        // Zones and a sample are put in first, so that a failed parse has something to clear.
        histogram.Add(100.0, 1.0);
        const std::size_t zones = histogram.ParseLimits(c.text);
        // Three limits enclose two zones; the empty case is split off because size() - 1 would
        // wrap.
        EXPECT_EQ(zones, c.limits.empty() ? 0u : c.limits.size() - 1);
        EXPECT_EQ(histogram.GetZoneCount(), zones);
        EXPECT_EQ(histogram.GetSampleCount(), 0u); // cleared whatever the outcome
        EXPECT_EQ(Limits(histogram), c.limits);
    }
}

TEST(ZoneHistogram, PresetsReadBackThroughFormatLimits)
{
    const wchar_t* const expected[] = {
        L"-20, -12, -6, -2.5, 2.5, 6, 12, 20",
        L"-30, -20, -12, -6, -2.5, 2.5, 6, 12, 20, 30",
        L"-30, -20, -12, -8, -3.5, 3.5, 8, 12, 20, 30",
        L"80, 110, 135, 160, 180, 200",
        L"80, 110, 135, 150, 165, 180, 200",
        L"50, 60, 70, 80, 90, 100",
        L"0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110",
        L"0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500",
    };
    // The position in the table is the preset's number, so a new preset needs its line here.
    static_assert(std::size(expected) == ZoneHistogram::PresetCount);
    for (int i = 0; i < ZoneHistogram::PresetCount; ++i) {
        SCOPED_TRACE(i);
        ZoneHistogram histogram;
        const std::size_t zones = histogram.SetPreset(i);
        EXPECT_GT(zones, 0u);
        const std::wstring text = histogram.FormatLimits();
        EXPECT_EQ(text, expected[i]);
        ZoneHistogram again;
        EXPECT_EQ(again.ParseLimits(text), zones);
        EXPECT_EQ(Limits(again), Limits(histogram));
    }
}

TEST(ZoneHistogram, EmptyHistogram)
{
    ZoneHistogram histogram;
    EXPECT_FALSE(histogram.Add(1.0, 1.0));
    EXPECT_EQ(histogram.GetSampleCount(), 0u);
    EXPECT_EQ(histogram.FormatLimits(), L"");
    EXPECT_EQ(histogram.GetZoneLower(0), 0.0);
    EXPECT_EQ(histogram.GetZoneSum(0), 0.0);

    // Unknown presets and too few limits clear what was there.
    for (int index : {-1, ZoneHistogram::PresetCount}) {
        // Refilled on each pass, so that the count of 0 below proves the clearing.
        ASSERT_EQ(histogram.SetPreset(5), 5u);
        EXPECT_EQ(histogram.SetPreset(index), 0u);
        EXPECT_EQ(histogram.GetZoneCount(), 0u);
    }
    const double one[] = {3.0};
    histogram.SetPreset(5);
    EXPECT_EQ(histogram.SetLimits(one, 1), 0u);
    EXPECT_EQ(histogram.GetZoneCount(), 0u);
    histogram.SetPreset(5);
    EXPECT_EQ(histogram.SetLimits(nullptr, 4), 0u);
    EXPECT_EQ(histogram.GetZoneCount(), 0u);
    const double withNan[] = {1.0, std::nan(""), 3.0};
    EXPECT_EQ(histogram.SetLimits(withNan, 3), 0u);

    // Indices past the zones read as 0.
    histogram.SetPreset(5);
    // Preset 5 has five zones, 50 to 100; 95 falls into the last, index 4, which makes 5 the first
    // index past the end.
    histogram.Add(95.0, 4.0);
    EXPECT_EQ(histogram.GetZoneSum(4), 4.0);
    EXPECT_EQ(histogram.GetZoneSum(5), 0.0);
    EXPECT_EQ(histogram.GetZoneUpper(99), 0.0);
}
