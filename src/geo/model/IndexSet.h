#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>

// An ordered set of distinct 0-based child indices, iterated in ascending order.
// Names the selected or affected children of a project element.
class IndexSet {
public:
    using Index = std::uint64_t;
    using const_iterator = std::set<Index>::const_iterator;

    IndexSet() = default;
    IndexSet(std::initializer_list<Index> indices) : m_set(indices) {}

    // first .. last-1; empty when first is not below last.
    static IndexSet FromRange(Index first, Index last)
    {
        IndexSet s;
        s.InsertRange(first, last);
        return s;
    }
    static IndexSet FromIndex(Index i) { return IndexSet{i}; }

    void InsertRange(Index first, Index last)
    {
        for (Index i = first; i < last; ++i)
            m_set.insert(m_set.end(), i);
    }

    bool insert(Index i) { return m_set.insert(i).second; }
    bool erase(Index i) { return m_set.erase(i) != 0; }
    bool contains(Index i) const { return m_set.count(i) != 0; }
    void clear() { m_set.clear(); }
    std::size_t size() const { return m_set.size(); }
    bool empty() const { return m_set.empty(); }
    const_iterator begin() const { return m_set.begin(); }
    const_iterator end() const { return m_set.end(); }
    // The largest index; only for a set that is not empty.
    Index back() const { return *m_set.rbegin(); }

    friend bool operator==(const IndexSet&, const IndexSet&) = default;

private:
    std::set<Index> m_set;
};
