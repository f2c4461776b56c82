// The map view's map files: the tile download, the bitmap export, the
// explorer of the map sheets and their recalibration.

#include "ui/frame/RouteMapDownload.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/MapDialogs.h"
#include "app/doc/AppDoc.h"
#include "controls/core/FilePromptRules.h"
#include "controls/qt/FilePrompt.h"
#include "geo/base/StringTable.h"
#include "mapview/core/MapInfo.h"
#include "mapview/draw/MapSheetCatalog.h"
#include "platform/qt/MessageBox.h"
#include "raster/download/MapTileQuery.h"
#include "raster/download/ZoomScale.h"
#include "ui/frame/DownloadBoxTool.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

namespace {

// The first server whose sheets the explorer lists; null when none.
IMapServer* SheetCatalogue(const std::vector<IMapServer*>& servers)
{
    // A server counts when it also implements IMapSheetCatalog, and the order of the list decides
    // between several. The result stays an IMapServer so that callers can compare it with the
    // map's current server.
    const auto found = std::find_if(servers.begin(), servers.end(),
                                    [](IMapServer* s) { return dynamic_cast<IMapSheetCatalog*>(s) != nullptr; });
    return found == servers.end() ? nullptr : *found;
}

} // namespace

// Since the handlers run even when their entry is disabled, ExploreMapSheets, ExportMap and
// RecalibrateMap test their own conditions again.
const CommandHandlers<CRouteMapDownload>& CRouteMapDownload::Commands()
{
    using Self = CRouteMapDownload;
    using Row = CommandRow<Self>;
    using State = DocCommandState;
    // The map commands run whatever their rule says: the rule marks the menu entry.
    static constexpr Row rows[] = {
        // --- Map/Management ---
        {.first = CmdId::MapRasterExplorer,
         .last = CmdId::MapRasterExplorer,
         .update = Row::EnabledWhen<&Self::CanExploreMapSheets>,
         .run = RunMember<&Self::ExploreMapSheets>,
         .runsAlways = true},
        {.first = CmdId::MapExport,
         .last = CmdId::MapExport,
         .update = Row::EnabledWhen<&Self::CanExportMap>,
         .run = RunMember<&Self::ExportMap>,
         .runsAlways = true},
        {.first = CmdId::MapDownload,
         .last = CmdId::MapDownload,
         .update = Row::AlwaysEnabled,
         .run = [](Self& d, unsigned) { d.OpenMapDownload(nullptr); },
         .runsAlways = true},
        {.first = CmdId::MapRecalibrate,
         .last = CmdId::MapRecalibrate,
         .update = [](const Self& d, unsigned, State& s) { s.enabled = d.CanRecalibrateMap(); },
         .run = RunMember<&Self::RecalibrateMap>,
         .runsAlways = true},
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// Starts the download dialog with the given region or, for null, with the area the map shows; in
// that case the map needs a current server. The dialog can end in a saved map, in nothing, or in
// the wish to pick a region on the map.
void CRouteMapDownload::OpenMapDownload(const MapTileQuery* region)
{
    CRouteMapCanvas& map = m_view.GetMap();
    CAppDoc& document = m_view.GetDocument();
    map.CancelToolAction();
    if (map.IsDrawingRunning())
        map.StopDrawing();
    MapTileQuery query;
    if (region) {
        query = *region;
    } else {
        const IMapServer* server = map.GetMapServer();
        const Rect client = server->GetClientRect();
        double longitude = 0, latitude = 0;
        // A view without a centre, or 10 pixels or less in either direction, falls back to
        // position 0, 0 at zoom level 1: 11 x 11 uses the centre, 800 x 10 does not. GetCenter
        // gives longitude first, while Set takes latitude first.
        if (server->GetCenter(&longitude, &latitude) && client.Width() > 10 && client.Height() > 10)
            query.Set(latitude, longitude, client.Width(), client.Height(),
                      ScaleToZoomLevel(server->GetScale() * server->GetZoomFactor()));
        else
            query.Set(0, 0, client.Width(), client.Height(), 1);
    }
    std::wstring saved;
    IMapDialogs& dialogs = document.GetDialogs().Get<IMapDialogs>();
    const int result = dialogs.DownloadMap(query, document.GetSettings(), document, saved);
    // Nothing was saved yet. Passing through select mode makes the box tool start from there,
    // whichever mode was active before.
    if (result == IMapDialogs::DownloadPickRegion) {
        map.update();
        map.EnterMode(CMapView::ModeSelect);
        map.EnterMode(CDownloadBoxTool::kMode);
        return;
    }
    if (saved.empty())
        return;
    map.update();
    // The question comes only when the setting is on. No and Cancel both leave the saved map as it
    // is.
    if (document.GetSettings().DownloadCalibrate
        && ShowMessageBox(&m_view, saved + L"\n\nWould you like to calibrate recent saved map?", {},
                          MessageIcon::Question, MessageButtons::YesNoCancel) == MessageResult::Yes)
        document.RecalibrateMap(saved);
}

bool CRouteMapDownload::CanExportMap() const
{
    return m_view.GetMap().GetMapServer()->CanExportBitmap();
}

void CRouteMapDownload::ExportMap()
{
    IMapServer* server = m_view.GetMap().GetMapServer();
    auto* sheets = dynamic_cast<IMapSheetCatalog*>(server);
    // ExportViewBitmap belongs to the catalogue interface, so being able to export is not enough.
    // The null test comes first because a null server also gives null sheets.
    if (sheets == nullptr || !server->CanExportBitmap())
        return;
    int filterIndex = 1;
    const std::wstring path = PromptForFileName(
        m_view.GetProfile(), false, IDS_EXPORT_MAP, L"*", nullptr,
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER, L"Windows Bitmap (*.bmp)|*.bmp||",
        &filterIndex, &m_view, L"MapExportDir", kHelpIdFileSave);
    if (path.empty())
        return;
    // Lets pending repaints run before the export blocks the event loop, but holds back keys and
    // clicks so that they cannot start another command in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The prompt offers a single filter, and its index counts from 1; another index skips the
    // export.
    const bool supported = filterIndex == 1;
    const bool exported = supported && sheets->ExportViewBitmap(path);
    // Each override cursor needs one restore, done here so that the message boxes below don't show
    // the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!supported)
        ShowMessageBox(&m_view, L"Unsupported file format.", {}, MessageIcon::Warning);
    else if (!exported)
        ShowMessageBox(&m_view, L"Error on map export.", {}, MessageIcon::Warning);
}

bool CRouteMapDownload::CanExploreMapSheets() const
{
    return SheetCatalogue(m_view.GetServers()) != nullptr;
}

// Returns true once the dialog is accepted, even if nothing changed. The outcome is applied in
// order: sheet lines, map switch, repaint, and recalibration last.
bool CRouteMapDownload::ExploreMapSheets()
{
    IMapServer* sheets = SheetCatalogue(m_view.GetServers());
    if (sheets == nullptr)
        return false;
    CAppDoc& document = m_view.GetDocument();
    CRouteMapCanvas& map = m_view.GetMap();
    // Noted before the dialog opens; the dialog is told of it, and it later decides whether the
    // map must be switched.
    const bool current = sheets == map.GetMapServer();
    RasterExplorerOutcome outcome;
    IMapDialogs& dialogs = document.GetDialogs().Get<IMapDialogs>();
    if (!dialogs.ExploreRasterMaps(*sheets, current, document.GetSettingsForUpdate(), outcome))
        return false;
    if (outcome.changed)
        m_view.Sheets().LoadSheetlines();
    // If a sheet was shown from another map, the view switches to the catalogue. With only that
    // set, the sheet lines are not reloaded but the map is still repainted.
    if (outcome.shown && !current)
        m_view.ChooseMapServer(sheets, false);
    if (outcome.changed || outcome.shown)
        map.update();
    if (!outcome.calibratePath.empty())
        document.RecalibrateMap(outcome.calibratePath);
    return true;
}

bool CRouteMapDownload::CanRecalibrateMap() const
{
    const IMapServer* sheets = SheetCatalogue(m_view.GetServers());
    // Unlike exploring, this needs the catalogue to be the current map. Without the null test, no
    // catalogue and no current server would compare equal.
    return sheets != nullptr && sheets == m_view.GetMap().GetMapServer();
}

bool CRouteMapDownload::RecalibrateMap()
{
    if (!CanRecalibrateMap())
        return false;
    MapInfo info;
    // The check above ensures a current server. Recalibration works on a file, so a map that
    // reports no path is refused.
    if (!m_view.GetMap().GetMapServer()->GetInfo(info) || info.path.empty())
        return false;
    return m_view.GetDocument().RecalibrateMap(info.path);
}
