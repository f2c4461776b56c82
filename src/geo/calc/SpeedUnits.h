#pragma once

#include <cstddef>

// A speed or pace unit of the speed lists of the course wizard and the time
// planner. A pace unit (factor below 0) counts seconds per -factor metres.
struct SpeedUnit {
    const wchar_t* name;
    const wchar_t* abbreviation;
    double factor; // metres per second for one unit; negative: metres of a pace unit
    bool pace;
};

// The nine units offered, in this order (each shown as "name (abbreviation)");
// a stored unit is the row index.
inline constexpr SpeedUnit SpeedUnitTable[] = {
    {L"meter per second", L"m/s", 1.0, false},
    {L"kilometer per hour", L"km/h", 1.0 / 3.6, false},
    {L"seconds per 100m", L"s/100m", -100.0, true},
    {L"seconds per km", L"s/km", -1000.0, true},
    {L"yards per second", L"yd/s", 0.9144, false},
    {L"miles per hour", L"mi/h", 0.44704, false},
    {L"seconds per 100yd", L"s/100yd", -91.44, true},
    {L"seconds per mile", L"s/mi", -1609.344, true},
    {L"nautical miles per hour", L"nmi/h", 1852.0 / 3600.0, false},
};
inline constexpr std::size_t SpeedUnitCount = sizeof SpeedUnitTable / sizeof SpeedUnitTable[0];

// Metres per second of a value in the unit's row: factor x value, or for a
// pace unit -factor / value (0 for a value of 0). A row outside the table
// gives 0.
double SpeedFromUnitValue(int unit, double value);
