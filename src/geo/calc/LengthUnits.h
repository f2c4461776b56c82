#pragma once

#include <cstddef>

// A length unit of the unit lists of the tour tools and the calculator.
struct LengthUnit {
    const wchar_t* name;
    const wchar_t* abbreviation;
    double metres; // metres per unit
};

// The six units offered, in this order, by the length lists of the course
// wizard, the milestones dialog and the calculator's distance page (each
// shown as "name (abbreviation)"); a stored unit is the row index.
inline constexpr LengthUnit LengthUnitTable[] = {
    {L"feet", L"ft", 0.3048},
    {L"meters", L"m", 1.0},
    {L"yards", L"yd", 0.9144},
    {L"kilometers", L"km", 1000.0},
    {L"internat. statue miles", L"mi", 1609.344},
    {L"internat. nautical miles", L"nmi", 1852.0},
};
inline constexpr std::size_t LengthUnitCount = sizeof LengthUnitTable / sizeof LengthUnitTable[0];
