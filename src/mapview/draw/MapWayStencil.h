#pragma once

#include "geo/base/ThreadHandle.h"
#include "mapview/core/MapStencil.h"
#include "mapview/draw/NoRoadRouteNote.h"
#include "garmintools/router/RouteOffer.h"
#include "platform/core/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IDocCtrl;
class IMapServer;
class QPainter;

// The engine the route and track stencils share: the positions clicked so
// far, a rubber line to the cursor, the drawn length, and routed legs. While
// Ctrl is held (without Shift) and a routing profile is set, the leg from the
// last position to the cursor is computed by a worker thread through
// IMapServer::Route; a click then takes the routed leg instead of the
// straight line.
//
// Leg states: 0 idle (not drawing), 1 drawing, 2 routing (the worker runs),
// 3 routed (a computed leg is pending), 4 failed (the worker ended with a
// status not yet reported).
//
// A leg that found no road route stays a straight line, as without Ctrl; the
// status text says so (NoRoadRouteNote) until a leg is routed again, Ctrl is
// let go or the drawing starts anew, so that a click that takes the straight
// piece is not mistaken for a routed one.
//
// The lock guards the leg state, the pending leg, the routed-leg length and
// the cursor position against the worker; the worker is stopped by a cancel
// flag and waited for before anything it reads changes.
class CMapWayStencil : public CMapStencil {
public:
    enum LegState { LegIdle = 0, LegDrawing = 1, LegRouting = 2, LegRouted = 3, LegFailed = 4 };

    // A position: longitude, latitude in degrees.
    struct Position {
        double longitude = 0.0;
        double latitude = 0.0;
        friend bool operator==(const Position&, const Position&) = default;
    };

    // The text of a failed leg: 304 for status 0, 305 for status 1.
    static constexpr const wchar_t* NoRoutingText =
        L"Routing failed.\nYour current map doesn't contain routing information.";
    static constexpr const wchar_t* NoMemoryText =
        L"Routing failed.\nThere is not enough memory available to calculate the path. To solve the problem "
        L"please use a smaller map or reduce the routing distance.";

    // What the status text adds while the leg to the cursor, or the piece the
    // last click took, has no road route and is straight.
    static constexpr const wchar_t* NoRoadRouteText = NoRoadRouteNote::Text;

    CMapWayStencil(IDocCtrl* document, int cursor, int commandId);
    ~CMapWayStencil() override;
    CMapWayStencil(const CMapWayStencil&) = delete;
    CMapWayStencil& operator=(const CMapWayStencil&) = delete;

    void SetRoutingContext(std::unique_ptr<IPathProfile> profile, int routedCursor, int busyCursor) override;
    bool DrawOverlay(QPainter* overlay, IMapServer* server, bool* incomplete) override;
    bool Draw(QPainter* painter, IMapServer* server, bool* incomplete) override;
    // The line from the last position (through a routed leg) to the cursor.
    bool GetLivePath(IMapServer* server, std::vector<Point>* pixels, int* margin) const override;
    bool IsIdle() const override { return !m_drawing; }
    bool Begin(IMapServer* server, const Point& point) override;
    bool OnButtonUp(IMapServer* server, const Point& point) override;
    bool CanFinish() const override { return m_drawing && m_positions.size() >= 2; }
    bool RemoveLastPoint() override;
    void OnMouseMove(IMapServer* server, const Point& point) override;
    void Stop() override;
    bool GetStatusText(std::wstring* text) const override;
    void SetStatusNotifier(std::function<void()> notifier) override { m_notifyStatus = std::move(notifier); }
    int GetCursor() const override;
    int GetCommandId() const override { return m_commandId; }

    // --- What tests and the view read ----------------------------------------------
    int GetLegState() const;
    const std::vector<Position>& GetPositions() const { return m_positions; }
    double GetDrawnLength() const { return m_drawnLength; }
    bool IsDrawing() const { return m_drawing; }
    // Waits for a running leg worker to end (without cancelling it).
    void WaitForWorker();

    // Where Ctrl and Shift are read; default: the keyboard's state now.
    using ModifierSource = std::function<void(bool* ctrl, bool* shift)>;
    void SetModifierSource(ModifierSource source) { m_modifiers = std::move(source); }
    // Shows a failure message; default: a warning box of the application.
    using FailureReporter = std::function<void(const std::wstring& text)>;
    void SetFailureReporter(FailureReporter reporter) { m_reportFailure = std::move(reporter); }

protected:
    // The way through the points, in the stencil's pen; the concrete class
    // knows the line.
    virtual bool DrawPolyline(QPainter* painter, IMapServer* server, const Point* points, std::size_t count) = 0;
    virtual bool DrawPointMarker(QPainter* painter, const Point& point) = 0;
    // The length the drawn way continues (of an object being extended).
    virtual double GetStartLength() const { return 0.0; }

    // Draws the points as polylines broken at every NoPixel; a run of fewer
    // than two points draws nothing. Under a clip only the segments near it
    // are drawn (what lies inside is the same).
    static void DrawPixelRuns(QPainter* painter, const Point* points, std::size_t count);
    bool DrawLegs(QPainter* painter, IMapServer* server);
    bool DrawPointMarkers(QPainter* painter, IMapServer* server);
    bool UpdateLength();
    void DropPendingLeg();
    bool IsAppendKey() const;
    void StartLegWorker(IMapServer* server);
    void StopLegWorker();
    void CollectLegResult() const;
    void UpdateStateCursor() const;
    int DistanceMethod() const;
    // A position of a client point (unbounded false).
    static bool ToPosition(IMapServer* server, const Point& point, Position* position);
    // The client pixels of the positions (NoPixel where one cannot be
    // shown). A server that converts through a plane has the positions'
    // plane coordinates kept, so that a paint converts only the new ones.
    const std::vector<Point>& PositionPixels(IMapServer* server) const;
    static Point ToPixel(IMapServer* server, double longitude, double latitude);

    IDocCtrl* m_document;
    int m_penWidth = 3;
    bool m_drawing = false;
    std::vector<Position> m_positions;
    Position m_start;
    Position m_cursorPos;
    double m_drawnLength = 0.0;
    int m_plainCursor;
    int m_routedCursor = 0;
    int m_busyCursor = 0;
    mutable int m_currentCursor;
    int m_commandId;

private:
    void RunLegWorker();

    double m_routedLength = 0.0;
    std::unique_ptr<IPathProfile> m_profile;
    mutable int m_legState = LegIdle;
    mutable std::recursive_mutex m_lock;
    ThreadHandle m_worker;
    // The pending leg: a route in state 3, a status in state 4.
    RouteResult m_pending;
    bool m_hasPending = false;
    IMapServer* m_workerServer = nullptr;
    std::atomic<bool> m_cancel{false};
    ModifierSource m_modifiers;
    FailureReporter m_reportFailure;
    std::function<void()> m_notifyStatus; // called by the worker when it ends with a leg or a status
    // The last leg routed ended without a road route (see the class comment).
    mutable NoRoadRouteNote m_noRoadRoute;

    // What PositionPixels keeps: the positions converted, their plane
    // coordinates (x, y; NaN x when refused) on plane m_planeId, and pixels.
    mutable std::vector<Position> m_planePositions;
    mutable std::vector<double> m_planeXY;
    mutable std::uint64_t m_planeId = 0;
    mutable std::vector<Point> m_pixels;
};
