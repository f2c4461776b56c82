#pragma once

#include "mapview/draw/MapWayStencil.h"

class Route;

// Draws a new route, or extends the selected route from its last point.
// Finish inserts the route (named W000, W001, ... by the device traits and
// the route named by the document) as one undoable command.
class CMapRouteStencil : public CMapWayStencil {
public:
    CMapRouteStencil(IDocCtrl* document, int cursor, int commandId);

    // The route to extend (its items attach it); its length counts in the status.
    void AttachRoute(Route* route);
    Route* GetAttachedRoute() const { return m_attached; }

    COLORREF GetColor() const override;
    bool OnButtonUp(IMapServer* server, const Point& point) override;
    void Finish(int code) override;
    void Stop() override;

protected:
    bool DrawPolyline(QPainter* painter, IMapServer* server, const Point* points, std::size_t count) override;
    bool DrawPointMarker(QPainter* painter, const Point& point) override;
    double GetStartLength() const override { return m_attachedLength; }

private:
    Route* m_attached = nullptr;
    double m_attachedLength = 0.0;
};
