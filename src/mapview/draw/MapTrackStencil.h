#pragma once

#include "mapview/draw/MapWayStencil.h"

class Track;

// Draws a new track, or extends the selected track from the last point of
// its last segment that has points, appending to its last segment. Finish
// inserts the track (named by the document; its points have no names).
class CMapTrackStencil : public CMapWayStencil {
public:
    CMapTrackStencil(IDocCtrl* document, int cursor, int commandId);

    void AttachTrack(Track* track);
    Track* GetAttachedTrack() const { return m_attached; }

    COLORREF GetColor() const override;
    bool OnButtonUp(IMapServer* server, const Point& point) override;
    void Finish(int code) override;
    void Stop() override;

protected:
    bool DrawPolyline(QPainter* painter, IMapServer* server, const Point* points, std::size_t count) override;
    bool DrawPointMarker(QPainter* painter, const Point& point) override;
    double GetStartLength() const override { return m_attachedLength; }

private:
    Track* m_attached = nullptr;
    double m_attachedLength = 0.0;
};
