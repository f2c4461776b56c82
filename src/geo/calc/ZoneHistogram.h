#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Sums a weight (the time or distance of a leg) per zone of a quantity such as
// gradient, heart rate, cadence or power. Zone i runs from limit i to limit i+1.
class ZoneHistogram {
public:
    // Built-in limit lists: gradient 0-2, heart rate 3-4, cadence 5-6, power 7.
    static constexpr int PresetCount = 8;

    // Clears, then builds count − 1 zones from the sorted values; fewer than
    // two values (or any NaN) leave the histogram empty. Returns the zone count.
    std::size_t SetLimits(const double* limits, std::size_t count);
    // Clears, then reads a comma-separated list of numbers; an invalid piece
    // or fewer than two numbers leave the histogram empty. Returns the zone count.
    std::size_t ParseLimits(const std::wstring& text);
    // The built-in list of the index; any other index clears and returns 0.
    std::size_t SetPreset(int index);
    void Clear();

    // Adds the weight to the value's zone: below the first limit counts as the
    // first zone, beyond the last as the last; a value on a shared limit belongs
    // to the zone that starts there. False (nothing counted) without zones or
    // for a NaN value.
    bool Add(double value, double weight);

    std::size_t GetZoneCount() const { return m_zones.size(); }
    unsigned GetSampleCount() const { return m_count; }
    // 0 for an index outside the zones.
    double GetZoneLower(std::size_t i) const { return i < m_zones.size() ? m_zones[i].lower : 0.0; }
    double GetZoneUpper(std::size_t i) const { return i < m_zones.size() ? m_zones[i].upper : 0.0; }
    double GetZoneSum(std::size_t i) const { return i < m_zones.size() ? m_zones[i].sum : 0.0; }

    // The limits as "%g, " joined text ("0, 10, 20"), which parses back to the
    // same zones; empty without zones.
    std::wstring FormatLimits() const;

private:
    struct Zone {
        double lower;
        double upper;
        double sum;
    };

    unsigned m_count = 0;
    std::vector<Zone> m_zones;
};
