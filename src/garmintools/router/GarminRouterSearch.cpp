// The route search of GarminRouter: a best-first search over the arcs of the
// road graph whose entries come from one bounded pool. When a frame runs out
// of entries, the open states that descend from an anchor are carried into a
// new frame, pointing straight at their anchors, and the rest is dropped;
// the path is then rebuilt frame by frame with one sub-search each.
#include "garmintools/router/GarminRouter.h"

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/ImgBytes.h"
#include "garmin/img/NetRoad.h"
#include "garmintools/router/IPathProfile.h"
#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteSearchFrame.h"
#include "geo/base/Geodesy.h"
#include "platform/memory/MemoryInfo.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <functional>
#include <list>
#include <new>
#include <string>
#include <utility>

namespace {

// Tests against Infinite - b before adding, so the sum can't wrap; an infinite estimate keeps the
// result at Infinite.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > RouteSearchEntry::Infinite - b ? RouteSearchEntry::Infinite : a + b;
}

// Leaves sum untouched when it returns false. The inputs are taken by value, so sum may be the
// same variable as one of them, as in SearchFrame.
bool CheckedAdd(std::uint64_t a, std::uint64_t b, std::uint64_t& sum)
{
    if (a > RouteSearchEntry::Infinite - b)
        return false;
    sum = a + b;
    return true;
}

} // namespace

std::wstring GarminRouter::FormatMemoryStatus()
{
    const MemoryInfo memory = MemoryInfo::Read();
    const std::uint64_t total = memory.total;
    const std::uint64_t available = memory.available;
    rlimit limit{};
    // Without an address space limit for the process, the largest pointer value is reported.
    std::uint64_t virtualTotal = UINTPTR_MAX;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        virtualTotal = limit.rlim_cur;
    char text[200];
    std::snprintf(text, sizeof text, "dwTotalPhys:%zu, dwAvailPhys:%zu, dwTotalVirtual:%zu, dwAvailVirtual:%zu",
        static_cast<std::size_t>(total), static_cast<std::size_t>(available), static_cast<std::size_t>(virtualTotal),
        static_cast<std::size_t>(virtualTotal));
    return std::wstring(text, text + std::strlen(text));
}

// Reads a number with an optional unit and spaces around it: "64M" gives 67108864 and " 512 k"
// gives 524288. Text that doesn't start with a digit after the spaces gives 0.
std::uint64_t GarminRouter::ParseFrameBytes(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
        return 0;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i < text.size()) {
        const wchar_t unit = text[i];
        if (unit == L'K' || unit == L'k')
            value <<= 10;
        else if (unit == L'M')
            value <<= 20;
        else if (unit == L'G')
            value <<= 30;
    }
    return value;
}

// The state of the running request.
struct GarminRouter::Request {
    Request(std::uint64_t limit, RouteEntryPool::Spare spare) : pool(limit, std::move(spare)) {}

    // Declared before the frames, which refer to it: members are destroyed in reverse order, so
    // the frames go first.
    RouteEntryPool pool;
    // A list, because Search keeps a reference to the current frame while it appends the next one.
    std::list<RouteSearchFrame> frames;
    // A heap of keys and entries. An entry whose cost improves is pushed again, so older pairs for
    // it can still be in here.
    std::vector<OpenPair> open;
    RouteEndpoint source;
    RouteEndpoint destination;
    // Distances to the snapped destination, once it is known.
    GreatCircleTarget rest{0.0, 0.0};
    // What the estimate pays for a 4.8 m unit of the straight distance.
    double costPerUnit = 1.0;
    const IPathProfile* profile = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    std::wstring dumpBase;
    // Scratch buffer for the start entries and for EmitArcPoints; SearchFrame uses next, so
    // neither overwrites the other's arcs.
    std::vector<NodArc> arcs = std::vector<NodArc>(MaxArcs);
    std::vector<NodArc> next = std::vector<NodArc>(MaxArcs);

    // The key is a copy of f at this moment. Changing f later therefore doesn't disturb the heap
    // order; it just makes this pair outdated.
    void Push(RouteSearchEntry* entry)
    {
        open.emplace_back(entry->f, entry);
        std::push_heap(open.begin(), open.end(), OpenKeyGreater());
    }
    // The open list must not be empty.
    OpenPair Pop()
    {
        std::pop_heap(open.begin(), open.end(), OpenKeyGreater());
        const OpenPair top = open.back();
        open.pop_back();
        return top;
    }
};

