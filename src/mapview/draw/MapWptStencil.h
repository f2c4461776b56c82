#pragma once

#include "mapview/core/MapStencil.h"
#include "garmintools/router/RouteOffer.h"

class IDocCtrl;

// Places one new waypoint: the press starts it, the release (or, when the
// release does not convert, the press) gives its position and ends the
// drawing; Finish inserts it, making a hidden waypoint list visible first,
// when the position lies on the globe.
class CMapWptStencil : public CMapStencil {
public:
    CMapWptStencil(IDocCtrl* document, int cursor, int commandId);

    void SetRoutingContext(std::unique_ptr<IPathProfile> profile, int routedCursor, int busyCursor) override;
    COLORREF GetColor() const override;
    bool DrawOverlay(QPainter*, IMapServer*, bool*) override { return false; }
    bool Draw(QPainter*, IMapServer*, bool*) override { return false; }
    // Nothing follows the mouse.
    bool GetLivePath(IMapServer*, std::vector<Point>* pixels, int* margin) const override
    {
        pixels->clear();
        *margin = 0;
        return true;
    }
    bool IsIdle() const override { return !m_placed; }
    bool Begin(IMapServer* server, const Point& point) override;
    bool OnButtonUp(IMapServer* server, const Point& point) override;
    bool CanFinish() const override { return false; }
    bool RemoveLastPoint() override { return false; }
    void OnMouseMove(IMapServer*, const Point&) override {}
    void Finish(int code) override;
    void Stop() override { m_placed = false; }
    bool GetStatusText(std::wstring*) const override { return false; }
    int GetCursor() const override { return m_cursor; }
    int GetCommandId() const override { return m_commandId; }

private:
    IDocCtrl* m_document;
    double m_longitude = 0.0;
    double m_latitude = 0.0;
    bool m_placed = false;
    int m_cursor;
    int m_commandId;
};
