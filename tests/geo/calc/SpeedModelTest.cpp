/*
 * Checks the speed models in two layers. The running and cycling models turn a leg's grade and
 * heights into extra flat metres, and the cycling model picks its rider and bike from a type and a
 * flat speed. Beneath it, a power equation is solved both ways, watts from speed and speed from
 * watts. Fixed cases pin the chosen parameters and results, while grid and seeded random cases
 * feed one direction's answer into the other and expect the starting speed back.
 */
#include "geo/calc/CyclePower.h"
#include "geo/calc/EquivalentFlatDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// --- running ---------------------------------------------------------------

struct RunnerCase {
    // The type picks the factor table, the grade is in percent, and the heights and leg length are
    // in metres. The last field is the expected extra distance, negative where the descent saves
    // effort.
    int type;
    double grade, from, to, length;
    double extra;
};

TEST(RunningModel, ExtraMetresAreTheHeightTimesTheFactorOfTheGrade)
{
    const RunnerCase cases[] = {
        {0, 10.0, 100.0, 110.0, 100.0, 64.0},     // climbing 10 m at 10 %
        {0, -10.0, 110.0, 100.0, 100.0, -31.8},   // descending 10 m at -10 %
        {0, 10.0, 100.0, 110.0, 99999.0, 64.0},   // the leg length plays no part
        {0, -25.0, 100.0, 90.0, 40.0, -2.6},      // -0.26 on the extended end segment
        {0, 7.5, 0.0, 2.0, 10.0, 2.0 * 6.11},     // between two table points
        {0, 30.0, 0.0, 1.0, 10.0, 6.9},           // extended beyond 20 %
        {1, -20.0, 100.0, 80.0, 100.0, 20.0},     // bad downhill: factor 1, a descent costs
        {1, -12.5, 100.0, 90.0, 100.0, -5.0},     // between -15 and -10: -0.5
        {0, 5.0, 50.0, 50.0, 100.0, 0.0},         // no height difference
    };
    for (const RunnerCase& c : cases) {
        EquivalentFlatDistanceRunning model(c.type);
        EXPECT_NEAR(model.ExtraDistance(c.grade, c.from, c.to, c.length), c.extra, 1e-9)
            << "type " << c.type << " grade " << c.grade;
    }
}

TEST(RunningModel, NamesValidityAndNoFlatPower)
{
    EquivalentFlatDistanceRunning average(0);
    EquivalentFlatDistanceRunning downhill(1);
    // Type 2 is the first one past the two runner types. The model rejects it and then answers 0
    // extra metres, although the name lookup would wrap the same index.
    EquivalentFlatDistanceRunning unknown(2);
    EXPECT_TRUE(average.IsValid());
    EXPECT_EQ(average.GetName(), L"Average Runner");
    EXPECT_EQ(downhill.GetName(), L"Bad Downhill Runner");
    EXPECT_FALSE(unknown.IsValid());
    EXPECT_EQ(unknown.ExtraDistance(10.0, 0.0, 10.0, 100.0), 0.0);
    double watts = 0.0;
    EXPECT_FALSE(average.GetFlatPower(watts));
    // The clone answers alike and is independent of its source.
    std::unique_ptr<EquivalentFlatDistance> copy = average.Clone();
    EXPECT_TRUE(copy->IsValid());
    EXPECT_EQ(copy->GetName(), L"Average Runner");
    EXPECT_NEAR(copy->ExtraDistance(-25.0, 10.0, 0.0, 1.0), -2.6, 1e-9);
    std::unique_ptr<EquivalentFlatDistance> invalidCopy = unknown.Clone();
    EXPECT_FALSE(invalidCopy->IsValid());
}

// An index past the end starts again at the front: running index 3 in a table of two gives 3 - 2 =
// 1. A negative index does not wrap.
TEST(SpeedModelNames, WrapAroundTheirTables)
{
    EXPECT_EQ(GetCyclingTypeName(0), L"Touring Bike");
    EXPECT_EQ(GetCyclingTypeName(5), L"Low Racer");
    EXPECT_EQ(GetCyclingTypeName(8), L"Racing Bike (tops)");
    EXPECT_EQ(GetRunningTypeName(3), L"Bad Downhill Runner");
    EXPECT_EQ(GetCyclingTypeName(-1), L"");
}

