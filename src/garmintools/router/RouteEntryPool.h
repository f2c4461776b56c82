#pragma once

#include "garmintools/router/RouteSearchEntry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The store of the entries of one route search, shared by its frames. It
// counts the live entries against a limit (0: none) and refuses one more
// with std::bad_alloc, so that the search's memory stays bounded.
//
// Entries come from chunks of 256 entries at first, each further chunk
// twice as large, up to 32768. A chunk is handed out front to back and a
// released entry is taken again first, so that an entry costs no memory
// traffic before it is used; each entry starts on a cache line of its own.
// The chunks go with the pool, entries still taken or not: back to the
// system, or to the next search's pool (Spare), whose entries then cost no
// fresh pages.
class RouteEntryPool {
    union Room;

public:
    // Chunks a finished pool hands on, at most SpareBytes of them.
    class Spare {
        friend class RouteEntryPool;
        std::vector<std::unique_ptr<Room[]>> chunks_;
    };
    static constexpr std::size_t SpareBytes = std::size_t{32} << 20;

    // Bytes counted per entry when a byte budget becomes an entry limit.
    static constexpr std::uint64_t BytesPerEntry = 72;

    explicit RouteEntryPool(std::uint64_t limit, Spare spare = Spare());
    RouteEntryPool(const RouteEntryPool&) = delete;
    RouteEntryPool& operator=(const RouteEntryPool&) = delete;
    ~RouteEntryPool();

    // The entry limit of a byte budget: 0 for no budget, at least one entry
    // for any other.
    static std::uint64_t LimitOf(std::uint64_t budgetBytes);

    // A new entry, value-initialised; throws std::bad_alloc at the limit.
    RouteSearchEntry* Take();
    void Release(RouteSearchEntry* entry);

    std::uint64_t GetLimit() const { return limit_; }
    std::uint64_t GetLive() const { return live_; }
    std::uint64_t GetPeak() const { return peak_; }
    // Ends the pool's entries, taken or not, and hands its first chunks on.
    Spare HandOver();

private:
    // An entry's room; a free one holds the next free room.
    union alignas(64) Room {
        Room* next;
        unsigned char bytes[sizeof(RouteSearchEntry)];
    };
    static constexpr std::size_t FirstChunk = 256;
    static constexpr std::size_t LargestChunk = 32768;

    std::uint64_t limit_;
    std::uint64_t live_ = 0;
    std::uint64_t peak_ = 0;
    static std::size_t ChunkSize(std::size_t index)
    {
        return index < 8 ? FirstChunk << index : LargestChunk;
    }

    std::vector<std::unique_ptr<Room[]>> chunks_;  // in order of ChunkSize
    std::size_t inUse_ = 0;   // chunks handed out from
    Room* free_ = nullptr;    // released rooms
    Room* unused_ = nullptr;  // rooms of the last chunk never handed out
    Room* chunkEnd_ = nullptr;
};