GarminRouter::GarminRouter() { points_.reserve(64); }

GarminRouter::~GarminRouter() { Clear(); }

bool GarminRouter::IsCancelled() const { return request_ && request_->cancel && request_->cancel->load(); }

// A budget of 0 means half of the memory available at the time of the call.
std::uint64_t GarminRouter::GetMemoryBudget() const
{
    const std::uint64_t budget = frameBudget_;
    return budget ? budget : MemoryInfo::Read().available / 2;
}

// Locked because the base may be set while a request runs. RunRequest takes its own copy, so a
// change takes effect with the next request.
void GarminRouter::SetDumpBase(std::wstring base)
{
    std::lock_guard<std::mutex> lock(dumpBaseLock_);
    dumpBase_ = std::move(base);
}

std::wstring GarminRouter::GetDumpBase() const
{
    std::lock_guard<std::mutex> lock(dumpBaseLock_);
    return dumpBase_;
}

// The lower part of f: the straight distance to the destination's foot, in 4.8 m units, times the
// least cost of a unit, rounded. 480 m at 1.5 per unit gives 100 * 1.5 = 150. A node without a
// position gets Infinite.
std::uint64_t GarminRouter::EstimateRest(NodNode node)
{
    if (node == DestinationNode)
        return 0;
    const GreatCircleTarget& rest = request_->rest;
    if (node == SourceNode) {
        const GarminPosition& s = request_->source.snapped;
        return static_cast<std::uint64_t>(rest.DistanceFrom(s.lon, s.lat) / 4.8 * request_->costPerUnit + 0.5);
    }
    double lat, lon;
    if (!GetNodePosition(node, lat, lon))
        return RouteSearchEntry::Infinite;
    return static_cast<std::uint64_t>(rest.DistanceFrom(lon, lat) / 4.8 * request_->costPerUnit + 0.5);
}

// Admits one request at a time, runs it and cleans up after it, whichever way it ends. Equal
// positions return Found at once with an empty result.
int GarminRouter::FindRoute(const IPathProfile& profile, const GarminPosition& source,
    const GarminPosition& destination, std::vector<GarminPosition>& result, const std::atomic<bool>* cancel)
{
    if (source.lat == destination.lat && source.lon == destination.lon) {
        result.clear();
        return Found;
    }
    // One request at a time; a waiting request can still be cancelled. (A
    // flag under a plain mutex rather than std::timed_mutex, whose timed
    // lock ThreadSanitizer does not see.)
    {
        std::unique_lock<std::mutex> gate(gateLock_);
        if (busy_) {
            ++waiting_;
            while (busy_) {
                // Returns before Leave exists, so busy_ stays set for the request that owns it.
                if (cancel && cancel->load()) {
                    --waiting_;
                    return Cancelled;
                }
                // Setting the cancel flag doesn't wake this wait, so it is looked at again every
                // 20 ms or so.
                gateFree_.wait_for(gate, std::chrono::milliseconds(20));
            }
            --waiting_;
        }
        busy_ = true;
    }
    // Declared after busy_ is set, so that each way out from here, exceptions included, frees the
    // gate and wakes a waiting request.
    struct Leave {
        GarminRouter& router;
        ~Leave()
        {
            {
                const std::lock_guard<std::mutex> gate(router.gateLock_);
                router.busy_ = false;
            }
            router.gateFree_.notify_one();
        }
    } leave{*this};
    int status;
    bool escaped = false;
    try {
        // SearchFrame catches its own bad_alloc to start a new frame; the ones that arrive here
        // come from other allocations.
        status = RunRequest(profile, source, destination, result, cancel);
    } catch (const std::bad_alloc&) {
        result.clear();
        status = OutOfMemory;
        escaped = true;
    }
    // The pointer is still null if allocating the request itself failed.
    if (request_) {
        // The open list and frames refer to the pool: release them first.
        // The pool returns its memory as a whole.
        stats_.peakEntries = request_->pool.GetPeak();
        request_->open.clear();
        for (RouteSearchFrame& frame : request_->frames)
            frame.Abandon();
        request_->frames.clear();
        // The entries' memory is kept for the next request, which hands it to its pool.
        spareEntries_ = request_->pool.HandOver();
        // Room for a million pairs at most is kept.
        if (request_->open.capacity() <= (std::size_t{1} << 20)) {
            spareOpen_ = std::move(request_->open);
            spareOpen_.clear();
        }
        delete request_;
        request_ = nullptr;
    }
    ClearHeaderCache();
    // Given only for an exception that got this far, not when the search itself reports
    // OutOfMemory. busy_ is still set during the call, so the callback must not start another
    // route on this router.
    if (escaped && memoryNotice_)
        memoryNotice_(FormatMemoryStatus());
    return status;
}

