#include "geo/calc/ElevationSmoothing.h"
#include "geo/model/Waypoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr std::array<double, 7> Weights = {0.071303, 0.131514, 0.189879, 0.214607, 0.189879, 0.131514, 0.071303};

std::vector<double> Smooth(const std::vector<double>& y, const std::vector<double>& x, double radius,
                           SmoothMode mode = SmoothMode::WeightedSamples)
{
    std::vector<double> out(y.size(), -1.0);
    SmoothSeries(ColumnOf(out), ColumnOf(y), ColumnOf(x), y.size(), mode, radius, NoValue);
    return out;
}

std::vector<double> EvenX(std::size_t n, double step)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<double>(i) * step;
    return x;
}

} // namespace

TEST(SmoothSeries, CopiesWithoutRadiusOrWeightedMode)
{
    const std::vector<double> x = {0, 10, 20, 30};
    const std::vector<double> y = {100, NoValue, 130, 90};
    EXPECT_EQ(Smooth(y, x, 0.0), y);
    EXPECT_EQ(Smooth(y, x, -5.0), y);
    EXPECT_EQ(Smooth(y, x, 50.0, SmoothMode::Copy), y);
}

TEST(SmoothSeries, ConstantStaysConstantAndNoneStaysNone)
{
    const std::vector<double> x = {0, 3, 7, 7, 20, 45, 46, 90};
    const std::vector<double> y = {250, 250, NoValue, 250, 250, NoValue, 250, 250};
    const std::vector<double> out = Smooth(y, x, 30.0);
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (y[i] == NoValue)
            EXPECT_EQ(out[i], NoValue) << i;
        else
            EXPECT_NEAR(out[i], 250.0 * 0.999999, 1e-9) << i;
    }
}

TEST(SmoothSeries, SpikeKeepsOnlyItsCentreWeight)
{
    // Points every metre; the samples of the spike's own point lie 10 m apart,
    // so only its centre sample sees it, and its neighbours see nothing of it.
    std::vector<double> x = EvenX(101, 1.0);
    std::vector<double> y(101, 0.0);
    y[50] = 100.0;
    const std::vector<double> out = Smooth(y, x, 30.0);
    EXPECT_NEAR(out[50], 21.4607, 1e-9);
    EXPECT_NEAR(out[49], 0.0, 1e-12);
    EXPECT_NEAR(out[51], 0.0, 1e-12);
}

TEST(SampleAround, SamplesBeyondTheValidValuesTakeTheEndValues)
{
    const std::vector<double> x = {0, 10, 20, 30, 40, 50};
    const std::vector<double> y = {NoValue, NoValue, 100, 110, NoValue, 130};
    std::array<double, 7> s{};

    // Around x = 20 over 60 m: positions −10, 0, 10 lie before the first valid
    // value; 40 lies between 30 and 50, where the value is none.
    SampleAround(s, ColumnOf(y), ColumnOf(x), y.size(), 2, 60.0, NoValue);
    const std::array<double, 7> expected = {100, 100, 100, 100, 110, 120, 130};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ(s[k], expected[k]) << k;

    // Beyond the last valid value.
    SampleAround(s, ColumnOf(y), ColumnOf(x), y.size(), 5, 60.0, NoValue);
    const std::array<double, 7> atEnd = {100, 110, 120, 130, 130, 130, 130};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ(s[k], atEnd[k]) << k;

    // Without any valid value every sample is none.
    const std::vector<double> none(6, NoValue);
    SampleAround(s, ColumnOf(none), ColumnOf(x), x.size(), 3, 60.0, NoValue);
    for (double v : s)
        EXPECT_EQ(v, NoValue);
}

TEST(SmoothSeries, WeighsTheSamplesOfEveryPoint)
{
    // An uneven series with gaps, repeated positions and none values: the
    // smoothing of the whole series must weigh exactly the samples that
    // SampleAround finds for each point on its own.
    std::vector<double> x;
    std::vector<double> y;
    double pos = 0.0;
    for (int i = 0; i < 400; ++i) {
        pos += (i % 7 == 0) ? 0.0 : (i % 11 == 0 ? 45.0 : 1.0 + (i % 5) * 2.5);
        x.push_back(pos);
        y.push_back(i % 9 == 4 ? NoValue : 300.0 + 40.0 * std::sin(i * 0.1) + (i % 3));
    }
    const double radius = 25.0;
    const std::vector<double> out = Smooth(y, x, radius);
    for (std::size_t j = 0; j < y.size(); ++j) {
        if (y[j] == NoValue) {
            EXPECT_EQ(out[j], NoValue);
            continue;
        }
        std::array<double, 7> s{};
        SampleAround(s, ColumnOf(y), ColumnOf(x), y.size(), j, 2 * radius, NoValue);
        double expected = 0.0;
        for (std::size_t k = 0; k < 7; ++k)
            expected += Weights[k] * s[k];
        ASSERT_NEAR(out[j], expected, 1e-9) << "point " << j;
    }
}

