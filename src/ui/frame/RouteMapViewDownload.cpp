// The map view's raster map download and bitmap export.

#include "ui/frame/RouteMapView.h"

#include "app/docapi/MapDialogs.h"
#include "app/doc/AppDoc.h"
#include "controls/core/FilePromptRules.h"
#include "controls/qt/FilePrompt.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "raster/download/MapTileQuery.h"
#include "raster/download/ZoomScale.h"
#include "raster/server/ExportMapAsBmp.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

// Runs the download dialog on the given region or, with a null pointer, on the area the view
// shows. When the dialog wants a region picked, the method ends by switching the map to the
// download box; a region is passed in through the parameter.
void CRouteMapView::OpenMapDownload(const MapTileQuery* region)
{
    m_map->CancelToolAction();
    if (m_map->IsDrawingRunning())
        m_map->StopDrawing();
    MapTileQuery query;
    if (region) {
        query = *region;
    } else {
        const IMapServer* server = m_map->GetMapServer();
        const Rect client = server->GetClientRect();
        double longitude = 0, latitude = 0;
        // The level comes from the scale times the zoom factor, so 50000 at factor 2 is looked up
        // as 100000. Without a centre, or with a side of 10 pixels or less, the query starts at 0,
        // 0 on level 1.
        if (server->GetCenter(&longitude, &latitude) && client.Width() > 10 && client.Height() > 10)
            query.Set(latitude, longitude, client.Width(), client.Height(),
                      ScaleToZoomLevel(server->GetScale() * server->GetZoomFactor()));
        else
            query.Set(0, 0, client.Width(), client.Height(), 1);
    }
    std::wstring saved;
    IMapDialogs& dialogs = m_document.GetDialogs().Get<IMapDialogs>();
    const int result = dialogs.DownloadMap(query, m_document.GetSettings(), m_document, saved);
    if (result == IMapDialogs::DownloadPickRegion) {
        m_map->update();
        m_map->SetModeSelect();
        m_map->SetModeBox(CRouteMapCanvas::BoxDownload);
        return;
    }
    // An empty name means the dialog saved no map, so there is nothing to redraw or calibrate.
    if (saved.empty())
        return;
    m_map->update();
    // The question appears only if the setting is on. No and Cancel have the same effect: the
    // saved map stays as it is.
    if (m_document.GetSettings().DownloadCalibrate
        && ShowMessageBox(this, saved + L"\n\nWould you like to calibrate recent saved map?", {},
                          MessageIcon::Question, MessageButtons::YesNoCancel) == MessageResult::Yes)
        m_document.RecalibrateMap(saved);
}

bool CRouteMapView::CanExportMap() const
{
    return m_map->GetMapServer()->CanExportBitmap();
}

void CRouteMapView::ExportMap()
{
    IMapServer* server = m_map->GetMapServer();
    if (!server->CanExportBitmap())
        return;
    // Passed by address, so after the prompt it tells which filter was chosen. It starts at 1, the
    // bitmap filter.
    int filterIndex = 1;
    const std::wstring path = PromptForFileName(
        m_profile, false, IDS_EXPORT_MAP, L"*", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER,
        L"Windows Bitmap (*.bmp)|*.bmp||", &filterIndex, this, L"MapExportDir", kHelpIdFileSave);
    if (path.empty())
        return;
    // Lets the closed prompt be painted over before the export blocks the event loop. User input
    // is held back, so no click can start another command in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool supported = filterIndex == 1;
    const bool exported = supported && ExportMapAsBmp(*server, path);
    // Override cursors are stacked, so each one set needs one restore. It happens before the
    // message boxes, which would otherwise show the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!supported)
        ShowMessageBox(this, L"Unsupported file format.", {}, MessageIcon::Warning);
    else if (!exported)
        ShowMessageBox(this, L"Error on map export.", {}, MessageIcon::Warning);
}
