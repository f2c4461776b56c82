#pragma once

#include "app/docapi/MapDialogs.h"

#include "dialogs/raster/DlgMapImport.h"

#include <QPointer>

#include <functional>

class QtDocUi;

// The map windows: the Garmin map configuration list of dialogs/maplist and
// the raster map explorer and the map download of dialogs/raster, owned by the main window of the
// document's user interface, and the modeless raster-map import window,
// which is deleted with this object at the latest.
class QtMapDialogs : public IMapDialogs {
public:
    // The user interface gives the owner window and the profile; it must
    // outlive this object.
    explicit QtMapDialogs(QtDocUi& ui) : m_ui(ui) {}
    ~QtMapDialogs() override;

    bool ShowMapListDropDown(unsigned id, int x, int y, IMapListController& controller,
                             std::function<void()> onClosed) override;
    // For a raster map server only.
    bool ExploreRasterMaps(IMapServer& server, bool current, AppSettings& settings,
                           RasterExplorerOutcome& outcome) override;
    int DownloadMap(const MapTileQuery& region, const AppSettings& settings, IMapUpdate& update,
                    std::wstring& savedPath) override;
    bool HasMapImportWindow() override;
    void ShowMapImportWindow() override;
    bool OpenMapImportWindow(IMapUpdate& update, AppSettings& settings) override;
    bool RecalibrateInMapImportWindow(const std::wstring& path) override;
    bool QueryCloseMapImportWindow() override;

    CDlgMapImport* GetMapImportWindow() const { return m_import.data(); }

private:
    QtDocUi& m_ui;
    QPointer<CDlgMapImport> m_import;
};