// --- cycling -----------------------------------------------------------------

TEST(CyclingModel, FlatSpeedZeroIsInvalidWithoutNameOrExtraDistance)
{
    // NaN compares false with everything, so a guard of the form speed <= 0 would let it through.
    // It needs its own case beside zero and a negative speed.
    for (double speed : {0.0, -3.0, std::nan("")}) {
        EquivalentFlatDistanceCycling model(0, speed);
        EXPECT_FALSE(model.IsValid());
        EXPECT_EQ(model.GetName(), L"");
        EXPECT_EQ(model.ExtraDistance(5.0, 300.0, 305.0, 100.0), 0.0);
        double watts = -1.0;
        EXPECT_FALSE(model.GetFlatPower(watts));
    }
    // The speed is a good one here, so the type alone makes the model invalid.
    EquivalentFlatDistanceCycling unknown(6, 8.0);
    EXPECT_FALSE(unknown.IsValid());
}

// The speed is in km/h and is converted for the model. The single tyre row is expected on both
// wheels.
struct BikeCase {
    int type;
    double kmh;
    double height, rider, bike, cadence;
    int position, tyre;
};

// A speed exactly on a limit belongs to the faster band. For type 2, 24 km/h gives an 8.5 kg bike
// and cadence 80, while 25 km/h already gives 7.5 kg and cadence 90.
TEST(CyclingModel, BikeTypesChooseRiderBikeAndCadenceBySpeed)
{
    const BikeCase cases[] = {
        {0, 20.0, 1.75, 80.0, 18.0, 75.0, 0, 3},
        {1, 20.0, 1.75, 75.0, 12.0, 90.0, 1, 5},
        {2, 24.0, 1.8, 80.0, 8.5, 80.0, 3, 0},
        {2, 25.0, 1.8, 80.0, 7.5, 90.0, 3, 0}, // exactly 25 km/h
        {2, 35.0, 1.75, 70.0, 7.0, 90.0, 3, 0}, // exactly 35 km/h
        {3, 30.0, 1.8, 80.0, 7.5, 90.0, 4, 0},
        {4, 24.0, 1.8, 80.0, 9.0, 90.0, 5, 0},
        {4, 25.0, 1.8, 80.0, 8.0, 90.0, 5, 0},
        {4, 35.0, 1.75, 75.0, 7.5, 95.0, 5, 0},
        {5, 40.0, 1.8, 80.0, 12.0, 90.0, 10, 0},
    };
    for (const BikeCase& c : cases) {
        // The model takes metres per second. The limit cases must still land in the upper band
        // after the rounding of this division.
        EquivalentFlatDistanceCycling model(c.type, c.kmh / 3.6);
        ASSERT_TRUE(model.IsValid());
        EXPECT_EQ(model.GetName(), GetCyclingTypeName(c.type));
        const CyclePowerParams& p = model.GetParams();
        const std::string what = "type " + std::to_string(c.type) + " at " + std::to_string(c.kmh);
        EXPECT_EQ(p.riderHeight, c.height) << what;
        EXPECT_EQ(p.riderMass, c.rider) << what;
        EXPECT_EQ(p.bikeMass, c.bike) << what;
        EXPECT_EQ(p.cadence, c.cadence) << what;
        EXPECT_EQ(p.position, c.position) << what;
        EXPECT_EQ(p.frontTyre, c.tyre) << what;
        EXPECT_EQ(p.rearTyre, c.tyre) << what;
        EXPECT_EQ(p.temperature, 20.0);
        EXPECT_EQ(p.altitude, 300.0);
    }
}

