// Tick values, offsets, label texts and label steps of chart axes.
#include "ui/core/ChartTicks.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A monospaced font: every character is `advance` pixels wide and 12 high;
// the text "1000" gets `extra` more pixels.
ChartMeasureText Monospace(int advance, int extra = 0)
{
    return [=](const std::wstring& text) {
        return ChartTextSize{static_cast<int>(text.size()) * advance + (text == L"1000" ? extra : 0), 12};
    };
}

} // namespace

TEST(ChartTicks, ThousandOverThreeHundredPixelsStepsByFifty)
{
    const ChartTickList list = CalcChartTicks({0.0, 1000.0, 1.0, 10}, 300, true, 5, 0, Monospace(5));
    EXPECT_DOUBLE_EQ(list.step, 50.0);
    EXPECT_EQ(ChartTickFormat(list.decimals), L"%.0lf");
    ASSERT_EQ(list.ticks.size(), 21u);
    for (std::size_t i = 0; i < list.ticks.size(); ++i) {
        EXPECT_EQ(list.ticks[i].offset, static_cast<int>(i * 15)) << i;
        EXPECT_DOUBLE_EQ(list.ticks[i].value, 50.0 * static_cast<double>(i));
    }
    EXPECT_EQ(list.ticks[2].text, L"100");
    EXPECT_EQ(list.ticks.back().text, L"1000");
    EXPECT_EQ(list.ticks.back().width, 30); // 20 of text and the inset on both sides
}

TEST(ChartTicks, LabelStepFollowsTheWidestLabel)
{
    struct Case {
        int extra;
        int step;
    } cases[] = {{-1, 2}, {0, 2}, {1, 3}, {16, 4}};
    for (const Case& c : cases) {
        const ChartTickList list = CalcChartTicks({0.0, 1000.0, 1.0, 10}, 300, true, 5, 0, Monospace(5, c.extra));
        EXPECT_EQ(list.labelStep, c.step) << "widest label " << 30 + c.extra;
    }
    // A y axis looks at the label heights instead: 12 px under a 15 px step.
    EXPECT_EQ(CalcChartTicks({0.0, 1000.0, 1.0, 10}, 300, false, 3, 0, Monospace(50)).labelStep, 1);
}

TEST(ChartTicks, FractionalRangesGetTheDecimalsOfTheirStep)
{
    struct Case {
        double minimum, maximum, scale;
        int pixels;
        double step;
        int decimals;
        std::wstring second;
    } cases[] = {
        {0.0, 0.37, 1.0, 200, 0.02, 2, L"0.02"},
        {0.0, 10000.0, 0.001, 300, 0.5, 1, L"0.5"},  // 10 km shown in km
        {-3.0, 5.0, 1.0, 100, 0.5, 1, L"-2.5"},       // raw 0.8 -> 5 x 0.1
        {0.0, 1.0, 1.0, 40, 0.2, 1, L"0.2"},           // raw 0.25 -> 2 x 0.1
    };
    for (const Case& c : cases) {
        const ChartTickList list = CalcChartTicks({c.minimum, c.maximum, c.scale, 10}, c.pixels, true, 5, 0, Monospace(5));
        EXPECT_NEAR(list.step, c.step, 1e-12) << c.maximum;
        EXPECT_EQ(list.decimals, c.decimals) << c.maximum;
        ASSERT_GE(list.ticks.size(), 2u);
        EXPECT_EQ(list.ticks[1].text, c.second) << c.maximum;
        EXPECT_LE(list.ticks.back().value, c.maximum * c.scale + 1e-12);
    }
    // The last tick of 0 ... 0.37 is 0.36, not lost to the rounding of the walk.
    const ChartTickList list = CalcChartTicks({0.0, 0.37, 1.0, 10}, 200, true, 5, 0, Monospace(5));
    EXPECT_EQ(list.ticks.size(), 19u);
    EXPECT_EQ(list.ticks.back().text, L"0.36");
}

TEST(ChartTicks, NarrowPlotsAndEmptyRangesGetOneTickAtTheMinimum)
{
    struct Case {
        double minimum, maximum;
        int pixels;
        std::wstring text;
    } cases[] = {
        {0.0, 1000.0, 9, L"0"},
        {7.5, 7.5, 300, L"8"},   // as many decimals as the first digit needs
        {0.004, 0.004, 300, L"0.004"},
        {0.0, 0.0, 300, L"0"},
        {5.0, 2.0, 300, L"5"}, // not in order: nothing to walk
    };
    for (const Case& c : cases) {
        const ChartTickList list = CalcChartTicks({c.minimum, c.maximum, 1.0, 10}, c.pixels, true, 5, 0, Monospace(5));
        ASSERT_EQ(list.ticks.size(), 1u) << c.pixels;
        EXPECT_EQ(list.ticks[0].offset, 0);
        EXPECT_EQ(list.ticks[0].text, c.text);
        EXPECT_EQ(list.labelStep, 1);
    }
}

TEST(ChartTicks, CallbackWritesTheTextsWithTheDecimalsOfTheStep)
{
    std::vector<int> decimals;
    const ChartLabelCallback callback = [&](double value, int d) {
        decimals.push_back(d);
        return L"<" + std::to_wstring(static_cast<int>(value)) + L">";
    };
    const ChartTickList list = CalcChartTicks({0.0, 3600.0, 1.0, 10}, 100, false, 3, 0, Monospace(5), callback);
    ASSERT_FALSE(list.ticks.empty());
    EXPECT_EQ(list.ticks[1].text, L"<500>");
    EXPECT_EQ(decimals.front(), 0);

    decimals.clear();
    CalcChartTicks({2.0, 2.0, 1.0, 10}, 100, false, 3, 0, Monospace(5), callback);
    EXPECT_EQ(decimals, std::vector<int>{-1});
}

TEST(ChartTicks, WalkEndsWhenTheStepNoLongerChangesTheValue)
{
    // A range far below the resolution of its values: the step is
    // DBL_EPSILON-sized and vanishes when added to 1e17.
    const ChartTickList list = CalcChartTicks({1e17, 1e17 + 64.0, 1.0, 10}, 100000, true, 5, 0, Monospace(5));
    EXPECT_GE(list.ticks.size(), 1u);
    EXPECT_LE(list.ticks.size(), 100001u);
}

TEST(ChartValueText, FirstSignificantDigitDecidesTheDecimals)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int decimals;
    } cases[] = {{12.0, 0},   {0.5, 1},  {0.004, 3}, {-0.05, 2}, {0.0, 0},
                 {inf, 0},    {-inf, 0}, {std::nan(""), 0}, {1e-300, 15}, {DBL_EPSILON, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(ChartValueDecimals(c.value), c.decimals) << c.value;
    EXPECT_EQ(FormatChartValue(0.004), L"0.004");
    EXPECT_EQ(FormatChartValue(0.0), L"0");
}
