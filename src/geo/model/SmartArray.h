#pragma once

#include "geo/model/IndexSet.h"
#include "platform/memory/ReusedBlocks.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// An ordered array of owned element pointers (points, segments, routes, tracks).
//
// The array deletes its elements. An element belongs to exactly one array at a
// time and entries are never null. Indices are 0-based; an insert position that
// is negative or not below the size appends at the end. Operations given an index
// set that names a missing element, or a source that is this array, change nothing
// and report 0.
//
// Copies are deep: copying an array copies its elements with their own copy
// constructors. Assigning an array of the same size assigns element by element,
// so the target's element objects (and every reference to them) stay valid.
template <class T>
class SmartArray {
public:
    using Position = std::ptrdiff_t;
    // The pointer array of a long list is made again whole when the list is
    // copied: its memory is reused rather than faulted in afresh.
    using Items = std::vector<T*, ReusedBlockAllocator<T*>>;
    using const_iterator = typename Items::const_iterator;

    SmartArray() = default;
    SmartArray(const SmartArray& other)
    {
        try {
            AppendCopies(other);
        } catch (...) {
            Free();
            throw;
        }
    }
    SmartArray& operator=(const SmartArray& other)
    {
        if (this == &other)
            return *this;
        if (m_items.size() == other.m_items.size()) {
            for (std::size_t i = 0; i < m_items.size(); ++i)
                *m_items[i] = *other.m_items[i];
        } else {
            DeleteAll();
            AppendCopies(other);
        }
        return *this;
    }
    // Moving hands the element pointers over; the source ends empty.
    SmartArray(SmartArray&& other) noexcept : m_items(std::move(other.m_items)) { other.m_items.clear(); }
    SmartArray& operator=(SmartArray&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_items = std::move(other.m_items);
            other.m_items.clear();
        }
        return *this;
    }
    ~SmartArray() { Free(); }

    std::size_t size() const { return m_items.size(); }
    std::size_t GetCount() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    std::size_t capacity() const { return m_items.capacity(); }
    T* operator[](std::size_t i) const { return m_items[i]; }
    T* front() const { return m_items.front(); }
    T* back() const { return m_items.back(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    void reserve(std::size_t n) { m_items.reserve(n); }
    void shrink_to_fit() { m_items.shrink_to_fit(); }

    // Index of the element, or -1 when this array does not hold it.
    Position IndexOf(const T* element) const
    {
        auto it = std::find(m_items.begin(), m_items.end(), element);
        return it == m_items.end() ? -1 : static_cast<Position>(it - m_items.begin());
    }

    // Deletes every element and releases the storage.
    void Free()
    {
        DeleteElements();
        Items().swap(m_items);
    }

    // Deletes every element and keeps the storage. Returns the former size.
    std::size_t DeleteAll()
    {
        std::size_t n = m_items.size();
        DeleteElements();
        m_items.clear();
        return n;
    }

    // Inserts n element pointers at the position and takes ownership of them.
    // Returns the position used.
    std::size_t InsertAt(T* const* elements, std::size_t n, Position position = -1)
    {
        std::size_t at = Clamp(position);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), elements, elements + n);
        return at;
    }

    // Appends one element pointer and takes ownership of it. Returns its index.
    std::size_t Append(T* element) { return InsertAt(&element, 1, -1); }

    // Appends an element given as an owning pointer. Returns its index.
    std::size_t Append(std::unique_ptr<T> element)
    {
        std::size_t at = m_items.size();
        m_items.push_back(element.get());
        element.release();
        return at;
    }

    // Moves every element of the list into the array at the position, in list
    // order. The list ends empty. Returns the position used.
    template <class List>
    std::size_t InsertFromList(List& list, Position position = -1)
    {
        std::size_t at = Clamp(position);
        std::vector<T*> moved;
        moved.reserve(list.size());
        m_items.reserve(m_items.size() + list.size());
        for (auto& owned : list)
            moved.push_back(owned.get());
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
        for (auto& owned : list)
            owned.release();
        list.clear();
        return at;
    }

    // Inserts copies of the source's elements named by the index set, in
    // ascending index order. Returns the number inserted.
    std::size_t InsertCopies(const SmartArray& source, const IndexSet& indices, Position position = -1)
    {
        if (&source == this || !source.IsValidIndexSet(indices) || indices.empty())
            return 0;
        std::vector<T*> copies;
        copies.reserve(indices.size());
        try {
            for (auto i : indices)
                copies.push_back(new T(*source.m_items[i]));
            std::size_t at = Clamp(position);
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), copies.begin(), copies.end());
        } catch (...) {
            for (T* c : copies)
                delete c;
            throw;
        }
        return copies.size();
    }

    std::size_t InsertCopiesAll(const SmartArray& source, Position position = -1)
    {
        return InsertCopies(source, IndexSet::FromRange(0, source.size()), position);
    }

    // Moves the named element pointers of the source here, in ascending index
    // order, and removes them from the source. Returns the number moved.
    std::size_t MoveFrom(SmartArray& source, const IndexSet& indices, Position position = -1)
    {
        if (&source == this || !source.IsValidIndexSet(indices) || indices.empty())
            return 0;
        std::vector<T*> moved;
        moved.reserve(indices.size());
        for (auto i : indices)
            moved.push_back(source.m_items[i]);
        std::size_t at = Clamp(position);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
        source.RemoveItemsAt(indices);
        return moved.size();
    }

    std::size_t MoveAllFrom(SmartArray& source, Position position = -1)
    {
        return MoveFrom(source, IndexSet::FromRange(0, source.size()), position);
    }

    // Takes the named entries out without deleting the elements (the caller
    // owns them from now on). Returns the number removed.
    std::size_t RemoveItemsAt(const IndexSet& indices)
    {
        if (!IsValidIndexSet(indices))
            return 0;
        return Compact(indices, false);
    }

    // Deletes the named elements and closes the gaps. Returns the number removed.
    std::size_t RemoveIndices(const IndexSet& indices)
    {
        if (!IsValidIndexSet(indices))
            return 0;
        return Compact(indices, true);
    }

    // True when every index names an element (an empty set is valid).
    bool IsValidIndexSet(const IndexSet& indices) const
    {
        return indices.empty() || indices.back() < m_items.size();
    }

    bool Reverse()
    {
        std::reverse(m_items.begin(), m_items.end());
        return true;
    }

    // Grows by appending default elements, or shrinks by deleting the surplus at the end.
    void SetSize(std::size_t n)
    {
        while (m_items.size() > n) {
            delete m_items.back();
            m_items.pop_back();
        }
        m_items.reserve(n);
        while (m_items.size() < n)
            Append(std::make_unique<T>());
    }

