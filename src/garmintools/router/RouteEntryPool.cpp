/*
 * Gives out rooms from three sources in turn: released rooms, the rest of the current chunk, then
 * the next chunk, inherited through Spare or newly allocated. Release and Take share a list
 * threaded through the free rooms themselves. HandOver drops that list and leaves the pool without
 * chunks, ready to start over.
 */
#include "garmintools/router/RouteEntryPool.h"

#include <algorithm>
#include <new>
#include <utility>

static_assert(alignof(RouteSearchEntry) <= 64, "an entry fits the alignment of its room");

static_assert((std::size_t{256} << 7) == 32768, "chunks double eight times up to the largest");

RouteEntryPool::RouteEntryPool(std::uint64_t limit, Spare spare) : limit_(limit), chunks_(std::move(spare.chunks_)) {}

RouteEntryPool::~RouteEntryPool() = default;

std::uint64_t RouteEntryPool::LimitOf(std::uint64_t budgetBytes)
{
    if (budgetBytes == 0)
        return 0;
    const std::uint64_t limit = budgetBytes / BytesPerEntry;
    // A budget below one entry must not round down to 0, which would mean no limit: 71 bytes give
    // 1, 720 bytes give 10.
    return limit ? limit : 1;
}

RouteSearchEntry* RouteEntryPool::Take()
{
    if (limit_ && live_ + 1 > limit_)
        throw std::bad_alloc();
    Room* room = free_;
    if (room) {
        free_ = room->next;
    } else {
        if (unused_ == chunkEnd_) {
            if (inUse_ == chunks_.size()) {
                // Reserving first keeps emplace_back from reallocating; if that threw, the new
                // chunk would have no owner yet and leak.
                chunks_.reserve(chunks_.size() + 1);
                chunks_.emplace_back(new Room[ChunkSize(inUse_)]);
            }
            unused_ = chunks_[inUse_].get();
            chunkEnd_ = unused_ + ChunkSize(inUse_);
            ++inUse_;
        }
        room = unused_++;
    }
    ++live_;
    if (live_ > peak_)
        peak_ = live_;
    return new (room->bytes) RouteSearchEntry();
}

void RouteEntryPool::Release(RouteSearchEntry* entry)
{
    if (!entry)
        return;
    entry->~RouteSearchEntry();
    Room* room = reinterpret_cast<Room*>(entry);
    room->next = free_;
    free_ = room;
    --live_;
}

RouteEntryPool::Spare RouteEntryPool::HandOver()
{
    Spare spare;
    std::size_t bytes = 0, keep = 0;
    while (keep < chunks_.size() && bytes + ChunkSize(keep) * sizeof(Room) <= SpareBytes)
        bytes += ChunkSize(keep++) * sizeof(Room);
    chunks_.resize(keep);
    spare.chunks_ = std::move(chunks_);
    chunks_.clear();
    inUse_ = 0;
    // These point into chunks now handed on or freed. peak_ stays, so GetPeak still answers
    // afterwards.
    free_ = unused_ = chunkEnd_ = nullptr;
    live_ = 0;
    return spare;
}
