/*
 * Turns a riding position, two tyre rows, weather, grade and masses into the watts for a speed, or
 * the speed for given watts. ComputeConditions first checks the table rows and works out all that
 * doesn't depend on speed; AeroFactor then adds the drag for a cadence. PowerAtSpeed evaluates the
 * resulting force balance directly, while SpeedAtPower solves the same balance as a cubic. Invalid
 * rows come back as quiet NaN, not as an error code.
 */
#include "geo/calc/CyclePower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Row numbers carry meaning: ComputeConditions tests for rows 12 and 13, so reordering the table
// changes results. A row left out would be zero-filled without a compile error.
constexpr CyclePosition Positions[CyclePositionCount] = {
    {0.95, 0.95, 2.0, 0.06, 1.1, 0.9, 0.33, 1.0, 1.03},
    {0.79, 0.85, 1.5, 0.052, 1.1, 0.9, 0.45, 1.0, 1.025},
    {0.35, 0.7, 1.7, 0.06, 1.1, 0.9, 0.5, 1.0, 1.05},
    {0.82, 0.89, 1.5, 0.048, 1.1, 0.9, 0.4, 1.0, 1.025},
    {0.6, 0.67, 1.5, 0.048, 1.1, 0.9, 0.45, 1.0, 1.025},
    {0.53, 0.64, 1.25, 0.048, 1.1, 0.7, 0.47, 1.0, 1.025},
    {0.47, 0.55, 0.9, 0.044, 0.9, 0.7, 0.48, 1.0, 1.025},
    {0.85, 0.64, 1.7, 0.039, 0.66, 0.9, 0.32, 1.25, 1.04},
    {0.67, 0.51, 1.6, 0.036, 0.8, 0.8, 0.55, 1.25, 1.04},
    {0.6, 0.44, 1.25, 0.031, 0.85, 0.84, 0.55, 1.25, 1.04},
    {0.5, 0.37, 1.2, 0.023, 0.77, 0.49, 0.63, 1.25, 1.05},
    {0.41, 0.37, 1.15, 0.026, 0.77, 0.3, 0.63, 1.25, 1.05},
    {0.0, 0.0, 0.036, 1.0, 0.1, 0.13, 0.55, 1.25, 1.06},
    {0.0, 0.0, 0.09, 1.0, 0.26, 0.16, 0.72, 1.5, 1.09},
    {0.62, 0.55, 1.5, 0.046, 0.9, 2.0, 0.5, 1.5, 1.03},
};

constexpr CycleTyre Tyres[CycleTyreCount] = {
    {0.0033, 0.021}, {0.0031, 0.031}, {0.0029, 0.042}, {0.005, 0.048}, {0.0016, 0.042}, {0.0046, 0.055},
};

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Eight adjacent doubles make swapped arguments compile silently. Nothing is checked here; bad
// rows surface later in ComputeConditions.
void CyclePowerParams::Set(double height, double rider, double bike, double celsius, double metres, double percent,
                           double wind, double rpm, std::int32_t positionRow, std::int32_t frontRow,
                           std::int32_t rearRow)
{
    riderHeight = height;
    riderMass = rider;
    bikeMass = bike;
    temperature = celsius;
    altitude = metres;
    grade = percent;
    headWind = wind;
    cadence = rpm;
    position = positionRow;
    frontTyre = frontRow;
    rearTyre = rearRow;
}

const CyclePosition* GetCyclePosition(int row)
{
    return row >= 0 && row < CyclePositionCount ? &Positions[row] : nullptr;
}

const CycleTyre* GetCycleTyre(int row)
{
    return row >= 0 && row < CycleTyreCount ? &Tyres[row] : nullptr;
}

