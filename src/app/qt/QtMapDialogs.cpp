#include "app/qt/QtMapDialogs.h"

#include "app/qt/QtDocUi.h"
#include "dialogs/maplist/DlgMapList.h"
#include "dialogs/raster/DlgMapDownload.h"
#include "dialogs/raster/RasterMapExplorer.h"
#include "raster/server/Top50MapServer.h"

#include <utility>

bool QtMapDialogs::ShowMapListDropDown(unsigned /*id*/, int x, int y, IMapListController& controller,
                                       std::function<void()> onClosed)
{
    auto* list = new CDlgMapList(m_ui.GetMainWindow(), controller, std::move(onClosed));
    return list->ShowAt(x, y);
}

bool QtMapDialogs::ExploreRasterMaps(IMapServer& server, bool current, AppSettings& settings,
                                     RasterExplorerOutcome& outcome)
{
    auto* sheets = dynamic_cast<Top50MapServer*>(&server);
    return sheets != nullptr &&
           RunRasterMapExplorer(m_ui.GetMainWindow(), *sheets, current, settings, m_ui.GetProfile(), outcome);
}

int QtMapDialogs::DownloadMap(const MapTileQuery& region, const AppSettings& settings, IMapUpdate& update,
                              std::wstring& savedPath)
{
    CDlgMapDownload dialog(m_ui.GetMainWindow(), settings, m_ui.GetProfile(), &region, &update);
    const int result = dialog.exec();
    savedPath = dialog.GetSavedMapPath();
    return result == CDlgMapDownload::ResultPickRegion ? DownloadPickRegion : 0;
}

bool QtMapDialogs::HasMapImportWindow() { return onHasMapImportWindow ? onHasMapImportWindow() : false; }

void QtMapDialogs::ShowMapImportWindow()
{
    if (onShowMapImportWindow)
        onShowMapImportWindow();
}
