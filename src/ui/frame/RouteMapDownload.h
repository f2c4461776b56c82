#pragma once

#include "app/commands/CommandHandlers.h"

class CRouteMapView;
struct MapTileQuery;

// The map files of the document's map view: Download Map, Export Map, the
// raster map explorer and Recalibrate Map. Export, explorer and
// recalibration are offered for a map with sheet files (IMapSheetCatalog);
// the view names no map family.
class CRouteMapDownload {
public:
    explicit CRouteMapDownload(CRouteMapView& view) : m_view(view) {}

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapDownload>& Commands();

    // Download Map: the map download window for the region, or without one
    // for what the view shows. When the user asks to drag the region, the
    // box tool is started for it; a saved map may be offered for calibration.
    void OpenMapDownload(const MapTileQuery* region);
    // Export Map: the visible part of the current map as a bitmap file.
    void ExportMap();
    bool CanExportMap() const;
    // The raster map explorer over the sheets of the view's sheet map; the
    // outlines follow what it changed, a sheet chosen there is shown and one
    // chosen for calibration goes to the import window.
    // False when it was cancelled or there is no such map.
    bool ExploreMapSheets();
    // Whether one of the view's maps has sheets the explorer lists.
    bool CanExploreMapSheets() const;
    // Map/Management/Recalibrate Map: the sheet on view goes to the import
    // window. Only while the sheet map is the view's map.
    bool CanRecalibrateMap() const;
    bool RecalibrateMap();

private:
    CRouteMapView& m_view;
};
