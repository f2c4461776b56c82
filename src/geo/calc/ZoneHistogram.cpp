/*
 * Sorts a list of limits into adjoining zones and adds weights to the zone each value falls in.
 * Presets and text both go through ParseLimits to SetLimits, which alone builds zones, so limits
 * must be set before Add can count. Setting them again drops the sums and the sample count.
 */
#include "geo/calc/ZoneHistogram.h"

#include <algorithm>
#include <cmath>

#include "geo/base/NumberText.h"

namespace {

// The position is the index SetPreset takes, so an insertion renumbers the lists after it. With
// fewer than PresetCount entries the rest would be null pointers, from which no wstring can be
// made.
const wchar_t* const Presets[ZoneHistogram::PresetCount] = {
    L"-20, -12, -6, -2.5, 2.5, 6, 12, 20",
    L"-30, -20, -12, -6, -2.5, 2.5, 6, 12, 20, 30",
    L"-30, -20, -12, -8, -3.5, 3.5, 8, 12, 20, 30",
    L"80, 110, 135, 160, 180, 200",
    L"80, 110, 135, 150, 165, 180, 200",
    L"50, 60, 70, 80, 90, 100",
    L"0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110",
    L"0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500",
};

} // namespace

void ZoneHistogram::Clear()
{
    m_count = 0;
    m_zones.clear();
}

std::size_t ZoneHistogram::SetLimits(const double* limits, std::size_t count)
{
    Clear();
    if (!limits || count < 2)
        return 0;
    std::vector<double> sorted(limits, limits + count);
    // NaN has no place in an order.
    if (std::any_of(sorted.begin(), sorted.end(), [](double v) { return std::isnan(v); }))
        return 0;
    std::sort(sorted.begin(), sorted.end());
    m_zones.reserve(count - 1);
    for (std::size_t i = 0; i + 1 < count; ++i)
        m_zones.push_back({sorted[i], sorted[i + 1], 0.0});
    return m_zones.size();
}

std::size_t ZoneHistogram::ParseLimits(const std::wstring& text)
{
    Clear();
    std::vector<double> limits;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(L',', start);
        const std::size_t end = comma == std::wstring::npos ? text.size() : comma;
        double value = 0.0;
        // For "0, 10, 20" the pieces are "0", " 10" and " 20": the blank after a comma stays in
        // the piece.
        if (!ParseDoubleC(std::wstring_view(text).substr(start, end - start), value))
            return 0;
        limits.push_back(value);
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    return SetLimits(limits.data(), limits.size());
}

std::size_t ZoneHistogram::SetPreset(int index)
{
    if (index < 0 || index >= PresetCount) {
        Clear();
        return 0;
    }
    return ParseLimits(Presets[index]);
}

bool ZoneHistogram::Add(double value, double weight)
{
    if (m_zones.empty() || std::isnan(value))
        return false;
    std::size_t zone;
    if (value < m_zones.front().lower)
        zone = 0;
    else if (value >= m_zones.back().lower)
        zone = m_zones.size() - 1;
    else {
        // value < the last zone's lower limit, which is the upper limit of the
        // zone before it: the search ends within the zones before the last.
        const auto last = m_zones.end() - 1;
        // Finds the first zone whose upper limit exceeds the value. With limits 0, 10, 20, 30 a
        // value of 10 passes zone 0 (10 < 10 fails) and lands in zone 1.
        const auto it = std::upper_bound(m_zones.begin(), last, value,
                                         [](double v, const Zone& z) { return v < z.upper; });
        zone = static_cast<std::size_t>(it - m_zones.begin());
    }
    m_zones[zone].sum += weight;
    ++m_count;
    return true;
}

std::wstring ZoneHistogram::FormatLimits() const
{
    std::wstring text;
    if (m_zones.empty())
        return text;
    // Adjoining zones share a limit, so the lower ones plus the last upper one give each limit
    // once.
    for (const Zone& zone : m_zones) {
        text += FormatGeneral(zone.lower);
        text += L", ";
    }
    text += FormatGeneral(m_zones.back().upper);
    return text;
}
