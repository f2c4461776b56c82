/*
 * Carries out what the document asks of its user interface, with message boxes, prompts and
 * progress windows owned by the main window. Two small adapters connect the document's progress
 * interfaces with the dialog classes: QtDocProgress wraps a window the caller keeps pumping, and
 * UPDialogWork wraps the progress object of a modal dialog. Requests that the application has to
 * fulfil are passed to its handlers. The main window is held in a QPointer, which turns null when
 * the window is destroyed, so code that calls into the window tests it first.
 */
#include "app/qt/QtDocUi.h"

#include "app/doc/AppDoc.h"
#include "controls/qt/DlgInput.h"
#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/FilePrompt.h"
#include "controls/qt/UPDialog.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Opening is separate from construction because it can fail; OpenProgress hands the object out
// only after Open succeeded.
class QtDocProgress : public IDocProgress {
public:
    explicit QtDocProgress(unsigned showDelayMs) : m_window(showDelayMs) {}

    bool Open(QWidget* owner, const std::wstring& caption, Profile& profile, const wchar_t* section,
              unsigned marqueePeriodMs)
    {
        return m_window.Open(owner, caption.c_str(), &profile, section, marqueePeriodMs);
    }
    void SetProgress(const std::wstring& text, int percent) override { m_window.SetProgress(text, percent); }
    bool PumpMessages() override { return m_window.PumpMessages(); }
    void ResetCancel() override { m_window.ResetCancel(); }
    void Close() override { m_window.Close(); }

private:
    CDlgPumpProgressResizable m_window;
};

} // namespace

QtDocUi::QtDocUi(Profile& profile) : m_profile(profile) {}

// Override cursors form a stack for the whole application, so those still open here would outlast
// this object. The loop ends because EndWaitCursor lowers the count each time.
QtDocUi::~QtDocUi()
{
    while (m_waitCursors > 0)
        EndWaitCursor();
}

void QtDocUi::SetMainWindow(QWidget* window) { m_mainWindow = window; }

MessageResult QtDocUi::ShowMessage(const std::wstring& text, const std::wstring& caption, MessageIcon icon,
                                   MessageButtons buttons)
{
    return ShowMessageBox(m_mainWindow.data(), text, caption, icon, buttons);
}

bool QtDocUi::OpenInShell(const std::wstring& url)
{
    // An address that does not parse is refused here and does not reach the desktop.
    const QUrl parsed(ToQString(url));
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}

bool QtDocUi::PromptInput(const std::wstring& caption, const std::wstring& prompt, const std::wstring& defaultValue,
                          const InputCheck& check, const std::wstring& section, std::wstring& value)
{
    // An empty message from check means that the text is accepted, and without a check every text
    // is. The warning is owned by the input dialog, so it appears above it. check is captured by
    // reference, which holds because the dialog lives only within this call.
    InputValidator validator = [&check](CDlgInput& dialog, void*, const std::wstring& text) {
        const std::wstring message = check ? check(text) : std::wstring();
        if (message.empty())
            return true;
        ShowMessageBox(&dialog, message, {}, MessageIcon::Warning);
        return false;
    };
    CDlgInput dialog(m_mainWindow.data(), caption, prompt, defaultValue, validator, nullptr, &m_profile, section);
    // On cancel value keeps what the caller had in it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.GetValue();
    return true;
}

std::wstring QtDocUi::PromptForFileName(bool open, unsigned titleId, const wchar_t* defaultExt,
                                        const wchar_t* initialFileName, std::uint32_t flags,
                                        const std::wstring& filter, int* filterIndex, const wchar_t* folderKey,
                                        std::uint32_t helpId)
{
    // The leading :: selects the free function; without it the name would find this member
    // instead.
    return ::PromptForFileName(m_profile, open, titleId, defaultExt, initialFileName, flags, filter.c_str(),
                               filterIndex, m_mainWindow.data(), folderKey, helpId);
}

