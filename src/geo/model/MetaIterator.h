#pragma once

#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"

#include <cstddef>
#include <vector>

// One walk over points below project elements, depth first in the order the
// project shows them. A walk never changes the project; it is valid only while
// the elements it walks are not inserted, removed or deleted.
//
// Usage: construct (or start) the iterator, then loop while Next() is true and
// read the getters after each call.
class IMetaIterator {
public:
    virtual ~IMetaIterator() = default;

    // Advances to the next point; false when the walk is over (the getters then
    // still describe the last point returned).
    virtual bool Next() = 0;
    // The list, route or segment that holds the current point, or an empty reference.
    virtual const MetaItem& GetContainer() const = 0;
    // The current point; an empty reference before the first Next().
    virtual const MetaItem& GetItem() const = 0;
    // 0-based number of the current point in the whole walk.
    virtual std::size_t GetIndex() const = 0;
    // 0-based number of the current point within its route or track (over all segments).
    virtual std::size_t GetIndexInWay() const = 0;
    // 0-based number of the current point within its top-level list.
    virtual std::size_t GetIndexInList() const = 0;
    // The current point is the last one its container yields.
    virtual bool IsLastInContainer() const = 0;
    // The current point; null before the first Next().
    virtual Waypoint* GetWaypoint() const = 0;
};

// Walks every point below one element: a project (waypoints, then the points of
// each route, then the points of each track segment by segment), a list, a
// route, a track, a segment or a single point.
class MetaItemIterator : public IMetaIterator {
public:
    explicit MetaItemIterator(const MetaItem& root);
    ~MetaItemIterator() override = default;

    // Restarts the walk at a new root.
    void Start(const MetaItem& root);

    // The step from one point of a list to the next is made here; the
    // rest of the walk (entering and leaving lists, ways and segments) in
    // NextContainer.
    bool Next() override
    {
        if (!m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.points != nullptr && top.next < top.count && top.next < top.points->size()) {
                const std::size_t ahead = top.next + PointPrefetchAhead;
                if (ahead < top.count && ahead < top.points->size())
                    __builtin_prefetch((*top.points)[ahead]);
                m_current.SetPoint((*top.points)[top.next]);
                Step();
                return true;
            }
        }
        return NextContainer();
    }
    const MetaItem& GetContainer() const override;
    const MetaItem& GetItem() const override { return m_current; }
    std::size_t GetIndex() const override { return CounterIndex(m_count); }
    std::size_t GetIndexInWay() const override { return CounterIndex(m_countInWay); }
    std::size_t GetIndexInList() const override { return CounterIndex(m_countInList); }
    bool IsLastInContainer() const override;
    Waypoint* GetWaypoint() const override { return m_current.GetPoint(); }

private:
    struct Frame {
        MetaItem item;
        std::size_t next = 0;
        std::size_t count = 0;
        const Wpts* points = nullptr; // the list of a waypoint list, route or segment
    };

    static std::size_t CounterIndex(std::size_t counter) { return counter == 0 ? 0 : counter - 1; }
    static Frame MakeFrame(const MetaItem& item, std::size_t count) { return {item, 0, count, item.GetPoints()}; }
    bool NextContainer();
    // Counts the point just made current.
    void Step()
    {
        ++m_count;
        ++m_countInWay;
        ++m_countInList;
        ++m_stack.back().next;
    }

    std::vector<Frame> m_stack;
    MetaItem m_root;
    MetaItem m_current;
    std::size_t m_count = 0;
    std::size_t m_countInWay = 0;
    std::size_t m_countInList = 0;
};

// Walks the points chosen by a selection: for every entry (in list order) the
// selected children of its element, and all points below each selected route,
// track or segment. Entries of the project, of single points and of
// MetaItemKind::None are passed over. Indices that name no child are ignored.
class MetaItemSetIterator : public IMetaIterator {
public:
    explicit MetaItemSetIterator(const ItemPointSelections& selections);
    ~MetaItemSetIterator() override = default;

    bool Next() override;
    const MetaItem& GetContainer() const override;
    const MetaItem& GetItem() const override { return m_current; }
    std::size_t GetIndex() const override { return m_count == 0 ? 0 : m_count - 1; }
    std::size_t GetIndexInWay() const override { return 0; }
    std::size_t GetIndexInList() const override { return 0; }
    bool IsLastInContainer() const override;
    Waypoint* GetWaypoint() const override { return m_current.GetPoint(); }

    // Runs over the indices of a set in ascending order, or over 0 .. n-1.
    class IndexCursor {
    public:
        // The indices of the set that are below limit.
        static IndexCursor OverSet(const IndexSet& indices, std::size_t limit);
        static IndexCursor OverRange(std::size_t n);

        bool HasMore() const;
        std::size_t Current() const;
        void Advance();

    private:
        bool m_ranged = false;
        std::vector<std::size_t> m_indices; // set mode
        std::size_t m_pos = 0;              // set mode: position in m_indices; range mode: the index
        std::size_t m_end = 0;              // range mode
    };

private:
    struct Frame {
        MetaItem item;
        IndexCursor cursor;
    };

    std::vector<Frame> m_stack;
    MetaItem m_current;
    std::size_t m_count = 0;
};

// False as soon as a point below the item has no elevation; true otherwise,
// also when there are no points.
bool HasElevationEverywhere(const MetaItem& item);

// False as soon as a point below the item has no time; true otherwise.
bool HasTimeEverywhere(const MetaItem& item);