private:
    std::size_t Clamp(Position position) const
    {
        if (position < 0 || static_cast<std::size_t>(position) >= m_items.size())
            return m_items.size();
        return static_cast<std::size_t>(position);
    }

    void AppendCopies(const SmartArray& other)
    {
        m_items.reserve(m_items.size() + other.m_items.size());
        for (const T* e : other.m_items)
            Append(std::make_unique<T>(*e));
    }

    void DeleteElements() { Delete(m_items.data(), m_items.size()); }

    // Elements that can delete many at once cheaper than one by one (points) do so.
    static void Delete(T* const* elements, std::size_t n)
    {
        if constexpr (requires { T::DeleteMany(elements, n); }) {
            T::DeleteMany(elements, n);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                delete elements[i];
        }
    }

    std::size_t Compact(const IndexSet& indices, bool deleteRemoved)
    {
        Items kept;
        std::vector<T*> removed;
        kept.reserve(m_items.size() - indices.size());
        if (deleteRemoved)
            removed.reserve(indices.size());
        auto next = indices.begin();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (next != indices.end() && *next == i) {
                if (deleteRemoved)
                    removed.push_back(m_items[i]);
                ++next;
            } else {
                kept.push_back(m_items[i]);
            }
        }
        m_items.swap(kept);
        if (deleteRemoved)
            Delete(removed.data(), removed.size());
        return indices.size();
    }

    Items m_items;
};