std::unique_ptr<IDocProgress> QtDocUi::OpenProgress(const std::wstring& caption, unsigned showDelayMs,
                                                    const wchar_t* placementSection, unsigned marqueePeriodMs)
{
    auto progress = std::make_unique<QtDocProgress>(showDelayMs);
    // On failure the adapter is destroyed with its window, and the caller has to cope with a null
    // result.
    if (!progress->Open(m_mainWindow.data(), caption, m_profile, placementSection, marqueePeriodMs))
        return nullptr;
    return progress;
}

namespace {

// The document's work as a CUPDialog worker.
class UPDialogWork : public IDocWorkProgress {
public:
    explicit UPDialogWork(UPDialogProgress& progress) : m_progress(progress) {}
    void SetText(const std::wstring& text) override { m_progress.SendText(text); }
    void SetPercent(int percent) override { m_progress.SendProgress(percent); }
    bool IsCancelled() const override { return m_progress.IsCancelled(); }

    // Static, so that the dialog can take it as a plain function; the work itself travels as the
    // user data, which must point to a DocWork. It returns true even after a cancel, which the
    // work learns of only by asking IsCancelled.
    static bool Run(UPDialogProgress& progress)
    {
        UPDialogWork work(progress);
        (*static_cast<const IDocUi::DocWork*>(progress.GetUserData()))(work);
        return true;
    }

private:
    UPDialogProgress& m_progress;
};

} // namespace

void QtDocUi::RunWork(const std::wstring& caption, bool cancelAllowed, const DocWork& work)
{
    // The const_cast only satisfies the parameter type, as Run casts the pointer back to const.
    // The caller's work is not copied here and must stay alive until DoModal returns.
    CUPDialog dialog(m_mainWindow.data(), &UPDialogWork::Run, const_cast<DocWork*>(&work), caption, cancelAllowed);
    dialog.DoModal();
}

void QtDocUi::BeginWaitCursor()
{
    // Calls nest: after two calls the wait cursor stays until EndWaitCursor has run twice.
    ++m_waitCursors;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtDocUi::EndWaitCursor()
{
    // A surplus call is ignored; otherwise it would take away an override cursor that other code
    // had set.
    if (m_waitCursors == 0)
        return;
    --m_waitCursors;
    QApplication::restoreOverrideCursor();
}

void QtDocUi::RepaintMainWindow()
{
    // repaint draws at once, unlike update, which waits for the event loop, so the window also
    // changes during work that does not return to the loop.
    if (m_mainWindow != nullptr)
        m_mainWindow->repaint();
}

void QtDocUi::UpdateFrameTitle()
{
    // The handler replaces the default title completely, so neither the window nor the document is
    // needed in that case.
    if (onUpdateFrameTitle) {
        onUpdateFrameTitle();
        return;
    }
    if (m_mainWindow != nullptr && m_document != nullptr)
        m_mainWindow->setWindowTitle(ToQString(m_document->GetFrameTitle()));
}

void QtDocUi::AddToRecentFileList(const std::wstring& path)
{
    if (onAddToRecentFileList)
        onAddToRecentFileList(path);
}

void QtDocUi::ApplyShortcuts(const ShortcutTable& shortcuts)
{
    if (onApplyShortcuts)
        onApplyShortcuts(shortcuts);
}

void QtDocUi::SwitchVisualStyles(bool on)
{
    if (onSwitchVisualStyles)
        onSwitchVisualStyles(on);
}

void QtDocUi::PostCommand(unsigned id)
{
    if (m_mainWindow == nullptr)
        return;
    // The window is the context of the queued call, so Qt discards the call if the window is
    // destroyed first. The lambda also uses this object, which must therefore still exist when the
    // call runs.
    QMetaObject::invokeMethod(
        m_mainWindow.data(),
        [this, id, window = m_mainWindow] {
            // The handler is looked up when the command runs, not when it is posted, so one set in
            // between is used.
            if (window != nullptr && onRunCommand)
                onRunCommand(id);
        },
        Qt::QueuedConnection);
}
