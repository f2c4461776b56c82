#include "app/shell/App.h"
#include "app/doc/AppDoc.h"
#include "app/doc/ImportRunner.h"
#include "app/commands/CommandIds.h"
#include "app/qt/QtDocUi.h"
#include "app/qt/QtItemDialogs.h"
#include "app/qt/QtMapDialogs.h"
#include "app/qt/QtPrefsDialogs.h"
#include "app/qt/QtToolDialogs.h"
#include "app/qt/QtUndoDialogs.h"
#include "app/shell/MapFamilies.h"
#include "controls/qt/DlgInfo.h"
#include "controls/qt/HistoryText.h"
#include "controls/core/HelpRequest.h"
#include "dialogs/main/AboutDlg.h"
#include "controls/core/PathHelpers.h"
#include "geo/base/ProgramInfo.h"
#include "help/qt/ContextHelp.h"
#include "help/qt/DlgHelp.h"
#include "help/qt/HelpSystem.h"
#include "app/commands/CommandTable.h"
#include "app/commands/MenuFunctionsPage.h"
#include "app/qt/ToolbarImages.h"
#include "ui/frame/RouteMapView.h"
#include "garmin/server/GarminMapFamily.h"
#include "mapview/draw/MapServerRegistry.h"
#include "controls/qt/SplashScreen.h"
#include "controls/core/WindowPlacement.h"
#include "controls/qt/WindowServices.h"
#include "platform/files/PathBytes.h"
#include "services/elevation/ElevationSources.h"
#include "services/update/ProgramUpdater.h"
#include "ui/frame/MainFrame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <cwchar>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

