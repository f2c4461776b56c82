/*
 * Splits the city records into groups at each flagged record, then hands out group tails on
 * request. Read must succeed before Collect yields anything, and both work on the same bounds and
 * per-group marks.
 */
#include "garmintools/search/MdrCityGroups.h"

#include "garmintools/search/MdrCursor.h"

#include <algorithm>

bool MdrCityGroups::Read(const MdrSectionTable& table, const std::function<bool()>& cancelled)
{
    bounds_.clear();
    takenFrom_.clear();
    std::vector<std::uint64_t> bounds{0};
    MdrCityCursor city(table);
    for (; !city.IsExhausted(); city.Next()) {
        if (cancelled())
            return false;
        if (city.BeginsGroup())
            bounds.push_back(city.GetPosition());
    }
    bounds.push_back(city.GetPosition());
    bounds_ = std::move(bounds);
    // Each mark starts at its group's end, so nothing counts as taken. Flags at records 0, 3 and 5
    // of 8 give bounds 0, 0, 3, 5, 8 and marks 0, 3, 5, 8.
    takenFrom_.assign(bounds_.begin() + 1, bounds_.end());
    return true;
}

void MdrCityGroups::Collect(std::uint64_t position, std::vector<std::uint64_t>& positions)
{
    if (bounds_.empty() || position >= bounds_.back())
        return;
    // The group holding the position; an empty group 0 is passed over.
    const std::size_t group =
        static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), position) - bounds_.begin()) - 1;
    auto take = [&](std::size_t g, std::uint64_t from) {
        for (std::uint64_t p = from; p < takenFrom_[g]; ++p)
            positions.push_back(p);
        // The mark only moves down, so a later collection stops where this one began.
        takenFrom_[g] = std::min(takenFrom_[g], from);
    };
    take(group, position);
    const bool beginsGroup = group > 0 && position == bounds_[group];
    if (!beginsGroup && group + 1 < takenFrom_.size())
        take(group + 1, bounds_[group + 1]);
}
