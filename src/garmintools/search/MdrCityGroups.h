#pragma once

#include "garmintools/search/MdrSectionTable.h"

#include <cstdint>
#include <functional>
#include <vector>

// The groups of the city section (section 5) as one search collects them. A
// record with the group flag begins a group, which holds the records of one
// city in all tiles; the records before the first flag form a group of their
// own. A collection from a record takes the rest of its group and, unless
// the record begins that group, the whole next group. Each record is handed
// out once per search, however many cross references of a damaged index
// lead to it, so the collections of a search take time and memory linear in
// the section.
class MdrCityGroups {
public:
    // Reads the group flag of every city record, asking cancelled before
    // each; false (and nothing read) when it answered true.
    bool Read(const MdrSectionTable& table, const std::function<bool()>& cancelled);
    bool IsRead() const { return !bounds_.empty(); }

    // Appends the positions of the records a collection from position takes
    // that no earlier collection took, in section order.
    void Collect(std::uint64_t position, std::vector<std::uint64_t>& positions);

private:
    // The first record of each group (group 0 begins at 0 and may be
    // empty), then the record count.
    std::vector<std::uint64_t> bounds_;
    // Per group, where the part already handed out begins: a collection
    // takes a group from some record to its end, so what was taken of a
    // group is always its tail.
    std::vector<std::uint64_t> takenFrom_;
};
