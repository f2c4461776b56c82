#pragma once

#include "garmintools/router/NodHeader.h"
#include "garmintools/router/RouteEndpoint.h"
#include "garmintools/router/RouteEntryPool.h"
#include "garmintools/router/RouteQueueDump.h"

#include "garmin/img/RgnObject.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class GarminSubImage;
class IPathProfile;
class RouteSearchFrame;
struct RouteSearchEntry;

// The road router of a loaded map set: the registry of the tiles with
// routing data, and the road graph as the route search sees it, answered
// from the mapped NOD subfiles of those tiles (no graph is built). The
// route search runs one request at a time: a second request waits for the
// first (and can be cancelled while it waits). Registering tiles and reading
// the graph are not guarded; they belong to the map's loading and to the
// running request.
class GarminRouter {
public:
    // Arcs delivered and considered per node.
    static constexpr std::size_t MaxArcs = 64;

    // How a route request ended.
    enum Status : int {
        Found = 0,      // result holds the route (empty for identical positions)
        OutOfMemory = 1,
        NoRoutingData = 2,
        NoRoute = 3,
        Cancelled = 4,
    };

    GarminRouter();
    ~GarminRouter();
    GarminRouter(const GarminRouter&) = delete;
    GarminRouter& operator=(const GarminRouter&) = delete;

    // Routes from source to destination under the profile: the positions
    // from the snapped source to the snapped destination into result, which
    // the caller passes empty. cancel may be set by another thread at any
    // time.
    int FindRoute(const IPathProfile& profile, const GarminPosition& source, const GarminPosition& destination,
        std::vector<GarminPosition>& result, const std::atomic<bool>* cancel = nullptr);
    // The search's memory: the frame byte budget when set, else half of the
    // available physical memory.
    std::uint64_t GetMemoryBudget() const;
    // A budget text: a number, optionally blanks and a letter; "K" or "k"
    // counts in KiB, "M" in MiB, "G" in GiB, any other letter in bytes.
    // 0 (no budget of its own) without a leading number.
    static std::uint64_t ParseFrameBytes(const std::wstring& text);
    // The byte budget of a search's entries; 0 leaves the default. Like the
    // dump base, it may change while a request runs (from another thread);
    // the next request takes the new value.
    void SetFrameBudget(std::uint64_t bytes) { frameBudget_ = bytes; }
    std::uint64_t GetFrameBudget() const { return frameBudget_; }
    // Where each frame's open list is written; empty for none.
    void SetDumpBase(std::wstring base);
    std::wstring GetDumpBase() const;
    // What writes the frames' open lists (as GPX: WriteQueueDumpAsGpx);
    // without one nothing is written. Set before any request runs.
    void SetQueueDumpWriter(RouteQueueDumpWriter writer) { queueDumpWriter_ = std::move(writer); }
    // The dump of a frame: the base, a point, the frame number with at
    // least two digits and ".gpx".
    static std::wstring FormatDumpPath(const std::wstring& base, std::size_t frame);
    // Called (on the request's thread) with the memory-status text when a
    // request ends for lack of memory outside the search's own bound.
    void SetMemoryNotice(std::function<void(const std::wstring&)> notice) { memoryNotice_ = std::move(notice); }
    // The memory status shown when a request runs out of memory: physical
    // memory from /proc/meminfo and the address-space limit.
    static std::wstring FormatMemoryStatus();
    // Counters of the last request, for diagnosis and tests.
    struct SearchStats {
        std::size_t frames = 0;        // frames created, frame 0 included
        std::size_t compactions = 0;
        std::uint64_t peakEntries = 0; // the most entries alive at once
        std::uint64_t entryLimit = 0;
        std::uint64_t cost = 0;        // of the route found by the search
        double costPerUnit = 1.0;      // what the estimate paid for a unit of distance
    };
    SearchStats GetLastStats() const { return stats_; }
    // The requests waiting for the running one, for diagnosis and tests.
    std::size_t GetWaitingRequests() const { return waiting_; }