namespace {

CApp* g_app = nullptr;

constexpr const wchar_t* SettingsSection = L"Settings";
constexpr const wchar_t* EulaConfirmedKey = L"EulaConfirmed";
constexpr const wchar_t* EulaCaption = L"Korvalinde End-User License Agreement";
constexpr unsigned EulaTextId = 311;
constexpr const wchar_t* EulaPlacementSection = L"Appearance\\DlgEula";
constexpr const wchar_t* MainWndSection = L"Appearance\\MainWnd";
constexpr unsigned SplashPictureId = 257;
constexpr std::uint32_t SplashCloseDelayMs = 2000;

// Reads the file on a thread of its own while this thread goes on with its
// events (the splash paints and fades and takes its keys), and returns once
// the reading is done. A big file would otherwise hold the window thread for
// seconds. What the reading throws is thrown here, as if it ran here.
bool ImportOffWindowThread(const std::function<bool()>& import)
{
    QEventLoop loop;
    bool result = false;
    std::exception_ptr thrown;
    std::thread reader([&]() {
        try {
            result = import();
        } catch (...) {
            thrown = std::current_exception();
        }
        // Posted: the loop ends even when the reading is done before it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    reader.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return result;
}

// The splash's version line: "major.minor.build · year-month-day", each part
// only when known.
std::wstring FormatSplashVersion(std::uint32_t version, std::uint32_t buildDate)
{
    wchar_t buffer[64] = {};
    std::wstring text;
    if (version != 0) {
        std::swprintf(buffer, 64, L"%u.%u.%u%ls", version >> 24, (version >> 16) & 0xFFu, version & 0xFFFFu,
                      buildDate != 0 ? L" \u00B7 " : L"");
        text = buffer;
    }
    if (buildDate != 0) {
        std::swprintf(buffer, 64, L"%04u-%02u-%02u", buildDate >> 16, (buildDate >> 8) & 0xFFu, buildDate & 0xFFu);
        text += buffer;
    }
    return text;
}

} // namespace

CApp* GetApp()
{
    return g_app;
}

CApp::CApp(std::vector<std::wstring> arguments, ProfileLocations locations)
    : m_arguments(std::move(arguments)), m_locations(std::move(locations))
{
    g_app = this;
}

CApp::~CApp()
{
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

QMainWindow* CApp::GetMainWindow() const
{
    return m_frame.get();
}

bool CApp::InitInstance()
{
    // Message boxes pass here from now on, so that the splash never covers one.
    m_previousHook = SetMessageBoxHook([this](const MessageBoxRequest& request) { return DoMessageBox(request); });
    m_hookInstalled = true;
    // Every window's F1 and "?" reach the help through these.
    SetHelpDispatcher([this](std::uint32_t contextId, unsigned command) { return WinHelp(contextId, command); });
    SetHelpTopicHandler([this](const std::wstring& topic) { return ShowHelpTopic(topic); });
    m_helpHooksInstalled = true;

    RegisterMapFamilies(MapServerRegistry::Global());

    m_cmdInfo.ParseCommandLine(m_arguments);
    SetupProfile(m_profile, WideToPath(m_cmdInfo.iniPath), m_locations);
    m_recentFiles.ReadList(m_profile);
    m_profileReady = true;

    // The agreement, once per profile. Refused: the program ends and nothing is stored.
    if (ProfileGetInt(m_profile, SettingsSection, EulaConfirmedKey, 0) == 0) {
        if (!ShowEula())
            return false;
        ProfileWriteInt(m_profile, SettingsSection, EulaConfirmedKey, 1);
    }

    m_splash = ShowSplash();
    // The window thread answers between the steps of the start: the splash
    // is painted now, not once the window is built, and building the window
    // is a turn of its own (each some 20 ms of the thread).
    QCoreApplication::processEvents();

    // The help: its window is made on the first request.
    m_helpSystem = std::make_unique<CHelpSystem>(CHelpSystem::HomeTopic, &m_profile);
    m_contextHelp = std::make_unique<CContextHelp>();

    // The document and its main window, built while the window stays hidden.
    CreateDocumentAndFrame();
    // The key of the Garmin map on view, made whenever it is shown: the
    // help's links reach it before Map/Map Key was chosen, and it follows
    // the map.
    m_helpSystem->SetContentSource(
        GarminMapViewServer::MapKeyTopic,
        [this](std::wstring& page) {
            page = MapKeyPage();
            return true;
        },
        HelpContentProvider::Made::EachTime);
    // Help/Updates runs the self-update over libcurl with the settings'
    // certificate file; the built-in history, which tells what this program
    // already knows, is read when the command runs, not at every start.
    m_document->SetProgramUpdaterFactory([](const ProgramUpdaterConfig& config) {
        std::wstring history;
        LoadHistoryText(history);
        return MakeProgramUpdaterFactory(ProgramUpdateTransfers(), std::move(history))(config);
    });
    QCoreApplication::processEvents();
    if (!ProcessShellCommand()) {
        DestroySplash();
        return false;
    }

    m_frame->OnUpdateFrameTitle();
    m_frame->show();

    if (m_splash != nullptr) {
        // Shown after the splash, the main window must not hide it.
        m_splash->raise();
        m_closingSplash = m_splash;
        m_splash->CloseAfter(SplashCloseDelayMs);
        m_splash = nullptr;
    }
    return true;
}

int CApp::ExitInstance(int exitCode)
{
    if (m_exited)
        return exitCode;
    m_exited = true;

    // The views go before the document; the document stores the settings.
    // The help window goes at once; nothing waits for it.
    m_contextHelp.reset();
    m_helpSystem.reset();
    m_frame.reset();
    m_document.reset();
    m_itemDialogs.reset();
    m_toolDialogs.reset();
    m_mapDialogs.reset();
    m_prefsDialogs.reset();
    m_undoDialogs.reset();
    m_ui.reset();
    DestroySplash();
    delete m_closingSplash.data();

    if (m_profileReady) {
        m_recentFiles.WriteList(m_profile);
        m_profile.Flush();
    }
    if (m_helpHooksInstalled) {
        SetHelpDispatcher({});
        SetHelpTopicHandler({});
        m_helpHooksInstalled = false;
    }
    if (m_hookInstalled) {
        SetMessageBoxHook(std::move(m_previousHook));
        m_hookInstalled = false;
    }
    return exitCode;
}

MessageResult CApp::DoMessageBox(const MessageBoxRequest& request)
{
    DestroySplash();
    if (m_previousHook)
        return m_previousHook(request);
    // No one else answers: show the box itself, with this hook out of the way meanwhile.
    MessageBoxHook self = SetMessageBoxHook({});
    const MessageResult result =
        ShowMessageBox(request.owner, request.text, request.caption, request.icon, request.buttons);
    SetMessageBoxHook(std::move(self));
    return result;
}

void CApp::DestroySplash()
{
    if (m_splash == nullptr)
        return;
    CSplashScreen* splash = m_splash.data();
    m_splash = nullptr;
    delete splash;
}

CSplashScreen* CApp::ShowSplash()
{
    // Centred on the monitor that last held the main window, else on the screen.
    Point centre;
    bool haveCentre = false;
    WindowPlacement placement;
    if (ParseWindowPlacement(ProfileGetString(m_profile, MainWndSection, L"WindowPos", L""), placement)) {
        Rect monitor;
        CMonitor::FromRect(placement.normalPosition).GetMonitorRect(monitor);
        if (!monitor.IsEmpty()) {
            centre = monitor.Centre();
            haveCentre = true;
        }
    }

    std::wstring text;
    std::uint32_t version = 0;
    std::uint32_t buildDate = 0;
    ReadVersionInfo(text, &version, &buildDate, nullptr, nullptr);
    const std::wstring versionLine = FormatSplashVersion(version, buildDate);

    auto* splash = new CSplashScreen;
    if (!splash->CreateSplash(nullptr, SplashPictureId, 0, SplashFadeIn | SplashFadeOut | SplashHideOnInput)) {
        delete splash;
        return nullptr;
    }
    splash->AddTextLine(Rect{35, 321, 600, 421}, versionLine.c_str(), 0, 0xFFFFFF, nullptr, -14, -1);
    splash->ShowCentered(haveCentre ? &centre : nullptr);
    return splash;
}

void CApp::CreateDocumentAndFrame()
{
    m_ui = std::make_unique<QtDocUi>(m_profile);
    m_ui->onAddToRecentFileList = [this](const std::wstring& path) {
        m_recentFiles.Add(path);
        m_recentFiles.WriteList(m_profile);
    };
    m_document = std::make_unique<CAppDoc>(m_profile, *m_ui);
    // The document asks the rows of the program's table of elevation
    // sources (height files, the Top50 model, the web services).
    m_document->SetElevationSources(ElevationSourceRows());
    ProvideDialogs();
    m_frame = std::make_unique<CMainFrame>(*m_document, m_profile);
    m_frame->onClosed = [this]() {
        WinHelp(0, HELP_QUIT);
        QCoreApplication::quit();
    };
    m_frame->openDocumentFile = [this](const std::wstring& path) { return OpenDocumentFile(path); };
    m_frame->recentFileNames = [this]() {
        std::vector<std::wstring> names;
        for (int i = 0; i < m_recentFiles.GetSize(); ++i)
            names.push_back(m_recentFiles[i]);
        return names;
    };
    m_frame->appCommand = [this](unsigned id) { return Commands().RunUnchecked(*this, id); };
    m_frame->appUpdateCommand = [this](unsigned id, DocCommandState& state) {
        return Commands().Update(*this, id, state);
    };
    m_frame->Create();
    m_ui->onUpdateFrameTitle = [this]() { m_frame->OnUpdateFrameTitle(); };
    m_ui->onApplyShortcuts = [this](const ShortcutTable& shortcuts) {
        m_frame->ApplyShortcuts(shortcuts);
        // The menu catalogue page of the help follows the shortcuts. It is
        // made when first shown: its pictures of the tool bar buttons
        // would otherwise be drawn at every start.
        if (m_helpSystem != nullptr) {
            m_helpSystem->SetContentSource(kMenuFunctionsTopic, [shortcuts](std::wstring& page) {
                Menu menu;
                if (!LoadMenuResource(kMainMenuResource, menu))
                    return false;
                MakeMenuFunctionsPageWithImages(menu, shortcuts, page);
                return true;
            });
        }
    };
    m_ui->onRunCommand = [this](unsigned id) { m_frame->OnCmdMsg(id); };
    m_ui->SetMainWindow(m_frame.get());
    m_ui->SetDocument(m_document.get());
}

void CApp::ProvideDialogs()
{
    m_itemDialogs = std::make_unique<QtItemDialogs>(*m_ui);
    m_toolDialogs = std::make_unique<QtToolDialogs>(*m_ui);
    m_toolDialogs->SetDocument(m_document.get());
    m_mapDialogs = std::make_unique<QtMapDialogs>(*m_ui);
    m_prefsDialogs = std::make_unique<QtPrefsDialogs>(*m_ui);
    m_undoDialogs = std::make_unique<QtUndoDialogs>(*m_ui);
    // The point dialog's calculator is the one of Tools/Geo Calculator.
    m_itemDialogs->onShowGeoCalculator = [this]() { return m_toolDialogs->ShowGeoCalculator(); };
    DocDialogs& dialogs = m_document->GetDialogs();
    dialogs.Provide<IItemDialogs>(m_itemDialogs.get());
    dialogs.Provide<IToolDialogs>(m_toolDialogs.get());
    dialogs.Provide<IMapDialogs>(m_mapDialogs.get());
    dialogs.Provide<IPrefsDialogs>(m_prefsDialogs.get());
    dialogs.Provide<IUndoDialogs>(m_undoDialogs.get());
}

bool CApp::ProcessShellCommand()
{
    // A file that cannot be read has said why; the window comes up all the
    // same, with an empty project, rather than the program ending unseen.
    if (m_cmdInfo.shellCommand == CAppCmdLineInfo::ShellCommand::FileOpen) {
        ImportRunner previous = SetImportRunner(ImportOffWindowThread);
        const bool opened = OpenDocumentFile(m_cmdInfo.fileName);
        SetImportRunner(std::move(previous));
        if (opened)
            return true;
    }
    return m_document->OnNewDocument();
}

bool CApp::OpenDocumentFile(const std::wstring& path)
{
    if (m_document == nullptr)
        return false;
    std::wstring full;
    GetFullPath(full, path);
    return m_document->OpenDocumentFile(full);
}

bool CApp::ShowEula()
{
    CDlgInfo dialog(nullptr, EulaCaption, EulaTextId, &m_profile, EulaPlacementSection);
    dialog.SetWordWrap(true);
    return dialog.exec() == QDialog::Accepted;
}

void CApp::OnHelpEula()
{
    ShowEula();
}

bool CApp::ShowHelpTopic(const std::wstring& topic)
{
    return m_helpSystem != nullptr && m_helpSystem->ShowTopic(topic);
}

bool CApp::WinHelp(std::uint32_t contextId, unsigned command)
{
    return CHelpSystem::Dispatch(m_helpSystem.get(), contextId, command);
}

std::wstring CApp::MapKeyPage() const
{
    // The key of the Garmin map on view, or a line saying there is none.
    std::wstring page;
    if (m_frame != nullptr && m_frame->GetMapView() != nullptr)
        page = m_frame->GetMapView()->Info().GetMapKeyPage();
    if (page.empty())
        page = GarminMapViewServer::NoMapKeyPage;
    return page;
}

bool CApp::OnMapKey()
{
    // The topic makes the page of the map on view when it is shown.
    return ShowHelpTopic(GarminMapViewServer::MapKeyTopic);
}

void CApp::OnAppAbout()
{
    CMainFrame* frame = m_frame.get();
    CAboutDlg dialog(
        frame, &m_profile, [frame](unsigned id) { frame->OnCmdMsg(id); },
        [frame](unsigned id) {
            DocCommandState state;
            return frame->OnUpdateCmdUI(id, state) && state.enabled;
        });
    dialog.exec();
}

bool CApp::OnOpenRecentFile(unsigned id)
{
    const int index = static_cast<int>(id - CmdId::FileMruFile1);
    if (index < 0 || index >= m_recentFiles.GetSize() || m_recentFiles[index].empty())
        return false;
    const std::wstring path = m_recentFiles[index];
    if (OpenDocumentFile(path))
        return true;
    // A file that is gone leaves the list (the document said why it could not
    // be opened); one that is still there stays, say after the user cancelled.
    std::error_code error;
    if (!std::filesystem::exists(WideToPath(path), error) && !error) {
        for (int i = 0; i < m_recentFiles.GetSize(); ++i) {
            if (m_recentFiles[i] == path) {
                m_recentFiles.Remove(i);
                break;
            }
        }
        m_recentFiles.WriteList(m_profile);
    }
    return true;
}

void CApp::OnClearRecentFiles()
{
    for (int i = 0; i < m_recentFiles.GetSize(); ++i)
        m_recentFiles.Remove(0);
    if (m_profileReady)
        m_recentFiles.WriteList(m_profile);
}

bool CApp::OnUpdateClearRecentFiles() const
{
    return m_recentFiles.GetSize() > 0 && !m_recentFiles[0].empty();
}
