/*
 * Expresses a climb or descent as extra flat distance of about the same effort, negative where the
 * slope helps. Cycling finds the power that holds the flat speed on the level, then the speed this
 * power gives on the slope, and scales the length by their ratio. Running multiplies the height
 * difference by a factor interpolated over the grade. In both, SetType prepares the state and
 * decides m_valid; while that is false, ExtraDistance returns 0.
 */
#include "geo/calc/EquivalentFlatDistance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const std::wstring CyclingTypeNames[CyclingTypeCount] = {
    L"Touring Bike", L"Mountain Bike", L"Racing Bike (tops)", L"Racing Bike (drops)", L"Triathlon Bike", L"Low Racer",
};

const std::wstring RunningTypeNames[RunningTypeCount] = {L"Average Runner", L"Bad Downhill Runner"};

const std::wstring NoName;

// The air and road every bike type rides in.
constexpr double Temperature = 20.0;
constexpr double Altitude = 300.0;

} // namespace

const std::wstring& GetCyclingTypeName(int type)
{
    // The modulo wraps a type past the last name round to the start; negative types are caught
    // first, as their remainder could be a negative index.
    return type < 0 ? NoName : CyclingTypeNames[type % CyclingTypeCount];
}

const std::wstring& GetRunningTypeName(int type)
{
    return type < 0 ? NoName : RunningTypeNames[type % RunningTypeCount];
}

// --- cycling ----------------------------------------------------------------

EquivalentFlatDistanceCycling::EquivalentFlatDistanceCycling(int type, double flatSpeed)
{
    SetType(type, flatSpeed);
}

void EquivalentFlatDistanceCycling::SetType(int type, double flatSpeed)
{
    // Stays false on either early return, so a zero, negative or NaN speed or an unknown type
    // switches the calculation off, though the earlier name and parameters remain.
    m_valid = false;
    if (!(flatSpeed > 0.0))
        return;
    m_flatSpeed = flatSpeed;
    // The speed bands below are in km/h: 7 m/s gives 25.2 and falls in the middle one. Values a
    // case leaves alone keep these defaults.
    const double kmh = flatSpeed * 3.6;
    double height = 1.8;
    double rider = 80.0;
    double bike = 7.5;
    double cadence = 90.0;
    int position = 0;
    int tyre = 0;
    switch (type) {
    case 0:
        height = 1.75, bike = 18.0, cadence = 75.0, position = 0, tyre = 3;
        break;
    case 1:
        height = 1.75, rider = 75.0, bike = 12.0, position = 1, tyre = 5;
        break;
    case 2:
    case 3:
        if (kmh >= 35.0) {
            height = 1.75, rider = 70.0, bike = 7.0;
        } else if (kmh >= 25.0) {
            bike = 7.5;
        } else {
            bike = 8.5, cadence = 80.0;
        }
        position = type == 2 ? 3 : 4;
        break;
    case 4:
        if (kmh >= 35.0) {
            height = 1.75, rider = 75.0, bike = 7.5, cadence = 95.0;
        } else if (kmh >= 25.0) {
            bike = 8.0;
        } else {
            bike = 9.0;
        }
        position = 5;
        break;
    case 5:
        bike = 12.0, position = 10;
        break;
    default:
        return;
    }
    m_params.Set(height, rider, bike, Temperature, Altitude, 0.0, 0.0, cadence, position, tyre, tyre);
    m_name = GetCyclingTypeName(type);
    m_valid = true;
}

bool EquivalentFlatDistanceCycling::GetFlatPower(double& watts) const
{
    if (!m_valid)
        return false;
    // A copy, because altitude is set to 0 for this figure while m_params must keep its own.
    CyclePowerParams params = m_params;
    params.altitude = 0.0;
    params.grade = 0.0;
    watts = CyclePower(params).PowerAtSpeed(m_flatSpeed);
    return true;
}

