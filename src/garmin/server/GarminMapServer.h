#pragma once

#include "garmin/render/GarminMap.h"
#include "garmin/server/GarminRouteMap.h"
#include "garmin/server/GarminSearchMap.h"
#include "garmintools/router/GarminRouter.h"
#include "garmintools/router/GarminRouterListener.h"
#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/GarminIndexListener.h"
#include "mapview/draw/ProjMapServer.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Shows Garmin maps: a projected map server whose pictures a render thread
// draws. A paint waits until the render's first stage (reading the points
// and placing their labels) is done and then at most until 50 ms after its
// start for the finished picture. An unfinished picture is shown as far as
// it is drawn, with the point labels over it, and reported so that the view
// paints again; the finished picture is then copied from the cache.
//
// Locks: mutex_ guards the job and the flags; blit_ is held by the render
// thread while it draws (it lets go between two objects) and by a paint
// while it copies the unfinished picture. blit_ is always taken before
// mutex_, never the other way round.
//
// The render thread converts positions through a snapshot of the view (its
// own projection object), never through this server, so the user-interface
// thread may move the view while a picture is drawn.
class GarminMapServer : public ProjMapServer {
public:
    static constexpr const wchar_t* TypeId = L"ac810161-df8d-4379-a8e5-542b56a935aa";

    GarminMapServer();
    ~GarminMapServer() override;

    // As the base does; the render thread's snapshot follows the new projection.
    bool SetProjection(const wchar_t* initText, double lonMin, double lonMax, double latMin, double latMax);

    bool OpenMap(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap);
    bool IsMapOpen() const { return map_.IsOpen(); }
    const std::wstring& GetTitle() const { return title_; }

    void SetNoMapText(const std::wstring& text, std::uint32_t colour) { noMapText_ = text, noMapColour_ = colour; }
    bool LoadTypFile(const std::wstring& path);
    bool SetTypFilter(const std::wstring& text);
    bool SetFontScale(double scale);
    void ShowPointLabels(bool on);
    void ShowPolygonLabels(bool on);
    void ShowPolylineLabels(bool on);
    void ShowTypIdInTips(bool on);
    // The subdivision view; an empty text keeps the hot area's tip text.
    void ShowSubdivisions(bool on, const std::wstring& hotAreaText = std::wstring());
    bool GetShowSubdivisions() const { return map_.GetShowSubdivisions(); }

    bool SetLevel(unsigned level);
    unsigned GetLevel() const { return level_; }
    bool SetLevelLock(bool on);
    bool GetLevelLock() const { return levelLock_; }
    bool SetDetail(unsigned detail);
    unsigned GetDetail() const { return detail_; }
    struct LevelStep {
        int threshold;
        unsigned level;
    };
    const std::vector<LevelStep>& GetLevelTable() const { return levels_; }
    // Replaces the table that opening a map builds (for tools and tests).
    void SetLevelTable(std::vector<LevelStep> table)
    {
        levels_ = std::move(table);
        lastProduct_ = 0.0;
    }
    static std::vector<LevelStep> MakeLevelTable(unsigned levelCount);
    // The scale the view shows at its centre, from the distance of two
    // pixels 100 apart.
    double GetEffectiveScale() const;
    // Picks the level for the current scale and detail unless locked.
    void ChooseLevel();

    // Test hooks: a delay per drawn object (milliseconds), the number of
    // render jobs started, and a call when a job's picture is finished.
    void SetObjectDelay(int milliseconds) { objectDelay_.store(milliseconds); }
    int GetJobCount() const;
    // How often the render thread gave back the label layer a render kept
    // (see ThreadMain).
    int GetLabelLayerReleases() const;
    void WaitForLabelLayerReleases(int count);
    void WaitForPicture();
    // When the last render's first stage and its finished picture came,
    // in milliseconds after its paint set the job up; 0 until they came.
    struct RenderTimes {
        double firstStage = 0.0;
        double finished = 0.0;
    };
    RenderTimes GetRenderTimes() const;

    // The information text on the objects under a client point at the
    // current level.
    bool GetItemInfo(const Point& clientPoint, std::wstring& text) const;
    const GarminMap& GetMap() const { return map_; }
    // The search index and the road router of the open maps.
    const GarminIndex& GetIndex() const { return index_; }
    const GarminRouter& GetRouter() const { return router_; }
    // The open maps as the document routes on them (through the router).
    IGarminRouteMap& GetRouteMap() { return routeMap_; }
    // The maps and their index as the search page searches them.
    IGarminSearchMap& GetSearchMap() { return searchMap_; }
    // The router's diagnostics: the byte budget of a search (0: half the
    // available memory) and the base path of its queue dumps (empty: none).
    void SetRoutingDiagnostics(std::uint64_t frameBytes, const std::wstring& dumpBase);

