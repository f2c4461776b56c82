#pragma once

#include "geo/model/Waypoint.h"
#include "mapview/draw/MapItem.h"

#include <vector>

class Track;

// A position in a track: segment, point index in the segment, the point and
// the index of the point over all segments.
class TrackPointCursor {
public:
    // The first point of the track (no point when the track has none).
    explicit TrackPointCursor(Track* track);
    // The point (segment, index); out of range gives no point and overall index 0.
    TrackPointCursor(Track* track, std::size_t segment, std::size_t index);
    // The point with the index over all segments; out of range gives no point.
    TrackPointCursor(Track* track, std::size_t overall);

    // The following point, continuing in the next non-empty segment; false
    // (cursor unchanged) at the last point.
    bool Next();
    // The preceding point likewise; false at the first point.
    bool Prev();

    Track* GetTrack() const { return m_track; }
    std::size_t GetSegment() const { return m_segment; }
    std::size_t GetIndex() const { return m_index; }
    Waypoint* GetPoint() const { return m_point; }
    std::size_t GetOverallIndex() const { return m_overall; }

    // Ordered by segment, then point index.
    friend bool operator<(const TrackPointCursor& a, const TrackPointCursor& b)
    {
        return a.m_segment != b.m_segment ? a.m_segment < b.m_segment : a.m_index < b.m_index;
    }
    friend bool operator==(const TrackPointCursor& a, const TrackPointCursor& b)
    {
        return a.m_segment == b.m_segment && a.m_index == b.m_index;
    }

private:
    Track* m_track;
    std::size_t m_segment = 0;
    std::size_t m_index = 0;
    Waypoint* m_point = nullptr;
    std::size_t m_overall = 0;
};

// A track segment under the cursor: its two points (which may lie in two
// joined segments) and the position of the foot of the perpendicular.
struct TrackSegmentHit {
    TrackPointHit start;
    TrackPointHit end;
    Waypoint position; // longitude and latitude of the foot
};

// The map item of one track: its segments drawn one after the other (joined
// into one line when the user hides track segments), dotted for line type 2,
// with up to two selected points.
class CMapTrackItem : public CMapItem {
public:
    CMapTrackItem(IDocCtrl* document, Track* track);

    MetaItem GetMetaItem() const override;
    // A change of the flag empties the selected points.
    bool SetSelected(bool selected) override;
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override;
    int GetHitRadius() const override { return m_hitRadius; }
    COLORREF GetColor() const override;
    COLORREF GetHaloColor() const override;
    bool GetFirstPosition(double position[2]) const override;
    Waypoint* GetFirstPoint() const override;
    Waypoint* GetLastPoint() const override;
    bool GetCaption(std::wstring* caption) const override;

    bool DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* incomplete) override;
    bool Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
              LabelRectList* labels) override;
    bool HitTest(IMapServer* server, Point pt) override;
    bool IsInsideRect(IMapServer* server, const Rect* rect) override;
    bool GetLink(std::wstring* link) const override;
    // Selects or unselects the point under pt (at most two stay selected).
    void OnClickSelected(IMapServer* server, Point pt) override;

    // Editing: the End and Cancel operations return to idle; the others below
    // refuse, as the inherited ones do.
    bool CanDragAt(IMapServer* server, Point pt, bool* exclusive) override;
    void DragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndDrag(IMapServer* server, Point pt) override;
    void CancelDrag() override;
    void EndInsert(IMapServer* server, Point pt) override;
    void CancelInsert() override;
    bool CanInsertAt2(IMapServer* server, Point pt) override;
    bool HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end) override;
    bool CanSyncAt(IMapServer* server, Point pt) override;
    bool IsSnapTarget() const override { return true; }

    // A small circle with the current pen and brush.
    bool DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol) override;
    unsigned ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity) override;
    // The name label (once per paint), then the line, dotted for line type 2.
    bool DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                  bool continuing) override;

    // Rings around the selected points; a stale selection is emptied first.
    virtual bool DrawSelectedPoints(QPainter* painter, IMapServer* server);
    // Every point within the hit radius of pt, in segment and point order;
    // nothing when pt lies outside the client rectangle.
    virtual bool HitPoints(IMapServer* server, Point pt, std::vector<TrackPointHit>& hits);
    // Every point whose pixel lies in the part of the rectangle inside the
    // client rectangle.
    virtual bool PointsInRect(IMapServer* server, const Rect* rect, std::vector<TrackPointHit>& hits);
    // The first pair of consecutive points whose segment passes within the
    // hit radius of pt (across joined segments when they are hidden).
    virtual bool HitSegment(IMapServer* server, Point pt, TrackSegmentHit* hit);

    const std::vector<TrackPointHit>& GetSelectedPoints() const { return m_selectedPoints; }
    bool GetSegmentsHidden() const { return m_segmentsHidden; }
    const Rect& GetLabelRect() const { return m_labelRect; }

protected:
    bool ProjectsPlainly() const override { return true; }

private:
    int LineType() const;

    IDocCtrl* m_document;
    Track* m_track;
    MetaItem m_item;
    bool m_segmentsHidden = false;
    bool m_selected = false;
    int m_hitRadius = 5;
    int m_penWidth = 3;
    int m_editState = 0;
    std::vector<TrackPointHit> m_selectedPoints;
    bool m_labelPending = false;
    bool m_drawingLine = false;
    Rect m_labelRect;
    LabelRectList* m_labels = nullptr;
};