// On false, c is left untouched.
bool CyclePower::ComputeConditions(Conditions& c) const
{
    const CyclePosition* position = GetCyclePosition(m_params.position);
    const CycleTyre* front = GetCycleTyre(m_params.frontTyre);
    const CycleTyre* rear = GetCycleTyre(m_params.rearTyre);
    if (position == nullptr || front == nullptr || rear == nullptr)
        return false;
    c.slope = std::atan(m_params.grade / 100.0);
    // At altitude 0 the exponential is 1, so 15 °C gives 352.9098 / 288.15, about 1.225 kg/m³.
    c.airDensity = std::exp(-12.67452 * m_params.altitude / 101325.0) * 352.9098 / (m_params.temperature + 273.15);
    c.speedRolling = 0.1 * std::cos(c.slope);
    const double share = position->frontLoadShare;
    // Row 7 with tyre 3 on both wheels gives 0.32 · 1.25 · 0.005 + 0.68 · 0.005 = 0.0054.
    c.rolling = share * position->frontRollingFactor * front->rollingCoefficient +
                (1.0 - share) * rear->rollingCoefficient;
    // Recumbents (positions 12 and 13) hide the rider behind the bike.
    c.bodyWidth = (m_params.position == 12 || m_params.position == 13)
                      ? 0.0
                      : std::sqrt(m_params.riderMass / (m_params.riderHeight * 750.0));
    // Row 0 with tyre 3 twice gives (0.0528 + 0.0432 + 0.06) · 2.0 = 0.312.
    c.bikeArea = (front->area * position->frontTyreWeight + rear->area * position->rearTyreWeight +
                  position->bikeBaseArea) *
                 position->bikeAreaFactor;
    // Negative on a descent steep enough for gravity to outweigh rolling resistance.
    c.force = (std::sin(c.slope) + std::cos(c.slope) * c.rolling) * (m_params.riderMass + m_params.bikeMass) * 9.81;
    return true;
}

double CyclePower::AeroFactor(const Conditions& c, double cadence) const
{
    const CyclePosition* position = GetCyclePosition(m_params.position);
    if (position == nullptr)
        return NotANumber;
    const double w = c.bodyWidth;
    const double height = m_params.riderHeight;
    return c.airDensity * (position->dragCoefficient * (1.0 + 0.002 * cadence) * w *
                               ((height - w) * position->heightShare + w) +
                           c.bikeArea);
}

// Needs conditions from a successful ComputeConditions, since the position pointer is used
// unchecked. The header's example comes to about 192 W.
double CyclePower::PowerAtCadence(const Conditions& c, double speed, double cadence) const
{
    const double air = speed + m_params.headWind;
    const double loss = GetCyclePosition(m_params.position)->driveLossFactor;
    return (0.5 * AeroFactor(c, cadence) * std::fabs(air) * air + c.force + c.speedRolling * speed) * speed * loss;
}

double CyclePower::PowerAtSpeed(double speed) const
{
    Conditions c;
    if (!ComputeConditions(c) || speed + m_params.headWind < 0.0)
        return NotANumber;
    const double cadence = m_params.cadence;
    const double power = PowerAtCadence(c, speed, cadence);
    // The sign of the first result decides whether the rider pedals. At positive speed, dropping
    // the cadence only lowers the drag, so the coasting result stays non-positive.
    if (power <= 0.0 && cadence != 0.0)
        return PowerAtCadence(c, speed, 0.0);
    if (power > 0.0 && cadence <= 0.0)
        return PowerAtCadence(c, speed, 9.0);
    return power;
}

double CyclePower::SpeedAtPower(double power) const
{
    Conditions c;
    if (!ComputeConditions(c) || std::isnan(power))
        return NotANumber;
    // Same cadence choice as in PowerAtSpeed, so both directions use the same drag factor.
    double cadence = 0.0;
    if (power > 0.0)
        cadence = m_params.cadence > 0.0 ? m_params.cadence : 9.0;
    const double k = AeroFactor(c, cadence);
    const double wind = m_params.headWind;
    const double loss = GetCyclePosition(m_params.position)->driveLossFactor;

    // v³ + a2·v² + a1·v + a0 = 0, reduced by v = t − a2/3 to t³ + p·t + q = 0
    // with l = q/2 and m = p/3.
    const double a2 = 2.0 * c.speedRolling / k + 2.0 * wind;
    // The cubic expands the drag as (v + wind)², which matches PowerAtCadence while the air speed
    // is not negative.
    const double a1 = wind * wind + 2.0 * c.force / k;
    const double g = a2 / 2.0;
    const double l = a2 * a2 * a2 / 27.0 - g * a1 / 3.0 - power / (k * loss);
    const double m = (a1 - a2 * a2 / 3.0) / 3.0;
    const double d = m * m * m + l * l;
    // A negative d implies a negative m, which keeps the square roots below real.
    if (d >= 0.0) {
        // One real root (Cardano). Both cube roots are real cube roots, so a
        // negative radicand gives a negative root instead of no number.
        const double r = std::sqrt(d);
        return std::cbrt(r - l) + std::cbrt(-l - r) - 2.0 * g / 3.0;
    }
    // Three real roots: the largest one.
    const double cosine = std::clamp(-l / std::sqrt(-m * -m * -m), -1.0, 1.0);
    // The clamp stops rounding from pushing acos out of its domain. A third of the angle lies
    // between 0 and π/3, where the cosine is at least 0.5, which picks the largest root.
    return 2.0 * std::sqrt(-m) * std::cos(std::acos(cosine) / 3.0) - 2.0 * g / 3.0;
}
