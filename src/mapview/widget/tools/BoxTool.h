#pragma once

#include "mapview/widget/tools/MapTool.h"

// A box dragged over the map for a purpose its derived tool gives (a region
// to download, coordinates or a picture to copy): the tool keeps the box's
// corners while the mouse drags it, tints it over the map and hands the
// finished box to Finish. Leaving the mode does not make it the remembered
// one.
class CBoxTool : public CMapTool {
public:
    // onMap: the corners are positions on the map (the box starts on the
    // map and moves with it); otherwise pixels of the view, and the box may
    // start anywhere.
    CBoxTool(CMapToolSet& tools, bool onMap) : CMapTool(tools), m_onMap(onMap) {}

    bool StartsBesideMap(const CMapView& /*view*/, const Point& /*point*/) const override { return !m_onMap; }
    void Press(CMapView& view, const Point& point) override;
    void Move(CMapView& view, const Point& point, bool moved) override;
    // Ends the action first (the box leaves the picture), then finishes.
    bool Release(CMapView& view, const Point& point) override;
    void DrawFeedback(CMapView& view, QPainter* painter) override;
    // The box follows the map's positions: the whole view is repainted.
    bool AddFeedbackFootprint(const CMapView& /*view*/, QRegion* /*region*/) const override { return false; }
    int GetCursor(const CMapView& /*view*/) const override { return CMapView::CursorBox; }
    bool IsRemembered() const override { return false; }

protected:
    // The release at the point ended the box (the action is over).
    virtual void Finish(CMapView& view, const Point& point) = 0;

    // Moves the box's second corner to the point; false (nothing moved) when
    // the point has no position on the map.
    bool MoveCorner(const CMapView& view, const Point& point);
    // The pixels the drag started and last moved to.
    Point Start() const { return m_start; }
    Point End() const { return m_end; }
    void SetEnd(const Point& point) { m_end = point; }
    // The box's corners on the map (its start and its end).
    GeoPos Corner1() const { return m_corner1; }
    GeoPos Corner2() const { return m_corner2; }
    // The box in client pixels: the corners where the map shows them now.
    Rect Box(const CMapView& view) const;
    // The rectangle between two points, whichever way they lie.
    static Rect Normalised(const Point& a, const Point& b);

private:
    bool m_onMap = true;
    Point m_start{};
    Point m_end{};
    GeoPos m_corner1{};
    GeoPos m_corner2{};
};
