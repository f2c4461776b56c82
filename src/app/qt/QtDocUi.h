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
// it knows (recent-file list, shortcut targets, visual styles) through the
// handlers; an unset handler does nothing. The dialogs of the features are
// classes of their own beside this one (QtItemDialogs, QtMapDialogs, ...),
// owned by the same main window.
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
    // Where the prompts and dialogs keep their folders and placements.
    Profile& GetProfile() const { return m_profile; }
    // The document whose title the main window shows; may be null.
    void SetDocument(const CAppDoc* document) { m_document = document; }

    std::function<void(const std::wstring& path)> onAddToRecentFileList;
    // Set: builds the main window's title instead of the plain document title.
    std::function<void()> onUpdateFrameTitle;
    std::function<void(const ShortcutTable& shortcuts)> onApplyShortcuts;
    std::function<void(bool on)> onSwitchVisualStyles;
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
    // The system clipboard.
    IDocClipboard* GetClipboard() override { return &m_clipboard; }
    // CDlgInput owned by the main window.
    bool PromptInput(const std::wstring& caption, const std::wstring& prompt, const std::wstring& defaultValue,
                     const InputCheck& check, const std::wstring& section, std::wstring& value) override;
    // Queued on the main window, then onRunCommand; dropped when the window
    // is gone by then.
    void PostCommand(unsigned id) override;
    // QDesktopServices::openUrl.
    bool OpenInShell(const std::wstring& url) override;

private:
    Profile& m_profile;
    QPointer<QWidget> m_mainWindow;
    const CAppDoc* m_document = nullptr;
    int m_waitCursors = 0;
    QtClipboard m_clipboard;
};
