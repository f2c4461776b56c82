#pragma once

#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteSearchEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The entries of one stretch of a route search, one per (node, arc index),
// in an open-addressing hash table (SortedEntries lists them in key order).
// The entries come from the search's pool and go back to it when removed or
// when the frame is destroyed.
class RouteSearchFrame {
public:
    using Key = std::pair<NodNode, std::uint8_t>;

    explicit RouteSearchFrame(RouteEntryPool& pool) : pool_(&pool) {}
    RouteSearchFrame(const RouteSearchFrame&) = delete;
    RouteSearchFrame& operator=(const RouteSearchFrame&) = delete;
    ~RouteSearchFrame() { Clear(); }

    // The slot of the entry under the key, or null. The slot keeps a copy
    // of the entry's cost g, so that a cost that is no better can be turned
    // down without reading the entry; whoever changes the entry's g sets
    // the slot's too.
    struct Slot {
        NodNode node;
        RouteSearchEntry* entry; // null: empty; Removed(): removed
        std::uint64_t g;
        std::uint8_t index;
    };
    Slot* Find(const Key& key)
    {
        if (slots_.empty())
            return nullptr;
        for (std::size_t i = Start(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.entry)
                return nullptr;
            if (s.node == key.first && s.index == key.second && s.entry != Removed())
                return &s;
        }
    }
    // A new entry under a key the frame does not hold; throws std::bad_alloc
    // when the pool refuses.
    RouteSearchEntry* Insert(const Key& key, std::uint64_t g)
    {
        RouteSearchEntry* entry = pool_->Take();
        entry->g = g;
        try {
            Place(key, entry);
        } catch (...) {
            pool_->Release(entry);
            throw;
        }
        return entry;
    }
    // Takes over an entry of another frame under the same key.
    void Adopt(const Key& key, RouteSearchEntry* entry) { Place(key, entry); }
    void Clear()
    {
        for (Slot& s : slots_) {
            if (s.entry && s.entry != Removed())
                pool_->Release(s.entry);
            s.entry = nullptr;
        }
        count_ = used_ = 0;
    }
    // Lets go of every entry without handing it back: for a search whose
    // pool goes away with its frames, which would otherwise read each
    // entry once more.
    void Abandon()
    {
        slots_ = std::vector<Slot>();
        count_ = used_ = 0;
    }
    // Calls f(key, entry) for every entry, in no particular order.
    template <class F> void ForEach(F f) const
    {
        for (const Slot& s : slots_)
            if (s.entry && s.entry != Removed())
                f(Key{s.node, s.index}, s.entry);
    }
    // Removes every entry for which remove(key, entry) is true; the caller
    // disposes of them.
    template <class F> void RemoveIf(F remove)
    {
        for (Slot& s : slots_)
            if (s.entry && s.entry != Removed() && remove(Key{s.node, s.index}, s.entry)) {
                s.entry = Removed();
                --count_;
            }
    }
    // The entries in key order.
    std::vector<std::pair<Key, RouteSearchEntry*>> SortedEntries() const
    {
        std::vector<std::pair<Key, RouteSearchEntry*>> sorted;
        sorted.reserve(count_);
        ForEach([&](const Key& key, RouteSearchEntry* entry) { sorted.emplace_back(key, entry); });
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return sorted;
    }
    RouteEntryPool& Pool() { return *pool_; }
    std::size_t GetCount() const { return count_; }

private:
    static RouteSearchEntry* Removed()
    {
        static RouteSearchEntry removed;
        return &removed;
    }
    // The keys of one node start at consecutive slots: the search asks for
    // all arcs of a node at once, and finds them in one or two cache lines.
    std::size_t Start(const Key& key) const
    {
        const std::uint64_t h = static_cast<std::uint64_t>(key.first) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>((h >> shift_) + key.second) & mask_;
    }
    void Place(const Key& key, RouteSearchEntry* entry)
    {
        // At most three quarters of the slots used, removed ones included.
        if (4 * (used_ + 1) > 3 * slots_.size())
            Rehash(std::max<std::size_t>(64, slots_.size() * (2 * count_ >= slots_.size() ? 2 : 1)));
        std::size_t i = Start(key);
        while (slots_[i].entry)
            i = (i + 1) & mask_;
        slots_[i] = Slot{key.first, entry, entry->g, key.second};
        ++count_;
        ++used_;
    }
    void Rehash(std::size_t size)
    {
        std::vector<Slot> old(size, Slot{0, nullptr, 0, 0});
        old.swap(slots_);
        mask_ = size - 1;
        shift_ = 64;
        for (std::size_t n = size; n > 1; n >>= 1)
            --shift_;
        count_ = used_ = 0;
        for (const Slot& s : old)
            if (s.entry && s.entry != Removed()) {
                std::size_t i = Start(Key{s.node, s.index});
                while (slots_[i].entry)
                    i = (i + 1) & mask_;
                slots_[i] = s;
                ++count_;
                ++used_;
            }
    }

    RouteEntryPool* pool_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::size_t count_ = 0; // entries held
    std::size_t used_ = 0;  // slots not empty: entries and removed ones
};