TEST(CyclingModel, TouringBikeFlatPowerAndClimb)
{
    EquivalentFlatDistanceCycling model(0, 25.0 / 3.6);
    double watts = 0.0;
    ASSERT_TRUE(model.GetFlatPower(watts));
    EXPECT_NEAR(watts, 197.93, 0.005);
    // The 100 m leg counts as 100 + 115.05 = 215.05 m on the flat.
    EXPECT_NEAR(model.ExtraDistance(5.0, 300.0, 305.0, 100.0), 115.05, 0.005);
    // No height difference, or no grade: no extra distance.
    EXPECT_EQ(model.ExtraDistance(5.0, 300.0, 300.0, 100.0), 0.0);
    EXPECT_EQ(model.ExtraDistance(0.0, 300.0, 305.0, 100.0), 0.0);
    // A descent gives negative extra metres, never less than the leg.
    const double down = model.ExtraDistance(-5.0, 305.0, 300.0, 100.0);
    EXPECT_LT(down, 0.0);
    // Above -100 the leg's equivalent length stays positive. The running model has no such bound,
    // since it scales with the height alone and ignores the leg length.
    EXPECT_GT(down, -100.0);
    std::unique_ptr<EquivalentFlatDistance> copy = model.Clone();
    EXPECT_EQ(copy->ExtraDistance(5.0, 300.0, 305.0, 100.0), model.ExtraDistance(5.0, 300.0, 305.0, 100.0));
}

TEST(CyclePower, SpeedAtPowerInvertsPowerAtSpeed)
{
    int checked = 0;
    for (int type = 0; type < CyclingTypeCount; ++type) {
        EquivalentFlatDistanceCycling model(type, 8.0);
        // Steps of 0.5 and 1.0 are exact in binary, so both loops reach their end values: 39
        // speeds times 31 grades, or 1209 pairs for each type.
        for (double speed = 1.0; speed <= 20.0; speed += 0.5) {
            for (double grade = -15.0; grade <= 15.0; grade += 1.0) {
                // The model only supplies a plausible rider and bike, and its own 8 m/s plays no
                // further part. The grade is changed on a copy, before the solver is built from
                // it.
                CyclePowerParams params = model.GetParams();
                params.grade = grade;
                const CyclePower power(params);
                const double watts = power.PowerAtSpeed(speed);
                ASSERT_FALSE(std::isnan(watts));
                const double back = power.SpeedAtPower(watts);
                ASSERT_FALSE(std::isnan(back)) << type << ' ' << speed << ' ' << grade;
                // Downhill the power falls below zero as speed rises, then climbs back to zero at
                // the coasting speed. Two speeds can therefore share one negative power, and only
                // positive watts identify the starting speed.
                if (watts <= 0.0)
                    continue; // the largest root of a coasting rider is another speed
                EXPECT_NEAR(back, speed, 1e-9) << "type " << type << " speed " << speed << " grade " << grade;
                ++checked;
            }
        }
    }
    // Guards against a pass in which nearly every combination was skipped.
    EXPECT_GT(checked, 1000);
}

TEST(CyclePower, SeededRandomRidersRoundTripWithWindAndAltitude)
{
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < 2000; ++i) {
        CyclePowerParams p;
        // The arguments are rider height, rider mass, bike mass, temperature, altitude, grade,
        // head wind, cadence, position, front tyre and rear tyre. A negative head wind is a tail
        // wind.
        p.Set(1.5 + 0.5 * uniform(random), 50.0 + 50.0 * uniform(random), 6.0 + 14.0 * uniform(random),
              -10.0 + 45.0 * uniform(random), 3000.0 * uniform(random), -20.0 + 40.0 * uniform(random),
              -5.0 + 10.0 * uniform(random), 120.0 * uniform(random), static_cast<int>(random() % CyclePositionCount),
              static_cast<int>(random() % CycleTyreCount), static_cast<int>(random() % CycleTyreCount));
        const CyclePower power(p);
        const double speed = 1.0 + 19.0 * uniform(random);
        const double watts = power.PowerAtSpeed(speed);
        // With a tail wind faster than the rider, such as speed 2 and wind -5, the air speed is
        // -3. Squaring it in the drag term would lose its sign, so no power is defined and NaN is
        // expected.
        if (speed + p.headWind < 0.0) {
            EXPECT_TRUE(std::isnan(watts));
            continue;
        }
        ASSERT_TRUE(std::isfinite(watts));
        const double back = power.SpeedAtPower(watts);
        ASSERT_TRUE(std::isfinite(back)) << i;
        if (watts > 0.0) {
            EXPECT_NEAR(back, speed, 1e-8 * speed) << "case " << i;
        }
    }
}

