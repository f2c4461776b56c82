#pragma once

#include "mapview/draw/MapItem.h"

// The map item of one waypoint of the project's waypoint list: its symbol or,
// without one, a small flag, with the name as a label when labels are shown.
class CMapWptItem : public CMapItem {
public:
    CMapWptItem(IDocCtrl* document, Waypoint* waypoint);

    MetaItem GetMetaItem() const override;
    bool SetSelected(bool selected) override;
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override;
    int GetHitRadius() const override { return m_hitRadius; }
    COLORREF GetColor() const override;
    COLORREF GetHaloColor() const override;
    bool GetFirstPosition(double position[2]) const override;
    Waypoint* GetFirstPoint() const override { return m_waypoint; }
    Waypoint* GetLastPoint() const override { return m_waypoint; }
    bool GetCaption(std::wstring* caption) const override;

    bool DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* incomplete) override;
    bool Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
              LabelRectList* labels) override;
    // The label or marker of the last paint, else the waypoint's own position.
    bool HitTest(IMapServer* server, Point pt) override;
    // All a waypoint draws is its marker and label.
    bool HitTestMarker(IMapServer* server, Point pt) override { return HitTest(server, pt); }
    bool IsInsideRect(IMapServer* server, const Rect* rect) override;
    bool GetLink(std::wstring* link) const override;
    void OnClickSelected(IMapServer* server, Point pt) override;

    // A selected waypoint under the press is dragged (with any other
    // selected one there: none claims the drag); the release changes its
    // position in the project's waypoint list as one document command.
    bool CanDragAt(IMapServer* server, Point pt, bool* exclusive) override;
    bool BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context) override;
    void DragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndDrag(IMapServer* server, Point pt) override;
    void CancelDrag() override;
    // A waypoint takes no part in insertion, splitting, linking or branching.
    // Erasing deletes the waypoint from the project's waypoint list.
    bool EraseInRect(IMapServer* server, const Rect* rect) override;
    bool EraseAt(IMapServer* server, const Point* pt) override;
    bool DeleteObject() override;
    // The other views select the waypoint.
    bool CanSyncAt(IMapServer* server, Point pt) override;
    bool SyncAt(IMapServer* server, Point pt) override;
    bool IsSnapTarget() const override { return true; }

    // The symbol centred on the pixel, else the flag; sets the marker rectangle.
    bool DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol) override;
    unsigned ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity) override;

    const Rect& GetLabelRect() const { return m_labelRect; }
    const Rect& GetMarkerRect() const { return m_markerRect; }
    int GetLabelPlacement() const { return m_labelPlacement; }

private:
    // The shown position in pixels, when it converts and lies near enough to
    // the client rectangle to be seen.
    bool VisiblePixel(IMapServer* server, MapSymbolServer* symbols, Point* p);
    bool DrawLabel(QPainter* painter, LabelRectList* labels);
    // The waypoint's index in the project's waypoint list; -1 when it is not there.
    std::ptrdiff_t IndexInProject() const;

    IDocCtrl* m_document;
    Waypoint* m_waypoint;
    MetaItem m_item;
    bool m_selected = false;
    int m_hitRadius = 5;
    int m_penWidth = 2;
    int m_dragState = 0;
    double m_dragPosition[2] = {0.0, 0.0};
    Rect m_labelRect;
    Rect m_markerRect;
    int m_labelPlacement = 2;
};