    // IMapServer
    const std::wstring& GetTypeId() const override;
    void Close() override;
    bool GetName(std::wstring& name) const override;
    bool GetInfo(MapInfo& info) const override;
    bool GetToolTip(const Point& clientPoint, std::wstring& text) override;
    bool SetViewState(const MapViewState& state) override;
    bool GetViewState(MapViewState& state) const override;
    void Refresh() override;
    bool Draw(QPainter* painter, bool* incomplete) override;
    // With a map open and no picture asked for yet, the picture of the
    // rectangle's size is made at once (see PrepareCanvas).
    void SetClientRect(const Rect& rect) override;
    // Shows the memory status when a route request runs out of memory; called
    // on the user-interface thread after the request's worker went on.
    void SetMemoryNotice(std::function<void(const std::wstring&)> notice) { memoryNotice_ = std::move(notice); }
    // A road route through the open maps' routing data, searched on a worker
    // while the calling thread waits; the profile must not be null.
    RouteResult Route(const double from[2], const double to[2], IPathProfile* profile,
        RouteContinueCallback callback, void* user) override;

private:
    struct ViewKey {
        Rect client;
        unsigned level = 0;
        double product = 0.0;
        double latitude = 0.0;
        double longitude = 0.0;
        bool operator==(const ViewKey& o) const
        {
            return client.left == o.client.left && client.top == o.client.top && client.right == o.client.right &&
                   client.bottom == o.client.bottom && level == o.level && product == o.product &&
                   latitude == o.latitude && longitude == o.longitude;
        }
    };
    void StartThread();
    void StopThread();
    void AbandonRender();  // waits until no render runs; the job lock is then free for changes
    void ThreadMain();
    bool DrawNoMap(QPainter& painter);
    // Makes the picture of the client rectangle's size when a map is open
    // and no picture was asked for since it opened: the picture a map's first
    // render draws on is made with the map (or the view's size), so that its
    // pages are faulted in before that render rather than by it.
    void PrepareCanvas();

    // Built while the map loads; they outlive the map, which tells them of
    // its closing.
    GarminRouter router_;
    std::function<void(const std::wstring&)> memoryNotice_;
    GarminIndex index_;
    GarminRouterListener routerListener_{router_};
    GarminIndexListener indexListener_{index_};
    GarminMap map_;
    GarminRouteMap routeMap_{map_, router_};
    GarminSearchMap searchMap_{map_, index_};
    std::wstring title_;
    std::wstring initText_;
    double lonMin_ = -180.0, lonMax_ = 180.0, latMin_ = -90.0, latMax_ = 90.0;
    unsigned detail_ = 50;
    unsigned level_ = 15;
    double lastProduct_ = 0.0;
    bool levelLock_ = false;
    std::vector<LevelStep> levels_;
    std::wstring noMapText_;
    std::uint32_t noMapColour_ = 0xFF000000u;

    // Shared with the render thread, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    enum State { Idle, Pending, Running, Stop } state_ = Idle;
    bool abandon_ = false;
    bool redraw_ = false;
    bool hasJob_ = false;
    bool firstStage_ = false;  // the job's point labels are placed
    bool complete_ = false;    // the job's picture is finished
    bool ended_ = false;       // the job's render has ended, finished or not
    ViewKey job_;
    MapViewState jobView_;
    // Shared with the paints that show them: the render thread hands them
    // over once, and a paint keeps them while it draws without a copy.
    std::shared_ptr<const std::vector<MapLabel>> firstLabels_;
    int jobCount_ = 0;
    int labelLayerReleases_ = 0;
    std::chrono::steady_clock::time_point jobStart_;
    RenderTimes times_;
    std::atomic<int> objectDelay_{0};

    // The job's picture: replaced only while no render runs, drawn on by the
    // render thread under blit_.
    std::mutex blit_;
    // Paints waiting for blit_: the render thread gives way to them.
    std::atomic<int> blitWaiting_{0};
    QImage canvas_;
    bool canvasClear_ = false;  // made by PrepareCanvas and not drawn on yet
    std::unique_ptr<ProjMapServer> snapshot_;  // used by the render thread only
};
