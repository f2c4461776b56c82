#pragma once

#include "garmintools/router/RouteSearchEntry.h"

#include <boost/pool/pool.hpp>

#include <cstddef>
#include <cstdint>

// The store of the entries of one route search, shared by its frames. It
// counts the live entries against a limit (0: none) and refuses one more
// with std::bad_alloc, so that the search's memory stays bounded.
class RouteEntryPool {
public:
    // Bytes counted per entry when a byte budget becomes an entry limit.
    static constexpr std::uint64_t BytesPerEntry = 72;

    explicit RouteEntryPool(std::uint64_t limit);
    RouteEntryPool(const RouteEntryPool&) = delete;
    RouteEntryPool& operator=(const RouteEntryPool&) = delete;

    // The entry limit of a byte budget: 0 for no budget, at least one entry
    // for any other.
    static std::uint64_t LimitOf(std::uint64_t budgetBytes);

    // A new entry, value-initialised; throws std::bad_alloc at the limit.
    RouteSearchEntry* Take();
    void Release(RouteSearchEntry* entry);

    std::uint64_t GetLimit() const { return limit_; }
    std::uint64_t GetLive() const { return live_; }
    std::uint64_t GetPeak() const { return peak_; }

private:
    std::uint64_t limit_;
    std::uint64_t live_ = 0;
    std::uint64_t peak_ = 0;
    boost::pool<> pool_;
};
