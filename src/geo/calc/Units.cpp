/*
 * Turns metres and degrees Celsius into text and numbers of the chosen unit system. Init selects a
 * unit table and the indices into it; FormatDistance and NiceScaleLength convert metres to the
 * base unit, let ChooseUnit pick a row and divide by its size. Init's indices depend on the order
 * of the table rows.
 */
#include "geo/calc/Units.h"

#include <cmath>
#include <iterator>

#include "geo/base/NumberText.h"

namespace {

// Rows run from the largest unit to the smallest, since ChooseUnit takes the first that fits;
// index 1 must stay the base unit with size 1.
const DistanceUnit MetricUnits[] = {
    {L"km", 1000.0, 0.001},
    {L"m", 1.0, 1.0},
    {L"cm", 0.01, 100.0},
    {L"mm", 0.001, 1000.0},
};

const DistanceUnit ImperialUnits[] = {
    {L"mi", 1760.0, 0.000621371192237334},
    {L"yd", 1.0, 1.0936132983377078},
    {L"ft", 0.3333333333333333, 3.2808398950131235},
};

std::wstring WithUnit(const std::wstring& number, const wchar_t* unit)
{
    return number + L' ' + unit;
}

} // namespace

void UnitSystem::Init(int system)
{
    m_system = system;
    if (system == Imperial) {
        m_units = ImperialUnits;
        m_unitCount = static_cast<int>(std::size(ImperialUnits));
        m_shortUnit = 2;
        m_temperatureUnit = L"\u00B0F";
    } else {
        m_units = MetricUnits;
        m_unitCount = static_cast<int>(std::size(MetricUnits));
        m_shortUnit = 1;
        m_temperatureUnit = L"\u00B0C";
    }
    m_baseUnit = 1;
}

int UnitSystem::ChooseUnit(double base) const
{
    for (int i = 0; i < m_unitCount; ++i)
        if (base >= m_units[i].size)
            return i;
    return -1;
}

std::wstring UnitSystem::FormatDistance(double metres, int decimals) const
{
    double value = metres * m_units[m_baseUnit].fromMetres;
    int unit = ChooseUnit(value);
    if (unit < 0)
        unit = m_baseUnit; // zero, negative or below the smallest unit
    else
        value /= m_units[unit].size;
    return WithUnit(FormatFixed(value, unit < m_baseUnit ? decimals : 0), m_units[unit].name);
}

std::wstring UnitSystem::FormatShortDistance(double metres) const
{
    const DistanceUnit& unit = m_units[m_shortUnit];
    return WithUnit(FormatFixed(metres * unit.fromMetres, 0), unit.name);
}

double UnitSystem::NiceScaleLength(double metres, std::wstring* label) const
{
    const double base = metres * m_units[m_baseUnit].fromMetres;
    // Negated so that a value that is not a number is rejected too; the logarithm below needs a
    // positive, finite value.
    if (!(base > 0.0) || !std::isfinite(base)) {
        if (label)
            label->clear();
        return 0.0;
    }
    int unit = ChooseUnit(base);
    if (unit < 0)
        unit = m_unitCount - 1;
    const double value = base / m_units[unit].size;

    // Splits the value into a mantissa from 1 up to 10 and a power of ten. For 420 m these are 4.2
    // and 100, so nice is 5, the length 500 and the result 500 / 420 = 1.19.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    const double mantissa = value / power;
    double nice = 1.0;
    if (mantissa > 3.75)
        nice = 5.0;
    else if (mantissa > 2.25)
        nice = 2.5;
    else if (mantissa > 1.75)
        nice = 2.0;
    else if (mantissa > 1.25)
        nice = 1.5;
    const double length = nice * power;

    if (label) {
        std::wstring number;
        // One decimal appears for lengths such as 1.5 and 2.5; a length of 25 gives fmod(250, 10)
        // = 0 and none.
        if (length < 1.0) // only below the smallest unit: "0.25 mm"
            number = FormatGeneral(length, 2);
        else
            number = FormatFixed(length, std::fmod(10.0 * length, 10.0) > 1.0 ? 1 : 0);
        *label = WithUnit(number, m_units[unit].name);
    }
    return length / value;
}

double UnitSystem::CelsiusToDisplay(double celsius) const
{
    return m_system == Imperial ? celsius * 9.0 / 5.0 + 32.0 : celsius;
}

double UnitSystem::DisplayToCelsius(double value) const
{
    return m_system == Imperial ? (value - 32.0) * 5.0 / 9.0 : value;
}

std::wstring FormatPercent(double value)
{
    return FormatFixed(value, 1) + L" %";
}