// Snaps both ends, builds the stubs, tries the direct route and then searches the graph. It leaves
// request_ in place on every return, and FindRoute releases it.
int GarminRouter::RunRequest(const IPathProfile& profile, const GarminPosition& source,
    const GarminPosition& destination, std::vector<GarminPosition>& result, const std::atomic<bool>* cancel)
{
    stats_ = SearchStats();
    const std::uint64_t limit = RouteEntryPool::LimitOf(GetMemoryBudget());
    stats_.entryLimit = limit;

    request_ = new Request(limit, std::move(spareEntries_));
    Request& r = *request_;
    r.open = std::move(spareOpen_);
    r.open.clear();
    r.profile = &profile;
    r.cancel = cancel;
    r.dumpBase = GetDumpBase();
    r.frames.emplace_back(r.pool);
    stats_.frames = 1;

    // Cancellation is checked first because a cancelled snap also returns false.
    auto failed = [&] { return IsCancelled() ? Cancelled : (tiles_.empty() ? NoRoutingData : NoRoute); };
    if (!SnapToRoad(r.source, profile, source.lat, source.lon, true, cancel))
        return failed();
    if (!SnapToRoad(r.destination, profile, destination.lat, destination.lon, false, cancel))
        return failed();
    BuildStubArcs(r.source, r.destination);
    // The estimates need the snapped destination and the cost per unit, so both are set before the
    // first entry is priced.
    r.rest = GreatCircleTarget(r.destination.snapped.lon, r.destination.snapped.lat);
    r.costPerUnit = stats_.costPerUnit = GetLeastCostPerUnit(profile);
    result.clear();
    if (FindDirectRoute(r.source, r.destination, result))
        return Found;
    result.clear();
    ClearHeaderCache();

    // Start entries: the source stubs, priced by the profile like every
    // other arc (a stub along a road the profile refuses, which the snapping
    // let the route leave by, costs its length).
    const std::size_t n = GetArcs(SourceNode, r.arcs.data(), MaxArcs, &r.source, &r.destination);
    RouteSearchFrame& first = r.frames.front();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t cost = profile.GetCost(r.arcs[i]);
        const std::uint64_t g = cost < 0 ? r.arcs[i].length : static_cast<std::uint64_t>(cost);
        RouteSearchEntry* entry = first.Insert({SourceNode, static_cast<std::uint8_t>(i)}, g);
        entry->node = SourceNode;
        entry->SetArc(r.arcs[i]);
        // The low bits hold the arc index. Start entries are anchors from the beginning, so each
        // chain of predecessors has a place to end and compaction keeps them.
        entry->flags = static_cast<std::uint32_t>(i) | RouteSearchEntry::Anchor | RouteSearchEntry::Start;
        entry->f = SaturatingAdd(entry->g, EstimateRest(r.arcs[i].to));
        r.Push(entry);
    }

    // Lives on the stack, outside the pool; success is recognised by its address coming back from
    // Search.
    RouteSearchEntry target;
    target.node = DestinationNode;
    RouteSearchEntry* reached = Search(target);
    if (IsCancelled())
        return Cancelled;
    // After a compaction some states are gone, so failing to arrive no longer proves that there is
    // no route.
    if (reached != &target)
        return stats_.compactions > 0 ? OutOfMemory : NoRoute;
    // The target has no cost of its own; its predecessor's g already includes the last arc.
    stats_.cost = target.predecessor->g;
    const int status = BuildPath(target, result);
    if (IsCancelled())
        return Cancelled;
    if (status != Found)
        result.clear();
    return status;
}

