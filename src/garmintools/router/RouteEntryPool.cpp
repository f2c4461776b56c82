#include "garmintools/router/RouteEntryPool.h"

#include <new>

RouteEntryPool::RouteEntryPool(std::uint64_t limit) : limit_(limit), pool_(sizeof(RouteSearchEntry), 256, 32768) {}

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
    void* memory = pool_.malloc();
    if (!memory)
        throw std::bad_alloc();
    ++live_;
    if (live_ > peak_)
        peak_ = live_;
    return new (memory) RouteSearchEntry();
}

void RouteEntryPool::Release(RouteSearchEntry* entry)
{
    if (!entry)
        return;
    entry->~RouteSearchEntry();
    pool_.free(entry);
    --live_;
}
