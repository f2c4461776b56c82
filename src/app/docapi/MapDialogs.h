#pragma once

// The windows of the maps the document opens: the Garmin map configuration
// list, the raster map explorer, the raster-map import window and the
// web-map download. Without them: nothing opens (false).

#include <functional>
#include <string>

class IMapListController;
class IMapServer;
class IMapUpdate;
struct AppSettings;
struct MapTileQuery;

// What the raster map explorer did to the sheets after OK.
struct RasterExplorerOutcome {
    bool changed = false;          // sheets were deleted or hidden: their outlines are stale
    bool shown = false;            // the chosen sheet became the active one
    std::wstring calibratePath;    // the sheet chosen for re-calibration, or empty
};

class IMapDialogs {
public:
    virtual ~IMapDialogs() = default;

    // The Garmin map configuration list, opened at (x, y) in screen
    // coordinates for the toolbar button id; onClosed runs when it has gone.
    // True when it opened.
    virtual bool ShowMapListDropDown(unsigned /*id*/, int /*x*/, int /*y*/, IMapListController& /*controller*/,
                                     std::function<void()> /*onClosed*/)
    {
        return false;
    }

    // The modal "Raster Map Explorer" over the sheets of the server (a raster
    // map server; current: the view shows it). What the user confirmed is
    // done at once: sheets are deleted and hidden, "MapBlackList" of the
    // settings follows, the chosen sheet is activated. False when it was
    // cancelled or the server is not a raster map server.
    virtual bool ExploreRasterMaps(IMapServer& /*server*/, bool /*current*/, AppSettings& /*settings*/,
                                   RasterExplorerOutcome& /*outcome*/)
    {
        return false;
    }

    // The modal "Raster Map Download" for the region, telling the update
    // about each map it writes. Returns DownloadPickRegion when the user asked
    // to drag the region on the map, else 0; savedPath gets the map saved
    // last (empty when none).
    static constexpr int DownloadPickRegion = 1141;
    virtual int DownloadMap(const MapTileQuery& /*region*/, const AppSettings& /*settings*/, IMapUpdate& /*update*/,
                            std::wstring& savedPath)
    {
        savedPath.clear();
        return 0;
    }
    // Whether the raster-map import window is open.
    virtual bool HasMapImportWindow() { return false; }
    // Brings the raster-map import window to the front.
    virtual void ShowMapImportWindow() {}
    // Opens the raster-map import window (at most one), or brings it to the
    // front, restored when it was minimised. It announces the maps it writes
    // through update; both must outlive it. False when there is none.
    virtual bool OpenMapImportWindow(IMapUpdate& /*update*/, AppSettings& /*settings*/) { return false; }
    // Hands a raster map file to the open import window for re-calibration;
    // false when there is no window or it is busy with another source.
    virtual bool RecalibrateInMapImportWindow(const std::wstring& /*path*/) { return false; }
    // Before the program closes: whether the import window's source may be
    // given up (the window asks to save unsaved changes). When it may, the
    // window goes at once. True without a window.
    virtual bool QueryCloseMapImportWindow() { return true; }
};