// Expands the open list until an arc ending at the target's node is taken from it. An entry stands
// for an arc, not a node, because the cost of a turn depends on the arc the route arrives by.
// Returns the target if reached, null if the entries ran out, and otherwise the last entry taken,
// when the list is empty or the request is cancelled.
RouteSearchEntry* GarminRouter::SearchFrame(RouteSearchFrame& frame, RouteSearchEntry& target)
{
    Request& r = *request_;
    RouteSearchEntry* last = nullptr;
    try {
        while (!r.open.empty() && !IsCancelled()) {
            const auto [key, e] = r.Pop();
            last = e;
            // An outdated pair: the entry was improved and pushed again with a smaller key.
            if (key > e->f)
                continue;
            // The entry holds its arc: every entry is made from the arc list
            // of its node, at an index below its length.
            const NodArc a = e->GetArc();
            // Tested when the entry is taken out rather than when it is made, so a cheaper way
            // still in the list gets its turn first.
            if (a.to == target.node) {
                target.predecessor = e;
                return &target;
            }
            const std::size_t n =
                std::min(GetArcs(a.to, r.next.data(), MaxArcs, &r.source, &r.destination), MaxArcs);
            for (std::size_t j = 0; j < n; ++j) {
                const NodArc& b = r.next[j];
                const std::int64_t c = r.profile->GetCost(b);
                if (c == -1)
                    continue;
                // The turn is priced separately from the arc, and -1 from either one forbids the
                // step.
                const std::int64_t t = GetTurnCost(a, b, r.next.data(), n, *r.profile);
                if (t == -1)
                    continue;
                std::uint64_t g;
                if (!CheckedAdd(e->g, static_cast<std::uint64_t>(t), g) ||
                    !CheckedAdd(g, static_cast<std::uint64_t>(c), g))
                    continue;
                const RouteSearchFrame::Key k{a.to, static_cast<std::uint8_t>(j)};
                RouteSearchFrame::Cell* slot = frame.Find(k);
                // An equal cost doesn't replace the way already known.
                if (slot && !(g < slot->g))
                    continue;
                // The estimate of a node is the same for every arc arriving
                // there: work it out once a frame.
                std::uint64_t& known = frame.EstimateOf(b.to);
                if (known == RouteSearchFrame::NoEstimate)
                    known = EstimateRest(b.to);
                const std::uint64_t h = known;
                RouteSearchEntry* entry;
                if (!slot) {
                    entry = frame.Insert(k, g);
                    entry->node = a.to;
                    entry->SetArc(b);
                    entry->flags = static_cast<std::uint32_t>(j) |
                        (b.to == DestinationNode ? RouteSearchEntry::ToDestination : 0u);
                } else {
                    // The cell holds g as well as the entry, and both must change together. The
                    // anchor mark goes because the new predecessor belongs to this search, while
                    // BuildPath takes an anchor's predecessor to be in an earlier frame.
                    entry = slot->entry;
                    slot->g = g;
                    entry->g = g;
                    entry->flags &= ~RouteSearchEntry::Anchor;
                }
                entry->predecessor = e;
                // f never falls along a path: with e->f at 120 and g + h at 115 the new entry gets
                // 120.
                entry->f = std::max(SaturatingAdd(g, h), e->f);
                r.Push(entry);
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return last;
}

// Runs one frame after another until the target is reached, the open list is exhausted or nothing
// can be carried over. A non-null result isn't success by itself; the caller has to compare it
// with the target.
RouteSearchEntry* GarminRouter::Search(RouteSearchEntry& target)
{
    Request& r = *request_;
    for (std::size_t k = 0; !IsCancelled(); ++k) {
        if (!r.dumpBase.empty())
            DumpQueue(r.open, r.source, r.destination, FormatDumpPath(r.dumpBase, k));
        RouteSearchFrame& current = r.frames.back();
        RouteSearchEntry* found = SearchFrame(current, target);
        if (found || IsCancelled())
            return found;

        // The frame ran out of entries: carry the best open states that
        // descend from an anchor into a new frame.
        const std::size_t half = current.GetCount() / 2;
        std::size_t retained = 0;
        std::uint64_t lo = RouteSearchEntry::Infinite, hi = 0;
        while (!r.open.empty()) {
            const auto [key, e] = r.Pop();
            // Skips outdated pairs, anchors and entries already decided on in this pass.
            if (key != e->f || e->Has(RouteSearchEntry::Anchor | RouteSearchEntry::Retained | RouteSearchEntry::Dropped))
                continue;
            RouteSearchEntry* anchor = nullptr;
            // Follows the chain back to its anchor, marking the entries between as dropped. A
            // retained entry on the way ends the walk without an anchor, so e is dropped too: the
            // search can reach it again from the retained one.
            for (RouteSearchEntry* p = e->predecessor; p; p = p->predecessor) {
                if (p->Has(RouteSearchEntry::Anchor)) {
                    anchor = p;
                    break;
                }
                if (p->IsRetained())
                    break;
                p->flags = (p->flags | RouteSearchEntry::Dropped) & ~RouteSearchEntry::Retained;
            }
            if (!anchor) {
                e->flags = (e->flags | RouteSearchEntry::Dropped) & ~RouteSearchEntry::Retained;
                continue;
            }
            // The entry that brings the count to half is no longer kept: with 10 entries in the
            // frame, at most 4 are retained.
            if (++retained == half)
                break;
            e->flags = (e->flags | RouteSearchEntry::Retained) & ~RouteSearchEntry::Dropped;
            // Skipping the entries between lets them be released; BuildPath searches for this gap
            // again.
            e->predecessor = anchor;
            const std::uint64_t d = e->f - e->g;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        r.open.clear();
        // The mean of the smallest and largest estimate without overflow: 7 and 9 give 1 + 3 + 4 =
        // 8.
        const std::uint64_t mid = (lo & hi & 1) + lo / 2 + hi / 2;

        RouteSearchFrame& fresh = r.frames.emplace_back(r.pool);
        // Anchors stay in the old frame for BuildPath. Retained entries with an estimate up to the
        // mean move to the new frame as its anchors, and the others go back to the pool, which
        // makes room to continue.
        current.RemoveIf([&](const RouteSearchFrame::Key& key, RouteSearchEntry* e) {
            if (e->Has(RouteSearchEntry::Anchor))
                return false;
            if (e->IsRetained() && e->f - e->g <= mid) {
                e->flags = (e->flags & ~(RouteSearchEntry::Retained | RouteSearchEntry::Dropped)) |
                    RouteSearchEntry::Anchor;
                fresh.Adopt(key, e);
            } else {
                r.pool.Release(e);
            }
            return true;
        });
        // The old anchors are unmarked, those a carried entry points at are marked again below,
        // and the last pass releases the rest.
        current.ForEach([](const RouteSearchFrame::Key&, RouteSearchEntry* e) { e->flags &= ~RouteSearchEntry::Anchor; });
        // In key order: the order of equal keys in the open list follows it.
        for (auto& [key, e] : fresh.SortedEntries()) {
            if (e->predecessor)
                e->predecessor->flags |= RouteSearchEntry::Anchor;
            r.Push(e);
        }
        current.RemoveIf([&](const RouteSearchFrame::Key&, RouteSearchEntry* e) {
            if (e->Has(RouteSearchEntry::Anchor))
                return false;
            r.pool.Release(e);
            return true;
        });
        ++stats_.compactions;
        // Nothing was carried over, so a further frame would have nothing to expand.
        if (r.open.empty()) {
            r.frames.pop_back();
            return nullptr;
        }
        ++stats_.frames;
    }
    return nullptr;
}

// Rebuilds the route from the end. The chain from the target leads to an anchor; the arcs between
// it and its predecessor were dropped, so a search from that predecessor to the anchor's node
// restores them. This repeats, one frame earlier each time, until a start entry is reached.
int GarminRouter::BuildPath(RouteSearchEntry& target, std::vector<GarminPosition>& result)
{
    Request& r = *request_;
    if (!target.predecessor || IsCancelled())
        return NoRoute;
    RouteSearchEntry current = target;
    RouteSearchFrame scratch(r.pool);
    for (;;) {
        const RouteSearchEntry* a = EmitChain(current, result);
        if (!a)
            return NoRoute;
        if (a->node == SourceNode)
            return Found;
        // Copied because removing the frame below releases the original; the copy then serves as
        // the target of the next search.
        current = *a;
        RouteSearchEntry* p = current.predecessor;
        if (!p)
            return NoRoute;
        // The frame that held a goes; its predecessor lives in an earlier one.
        r.frames.pop_back();
        if (r.frames.empty())
            return NoRoute;
        // Pairs left from the last search point at entries that are about to go or already gone.
        r.open.clear();
        scratch.Clear();
        r.Push(p);
        current.predecessor = nullptr;
        RouteSearchEntry* found = SearchFrame(scratch, current);
        if (IsCancelled())
            return NoRoute;
        // Null means the entries ran out here as well; unlike Search, this step doesn't start
        // another frame.
        if (!found)
            return OutOfMemory;
        if (found != &current)
            return NoRoute;
    }
}

// Walks the predecessors from the last arc to the nearest anchor, putting each arc's points in
// front of result. Returns that anchor, or null if the chain ends without one.
RouteSearchEntry* GarminRouter::EmitChain(const RouteSearchEntry& current, std::vector<GarminPosition>& result)
{
    Request& r = *request_;
    for (RouteSearchEntry* e = current.predecessor; e; e = e->predecessor) {
        if (e->Has(RouteSearchEntry::Start)) {
            EmitSourcePiece(e->node, e->GetArcIndex(), r.source, result);
        } else if (e->Has(RouteSearchEntry::ToDestination)) {
            EmitDestinationPiece(e->node, e->GetArcIndex(), r.source, r.destination, result);
        } else if (!EmitArcPoints(*e, result)) {
            // Without the road's shape the start node alone is added, which draws the arc as a
            // straight line.
            double lat, lon;
            if (GetNodePosition(e->node, lat, lon))
                result.insert(result.begin(), GarminPosition{lat, lon});
        }
        // Checked after the points are added, so the anchor's own arc is part of the route and
        // isn't emitted again in the next round.
        if (e->Has(RouteSearchEntry::Anchor))
            return e;
    }
    return nullptr;
}

// Adds the shape of a real road arc, cut from the road's polyline between the arc's two nodes.
// Returns false with result unchanged if the road or one of the nodes can't be found.
bool GarminRouter::EmitArcPoints(const RouteSearchEntry& entry, std::vector<GarminPosition>& result)
{
    Request& r = *request_;
    if (entry.node == SourceNode || entry.node == DestinationNode ||
        entry.Has(RouteSearchEntry::Start | RouteSearchEntry::ToDestination) || !GetNodHeader(entry.node))
        return false;
    std::vector<NodArc>& arcs = r.arcs;
    const std::size_t count = GetArcs(entry.node, arcs.data(), MaxArcs, &r.source, &r.destination);
    if (entry.GetArcIndex() >= count)
        return false;
    const NodArc arc = arcs[entry.GetArcIndex()];
    // A twin's arc belongs to the tile of the node it starts from.
    const NodHeader* view = GetNodHeader(arc.from);
    const GarminSubImage* tile = view ? view->GetTile() : nullptr;
    if (!tile || !tile->GetNet() || !tile->GetTre() || arc.road == NodArc::NoRoad)
        return false;
    const NetRoadArea& net = tile->GetNetRoadArea();
    std::uint64_t pos = 0;
    // The low 22 bits of the road word locate the record, and at least 3 bytes must remain there
    // before it is parsed.
    if (!ShiftedPosition(net.roads.begin, net.roads.end, arc.road & 0x3FFFFF, net.shift, pos) ||
        net.roads.end - pos < 3)
        return false;
    NetRoad road;
    if (!road.Parse(*tile, tile->GetNet()->data + pos))
        return false;
    points_.clear();
    road.GetPolylines(points_, 0);
    double fromLat, fromLon, toLat, toLon;
    if (!view->GetNodePosition(arc.from, fromLat, fromLon) || !GetNodePosition(arc.to, toLat, toLon))
        return false;
    std::ptrdiff_t i = -1, j = -1;
    // A point taken for the start isn't also used for the end, so on a closed road the two can be
    // different points at the same position.
    for (std::size_t k = 0; k < points_.size() && (i < 0 || j < 0); ++k) {
        const GarminPosition& p = points_[k];
        if (i < 0 && p.lat == fromLat && p.lon == fromLon)
            i = static_cast<std::ptrdiff_t>(k);
        else if (j < 0 && p.lat == toLat && p.lon == toLon)
            j = static_cast<std::ptrdiff_t>(k);
    }
    if (i < 0 || j < 0)
        return false;
    // Arcs may run against the order of the polyline. The end point is left out because the next
    // piece begins with it: i = 7 and j = 4 give 7, 6, 5.
    const std::ptrdiff_t s = j > i ? 1 : -1;
    std::vector<GarminPosition> piece;
    for (std::ptrdiff_t k = i; k != j; k += s)
        piece.push_back(points_[static_cast<std::size_t>(k)]);
    result.insert(result.begin(), piece.begin(), piece.end());
    return true;
}
