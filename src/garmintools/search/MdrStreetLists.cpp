/*
 * Turns the street list starts of the city records into half-open ranges. Read gathers the starts,
 * finds each range's end in a backward pass and settles its beginning in a forward pass; Of then
 * only looks up the result.
 */
#include "garmintools/search/MdrStreetLists.h"

#include "garmintools/search/MdrCursor.h"

#include <algorithm>

bool MdrStreetLists::Read(const MdrSectionTable& table, const std::function<bool()>& cancelled)
{
    lists_.clear();
    read_ = false;
    std::vector<std::uint32_t> starts;
    for (MdrCityCursor city(table); !city.IsExhausted(); city.Next()) {
        if (cancelled())
            return false;
        starts.push_back(city.streetListStart);
    }
    const std::uint64_t sectionEnd = MdrCityStreetCursor(table, 0, true).GetPosition();
    lists_.assign(starts.size(), {0, 0});
    // Backwards: the nearest later start other than 0, and the nearest later
    // start other than 0 and than that one.
    std::uint32_t nearest = 0;
    std::uint32_t other = 0;
    for (std::size_t i = starts.size(); i-- > 0;) {
        const std::uint32_t start = starts[i];
        if (start == 0)
            continue;
        // Cities sharing a start must skip it to find their end. With starts 1, 1, 0, 5 and 9
        // street records, the ranges become [0, 4), [0, 4), [0, 0) and [4, 9).
        const std::uint32_t next = nearest != start ? nearest : other;
        lists_[i].second = next != 0 ? std::min<std::uint64_t>(next - 1, sectionEnd) : sectionEnd;
        if (start != nearest) {
            other = nearest;
            nearest = start;
        }
    }
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] == 0)
            continue;
        highest = std::max(highest, starts[i]);
        lists_[i].first = highest - 1;
        // Lifting may pass the end found earlier, so the end follows. Starts 5, 3 with 9 records
        // give [4, 4) and [4, 9).
        lists_[i].second = std::max(lists_[i].first, lists_[i].second);
    }
    read_ = true;
    return true;
}

std::pair<std::uint64_t, std::uint64_t> MdrStreetLists::Of(std::uint64_t position) const
{
    return position < lists_.size() ? lists_[position] : std::pair<std::uint64_t, std::uint64_t>{0, 0};
}
