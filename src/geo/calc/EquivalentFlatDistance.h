#pragma once

#include "geo/calc/CyclePower.h"

#include "interpolation.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A speed model of the time planner: it turns a leg with a gradient into
// extra flat-equivalent metres (negative on a helpful descent) that are then
// travelled at the flat speed.
class EquivalentFlatDistance {
public:
    virtual ~EquivalentFlatDistance() = default;

    // The model's name; empty for an invalid cycling model.
    virtual const std::wstring& GetName() const = 0;
    virtual bool IsValid() const = 0;
    // Extra metres of a leg of the given length climbing from the start to
    // the end elevation at the grade (percent). 0 when the model is invalid,
    // the elevations are equal or (cycling) the grade is 0.
    virtual double ExtraDistance(double grade, double startElevation, double endElevation, double length) const = 0;
    // The power on the flat at the flat speed; false when the model has none.
    virtual bool GetFlatPower(double& watts) const = 0;
    virtual std::unique_ptr<EquivalentFlatDistance> Clone() const = 0;
};

// The names of the bike types (entry i modulo 6) and runner types (modulo 2);
// an empty text for a negative index.
const std::wstring& GetCyclingTypeName(int type);
const std::wstring& GetRunningTypeName(int type);
inline constexpr int CyclingTypeCount = 6;
inline constexpr int RunningTypeCount = 2;

// A cyclist on one of six bikes at a flat speed: the power held on the flat
// at the start elevation is held on the grade too.
class EquivalentFlatDistanceCycling : public EquivalentFlatDistance {
public:
    // Bike types: 0 touring, 1 mountain, 2 racing (tops), 3 racing (drops),
    // 4 triathlon, 5 low racer. A flat speed (m/s) that is not positive, or
    // another type, gives an invalid model.
    EquivalentFlatDistanceCycling(int type, double flatSpeed);

    const std::wstring& GetName() const override { return m_name; }
    bool IsValid() const override { return m_valid; }
    double ExtraDistance(double grade, double startElevation, double endElevation, double length) const override;
    bool GetFlatPower(double& watts) const override;
    std::unique_ptr<EquivalentFlatDistance> Clone() const override;

    const CyclePowerParams& GetParams() const { return m_params; }
    double GetFlatSpeed() const { return m_flatSpeed; }

private:
    void SetType(int type, double flatSpeed);

    std::wstring m_name;
    CyclePowerParams m_params;
    double m_flatSpeed = 0.0;
    bool m_valid = false;
};

// A runner: a table of factors by grade; the extra metres are the height
// climbed or descended times the factor of the grade, interpolated linearly
// and extended beyond the table's ends.
class EquivalentFlatDistanceRunning : public EquivalentFlatDistance {
public:
    // Runner types: 0 average, 1 bad downhill; another type is invalid.
    explicit EquivalentFlatDistanceRunning(int type);

    const std::wstring& GetName() const override { return m_name; }
    bool IsValid() const override { return m_valid; }
    double ExtraDistance(double grade, double startElevation, double endElevation, double length) const override;
    bool GetFlatPower(double& watts) const override;
    std::unique_ptr<EquivalentFlatDistance> Clone() const override;

    // The factor of a grade (percent); not a number for an invalid model.
    double FactorAt(double grade) const;
    const std::vector<std::pair<double, double>>& GetTable() const { return m_table; }

private:
    void SetType(int type);
    bool BuildSpline();

    std::vector<std::pair<double, double>> m_table; // {grade %, factor}
    std::wstring m_name;
    bool m_valid = false;
    alglib::real_1d_array m_grades;
    alglib::real_1d_array m_factors;
    alglib::spline1dinterpolant m_spline;
};
