#pragma once

#include "platform/core/MessageKinds.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IDocClipboard;
class ShortcutTable;

// The pumping progress window of long work on the user-interface thread.
// Closing it (or destroying the object) removes the window.
class IDocProgress {
public:
    virtual ~IDocProgress() = default;
    // The status text and the bar position in percent.
    virtual void SetProgress(const std::wstring& text, int percent) = 0;
    // Processes pending events; true when the user cancelled.
    virtual bool PumpMessages() = 0;
    // Forgets a cancel request that the user took back.
    virtual void ResetCancel() {}
    virtual void Close() = 0;
};

// What work running on a worker thread under the threaded progress window
// sees of it. Called from the worker thread only.
class IDocWorkProgress {
public:
    virtual ~IDocWorkProgress() = default;
    // The status text (CR LF breaks the line) and the bar in percent; both
    // are dropped once the user cancelled.
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetPercent(int percent) = 0;
    virtual bool IsCancelled() const = 0;
};

// The general services the document needs from the user interface: messages,
// prompts, progress, the wait cursor, the frame title, the recent files and
// the clipboard. The dialogs of its features come through their own
// interfaces (DocDialogs.h). The document holds no toolkit object: the Qt
// shell implements this (QtDocUi), tests use a fake. Every call happens on
// the user-interface thread.
class IDocUi {
public:
    virtual ~IDocUi() = default;

    // A message box owned by the main window. The caption is final (already
    // "Korvalinde - ..." or the application name).
    virtual MessageResult ShowMessage(const std::wstring& text, const std::wstring& caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;

    // The file prompt: open or save, caption string id, default extension and
    // file name (may be null), OFN_* flags, the filter list
    // ("description|pattern|...||"), the 1-based filter index in and out, the
    // profile key of the remembered folder and the help context id. Returns
    // the chosen path; empty when the user cancelled.
    virtual std::wstring PromptForFileName(bool open, unsigned titleId, const wchar_t* defaultExt,
                                           const wchar_t* initialFileName, std::uint32_t flags,
                                           const std::wstring& filter, int* filterIndex, const wchar_t* folderKey,
                                           std::uint32_t helpId) = 0;

    // Opens the pumping progress window: it shows itself after the delay,
    // with the caption, its placement kept in the profile section. A marquee
    // period other than 0 makes the bar show activity only (work of unknown
    // length), one sweep per period. Null when no window can be made (the
    // work then runs without one).
    virtual std::unique_ptr<IDocProgress> OpenProgress(const std::wstring& caption, unsigned showDelayMs,
                                                       const wchar_t* placementSection,
                                                       unsigned marqueePeriodMs) = 0;

    // Runs the work on a worker thread under the modal threaded progress
    // window with the caption (a Cancel button when allowed) and returns
    // once the work has returned. Without such a window the work runs here,
    // never cancelled.
    using DocWork = std::function<void(IDocWorkProgress& progress)>;
    virtual void RunWork(const std::wstring& /*caption*/, bool /*cancelAllowed*/, const DocWork& work)
    {
        struct Inline : IDocWorkProgress {
            void SetText(const std::wstring&) override {}
            void SetPercent(int) override {}
            bool IsCancelled() const override { return false; }
        } progress;
        work(progress);
    }

    // The wait cursor; calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Erases and repaints the main window at once (after a file dialog closed).
    virtual void RepaintMainWindow() = 0;

    // The document's title or modified flag changed: frames showing the
    // document rebuild their titles (CAppDoc::GetFrameTitle).
    virtual void UpdateFrameTitle() = 0;

    // A file was opened or saved under a new name: it goes to the top of the
    // recent-file list.
    virtual void AddToRecentFileList(const std::wstring& path) = 0;

    // The document's shortcut table was (re)loaded: the menu's shortcut
    // texts, the accelerator table and the "HELP_MENU_FUNCTIONS" page follow it.
    virtual void ApplyShortcuts(const ShortcutTable& shortcuts) = 0;

    // The "VisualStyles" setting changed.
    virtual void SwitchVisualStyles(bool on) = 0;

    // The system clipboard; null when there is none (copy and paste then fail).
    virtual IDocClipboard* GetClipboard() { return nullptr; }

    // Checks the text of an input box: empty to accept it, else the message
    // to show (a warning; the box stays open).
    using InputCheck = std::function<std::wstring(const std::wstring& text)>;
    // The one-value input box: caption, prompt, default text, the check and
    // the profile section below which it remembers its last value (that
    // value is offered instead of the default). Fills value and answers true
    // on OK; false when cancelled. Without a box: false.
    virtual bool PromptInput(const std::wstring& /*caption*/, const std::wstring& /*prompt*/,
                             const std::wstring& /*defaultValue*/, const InputCheck& /*check*/,
                             const std::wstring& /*section*/, std::wstring& /*value*/)
    {
        return false;
    }

    // Runs the menu command from the main window once the current message is
    // done. Without a main window: nothing.
    virtual void PostCommand(unsigned /*id*/) {}

    // The shell's open action for a URL (the caller checked it is safe);
    // true when the shell took it. Without a shell: false.
    virtual bool OpenInShell(const std::wstring& /*url*/) { return false; }
};

// Shows the wait cursor for its lifetime.
class DocWaitCursor {
public:
    explicit DocWaitCursor(IDocUi& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    DocWaitCursor(const DocWaitCursor&) = delete;
    DocWaitCursor& operator=(const DocWaitCursor&) = delete;
    ~DocWaitCursor() { m_ui.EndWaitCursor(); }

private:
    IDocUi& m_ui;
};
