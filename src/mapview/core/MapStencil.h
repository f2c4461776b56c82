#pragma once

#include "platform/core/Colour.h"
#include "platform/core/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IMapServer;
class IPathProfile;
class QPainter;

// The drawing tool the map view holds while the user draws a new route, track
// or waypoint. The view forwards the input of its drawing mode in this order:
// Begin on the first press, OnMouseMove on every move, OnButtonUp on every
// left release (false ends the drawing), RemoveLastPoint on Backspace, Finish
// on a right release (commit, then Stop), Stop when the drawing is dropped.
// Cursors are ids of the view's cursor table.
class CMapStencil {
public:
    virtual ~CMapStencil() = default;

    // The routing profile (owned from now on; null = routing off) and the
    // cursors of a routed leg and of a running search.
    virtual void SetRoutingContext(std::unique_ptr<IPathProfile> profile, int routedCursor, int busyCursor) = 0;

    virtual COLORREF GetColor() const = 0;
    // Drawn into the shared halo overlay; false when nothing was drawn.
    virtual bool DrawOverlay(QPainter* overlay, IMapServer* server, bool* incomplete) = 0;
    virtual bool Draw(QPainter* painter, IMapServer* server, bool* incomplete) = 0;
    // The part of the picture that follows the mouse (a line from the last
    // position to the cursor): client pixels of a path (a NoPixel breaks it)
    // whose segments, widened by margin pixels, cover every pixel a move or a
    // click can change. The view then repaints only there. False when the
    // stencil cannot tell, and the view repaints everything.
    virtual bool GetLivePath(IMapServer* /*server*/, std::vector<Point>* /*pixels*/, int* /*margin*/) const
    {
        return false;
    }
    // Not drawing.
    virtual bool IsIdle() const = 0;
    virtual bool Begin(IMapServer* server, const Point& point) = 0;
    virtual bool OnButtonUp(IMapServer* server, const Point& point) = 0;
    virtual bool CanFinish() const = 0;
    // True when the picture changed.
    virtual bool RemoveLastPoint() = 0;
    virtual void OnMouseMove(IMapServer* server, const Point& point) = 0;
    // Commits what was drawn, then stops. The code is not read.
    virtual void Finish(int code) = 0;
    virtual void Stop() = 0;
    // The status-bar text while drawing; false when there is none.
    virtual bool GetStatusText(std::wstring* text) const = 0;
    // Called, on whatever thread computed it, when the stencil has a new
    // status text that no input brought (a routed leg came in or failed).
    // The default stencil never has one.
    virtual void SetStatusNotifier(std::function<void()> /*notifier*/) {}
    virtual int GetCursor() const = 0;
    // The menu command that made the stencil.
    virtual int GetCommandId() const = 0;
};