    // False when the tile has no NOD subfile or is registered already; a
    // tile whose NOD view cannot be set up is registered holding no node.
    bool AddTile(const GarminSubImage& tile);
    void Clear();
    std::size_t GetTileCount() const { return tiles_.size(); }
    const NodHeader* FindTile(const GarminSubImage& tile) const;

    // The view whose node section holds the node, or null; the five views
    // used last are kept, most recent first.
    const NodHeader* GetNodHeader(NodNode node);
    // Empties the cache of views, as each request does at its start and end.
    void ClearHeaderCache() { cached_ = 0; }
    bool GetNodePosition(NodNode node, double& latitude, double& longitude);
    // The views of the registered tiles other than the excluded one whose
    // bounds hold the position (a tile with west = east = -180 reaches east
    // to 180): the first room are written, all are counted.
    std::size_t FindTilesAt(const GarminSubImage* excluded, double latitude, double longitude, const NodHeader** out,
        std::size_t room) const;
    // The arcs of the same boundary node in the other tiles, at most room;
    // a twin whose arcs do not all fit adds none.
    std::size_t GetBoundaryArcs(NodNode node, NodArc* out, std::size_t room);
    // The arcs leaving a node as the search sees them: for the source node
    // its stubs; for a routing node its own arcs, the destination stubs that
    // start there, then the arcs of its twins in neighbouring tiles and the
    // destination stubs that start at them. Restrictions of the source stubs
    // carry over to the arcs after them. Answers the arcs written, at most
    // room.
    std::size_t GetArcs(NodNode node, NodArc* out, std::size_t room, const RouteEndpoint* source,
        const RouteEndpoint* destination);
    // The cost of turning from the arriving arc a onto b, both of the n arcs
    // of the node: 0, a penalty, or -1 when the turn is forbidden.
    static std::int64_t GetTurnCost(const NodArc& a, const NodArc& b, const NodArc* arcs, std::size_t n,
        const IPathProfile& profile);
    // Whether the node has an arc the profile may use (ending at `to` when
    // `to` is not 0).
    static bool CanLeave(const NodHeader& view, NodNode node, NodNode to, const IPathProfile& profile);