double EquivalentFlatDistanceCycling::ExtraDistance(double grade, double startElevation, double endElevation,
                                                    double length) const
{
    if (!m_valid || endElevation == startElevation || grade == 0.0)
        return 0.0;
    CyclePowerParams params = m_params;
    params.altitude = startElevation;
    params.grade = 0.0;
    // Both calculations use the start elevation as altitude, so the grade alone separates the two
    // speeds.
    const double power = CyclePower(params).PowerAtSpeed(m_flatSpeed);
    params.grade = grade;
    const double speed = CyclePower(params).SpeedAtPower(power);
    // Flat speed 8 and slope speed 4 over 1000 m give 1000 · (2 − 1) = 1000 extra; slope speed 10
    // gives −200.
    return length * (m_flatSpeed / speed - 1.0);
}

std::unique_ptr<EquivalentFlatDistance> EquivalentFlatDistanceCycling::Clone() const
{
    return std::make_unique<EquivalentFlatDistanceCycling>(*this);
}

// --- running ------------------------------------------------------------------

EquivalentFlatDistanceRunning::EquivalentFlatDistanceRunning(int type)
{
    SetType(type);
}

void EquivalentFlatDistanceRunning::SetType(int type)
{
    // Pairs of grade and flat metres per metre of height difference, the latter negative where a
    // descent saves effort.
    static const std::pair<double, double> Average[] = {
        {-20.0, -1.22}, {-15.0, -2.18}, {-10.0, -3.18}, {-5.0, -4.15}, {0.0, 0.0},
        {5.0, 5.82},    {10.0, 6.4},    {15.0, 6.75},   {20.0, 6.8},
    };
    static const std::pair<double, double> BadDownhill[] = {
        {-15.0, 0.0}, {-10.0, -1.0}, {-5.0, -2.0}, {0.0, 0.0}, {5.0, 5.82}, {10.0, 6.4}, {15.0, 6.75}, {20.0, 6.8},
    };
    m_table.clear();
    if (type == 0)
        m_table.assign(std::begin(Average), std::end(Average));
    else if (type == 1)
        m_table.assign(std::begin(BadDownhill), std::end(BadDownhill));
    // An unknown type leaves the table empty, which BuildSpline refuses, so validity and name both
    // follow from its result.
    m_valid = BuildSpline();
    m_name = m_valid ? GetRunningTypeName(type) : NoName;
}

bool EquivalentFlatDistanceRunning::BuildSpline()
{
    if (m_table.size() < 3)
        return false;
    std::sort(m_table.begin(), m_table.end());
    const auto n = static_cast<alglib::ae_int_t>(m_table.size());
    m_grades.setlength(n);
    m_factors.setlength(n);
    for (alglib::ae_int_t i = 0; i < n; ++i) {
        m_grades[i] = m_table[static_cast<std::size_t>(i)].first;
        m_factors[i] = m_table[static_cast<std::size_t>(i)].second;
    }
    try {
        alglib::spline1dbuildlinear(m_grades, m_factors, n, m_spline);
    } catch (const alglib::ap_error&) {
        return false;
    }
    return true;
}

double EquivalentFlatDistanceRunning::FactorAt(double grade) const
{
    // NaN means "no factor"; ExtraDistance turns it into 0 rather than passing it on to a sum.
    if (!m_valid || std::isnan(grade))
        return std::numeric_limits<double>::quiet_NaN();
    return alglib::spline1dcalc(m_spline, grade);
}

double EquivalentFlatDistanceRunning::ExtraDistance(double grade, double startElevation, double endElevation,
                                                    double /*length*/) const
{
    if (!m_valid || endElevation == startElevation || m_table.empty())
        return 0.0;
    const double factor = FactorAt(grade);
    // The factor alone carries the sign: with the first table, 10 m up at grade 5 adds 58.2 and 10
    // m down at grade −10 takes off 31.8.
    return std::isfinite(factor) ? std::fabs(endElevation - startElevation) * factor : 0.0;
}

bool EquivalentFlatDistanceRunning::GetFlatPower(double& /*watts*/) const
{
    return false;
}

std::unique_ptr<EquivalentFlatDistance> EquivalentFlatDistanceRunning::Clone() const
{
    return std::make_unique<EquivalentFlatDistanceRunning>(*this);
}
