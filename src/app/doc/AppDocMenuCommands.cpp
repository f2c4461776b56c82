// The document's menu commands that belong to no view: the Geo Calculator,
// the Garmin map tools,
// Map/Reload, View/Hide Tracker and Help/Updates.
#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/MapDialogs.h"
#include "app/docapi/ToolDialogs.h"
#include "app/docapi/UpdateHint.h"
#include "geo/base/NumberText.h"
#include "geo/base/ProgramInfo.h"
#include "geo/base/TextHelpers.h"
#include "services/http/ServiceOptions.h"
#include "services/http/TransferFailure.h"
#include "services/update/ProgramUpdater.h"

#include <string>

namespace {

// At most this many lines of release notes go into the update question.
constexpr unsigned kWhatsNewLines = 25;

} // namespace

void CAppDoc::OnToolsGeoCalculator() { m_dialogs.Get<IToolDialogs>().ShowGeoCalculator(); }

void CAppDoc::OnToolsGarminMapAnalysis()
{
    m_dialogs.Get<IToolDialogs>().ShowGarminMapAnalysis(m_settings.GarminMap.mapPath, m_settings.GarminMap.typPath);
}

void CAppDoc::OnToolsTypImageImporter() { m_dialogs.Get<IToolDialogs>().ShowTypImageImporter(); }

void CAppDoc::OnToolsTypPolygonOrder() { m_dialogs.Get<IToolDialogs>().ShowTypPolygonOrder(); }

// The null sender means that no view is left out of the notification.
void CAppDoc::OnMapReload() { UpdateAllViews(nullptr, HintCode::ReloadMap, nullptr); }

void CAppDoc::OnMapImport() { m_dialogs.Get<IMapDialogs>().OpenMapImportWindow(*this, m_settings); }

// True means the import window accepted the map. False means either that the window could not be
// had or that it refused, and just the refusal is reported to the user.
bool CAppDoc::RecalibrateMap(const std::wstring& path)
{
    IMapDialogs& dialogs = m_dialogs.Get<IMapDialogs>();
    OnMapImport();
    // Opening the window gives no result, so its existence is checked before the recalibration
    // call relies on it.
    if (!dialogs.HasMapImportWindow())
        return false;
    if (dialogs.RecalibrateInMapImportWindow(path))
        return true;
    m_ui.ShowMessage(path + L"\n\nCan't recalibrate map due to another map calibration process.",
                     GetApplicationName(), MessageIcon::None, MessageButtons::Ok);
    // Comes after the message, so the user is led to the window holding the calibration that is in
    // the way.
    dialogs.ShowMapImportWindow();
    return false;
}

void CAppDoc::OnViewHideTracker()
{
    // Hiding has no hint of its own: it is sent as ShowPoint with a hint in which no point has
    // been filled in.
    CUpdateHint empty;
    UpdateAllViews(nullptr, HintCode::ShowPoint, &empty);
}

