#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/shell/AppCmdLineInfo.h"
#include "app/profile/Profile.h"
#include "app/profile/ProfileSetup.h"
#include "app/shell/RecentFileList.h"
#include "controls/qt/SplashScreen.h"
#include "platform/qt/MessageBox.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAppDoc;
class CContextHelp;
class CHelpSystem;
class CMainFrame;
class QMainWindow;
class QtDocUi;
class QtItemDialogs;
class QtMapDialogs;
class QtPrefsDialogs;
class QtToolDialogs;
class QtUndoDialogs;

// The application: prepares the process, reads the command line, chooses the
// profile, asks for the end-user agreement on first start, shows the splash,
// creates the document and the main window and opens the file named on the
// command line. There is one at a time; the QApplication must exist first.
//
//   CApp app(arguments);
//   if (!app.InitInstance()) return app.ExitInstance(0);
//   return app.ExitInstance(qapp.exec());
class CApp : public QObject {
    Q_OBJECT

public:
    // The application's name: window titles, captions, the profile's name.
    static constexpr const wchar_t* AppName = L"Korvalinde";

    // arguments: the command line without the program's name. locations:
    // where the profile may live.
    explicit CApp(std::vector<std::wstring> arguments,
                  ProfileLocations locations = ProfileLocations::FromEnvironment());
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;
    // Runs ExitInstance when it has not run.
    ~CApp() override;

    // Start-up. False ends the program before the event loop: the agreement
    // was refused. A file named on the command line that cannot be opened is
    // reported, and the main window shows an empty project.
    bool InitInstance();
    // Shut-down: main window and document (which stores the settings), the
    // splash, the HTTP and image libraries, the recent-file list. Returns
    // exitCode. Runs once; later calls only return exitCode.
    int ExitInstance(int exitCode = 0);

    // Opens a file as the project (recent-file list, dropped files, command
    // line); its first item is selected. False when refused or failed.
    bool OpenDocumentFile(const std::wstring& path);

    // The end-user agreement in the text viewer; true when the user accepts it (OK).
    bool ShowEula();
    // Help/EULA: the agreement for reading; the answer does not matter.
    void OnHelpEula();
    // Shows a help topic by its name in the help window; false without a
    // help system or when it cannot be shown.
    bool ShowHelpTopic(const std::wstring& topic);
    // The help dispatcher: a help context id (kHelpContextBase + a dialog's
    // template id) and a HelpCommand of controls/core/HelpRequest.h. Windows
    // reach it through RequestHelp; false without a help system, for an
    // unknown command, or when the help cannot be shown.
    bool WinHelp(std::uint32_t contextId, unsigned command);
    // Map/Map Key: the key of the Garmin map on view in the help window.
    bool OnMapKey();
    // The page of the help topic of the map key.
    std::wstring MapKeyPage() const;
    void OnAppAbout();
    // File/Recent Documents, an entry (FileMruFile1 + its place): opens its
    // file. An entry whose file no longer exists leaves the list when the
    // opening failed. False when the command has no entry.
    bool OnOpenRecentFile(unsigned id);
    // File/Recent Documents/Clear: empties the recent-file list.
    void OnClearRecentFiles();
    // Whether Clear is enabled: the list's first entry is not empty.
    bool OnUpdateClearRecentFiles() const;
    // The application's menu commands (AppCommands.cpp); the main window asks
    // them last.
    static const CommandHandlers<CApp>& Commands();

    Profile& GetProfile() { return m_profile; }
    const CAppCmdLineInfo& GetCmdLineInfo() const { return m_cmdInfo; }
    RecentFileList& GetRecentFiles() { return m_recentFiles; }
    // Null before start-up created them and after shut-down.
    CAppDoc* GetDocument() const { return m_document.get(); }
    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    // Null before start-up and after shut-down.
    CHelpSystem* GetHelpSystem() const { return m_helpSystem.get(); }
    QMainWindow* GetMainWindow() const;
    // The splash window while start-up still holds it (null once it was
    // asked to close, or was destroyed for a message box).
    CSplashScreen* GetSplash() const { return m_splash.data(); }
    // The splash window until it has closed (also after start-up let it go).
    CSplashScreen* GetClosingSplash() const { return m_closingSplash.data(); }

private:
    // Every message box passes here first: a splash window still showing is
    // destroyed, so that it never covers the box.
    MessageResult DoMessageBox(const MessageBoxRequest& request);
    // Creates and shows the splash window with the version line; null when
    // the picture is missing.
    CSplashScreen* ShowSplash();
    void DestroySplash();
    // Creates the document and the (hidden) main window.
    void CreateDocumentAndFrame();
    // Makes the dialogs of the document's features and hands them to it.
    void ProvideDialogs();
    // A new project, or the file named on the command line (a new project
    // when it cannot be read).
    bool ProcessShellCommand();

    std::vector<std::wstring> m_arguments;
    ProfileLocations m_locations;
    CAppCmdLineInfo m_cmdInfo;
    Profile m_profile;
    RecentFileList m_recentFiles;
    std::unique_ptr<QtDocUi> m_ui;
    // The dialogs of the document's features, handed to the document; they
    // outlive it.
    std::unique_ptr<QtItemDialogs> m_itemDialogs;
    std::unique_ptr<QtToolDialogs> m_toolDialogs;
    std::unique_ptr<QtMapDialogs> m_mapDialogs;
    std::unique_ptr<QtPrefsDialogs> m_prefsDialogs;
    std::unique_ptr<QtUndoDialogs> m_undoDialogs;
    std::unique_ptr<CAppDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CHelpSystem> m_helpSystem;
    std::unique_ptr<CContextHelp> m_contextHelp;
    QPointer<CSplashScreen> m_splash;
    QPointer<CSplashScreen> m_closingSplash;
    MessageBoxHook m_previousHook;
    bool m_hookInstalled = false;
    bool m_helpHooksInstalled = false;
    bool m_profileReady = false;
    bool m_exited = false;
};

// The one application object; null when none exists.
CApp* GetApp();
