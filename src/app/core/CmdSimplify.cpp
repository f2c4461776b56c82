#include "app/core/CmdSimplify.h"

#include "app/docapi/DocView.h"
#include "geo/base/Geodesy.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Waypoint.h"

#include <cmath>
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

constexpr std::uint64_t NotInOrder = ~std::uint64_t{0};

// One point in the chain of points still kept.
struct Node {
    std::uint64_t index = 0;
    std::uint64_t rank = NotInOrder; // place in the significance heap
    double significance = Infinity;
    const Waypoint* point = nullptr;
    Node* next = nullptr;
    Node* previous = nullptr;
};

void ComputeSignificance(Node& node)
{
    if (node.previous == nullptr || node.next == nullptr) {
        node.significance = Infinity;
        return;
    }
    const Waypoint& a = *node.previous->point;
    const Waypoint& b = *node.next->point;
    const double s = CrossTrackAngle(a.lat, a.lon, b.lat, b.lon, node.point->lat, node.point->lon);
    // An undefined distance keeps the point.
    node.significance = std::isnan(s) ? Infinity : s;
}

// The kept nodes, least significant on top: a binary heap over the
// significance order, each node knowing its place (rank). Removing the top
// and re-placing its two neighbours costs O(log n) and allocates nothing;
// the node taken each time is the same one a fully sorted order would give,
// since the order is strict (significance, then index).
class SignificanceOrder {
public:
    explicit SignificanceOrder(std::vector<Node>& nodes)
    {
        // Only the points between the ends take part: the ends are never
        // removed, not even where the points left between them are all of
        // undefined distance (+infinity too).
        m_ends = nodes.size() < 2 ? nodes.size() : 2;
        m_heap.reserve(nodes.size());
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
            m_heap.push_back(Entry{nodes[i].significance, nodes[i].index, &nodes[i]});
        for (std::size_t i = 0; i < m_heap.size(); ++i)
            m_heap[i].node->rank = i;
        for (std::size_t i = m_heap.size() / 2; i-- > 0;)
            SiftDown(i);
    }

    // The points kept, ends included.
    std::uint64_t Count() const { return m_heap.size() + m_ends; }
    const Node& LastKept() const { return *m_heap.front().node; }

    // Unlinks the least significant kept node and re-places its neighbours.
    Node* RemoveLast()
    {
        Node* node = m_heap.front().node;
        Take(0);
        Node* previous = node->previous;
        Node* next = node->next;
        if (previous != nullptr)
            previous->next = next;
        if (next != nullptr)
            next->previous = previous;
        for (Node* neighbour : {previous, next}) {
            if (neighbour != nullptr && neighbour->rank != NotInOrder) {
                ComputeSignificance(*neighbour);
                m_heap[neighbour->rank].significance = neighbour->significance;
                Replace(neighbour->rank);
            }
        }
        return node;
    }

    // Puts the node removed last back between its former neighbours.
    void Restore(Node* node)
    {
        if (node->previous != nullptr)
            node->previous->next = node;
        if (node->next != nullptr)
            node->next->previous = node;
        node->rank = m_heap.size();
        m_heap.push_back(Entry{node->significance, node->index, node}); // within the reserved room
        SiftUp(node->rank);
    }

private:
    // The key travels with the entry, so that comparing needs no node.
    struct Entry {
        double significance;
        std::uint64_t index;
        Node* node;
    };

    // a lies on top of b: it is less significant (of equal ones the later).
    static bool Above(const Entry& a, const Entry& b)
    {
        if (a.significance != b.significance)
            return a.significance < b.significance;
        return a.index > b.index;
    }

    void Place(std::size_t i, const Entry& entry)
    {
        m_heap[i] = entry;
        entry.node->rank = i;
    }

    void SiftUp(std::size_t i)
    {
        const Entry entry = m_heap[i];
        while (i > 0) {
            const std::size_t parent = (i - 1) / 2;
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
        const std::size_t n = m_heap.size();
        for (;;) {
            std::size_t child = 2 * i + 1;
            if (child >= n)
                break;
            if (child + 1 < n && Above(m_heap[child + 1], m_heap[child]))
                ++child;
            if (!Above(m_heap[child], entry))
                break;
            Place(i, m_heap[child]);
            i = child;
        }
        Place(i, entry);
    }

    void Replace(std::size_t i)
    {
        if (i > 0 && Above(m_heap[i], m_heap[(i - 1) / 2]))
            SiftUp(i);
        else
            SiftDown(i);
    }

    void Take(std::size_t i)
    {
        const Entry last = m_heap.back();
        m_heap.pop_back();
        if (i < m_heap.size()) {
            Place(i, last);
            Replace(i);
        }
    }

    std::vector<Entry> m_heap;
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
    std::vector<Node> nodes(points.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].index = i;
        nodes[i].point = points[i];
        nodes[i].previous = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
    }
    for (Node& node : nodes)
        ComputeSignificance(node);
    SignificanceOrder order(nodes);
    if (m_form == 0) {
        while (order.Count() > m_maxPoints && order.Count() > 2)
            order.RemoveLast();
    } else {
        const double limit = m_tolerance / GeoSphereRadius;
        if (order.Count() > 2 && !(order.LastKept().significance > limit)) {
            for (;;) {
                Node* removed = order.RemoveLast();
                if (order.Count() < 3)
                    break;
                if (!(order.LastKept().significance > limit))
                    continue;
                // The run ends on the limit: the last removal is taken back.
                order.Restore(removed);
                break;
            }
        }
    }
    m_pointCount = order.Count();
    if (order.Count() == nodes.size())
        return;
    std::vector<const Waypoint*> kept;
    kept.reserve(order.Count());
    for (const Node* node = nodes.empty() ? nullptr : &nodes[0]; node != nullptr; node = node->next)
        kept.push_back(node->point);
    Keep(kept);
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