TEST(SmoothSeries, WorksInPlaceOnAStridedColumn)
{
    struct Row {
        double distance;
        int tag;
        double elevation;
    };
    std::vector<Row> rows;
    std::vector<double> x;
    std::vector<double> y;
    for (int i = 0; i < 50; ++i) {
        rows.push_back({i * 7.0, i, 400.0 + (i % 4) * 10.0});
        x.push_back(i * 7.0);
        y.push_back(400.0 + (i % 4) * 10.0);
    }
    const std::vector<double> expected = Smooth(y, x, 20.0);
    SeriesColumn elevation(&rows[0].elevation, sizeof(Row));
    SmoothSeries(elevation, elevation, ConstSeriesColumn(&rows[0].distance, sizeof(Row)), rows.size(),
                 SmoothMode::WeightedSamples, 20.0, NoValue);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_DOUBLE_EQ(rows[i].elevation, expected[i]) << i;
        EXPECT_EQ(rows[i].tag, static_cast<int>(i));
    }
}

TEST(ResampleAndAverage, RefusesWhatItCannotAverage)
{
    const std::vector<double> x = {0, 10, 20};
    const std::vector<double> y = {120, 130, 140};
    const std::vector<double> single = {NoValue, 130, NoValue};
    std::vector<double> out = {-1, -1, -1};
    const std::vector<double> untouched = out;

    EXPECT_FALSE(ResampleAndAverage(ColumnOf(out), ColumnOf(single), ColumnOf(x), 3, AverageMode::Resample, 50,
                                    NoValue));
    EXPECT_FALSE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ColumnOf(x), 3, static_cast<AverageMode>(1), 50,
                                    NoValue));
    EXPECT_FALSE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ConstSeriesColumn(), 3, AverageMode::Resample, 50,
                                    NoValue));
    EXPECT_FALSE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ConstSeriesColumn(x.data(), 0), 3,
                                    AverageMode::Resample, 50, NoValue));
    EXPECT_EQ(out, untouched);

    EXPECT_TRUE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ConstSeriesColumn(), 3, AverageMode::Copy, 50, NoValue));
    EXPECT_EQ(out, y);
}

TEST(ResampleAndAverage, KeepsAConstantAndLeavesRowsOutsideNone)
{
    // Repeated positions use their first value only; rows outside the valid
    // values get none.
    const std::vector<double> x = {0, 5, 5, 40, 40, 90, 130, 160};
    const std::vector<double> y = {NoValue, 140, 500, 140, 20, 140, 140, NoValue};
    std::vector<double> out(x.size(), -1.0);
    ASSERT_TRUE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ColumnOf(x), x.size(), AverageMode::Resample, 50,
                                   NoValue));
    EXPECT_EQ(out[0], NoValue);
    EXPECT_EQ(out[7], NoValue);
    for (std::size_t i = 1; i < 7; ++i)
        EXPECT_NEAR(out[i], 140.0, 1e-9) << i;
}

TEST(ResampleAndAverage, AveragesOverTheHalfWidth)
{
    // A step from 100 to 200 W at 1000 m, points every 10 m: averaged over
    // about 100 m the step becomes a ramp from 950 m to 1050 m.
    const std::vector<double> x = EvenX(201, 10.0);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = x[i] < 1000.0 ? 100.0 : 200.0;
    std::vector<double> out(x.size());
    ASSERT_TRUE(ResampleAndAverage(ColumnOf(out), ColumnOf(y), ColumnOf(x), x.size(), AverageMode::Resample, 50,
                                   NoValue));
    EXPECT_NEAR(out[85], 100.0, 1.0);   // 850 m
    EXPECT_NEAR(out[100], 150.0, 10.0); // 1000 m
    EXPECT_NEAR(out[115], 200.0, 1.0);  // 1150 m
    EXPECT_LT(out[97], out[100]);
    EXPECT_LT(out[100], out[103]);
}

