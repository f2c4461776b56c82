#pragma once

#include "app/docapi/DocUi.h"
#include "app/qt/QtClipboard.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

class CAppDoc;
class Profile;

// The document's user interface in the Qt shell: message boxes through
// ShowMessageBox, the file prompt, the pumping progress window and the wait
// cursor, all owned by the main window. The application fills in what only
// it knows (recent-file list, shortcut targets, visual styles, the map
// import window) through the handlers; an unset handler does nothing.
class QtDocUi : public IDocUi {
public:
    // The profile keeps the prompts' folders and the progress placement; it
    // must outlive this object.
    explicit QtDocUi(Profile& profile);
    ~QtDocUi() override;

    // The owner of every box, prompt and progress window, and the window
    // whose title shows the document's (CAppDoc::GetFrameTitle). May be null.
    void SetMainWindow(QWidget* window);
    QWidget* GetMainWindow() const { return m_mainWindow.data(); }
    // The document whose title the main window shows; may be null.
    void SetDocument(const CAppDoc* document) { m_document = document; }

    std::function<void(const std::wstring& path)> onAddToRecentFileList;
    // Set: builds the main window's title instead of the plain document title.
    std::function<void()> onUpdateFrameTitle;
    std::function<void(const ShortcutTable& shortcuts)> onApplyShortcuts;
    std::function<void(bool on)> onSwitchVisualStyles;
    std::function<bool()> onHasMapImportWindow;
    std::function<void()> onShowMapImportWindow;
    // The windows of the dialogs libraries, which the application makes.
    std::function<bool()> onShowGeoCalculator;
    std::function<bool(const MetaItem& item)> onRunOsmXmlWizard;
    // The Preferences sheet (IDocUi::EditPreferences); unset: Cancel.
    std::function<bool(AppSettings& copy, int startPage, int& activePage)> onEditPreferences;
    // The Garmin map configuration list (IDocUi::ShowMapListDropDown); unset: none.
    std::function<bool(unsigned id, int x, int y, IMapListController& controller, std::function<void()> onClosed)>
        onShowMapListDropDown;
    // Runs a posted command (IDocUi::PostCommand) on the main window.
    std::function<void(unsigned id)> onRunCommand;

    MessageResult ShowMessage(const std::wstring& text, const std::wstring& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    std::wstring PromptForFileName(bool open, unsigned titleId, const wchar_t* defaultExt,
                                   const wchar_t* initialFileName, std::uint32_t flags, const std::wstring& filter,
                                   int* filterIndex, const wchar_t* folderKey, std::uint32_t helpId) override;
    std::unique_ptr<IDocProgress> OpenProgress(const std::wstring& caption, unsigned showDelayMs,
                                               const wchar_t* placementSection, unsigned marqueePeriodMs) override;
    // CUPDialog owned by the main window.
    void RunWork(const std::wstring& caption, bool cancelAllowed, const DocWork& work) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void RepaintMainWindow() override;
    void UpdateFrameTitle() override;
    void AddToRecentFileList(const std::wstring& path) override;
    void ApplyShortcuts(const ShortcutTable& shortcuts) override;
    void SwitchVisualStyles(bool on) override;
    bool HasMapImportWindow() override;
    void ShowMapImportWindow() override;
    // The system clipboard.
    IDocClipboard* GetClipboard() override { return &m_clipboard; }
    // CDlgInput owned by the main window.
    bool PromptInput(const std::wstring& caption, const std::wstring& prompt, const std::wstring& defaultValue,
                     const InputCheck& check, const std::wstring& section, std::wstring& value) override;
    bool ShowGeoCalculator() override;
    bool RunOsmXmlWizard(const MetaItem& item) override;
    // The property dialogs of dialogs/items, owned by the main window.
    bool EditProjectProperties(unsigned captionId, ProjectContent& copy, bool& changed) override;
    bool EditRouteProperties(unsigned captionId, Route& copy, bool& changed) override;
    bool EditTrackProperties(unsigned captionId, Track& copy, bool& changed) override;
    bool EditPointProperties(unsigned captionId, Waypoint& copy, const PointDialogOptions& options,
                             unsigned& changedFields) override;
    // CDlgCmdList owned by the main window; one at a time.
    bool ShowCmdList(CmdProcessor& processor, bool undo, int x, int y) override;
    bool EditPreferences(AppSettings& copy, int startPage, int& activePage) override;
    // Queued on the main window, then onRunCommand; dropped when the window
    // is gone by then.
    void PostCommand(unsigned id) override;
    bool ShowMapListDropDown(unsigned id, int x, int y, IMapListController& controller,
                             std::function<void()> onClosed) override;
    // CDlgMapExplorer owned by the main window, for a raster map server.
    bool ExploreRasterMaps(IMapServer& server, bool current, AppSettings& settings,
                           RasterExplorerOutcome& outcome) override;
    // QDesktopServices::openUrl.
    bool OpenInShell(const std::wstring& url) override;

private:
    Profile& m_profile;
    QPointer<QWidget> m_mainWindow;
    const CAppDoc* m_document = nullptr;
    int m_waitCursors = 0;
    QtClipboard m_clipboard;
    QPointer<QWidget> m_cmdList;
};
