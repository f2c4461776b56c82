#pragma once

#include "app/docapi/MapDialogs.h"

#include <functional>

class QtDocUi;

// The map windows: the Garmin map configuration list of dialogs/maplist and
// the raster map explorer and the map download of dialogs/raster, owned by the main window of the
// document's user interface. The raster-map import window is the
// application's (the handlers; unset: none).
class QtMapDialogs : public IMapDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtMapDialogs(QtDocUi& ui) : m_ui(ui) {}

    std::function<bool()> onHasMapImportWindow;
    std::function<void()> onShowMapImportWindow;

    bool ShowMapListDropDown(unsigned id, int x, int y, IMapListController& controller,
                             std::function<void()> onClosed) override;
    // For a raster map server only.
    bool ExploreRasterMaps(IMapServer& server, bool current, AppSettings& settings,
                           RasterExplorerOutcome& outcome) override;
    int DownloadMap(const MapTileQuery& region, const AppSettings& settings, IMapUpdate& update,
                    std::wstring& savedPath) override;
    bool HasMapImportWindow() override;
    void ShowMapImportWindow() override;

private:
    QtDocUi& m_ui;
};
