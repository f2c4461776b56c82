/*
 * Opens the map windows for the document and hands their results back. The drop-down list, the
 * explorer and the download dialog are created per call with the main window as owner. The import
 * window is different: it is modeless and is kept between calls in a QPointer, which turns null by
 * itself when the window is deleted. The methods that use the import window therefore test that
 * pointer first.
 */
#include "app/qt/QtMapDialogs.h"

#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/qt/QtDocUi.h"
#include "controls/qt/FilePrompt.h"
#include "dialogs/maplist/DlgMapList.h"
#include "dialogs/raster/DlgMapDownload.h"
#include "dialogs/raster/DlgMapImport.h"
#include "dialogs/raster/RasterMapExplorer.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/StringTable.h"
#include "geo/model/ProjectContent.h"
#include "platform/qt/MessageBox.h"
#include "raster/server/Top50MapServer.h"

#include <utility>

QtMapDialogs::~QtMapDialogs()
{
    // The import window has no Qt parent that would delete it. If it is already gone, the pointer
    // is null and the delete does nothing.
    delete m_import.data();
}

bool QtMapDialogs::ShowMapListDropDown(unsigned /*id*/, int x, int y, IMapListController& controller,
                                       std::function<void()> onClosed)
{
    auto* list = new CDlgMapList(m_ui.GetMainWindow(), controller, std::move(onClosed));
    return list->ShowAt(x, y);
}

bool QtMapDialogs::ExploreRasterMaps(IMapServer& server, bool current, AppSettings& settings,
                                     RasterExplorerOutcome& outcome)
{
    // A server of another type yields null, and the method returns false without opening a window.
    auto* sheets = dynamic_cast<Top50MapServer*>(&server);
    // The explorer's Calibrate hands its sheet to the import window.
    return sheets != nullptr && RunRasterMapExplorer(m_ui.GetMainWindow(), *sheets, current, settings,
                                                     m_ui.GetProfile(), outcome, true);
}

int QtMapDialogs::DownloadMap(const MapTileQuery& region, const AppSettings& settings, IMapUpdate& update,
                              std::wstring& savedPath)
{
    CDlgMapDownload dialog(m_ui.GetMainWindow(), settings, m_ui.GetProfile(), &region, &update);
    const int result = dialog.exec();
    // The path is read whatever the dialog's result was, while the dialog still exists.
    savedPath = dialog.GetSavedMapPath();
    return result == CDlgMapDownload::ResultPickRegion ? DownloadPickRegion : 0;
}

bool QtMapDialogs::HasMapImportWindow() { return !m_import.isNull(); }

void QtMapDialogs::ShowMapImportWindow()
{
    if (m_import.isNull())
        return;
    // show alone would leave a minimized window minimized.
    if (m_import->isMinimized())
        m_import->showNormal();
    m_import->show();
    m_import->raise();
    m_import->activateWindow();
}

bool QtMapDialogs::OpenMapImportWindow(IMapUpdate& update, AppSettings& settings)
{
    // An existing window is reused with the update target and settings it was created with; the
    // arguments of this call count only for a new one.
    if (m_import.isNull()) {
        CDlgRefine::Sources sources;
        // Capturing this is sound because the destructor deletes the window, and the callbacks
        // with it.
        sources.loadFile = [this](QWidget* parent, ProjectContent& content) {
            const std::wstring path =
                PromptForFileName(m_ui.GetProfile(), true, IDS_IMPORT, nullptr, nullptr, OFN_FILEMUSTEXIST,
                                  L"GPS Exchange Format(*.gpx)|*.gpx||", nullptr, parent, L"FileImportDir", 0);
            if (path.empty())
                return false;
            // Redraws the area the file prompt covered now, since the import below runs without
            // returning to the event loop.
            if (parent != nullptr)
                parent->repaint();
            FilterGPX filter;
            if (!filter.Import(path.c_str(), &content)) {
                ReportFileError(m_ui, IDS_IMPORT, filter, path);
                return false;
            }
            return true;
        };
        sources.paste = [this](QWidget* parent, ProjectContent& content) {
            if (ClipboardHasProjectItems(m_ui.GetClipboard(), content))
                return true;
            ShowMessageBox(parent, L"Clipboard contains no relevant data.", L"Error", MessageIcon::Warning);
            return false;
        };
        // A window of its own beside the main window, not kept above it.
        m_import = new CDlgMapImport(nullptr, settings, &update, m_ui.GetProfile(), std::move(sources));
    }
    ShowMapImportWindow();
    return true;
}

bool QtMapDialogs::RecalibrateInMapImportWindow(const std::wstring& path)
{
    return !m_import.isNull() && m_import->OpenForRecalibration(path);
}

// No window counts as consent. An open one is asked first and closed only after it agrees; on a
// refusal it stays open and the caller gets false.
bool QtMapDialogs::QueryCloseMapImportWindow()
{
    if (m_import.isNull())
        return true;
    if (!m_import->QueryClose())
        return false;
    m_import->CloseAsked();
    return true;
}
