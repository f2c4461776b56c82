#pragma once

#include <cstdint>

// The parameters of the cycling power model: rider, bike, air and road.
struct CyclePowerParams {
    double riderHeight = 0.0; // m
    double riderMass = 0.0;   // kg
    double bikeMass = 0.0;    // kg
    double temperature = 0.0; // °C
    double altitude = 0.0;    // m
    double grade = 0.0;       // percent
    double headWind = 0.0;    // m/s, added to the speed
    double cadence = 0.0;     // revolutions per minute
    std::int32_t position = 0;  // row of the riding position table
    std::int32_t frontTyre = 0; // row of the tyre table
    std::int32_t rearTyre = 0;  // row of the tyre table

    void Clear() { *this = CyclePowerParams(); }
    void Set(double height, double rider, double bike, double celsius, double metres, double percent, double wind,
             double rpm, std::int32_t positionRow, std::int32_t frontRow, std::int32_t rearRow);
};

// One riding position: drag coefficient and how rider and bike meet the air,
// how the load spreads over the tyres and what the drive train loses.
struct CyclePosition {
    double dragCoefficient;
    double heightShare;
    double bikeAreaFactor;
    double bikeBaseArea;
    double frontTyreWeight;
    double rearTyreWeight;
    double frontLoadShare;
    double frontRollingFactor;
    double driveLossFactor;
};

struct CycleTyre {
    double rollingCoefficient;
    double area; // m²
};

inline constexpr int CyclePositionCount = 15;
inline constexpr int CycleTyreCount = 6;
// Null for a row outside the table.
const CyclePosition* GetCyclePosition(int row);
const CycleTyre* GetCycleTyre(int row);

// The power a rider needs for a speed, and the speed a power gives, from air
// drag, rolling resistance and gravity on the grade.
//
//   CyclePowerParams p;
//   p.Set(1.75, 80, 18, 20, 300, 0, 0, 75, 0, 3, 3);
//   double watts = CyclePower(p).PowerAtSpeed(25 / 3.6);
//
// A position or tyre outside the tables gives results that are not a number.
class CyclePower {
public:
    // What the parameters give before a speed is known.
    struct Conditions {
        double slope = 0.0;        // radians
        double airDensity = 0.0;   // kg/m³
        double speedRolling = 0.0; // the speed-proportional rolling term
        double rolling = 0.0;      // rolling coefficient of both tyres
        double bodyWidth = 0.0;    // m
        double bikeArea = 0.0;     // drag area of the bike, m²
        double force = 0.0;        // gravity and rolling, N
    };

    explicit CyclePower(const CyclePowerParams& params) : m_params(params) {}
    virtual ~CyclePower() = default;

    const CyclePowerParams& GetParams() const { return m_params; }

    // False for a position or tyre outside the tables.
    bool ComputeConditions(Conditions& conditions) const;
    // The drag factor at a cadence (pedalling legs widen the frontal area).
    double AeroFactor(const Conditions& conditions, double cadence) const;

    // Watts at a speed in m/s; not a number when the air speed is negative.
    // A power that is not positive is computed at cadence 0 (the rider
    // coasts); a positive one with no cadence set at 9 rpm.
    double PowerAtSpeed(double speed) const;
    // The speed in m/s at a power: the largest real root of the cubic.
    double SpeedAtPower(double power) const;

private:
    double PowerAtCadence(const Conditions& conditions, double speed, double cadence) const;

    CyclePowerParams m_params;
};
