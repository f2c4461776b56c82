#pragma once

#include "garmintools/search/MdrSectionTable.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The street list of every city record: the records of the streets-by-city
// section (section 20) from the city's street list start up to where the
// next city record with another start, not 0, begins (or to the section's
// end). The records of one city in several tiles share a list. A start that
// lies before a start of an earlier city record (only in a damaged index)
// is lifted to the highest earlier start, so that two lists are either the
// same or apart and a search walks each street record once.
class MdrStreetLists {
public:
    // Reads every city record's start, asking cancelled before each; false
    // (and nothing read) when it answered true.
    bool Read(const MdrSectionTable& table, const std::function<bool()>& cancelled);
    bool IsRead() const { return read_; }

    // The section 20 positions [first, second) of the list of the city
    // record at position; empty when it has none.
    std::pair<std::uint64_t, std::uint64_t> Of(std::uint64_t position) const;

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> lists_;
    bool read_ = false;
};
