#pragma once

#include "mapview/draw/MapItem.h"

#include <vector>

class Route;

// The route segment under the cursor: its two points and the position of the
// foot of the perpendicular from the cursor.
struct RouteSegmentHit {
    std::size_t startIndex = 0;
    Waypoint* start = nullptr;
    std::size_t endIndex = 0;
    Waypoint* end = nullptr;
    double longitude = 0.0;
    double latitude = 0.0;
};

// The map item of one route: a polyline with its name label, direction
// arrows and point markers.
class CMapRouteItem : public CMapItem {
public:
    CMapRouteItem(IDocCtrl* document, Route* route);

    MetaItem GetMetaItem() const override;
    bool SetSelected(bool selected) override;
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override;
    int GetHitRadius() const override { return m_hitRadius; }
    COLORREF GetColor() const override;
    COLORREF GetHaloColor() const override;
    bool GetFirstPosition(double position[2]) const override;
    Waypoint* GetFirstPoint() const override;
    Waypoint* GetLastPoint() const override;
    // Length and number of points as "%s (%i)"; false without a document.
    bool GetCaption(std::wstring* caption) const override;

    bool DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* incomplete) override;
    bool Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
              LabelRectList* labels) override;
    bool HitTest(IMapServer* server, Point pt) override;
    // The name label.
    bool HitTestMarker(IMapServer*, Point pt) override { return !m_labelRect.IsEmpty() && m_labelRect.Contains(pt); }
    bool IsInsideRect(IMapServer* server, const Rect* rect) override;
    bool GetLink(std::wstring* link) const override;
    void OnClickSelected(IMapServer* server, Point pt) override;

    // Editing: the End and Cancel operations return to idle; the others below
    // refuse, as the inherited ones do.
    bool CanDragAt(IMapServer* server, Point pt, bool* exclusive) override;
    // Drags the point under pt (the highest index of several); the commit
    // changes its longitude and latitude as one document command.
    bool BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context) override;
    void DragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndDrag(IMapServer* server, Point pt) override;
    void CancelDrag() override;
    // Inserts a point on the leg under pt where the mouse is released, named
    // by the device traits after the point count, as one document command.
    bool CanInsertAt(IMapServer* server, Point pt) override;
    bool BeginInsert(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context) override;
    void InsertDragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndInsert(IMapServer* server, Point pt) override;
    void CancelInsert() override;
    // Erase the point under pt (the highest index of several), or every point
    // in the rectangle, as one document command.
    bool EraseAt(IMapServer* server, const Point* pt) override;
    bool EraseInRect(IMapServer* server, const Rect* rect) override;
    // Deletes the route from the project's route list; the document's answer.
    bool DeleteObject() override;
    bool CanInsertAt2(IMapServer* server, Point pt) override;
    // Splits the route at the foot of the leg under pt into "<name>_1" and
    // "<name>_2", which both hold the split position; the first part is then
    // selected. The document's answer.
    bool SplitAt(IMapServer* server, Point pt) override;
    // The first point, else the last point, when it lies under pt.
    bool HitTestEnd(IMapServer* server, Point pt, Waypoint** end) override;
    // Linking joins the picked end of the source route to the end of this
    // route under pt; the route that comes first gives the name.
    bool CanLinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    bool LinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    bool HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end) override;
    // Branching extends the source route from its picked end along this
    // route, through the junction under pt, to this route's start (first
    // point picked) or end; this route keeps the other part.
    bool CanBranchTo(IMapServer* server, Point pt, CMapItem* source) override;
    bool BranchTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    // The other views select the point under pt (the highest index of
    // several), else the start of the leg under pt.
    bool CanSyncAt(IMapServer* server, Point pt) override;
    bool SyncAt(IMapServer* server, Point pt) override;
    bool IsSnapTarget() const override { return false; }
    // A starting drawing of this kind pressed on the selected item extends it.
    bool AttachStencil(IMapServer* server, Point pt, CMapStencil* stencil) override;

    // The point's symbol (when a symbol server is given), and a small
    // triangle while the route is selected on screen.
    bool DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol) override;
    unsigned ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity) override;
    // The name label (once per paint), then the path.
    bool DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                  bool continuing) override;

    // Appends, in point order, every point within the hit radius of pt;
    // nothing when pt lies outside the client rectangle.
    virtual bool HitPoints(IMapServer* server, Point pt, std::vector<PointHit>& hits);
    // Appends every point whose pixel lies in the part of the rectangle inside
    // the client rectangle.
    virtual bool PointsInRect(IMapServer* server, const Rect* rect, std::vector<PointHit>& hits);
    // The first segment that passes within the hit radius of pt.
    virtual bool HitSegment(IMapServer* server, Point pt, RouteSegmentHit* hit);
    // Fills two empty routes from a split of source at the hit: first gets
    // the points up to the leg's start, second those from the leg's end, and
    // both a new point at the hit position (named by the device traits).
    virtual void SplitWay(Route* first, Route* second, const Route* source, const RouteSegmentHit& hit);

    const Rect& GetLabelRect() const { return m_labelRect; }
    int GetEditState() const { return m_editState; }

protected:
    // Outside a drag or an insert every point is drawn at its own position.
    bool ProjectsPlainly() const override { return m_editState == 0; }

private:
    // The index of the point to sync to under pt; false when none.
    bool SyncIndexAt(IMapServer* server, Point pt, std::size_t* index);

    IDocCtrl* m_document;
    Route* m_route;
    MetaItem m_item;
    bool m_selected = false;
    int m_hitRadius = 5;
    int m_penWidth = 3;
    int m_editState = 0;
    bool m_labelPending = false;
    Rect m_labelRect;
    LabelRectList* m_labels = nullptr;

    double m_dragPosition[2] = {0.0, 0.0};
    PointHit m_dragged;
    RouteSegmentHit m_insert;
};