TEST(ResampleAndAverage, BoundsTheResamplingGrid)
{
    // Points lying very close together used to ask for a grid at their
    // distance: 10^8 samples for 1 mm in 100 km.
    struct Case {
        const char* name;
        double gap;       // between the first two points, metres
        double length;    // of the whole series, metres
        double halfWidth; // metres
        bool averaged;
    };
    const Case cases[] = {
        {"1 mm in 100 km", 1e-3, 100'000, 50, true},
        {"1 µm in 100 km", 1e-6, 100'000, 50, true},
        {"1 µm without half-width", 1e-6, 100'000, 0, false},
        {"four values over 10^6 km", 100, 1e9, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> x = {0.0, c.gap, c.length / 2, c.length};
        const std::vector<double> y = {130, 130, 130, 130};
        std::vector<double> out(x.size(), -1.0);
        const bool done = ResampleAndAverage(ColumnOf(out), ColumnOf(y), ColumnOf(x), x.size(),
                                             AverageMode::Resample, c.halfWidth, NoValue);
        EXPECT_EQ(done, c.averaged);
        for (double v : out)
            EXPECT_NEAR(v, c.averaged ? 130.0 : -1.0, 1e-6);
    }
}

// Every averaged row that has a value lies within the range of the valid
// inputs (up to the rounding of a mean of equal values).
void ExpectWithinRange(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& out)
{
    constexpr double Rounding = 1e-9;
    double lowest = HUGE_VAL;
    double highest = -HUGE_VAL;
    for (double v : y) {
        if (v != NoValue) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == NoValue)
            continue;
        EXPECT_GE(out[i], lowest - Rounding) << "row " << i << " at " << x[i] << " m";
        EXPECT_LE(out[i], highest + Rounding) << "row " << i << " at " << x[i] << " m";
    }
}

TEST(ResampleAndAverage, StaysWithinTheRangeOfItsValues)
{
    // Series the spline through the values used to swing far beyond them.
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    const Case cases[] = {
        // Averages between −6,219 and 9,440 bpm.
        {"values a millimetre apart", {0, 25, 50, 50.001, 75, 100, 125, 150}, {130, 130, 130, 150, 150, 150, 150, 150}},
        // Centimetres of position jitter while standing still.
        {"standing still",
         {0, 10, 20, 20.01, 20.03, 20.04, 20.07, 20.08, 20.1, 30, 40},
         {100, 102, 98, 110, 95, 108, 96, 104, 99, 100, 101}},
        // The steep slope before the gap carried over into the whole kilometre.
        {"steep rise before a gap", {0, 5, 10, 15, 1000, 1005, 2000}, {100, 100, 120, 140, 140, 100, 100}},
        // Points 7 m apart: the last grid sample lies beyond the last value.
        {"grid beyond the end", {0, 7, 14, 21, 250}, {200, 200, 100, 100, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.x.size(), -1.0);
        ASSERT_TRUE(ResampleAndAverage(ColumnOf(out), ColumnOf(c.y), ColumnOf(c.x), c.x.size(), AverageMode::Resample,
                                       50, NoValue));
        ExpectWithinRange(c.x, c.y, out);
    }
}

TEST(ResampleAndAverage, RandomTracksStayWithinTheirRange)
{
    // Tracks of moving stretches, standing still with jitter, repeated
    // positions, long gaps and missing values; heart rates jump at random.
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int averaged = 0;
    for (int track = 0; track < 300; ++track) {
        SCOPED_TRACE(::testing::Message() << "track " << track);
        const std::size_t n = 2 + random() % 200;
        std::vector<double> x(n);
        std::vector<double> y(n);
        double position = 0.0;
        double value = 60.0 + 140.0 * unit(random);
        for (std::size_t i = 0; i < n; ++i) {
            const double kind = unit(random);
            if (kind < 0.1)
                position += 0.0;
            else if (kind < 0.4)
                position += 0.1 * unit(random) * unit(random);
            else if (kind < 0.9)
                position += 30.0 * unit(random);
            else
                position += 3000.0 * unit(random);
            x[i] = position;
            if (unit(random) < 0.3)
                value = 60.0 + 140.0 * unit(random);
            y[i] = unit(random) < 0.05 ? NoValue : value;
        }
        std::vector<double> out(n, -1.0);
        if (!ResampleAndAverage(ColumnOf(out), ColumnOf(y), ColumnOf(x), n, AverageMode::Resample, 50, NoValue))
            continue;
        ++averaged;
        ExpectWithinRange(x, y, out);
        if (HasFailure())
            break;
    }
    EXPECT_GT(averaged, 250);
}

TEST(SimplifyProfile, KeepsWhatLeavesTheTolerance)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double tolerance;
        std::vector<double> keptX;
    };
    const Case cases[] = {
        {"collinear", {0, 50, 100}, {100, 105, 110}, 4, {0, 100}},
        {"middle 5 above the line", {0, 50, 100}, {100, 110, 110}, 4, {0, 50, 100}},
        {"negative tolerance keeps all", {0, 50, 100}, {100, 105, 110}, -1, {0, 50, 100}},
        {"two points", {0, 100}, {100, 100}, 4, {0, 100}},
        {"two equal points", {20, 20}, {300, 300}, 4, {20}},
        {"equal ends of a flat way", {20, 20, 20}, {300, 301, 300}, 4, {20}},
        // The peak splits the way; each half keeps its bend at tolerance 4 but not at 5.
        {"recursion below 4.47", {0, 10, 20, 30, 40}, {0, 0, 10, 0, 0}, 4, {0, 10, 20, 30, 40}},
        {"recursion above 4.47", {0, 10, 20, 30, 40}, {0, 0, 10, 0, 0}, 5, {0, 20, 40}},
        {"none values left out", {0, 10, 20, 30}, {100, NoValue, 100, NoValue}, 4, {0, 20}},
        // 0.2 from the line through the ends, but 10 beyond the end of the segment.
        {"projects beyond the end", {0, 0.9, 1}, {0, 110, 100}, 1, {0, 0.9, 1}},
    };
    const double none = NoValue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> kx;
        std::vector<double> ky;
        SimplifyProfile(ColumnOf(c.x), ColumnOf(c.y), c.x.size(), &none, c.tolerance, kx, ky);
        EXPECT_EQ(kx, c.keptX);
        ASSERT_EQ(ky.size(), kx.size());
    }
}

TEST(SimplifyProfile, MissingColumnGivesNothing)
{
    const std::vector<double> x = {0, 10, 20};
    std::vector<double> kx = {1};
    std::vector<double> ky = {1};
    SimplifyProfile(ColumnOf(x), ConstSeriesColumn(), 3, nullptr, 4, kx, ky);
    EXPECT_TRUE(kx.empty());
    EXPECT_TRUE(ky.empty());
}

namespace {

// The plain recursive simplification, for comparison.
void ReferenceSimplify(const std::vector<double>& x, const std::vector<double>& y, std::size_t a, std::size_t b,
                       double limit, std::vector<char>& keep)
{
    if (b < a + 2)
        return;
    std::size_t farthest = a + 1;
    double best = -1.0;
    for (std::size_t p = a + 1; p < b; ++p) {
        const double dx = x[b] - x[a];
        const double dy = y[b] - y[a];
        const double ux = x[p] - x[a];
        const double uy = y[p] - y[a];
        const double len2 = dx * dx + dy * dy;
        const double dot = ux * dx + uy * dy;
        double d;
        if (len2 == 0.0 || dot <= 0.0)
            d = ux * ux + uy * uy;
        else if (dot >= len2)
            d = (x[p] - x[b]) * (x[p] - x[b]) + (y[p] - y[b]) * (y[p] - y[b]);
        else
            d = (dx * uy - dy * ux) * (dx * uy - dy * ux) / len2;
        if (d > best) {
            best = d;
            farthest = p;
        }
    }
    if (best > limit) {
        keep[farthest] = 1;
        ReferenceSimplify(x, y, a, farthest, limit, keep);
        ReferenceSimplify(x, y, farthest, b, limit, keep);
    }
}

} // namespace

TEST(SimplifyProfile, MatchesThePlainMethodOnLongProfiles)
{
    // Smooth hills with noise, whole-metre elevations (many equal distances)
    // and repeated positions: long enough for the blocks of points that the
    // search passes over.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-3.0, 3.0);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const std::size_t n = 3000 + 1000 * static_cast<std::size_t>(round);
        std::vector<double> x(n);
        std::vector<double> y(n);
        double pos = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            pos += (i % 13 == 0) ? 0.0 : 4.0 + noise(random);
            x[i] = pos;
            const double hill = 300.0 + 120.0 * std::sin(pos / (800.0 + 400.0 * round)) + noise(random) * round;
            y[i] = round % 2 ? std::round(hill) : hill;
        }
        const double tolerance = 2.0 + round;
        std::vector<char> keep(n, 0);
        keep.front() = keep.back() = 1;
        ReferenceSimplify(x, y, 0, n - 1, tolerance * tolerance, keep);
        std::vector<double> expectedX;
        for (std::size_t i = 0; i < n; ++i) {
            if (keep[i])
                expectedX.push_back(x[i]);
        }

        std::vector<double> kx;
        std::vector<double> ky;
        SimplifyProfile(ColumnOf(x), ColumnOf(y), n, nullptr, tolerance, kx, ky);
        EXPECT_GT(kx.size(), 10u);
        EXPECT_EQ(kx, expectedX);
    }
}
