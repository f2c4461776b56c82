#pragma once

#include <string>

// One row of a distance unit table.
struct DistanceUnit {
    const wchar_t* name;
    double size;       // size of the unit in base units (metres or yards)
    double fromMetres; // factor from metres to the unit
};

// Display of stored quantities (metres, degrees Celsius) in the user's unit
// system: 0 metric, 1 imperial. A plain value; rebuild it when the setting changes.
class UnitSystem {
public:
    static constexpr int Metric = 0;
    static constexpr int Imperial = 1;

    UnitSystem() { Init(Metric); }
    explicit UnitSystem(int system) { Init(system); }

    // Imperial for 1, metric for any other value; the value itself is kept.
    void Init(int system);

    int GetSystem() const { return m_system; }
    const DistanceUnit* GetUnits() const { return m_units; }
    int GetUnitCount() const { return m_unitCount; }
    int GetBaseUnit() const { return m_baseUnit; }   // metre or yard
    int GetShortUnit() const { return m_shortUnit; } // metre or foot: heights, small lengths
    const wchar_t* GetShortUnitName() const { return m_units[m_shortUnit].name; }
    const wchar_t* GetTemperatureUnit() const { return m_temperatureUnit; }

    // The distance in the largest unit it reaches: "1.23 km" with the given
    // decimals for units above the base unit, "523 m", "45 cm" without.
    std::wstring FormatDistance(double metres, int decimals) const;
    // The value in the short unit without decimals: "523 m", "1716 ft".
    std::wstring FormatShortDistance(double metres) const;
    // The nice length (1, 1.5, 2, 2.5 or 5 times a power of ten of a unit) for
    // a scale bar standing for the given length, and its label ("5 km",
    // "2.5 mi"); returns the nice length divided by the given length, between
    // 0.5 and 4/3. A length below the smallest unit is measured in that unit;
    // a length that is not positive gives 0 and an empty label.
    double NiceScaleLength(double metres, std::wstring* label = nullptr) const;

    double CelsiusToDisplay(double celsius) const;
    double DisplayToCelsius(double value) const;

private:
    // Picks the unit for a length in base units; -1 when none fits.
    int ChooseUnit(double base) const;

    int m_system = Metric;
    const DistanceUnit* m_units = nullptr;
    int m_unitCount = 0;
    int m_baseUnit = 1;
    int m_shortUnit = 1;
    const wchar_t* m_temperatureUnit = L"";
};

// A percentage with one decimal, "7.3 %"; the same in every unit system.
std::wstring FormatPercent(double value);