// Runs in stages, each of which can end it: check the version, ask the user, download, install.
// Nothing is downloaded before the user has answered Yes.
void CAppDoc::OnHelpUpdates()
{
    if (!m_updaterFactory)
        return;
    DocWaitCursor wait(m_ui);
    const std::wstring caption =
        ComposeCaption(GetApplicationName(), m_catalog.GetCommandName(CmdId::HelpUpdates));

    const ServiceOptions options = MakeServiceOptions(m_settings, ServiceKind::Update);
    const std::unique_ptr<IProgramUpdater> updater = m_updaterFactory(MakeProgramUpdaterConfig(m_settings, options));
    if (updater == nullptr)
        return;

    // The server may take its time: the check runs off the window thread,
    // under a progress window whose Cancel ends it.
    std::uint32_t newest = 0;
    std::wstring history;
    bool reached = false;
    bool cancelled = false;
    // The work writes to locals by reference and they are read right below, so RunWork must not
    // return before the work has ended.
    m_ui.RunWork(caption, true, [&](IDocWorkProgress& progress) {
        progress.SetText(L"Connecting to the update server ...");
        // The setting is in seconds and is scaled by 1000, so 30 is passed as 30000.
        reached = updater->CheckVersion(options.timeoutSecs * 1000, newest, history,
                                        [&progress] { return progress.IsCancelled(); });
        cancelled = progress.IsCancelled();
    });
    // Tested before the connection result, because a cancelled check may also leave reached false
    // and would then be shown as a connection failure.
    if (cancelled)
        return;
    if (!reached) {
        m_ui.ShowMessage(std::wstring(L"Failed to connect to update server.\n") + VerifyConnectionText, caption,
                         MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    // A version of 0 is treated as no offer, and an equal or older one is not offered either.
    if (newest == 0 || newest <= m_runningVersion) {
        m_ui.ShowMessage(L"No update available", caption, MessageIcon::Information, MessageButtons::Ok);
        return;
    }

    std::wstring current;
    std::wstring offered;
    FormatVersion(current, m_runningVersion);
    FormatVersion(offered, newest);
    std::wstring question = L"A new version is available, would you like to update now?\nCurrent version:\t" +
                            current + L"\nNew version:\t" + offered;
    // Shown whole: the updater cuts it after the line limit and closes it
    // with the number of entries left out.
    const std::wstring whatsNew = updater->BuildWhatsNew(history, m_runningVersion, kWhatsNewLines);
    if (!whatsNew.empty())
        question += L"\n\nWhat's new:\n" + whatsNew;
    // No, Cancel and any other answer end the update the same way.
    if (m_ui.ShowMessage(question, caption, MessageIcon::Information, MessageButtons::YesNoCancel) !=
        MessageResult::Yes)
        return;

    std::unique_ptr<IDocProgress> progress = m_ui.OpenProgress(caption, 1000, L"Appearance\\DlgProgress", 0);
    const auto onProgress = [&](std::uint64_t received, std::uint64_t expected) {
        return ReportDownloadProgress(received, expected, progress.get(), caption);
    };
    // One result serves both steps: installing starts just after a download that returned 0, and a
    // code other than 0 from either step is reported below.
    int result = updater->DownloadUpdate(onProgress);
    if (result == 0)
        result = updater->InstallUpdate();
    // The progress window goes away before a result message is shown.
    if (progress != nullptr)
        progress->Close();

    // A download the user cancelled ends without a message, since the user already confirmed that.
    if (result == 0)
        m_ui.ShowMessage(L"The update succeeded, please restart the application.", caption,
                         MessageIcon::Information, MessageButtons::Ok);
    else if (result != IProgramUpdater::DownloadCancelled)
        m_ui.ShowMessage(updater->ResultText(result), caption, MessageIcon::Warning, MessageButtons::Ok);
}

// The return value steers the download: true goes on, false stops it. Without a progress window
// there is nothing to cancel with, so the answer is true.
bool CAppDoc::ReportDownloadProgress(std::uint64_t received, std::uint64_t expected, IDocProgress* progress,
                                     const std::wstring& caption)
{
    if (progress == nullptr)
        return true;
    // The total can be 0, which would make the percentage a division by zero, so a neutral text is
    // shown instead. With 2500000 of 10000000 bytes the text reads 2.5 / 10.0 MByte (25%)
    // completed.
    if (expected != 0) {
        const double got = static_cast<double>(received);
        const double total = static_cast<double>(expected);
        const double percent = got * 100.0 / total;
        progress->SetProgress(FormatFixed(got / 1000000.0, 1) + L" / " + FormatFixed(total / 1000000.0, 1) +
                                  L" MByte (" + FormatFixed(percent, 0) + L"%) completed.",
                              static_cast<int>(percent));
    } else {
        progress->SetProgress(L"Preparing download ...", 0);
    }
    // PumpMessages returns true once Cancel was pressed, so false is the normal case.
    if (!progress->PumpMessages())
        return true;
    if (m_ui.ShowMessage(L"Press OK to cancel operation.", caption, MessageIcon::Warning, MessageButtons::OkCancel) ==
        MessageResult::Ok)
        return false;
    // The user chose to go on. Without the reset the old Cancel would raise the same question at
    // the next report.
    progress->ResetCancel();
    return true;
}
