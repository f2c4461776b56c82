#pragma once

#include "app/commands/CommandHandlers.h"
#include "platform/core/Geometry.h"

class CRouteMapView;
class Sheetline;

// The sheets and levels of the document's map view: the outlines of every
// map's sheets, the step to the next or previous sheet (or level) at a
// place, the sheet of an outline, and the lock of the current map.
class CRouteMapSheets {
public:
    explicit CRouteMapSheets(CRouteMapView& view) : m_view(view) {}

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapSheets>& Commands();

    // Steps the current map to the sheet (or level) before (previousInList)
    // or after the active one at the client point (the middle of the view
    // without one) and repaints; with queryOnly only whether there is a step.
    bool SwitchMapSheet(const Point* point, bool previousInList, bool queryOnly);
    // Whether there is such a step from the middle of the view.
    bool CanSwitchMapSheet(bool previousInList) const;
    // Shows the sheet of the outline on the map it belongs to, which becomes
    // current; false (nothing changed) for none or a sheet no map shows.
    bool ActivateSheetline(Sheetline* outline);
    // Loads the outlines of every map's sheets into the canvas.
    void LoadSheetlines();
    // Shows the highlighted outline's sheet (in the map select mode only).
    void GotoSelectedMap();
    // Lock Map: the current map's level (or sheet) lock, and its state.
    void ToggleMapLock();
    void UpdateMapLock(DocCommandState& state) const;

private:
    CRouteMapView& m_view;
};
