#include "garmintools/router/RouteEntryPool.h"

#include <algorithm>
#include <new>

static_assert(alignof(RouteSearchEntry) <= 64, "an entry fits the alignment of its room");

RouteEntryPool::RouteEntryPool(std::uint64_t limit) : limit_(limit) {}

RouteEntryPool::~RouteEntryPool() = default;

std::uint64_t RouteEntryPool::LimitOf(std::uint64_t budgetBytes)
{
    if (budgetBytes == 0)
        return 0;
    const std::uint64_t limit = budgetBytes / BytesPerEntry;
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
            chunks_.reserve(chunks_.size() + 1);
            chunks_.emplace_back(new Room[nextChunk_]);
            unused_ = chunks_.back().get();
            chunkEnd_ = unused_ + nextChunk_;
            nextChunk_ = std::min(2 * nextChunk_, LargestChunk);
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