    // Route endpoints. Attaches the position to the nearest road with
    // routing data in the level-0 subdivisions that hold it, finds the
    // routing nodes on both sides along the road and how the profile may
    // leave them; false when no road qualifies or when cancel is set.
    bool SnapToRoad(RouteEndpoint& endpoint, const IPathProfile& profile, double latitude, double longitude,
        bool isSource, const std::atomic<bool>* cancel = nullptr);
    // The routing nodes before (index <= t) and after (index > t) the point
    // at fraction e of segment t, found by walking from the road's first
    // node along the polyline, with their distances along the road.
    static bool FindRoadNodes(RouteEndpoint::NodeLink& back, RouteEndpoint::NodeLink& forward,
        const GarminPosition* polyline, std::size_t count, int t, double e, const NodHeader& view,
        std::uint32_t roadRecord);
    // The stub arcs that join both endpoints to their roads' nodes.
    void BuildStubArcs(RouteEndpoint& source, RouteEndpoint& destination) const;
    // Joins two endpoints on one road without a search: true with the route
    // in result, or true with result empty when both positions lie closer to
    // each other than to their roads; false when a search is needed.
    static bool FindDirectRoute(const RouteEndpoint& source, const RouteEndpoint& destination,
        std::vector<GarminPosition>& result);
    // The first piece of a found route, put in front of result: the snapped
    // source and the road's points up to the node the source stub at the
    // arc index leads to. False when the entry is not the source node.
    bool EmitSourcePiece(NodNode entryNode, std::size_t arcIndex, const RouteEndpoint& source,
        std::vector<GarminPosition>& result);
    // The last piece, appended to result: the entry node's position, the
    // road's points and the snapped destination. False when the arc at the
    // index does not lead to the destination.
    bool EmitDestinationPiece(NodNode entryNode, std::size_t arcIndex, const RouteEndpoint& source,
        const RouteEndpoint& destination, std::vector<GarminPosition>& result);

private:
    struct Request;
    // The open list: a heap of (key, entry), smallest key on top. An entry
    // improved later stays in it under its older, larger key.
    using OpenPair = std::pair<std::uint64_t, RouteSearchEntry*>;
    struct OpenKeyGreater {
        bool operator()(const OpenPair& a, const OpenPair& b) const { return a.first > b.first; }
    };
    // The remaining cost from the node's position to the destination: the
    // straight distance in 4.8 m units times the least cost a unit of road
    // has under the request's profile; the largest value for a node no tile
    // holds.
    std::uint64_t EstimateRest(NodNode node);
    // The least cost per 4.8 m unit the profile pays on any arc the search
    // can meet (the road kinds of the registered tiles, and the stubs), at
    // least 1; 1 when a tile's road kinds cannot all be read.
    double GetLeastCostPerUnit(const IPathProfile& profile);
    RouteSearchEntry* Search(RouteSearchEntry& target);
    RouteSearchEntry* SearchFrame(RouteSearchFrame& frame, RouteSearchEntry& target);
    int BuildPath(RouteSearchEntry& target, std::vector<GarminPosition>& result);
    RouteSearchEntry* EmitChain(const RouteSearchEntry& current, std::vector<GarminPosition>& result);
    bool EmitArcPoints(const RouteSearchEntry& entry, std::vector<GarminPosition>& result);
    bool IsCancelled() const;
    // Queue dumps: the open list as one track per live entry, from the
    // start of the entry's arc to its end (the list is left as it was); a
    // file that cannot be written is passed over.
    void DumpQueue(const std::vector<OpenPair>& open, const RouteEndpoint& source, const RouteEndpoint& destination,
        const std::wstring& path);
    void TraceArc(RouteQueueDump& dump, NodNode start, unsigned arcIndex, const NodArc& arc, std::uint64_t g,
        std::uint64_t f, const RouteEndpoint& source, const RouteEndpoint& destination);
    // "Src" and "Dst" at the asked-for positions, "tile:reference" at the
    // node's position, or the reference alone at (0, 0).
    std::wstring GetNodeName(NodNode node, GarminPosition& position, const RouteEndpoint& source,
        const RouteEndpoint& destination);
    int RunRequest(const IPathProfile& profile, const GarminPosition& source, const GarminPosition& destination,
        std::vector<GarminPosition>& result, const std::atomic<bool>* cancel);

    std::map<const GarminSubImage*, NodHeader> tiles_;
    // The road kinds of all registered tiles (NodHeader::ListRoadKinds),
    // gathered at the first request after a tile was added.
    enum class KindsState { Unknown, Complete, Incomplete };
    std::vector<std::uint16_t> roadKinds_;
    KindsState kindsState_ = KindsState::Unknown;
    static constexpr std::size_t CacheSize = 5;
    std::array<const NodHeader*, CacheSize> cache_{};
    std::size_t cached_ = 0;
    std::vector<NodArc> twins_;  // scratch: a twin's arcs
    std::vector<GarminPosition> points_;  // scratch: a road's points
    std::mutex gateLock_;
    std::condition_variable gateFree_;
    bool busy_ = false; // a request runs
    std::atomic<std::size_t> waiting_{0};  // requests waiting for it (changed under gateLock_)
    std::atomic<std::uint64_t> frameBudget_{0};
    mutable std::mutex dumpBaseLock_;
    std::wstring dumpBase_;
    RouteQueueDumpWriter queueDumpWriter_;
    std::function<void(const std::wstring&)> memoryNotice_;
    Request* request_ = nullptr;  // the running request's state
    // What a finished request leaves to the next one: the entry pool's
    // first chunks and the open list's room, whose pages are mapped.
    RouteEntryPool::Spare spareEntries_;
    std::vector<OpenPair> spareOpen_;
    SearchStats stats_;
};
