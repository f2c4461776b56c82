#pragma once

#include "app/commands/CommandHandlers.h"
#include "platform/core/Geometry.h"

class CRouteMapView;

// Moving about the document's map view: zoom and scale steps, the map
// family shown, home, Goto Position, refresh, the scale bar and copying the
// coordinates of a place.
class CRouteMapNavigation {
public:
    explicit CRouteMapNavigation(CRouteMapView& view) : m_view(view) {}

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapNavigation>& Commands();

    // Zoom by steps of the zoom factor (negative: in), or back to 100 %.
    void ZoomMap(int steps);
    void ResetMapZoom();
    // The next scale of the map's table, larger or smaller; whether there is one.
    void StepScale(bool larger);
    bool HasScaleStep(bool larger) const;
    // The Map menu's entry of a map family: whether a family of the view
    // has that command, which it then shows (keeping the position while Ctrl
    // is held); a radio choice while its server is current.
    bool HasMapFamilyCommand(unsigned id) const;
    void ShowMapFamily(unsigned id);
    void UpdateMapFamilyCommand(unsigned id, DocCommandState& state) const;
    void GotoHome();
    void GotoPosition();
    // Set Home at the context menu's point, else at the middle of the view.
    void SetHomeAt(const Point* point);
    // Reads the map again and shades it anew.
    void RefreshMap();
    void ToggleScaleBar();
    // Copies the position under the point (or, failing that or without a
    // point, under the middle of the view) as text; false when nothing was copied.
    bool CopyCoordinatesAt(const Point* point);
    // Copy Coordinates typed through its shortcut: under the mouse.
    void CopyCoordinatesAtCursor();

private:
    CRouteMapView& m_view;
};
