#include "geo/calc/WayThinning.h"

#include "geo/base/Geodesy.h"
#include "geo/model/Waypoint.h"
#include "platform/memory/HugePageAllocator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The kept points as a chain and their significance order. A point's
// position is copied into its node, so that the work after the set-up never
// touches the waypoints; links and places are array indexes of the index
// type (32 bits for any track that fits in memory: a node fills 32 bytes).
//
// The order is a four-way heap, least significant on top, each node knowing
// its place in it. Four children of 16 bytes share one cache line (the array
// is placed so), so a step down costs one line and a 1,000,000-point heap is
// ten levels deep instead of twenty. Removing the top and re-placing its two
// neighbours costs O(log n) and allocates nothing; the node taken each time
// is the same one a fully sorted order would give, since the order is strict
// (significance, then index). Both arrays ask for huge pages once they are
// large, so that their random reads need few address translations.
template <typename Index>
class SignificanceOrder {
public:
    static constexpr Index None = static_cast<Index>(-1);

    explicit SignificanceOrder(std::span<Waypoint* const> points)
        : m_nodes(points.size()), m_storage(points.size() + EntriesPerLine)
    {
        const std::size_t n = points.size();
        for (std::size_t i = 0; i < n; ++i) {
            Node& node = m_nodes[i];
            node.lat = points[i]->lat;
            node.lon = points[i]->lon;
            node.previous = i > 0 ? static_cast<Index>(i - 1) : None;
            node.next = i + 1 < n ? static_cast<Index>(i + 1) : None;
        }
        // The children of place k lie at 4k + 1 .. 4k + 4: with place 1 at
        // the start of a line, every group of four fills one line.
        const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data());
        const std::size_t shift = ((LineBytes - (address + sizeof(Entry)) % LineBytes) % LineBytes) / sizeof(Entry);
        m_heap = m_storage.data() + shift;
        // Only the points between the ends take part: the ends are never
        // removed, not even where the points left between them are all of
        // undefined distance (+infinity too).
        m_ends = n < 2 ? n : 2;
        m_count = n - m_ends;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            m_heap[i - 1] = Entry{Significance(static_cast<Index>(i)), static_cast<Index>(i)};
            m_nodes[i].place = static_cast<Index>(i - 1);
        }
        for (std::size_t i = m_count / Arity + 1; i-- > 0;) {
            if (i < m_count)
                SiftDown(i);
        }
    }

    // The points kept, ends included.
    std::uint64_t Count() const { return m_count + m_ends; }
    double LeastSignificance() const { return m_heap[0].significance; }

    // Unlinks the least significant kept node and re-places its neighbours;
    // answers what it took, to put it back with Restore.
    struct Removed {
        double significance;
        Index index;
    };
    Removed RemoveLast()
    {
        const Entry top = m_heap[0];
        // Ask early for what the neighbours' updates below will read, so that
        // it arrives while the heap is re-sorted.
        const Node& taken = m_nodes[top.index];
        for (const Index neighbour : {taken.previous, taken.next}) {
            if (neighbour == None)
                continue;
            const Node& near = m_nodes[neighbour];
            const Index far = neighbour == taken.previous ? near.previous : near.next;
            if (near.place != None)
                Prefetch(&m_heap[near.place]);
            if (far != None)
                Prefetch(&m_nodes[far]);
        }
        const Entry last = m_heap[--m_count];
        if (m_count > 0) {
            Place(0, last);
            SiftDown(0);
        }
        Node& node = m_nodes[top.index];
        node.place = None;
        if (node.previous != None)
            m_nodes[node.previous].next = node.next;
        if (node.next != None)
            m_nodes[node.next].previous = node.previous;
        for (const Index neighbour : {node.previous, node.next}) {
            if (neighbour != None && m_nodes[neighbour].place != None) {
                const std::size_t place = m_nodes[neighbour].place;
                m_heap[place].significance = Significance(neighbour);
                Replace(place);
            }
        }
        return Removed{top.significance, top.index};
    }

    // Puts the node removed last back between its former neighbours.
    void Restore(const Removed& removed)
    {
        const Node& node = m_nodes[removed.index];
        if (node.previous != None)
            m_nodes[node.previous].next = removed.index;
        if (node.next != None)
            m_nodes[node.next].previous = removed.index;
        const std::size_t place = m_count++;
        Place(place, Entry{removed.significance, removed.index}); // within the room made at the start
        SiftUp(place);
    }

    // The indexes of the kept points in chain order.
    std::vector<std::size_t> Kept() const
    {
        std::vector<std::size_t> kept;
        kept.reserve(Count());
        for (Index i = m_nodes.empty() ? None : 0; i != None; i = m_nodes[i].next)
            kept.push_back(i);
        return kept;
    }

