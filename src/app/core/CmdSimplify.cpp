#include "app/core/CmdSimplify.h"

#include "app/docapi/DocView.h"
#include "geo/base/Geodesy.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"
#include "platform/core/HugePageAllocator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double SamePointDegrees = 2e-8;

std::uint64_t CountTargetPoints(const MetaItem& target)
{
    switch (target.kind) {
    case MetaItemKind::Route: return target.GetRoute()->GetCount();
    case MetaItemKind::Track: return target.GetTrack()->CountPoints();
    default: return 0;
    }
}

bool IsWay(const MetaItem& target)
{
    return target.kind == MetaItemKind::Route || target.kind == MetaItemKind::Track;
}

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

    explicit SignificanceOrder(const std::vector<Waypoint*>& points)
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

    // The kept points in chain order.
    std::vector<const Waypoint*> Kept(const std::vector<Waypoint*>& points) const
    {
        std::vector<const Waypoint*> kept;
        kept.reserve(m_count);
        for (Index i = m_nodes.empty() ? None : 0; i != None; i = m_nodes[i].next)
            kept.push_back(points[i]);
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

bool SamePosition(const Waypoint& a, const Waypoint& b)
{
    return std::fabs(a.lat - b.lat) < SamePointDegrees && std::fabs(a.lon - b.lon) < SamePointDegrees;
}

} // namespace

// --- CmdThinOut ------------------------------------------------------------------

CmdThinOut::CmdThinOut(const std::wstring& name, IDocView* view, const MetaItem& target)
    : Cmd(name), m_pointCount(CountTargetPoints(target)), m_view(view), m_target(target)
{
    if (IsWay(target))
        m_displaced.CreateEmpty(target);
}

CmdThinOut::~CmdThinOut() = default;

std::vector<Waypoint*> CmdThinOut::TargetPoints() const
{
    std::vector<Waypoint*> points;
    if (const Route* route = m_target.GetRoute()) {
        points.assign(route->begin(), route->end());
    } else if (const Track* track = m_target.GetTrack()) {
        for (const TrkSeg* segment : *track)
            points.insert(points.end(), segment->begin(), segment->end());
    }
    return points;
}

void CmdThinOut::Keep(const std::vector<const Waypoint*>& points)
{
    if (m_target.kind == MetaItemKind::Route) {
        auto route = std::make_unique<Route>();
        for (const Waypoint* p : points)
            route->Append(std::make_unique<Waypoint>(*p));
        m_result.Attach(MetaItem::OfRoute(route.release()));
    } else if (m_target.kind == MetaItemKind::Track) {
        auto track = std::make_unique<Track>();
        auto segment = std::make_unique<TrkSeg>();
        for (const Waypoint* p : points)
            segment->Append(std::make_unique<Waypoint>(*p));
        track->Append(std::move(segment));
        m_result.Attach(MetaItem::OfTrack(track.release()));
    }
}

bool CmdThinOut::Exchange(const MetaItem& out, const MetaItem& in)
{
    CUpdateHint before(m_target, IndexSet::FromRange(0, m_target.GetChildCount()));
    if (m_view != nullptr)
        m_view->UpdateAllViews(HintCode::ChildrenRemoving, &before);
    const bool moved = out.MoveChildren(m_target, IndexSet::FromRange(0, m_target.GetChildCount()), -1);
    if (m_view != nullptr)
        m_view->UpdateAllViews(HintCode::ChildrenRemoved, &before);
    if (!moved)
        return false;
    const std::size_t incoming = in.GetChildCount();
    const bool back = m_target.MoveChildren(in, IndexSet::FromRange(0, incoming), -1);
    if (m_view != nullptr) {
        CUpdateHint inserted(m_target, IndexSet::FromRange(0, m_target.GetChildCount()));
        m_view->UpdateAllViews(HintCode::ChildrenInserted, &inserted);
        m_view->SetModified();
    }
    return back;
}