TEST(CyclePower, NegativePowerOnADescentIsComputedAtCadenceZero)
{
    CyclePowerParams p;
    p.Set(1.8, 80.0, 7.5, 20.0, 300.0, -10.0, 0.0, 90.0, 3, 0, 0);
    const CyclePower power(p);
    CyclePower::Conditions c;
    ASSERT_TRUE(power.ComputeConditions(c));
    const double speed = 5.0;
    // The power equation written out for still air: drag grows with the square of speed, one force
    // is constant and one rolling term is linear in speed. Their sum times speed and the drive
    // loss factor gives watts. The conditions must be computed first, and the position row must
    // match the one set above.
    const double coasting = (0.5 * power.AeroFactor(c, 0.0) * speed * speed + c.force + c.speedRolling * speed) *
                            speed * GetCyclePosition(3)->driveLossFactor;
    ASSERT_LT(coasting, 0.0);
    EXPECT_DOUBLE_EQ(power.PowerAtSpeed(speed), coasting);
    // Pedalling raises the air drag, so a result computed at cadence 90 would differ from the
    // coasting one.
    EXPECT_LT(power.AeroFactor(c, 0.0), power.AeroFactor(c, 90.0));
}

TEST(CyclePower, CubeRootOfANegativeRadicandStaysANumber)
{
    // Braking hard on a steep descent: the cubic has one real root and its
    // first radicand is negative, which the real power function cannot take.
    struct Case {
        double grade, wind, watts;
    };
    const Case cases[] = {{-15.0, 0.0, -1000.0}, {-15.0, 0.0, -2000.0}, {-20.0, 10.0, -500.0}, {-10.0, -5.0, -1000.0}};
    for (const Case& c : cases) {
        CyclePowerParams p;
        p.Set(1.8, 80.0, 7.5, 20.0, 0.0, c.grade, c.wind, 90.0, 0, 3, 3);
        const CyclePower power(p);
        // A fractional power of a negative number is NaN in std::pow, so a finite result shows
        // that the cube root kept its sign.
        const double v = power.SpeedAtPower(c.watts);
        ASSERT_TRUE(std::isfinite(v)) << c.grade << ' ' << c.watts;
        // No speed forward brakes that hard: the one real root is negative,
        // and it solves the cubic (coasting, cadence 0).
        CyclePower::Conditions k;
        ASSERT_TRUE(power.ComputeConditions(k));
        // Drag depends on the speed through the air, the other terms on the speed over ground. The
        // cubic is evaluated by hand because PowerAtSpeed gives NaN once the air speed is
        // negative, as it is here without wind.
        const double u = v + c.wind;
        const double cubic =
            (0.5 * power.AeroFactor(k, 0.0) * u * u + k.force + k.speedRolling * v) * v * GetCyclePosition(0)->driveLossFactor;
        EXPECT_LT(v, 0.0);
        EXPECT_NEAR(cubic, c.watts, 1e-9 * std::fabs(c.watts)) << c.grade << ' ' << c.watts;
    }
}

// The count itself is the first position past the table, and -1 lies before the tyre table. Either
// one must yield NaN, in both directions of the calculation.
TEST(CyclePower, OutOfRangeRowsGiveNoNumber)
{
    CyclePowerParams p;
    p.Set(1.8, 80.0, 7.5, 20.0, 0.0, 0.0, 0.0, 90.0, CyclePositionCount, 0, 0);
    EXPECT_TRUE(std::isnan(CyclePower(p).PowerAtSpeed(5.0)));
    // Back to a valid position, so that the rear tyre is the only bad row.
    p.position = 0;
    p.rearTyre = -1;
    EXPECT_TRUE(std::isnan(CyclePower(p).SpeedAtPower(100.0)));
}

} // namespace