private:
    static constexpr std::size_t Arity = 4;
    static constexpr std::size_t LineBytes = 64;

    struct Node {
        double lat = 0.0;
        double lon = 0.0;
        Index previous = None;
        Index next = None;
        Index place = None; // in the heap; None once removed
    };
    // The key travels with the entry, so that comparing needs no node.
    struct Entry {
        double significance;
        Index index;
    };
    static_assert(sizeof(Entry) == 16 && LineBytes % sizeof(Entry) == 0);
    static constexpr std::size_t EntriesPerLine = LineBytes / sizeof(Entry);

    // The distance of a node from the great circle of its neighbours;
    // +infinity for the end points and where the distance is undefined.
    double Significance(Index i) const
    {
        const Node& node = m_nodes[i];
        if (node.previous == None || node.next == None)
            return Infinity;
        const Node& a = m_nodes[node.previous];
        const Node& b = m_nodes[node.next];
        const double s = CrossTrackAngle(a.lat, a.lon, b.lat, b.lon, node.lat, node.lon);
        return std::isnan(s) ? Infinity : s;
    }

    static void Prefetch(const void* address) { __builtin_prefetch(address); }

    // a lies above b: it is less significant (of equal ones the later).
    static bool Above(const Entry& a, const Entry& b)
    {
        if (a.significance != b.significance)
            return a.significance < b.significance;
        return a.index > b.index;
    }

    void Place(std::size_t i, const Entry& entry)
    {
        m_heap[i] = entry;
        m_nodes[entry.index].place = static_cast<Index>(i);
    }

    void SiftUp(std::size_t i)
    {
        const Entry entry = m_heap[i];
        while (i > 0) {
            const std::size_t parent = (i - 1) / Arity;
            if (!Above(entry, m_heap[parent]))
                break;
            Place(i, m_heap[parent]);
            i = parent;
        }
        Place(i, entry);
    }

    void SiftDown(std::size_t i)
    {
        const Entry entry = m_heap[i];
        const std::size_t n = m_count;
        for (;;) {
            const std::size_t first = Arity * i + 1;
            if (first >= n)
                break;
            std::size_t best = first;
            const std::size_t end = first + Arity < n ? first + Arity : n;
            // The lines of the grandchildren: one of them is read next.
            for (std::size_t child = first; child < end && Arity * child + 1 < n; ++child)
                Prefetch(&m_heap[Arity * child + 1]);
            for (std::size_t child = first + 1; child < end; ++child) {
                if (Above(m_heap[child], m_heap[best]))
                    best = child;
            }
            if (!Above(m_heap[best], entry))
                break;
            Place(i, m_heap[best]);
            i = best;
        }
        Place(i, entry);
    }

    void Replace(std::size_t i)
    {
        if (i > 0 && Above(m_heap[i], m_heap[(i - 1) / Arity]))
            SiftUp(i);
        else
            SiftDown(i);
    }

    std::vector<Node, HugePageAllocator<Node>> m_nodes;
    std::vector<Entry, HugePageAllocator<Entry>> m_storage;
    Entry* m_heap = nullptr; // within m_storage, place 1 at a line start
    std::size_t m_count = 0; // in the heap
    std::size_t m_ends = 0;
};

template <typename Index>
std::vector<std::size_t> ToCount(std::span<Waypoint* const> points, std::uint64_t maxPoints)
{
    SignificanceOrder<Index> order(points);
    while (order.Count() > maxPoints && order.Count() > 2)
        order.RemoveLast();
    return order.Kept();
}

template <typename Index>
std::vector<std::size_t> ToTolerance(std::span<Waypoint* const> points, double tolerance)
{
    SignificanceOrder<Index> order(points);
    const double limit = tolerance / GeoSphereRadius;
    if (order.Count() > 2 && !(order.LeastSignificance() > limit)) {
        for (;;) {
            const auto removed = order.RemoveLast();
            if (order.Count() < 3)
                break;
            if (!(order.LeastSignificance() > limit))
                continue;
            // The run ends on the limit: the last removal is taken back.
            order.Restore(removed);
            break;
        }
    }
    return order.Kept();
}

std::vector<std::size_t> All(std::size_t count)
{
    std::vector<std::size_t> all(count);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

// Node links of 32 bits for any way that fits in memory: a node then fills
// 32 bytes.
bool SmallIndex(std::span<Waypoint* const> points)
{
    return points.size() < std::numeric_limits<std::uint32_t>::max();
}

} // namespace

std::vector<std::size_t> ThinWayToCount(std::span<Waypoint* const> points, std::uint64_t maxPoints)
{
    if (maxPoints < 2 || points.size() <= maxPoints)
        return All(points.size());
    return SmallIndex(points) ? ToCount<std::uint32_t>(points, maxPoints) : ToCount<std::uint64_t>(points, maxPoints);
}

std::vector<std::size_t> ThinWayToTolerance(std::span<Waypoint* const> points, double tolerance)
{
    if (!(tolerance >= 0.0))
        return All(points.size());
    return SmallIndex(points) ? ToTolerance<std::uint32_t>(points, tolerance)
                              : ToTolerance<std::uint64_t>(points, tolerance);
}