bool CmdThinOut::Do()
{
    if (GetState() == New) {
        Compute();
        if (m_result.Get().IsNone())
            SetUndoMode(NothingToDo);
    }
    if (GetUndoMode() == NothingToDo) {
        SetState(Done);
        return true;
    }
    const bool ok = Exchange(m_displaced.Get(), m_result.Get());
    SetState(ok ? Done : Failed);
    return ok;
}

bool CmdThinOut::Undo()
{
    if (GetUndoMode() == NothingToDo) {
        SetState(Undone);
        return true;
    }
    const bool ok = Exchange(m_result.Get(), m_displaced.Get());
    SetState(ok ? Undone : Failed);
    return ok;
}

// --- CmdSimplify ---------------------------------------------------------------------

CmdSimplify::CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, double tolerance)
    : CmdThinOut(name, view, target), m_tolerance(tolerance), m_form(1)
{
    if (!(tolerance >= 0.0))
        SetUndoMode(NothingToDo);
}

CmdSimplify::CmdSimplify(const std::wstring& name, IDocView* view, const MetaItem& target, std::uint64_t maxPoints)
    : CmdThinOut(name, view, target), m_maxPoints(maxPoints), m_form(0)
{
    if (m_pointCount < maxPoints || maxPoints < 2)
        SetUndoMode(NothingToDo);
}

CmdSimplify::~CmdSimplify() = default;

void CmdSimplify::Compute()
{
    const std::vector<Waypoint*> points = TargetPoints();
    if (points.size() < std::numeric_limits<std::uint32_t>::max())
        Simplify<std::uint32_t>(points);
    else
        Simplify<std::uint64_t>(points);
}

template <typename Index>
void CmdSimplify::Simplify(const std::vector<Waypoint*>& points)
{
    SignificanceOrder<Index> order(points);
    if (m_form == 0) {
        while (order.Count() > m_maxPoints && order.Count() > 2)
            order.RemoveLast();
    } else {
        const double limit = m_tolerance / GeoSphereRadius;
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
    }
    m_pointCount = order.Count();
    if (order.Count() == points.size())
        return;
    Keep(order.Kept(points));
}

// --- CmdStraighten -----------------------------------------------------------------------

CmdStraighten::CmdStraighten(const std::wstring& name, IDocView* view, const MetaItem& target)
    : CmdThinOut(name, view, target)
{
    if (m_pointCount < 3)
        SetUndoMode(NothingToDo);
}

CmdStraighten::~CmdStraighten() = default;

void CmdStraighten::Compute()
{
    const std::vector<Waypoint*> points = TargetPoints();
    struct Cell {
        const Waypoint* point = nullptr;
        Cell* next = nullptr;
        Cell* previous = nullptr;
    };
    std::vector<Cell> cells(points.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].point = points[i];
        cells[i].previous = i > 0 ? &cells[i - 1] : nullptr;
        cells[i].next = i + 1 < cells.size() ? &cells[i + 1] : nullptr;
    }
    if (cells.empty())
        return;
    bool removed = false;
    // Repeated points.
    for (Cell* cell = &cells[0]; cell->next != nullptr;) {
        Cell* next = cell->next;
        if (SamePosition(*cell->point, *next->point)) {
            cell->next = next->next;
            if (cell->next != nullptr)
                cell->next->previous = cell;
            removed = true;
        } else {
            cell = next;
        }
    }
    // Spikes: A, B, A' with A' exactly on A.
    Cell* b = cells[0].next;
    while (b != nullptr && b->next != nullptr) {
        Cell* c = b->next;
        Cell* a = b->previous;
        if (c->point->lat == a->point->lat && c->point->lon == a->point->lon) {
            a->next = c->next;
            if (a->next != nullptr)
                a->next->previous = a;
            removed = true;
            b = a->previous != nullptr ? a : a->next;
        } else {
            b = c;
        }
    }
    if (!removed)
        return;
    std::vector<const Waypoint*> kept;
    for (const Cell* cell = &cells[0]; cell != nullptr; cell = cell->next)
        kept.push_back(cell->point);
    m_pointCount = kept.size();
    Keep(kept);
}
