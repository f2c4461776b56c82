#pragma once

#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteSearchEntry.h"

#include <cstdint>
#include <map>
#include <utility>

// The entries of one stretch of a route search, one per (node, arc index),
// in key order. The entries come from the search's pool and go back to it
// when removed or when the frame is destroyed.
class RouteSearchFrame {
public:
    using Key = std::pair<NodNode, std::uint8_t>;
    using Map = std::map<Key, RouteSearchEntry*>;

    explicit RouteSearchFrame(RouteEntryPool& pool) : pool_(&pool) {}
    RouteSearchFrame(const RouteSearchFrame&) = delete;
    RouteSearchFrame& operator=(const RouteSearchFrame&) = delete;
    ~RouteSearchFrame() { Clear(); }

    RouteSearchEntry* Find(const Key& key) const
    {
        const auto it = entries_.find(key);
        return it != entries_.end() ? it->second : nullptr;
    }
    // A new entry under the key; throws std::bad_alloc when the pool refuses.
    RouteSearchEntry* Insert(const Key& key)
    {
        RouteSearchEntry* entry = pool_->Take();
        try {
            entries_.emplace(key, entry);
        } catch (...) {
            pool_->Release(entry);
            throw;
        }
        return entry;
    }
    // Takes over an entry of another frame under the same key.
    void Adopt(const Key& key, RouteSearchEntry* entry) { entries_.emplace(key, entry); }
    void Clear()
    {
        for (auto& [key, entry] : entries_)
            pool_->Release(entry);
        entries_.clear();
    }
    Map& Entries() { return entries_; }
    RouteEntryPool& Pool() { return *pool_; }
    std::size_t GetCount() const { return entries_.size(); }

private:
    RouteEntryPool* pool_;
    Map entries_;
};
