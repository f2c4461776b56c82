#pragma once

#include "controls/core/FilePromptRules.h"

#include <QFileDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Profile;

// Help context ids of the document's open and save prompts.
constexpr std::uint32_t kHelpIdFileOpen = 0x27004;
constexpr std::uint32_t kHelpIdFileSave = 0x27005;

// The file prompt's link to the main window and the help system; the main
// window sets it. Either part may be empty. GUI thread only.
struct FilePromptHelp {
    // Told the help context id of a prompt that is about to be shown, and 0
    // after it has closed.
    std::function<void(std::uint32_t helpId)> setDialogHelpId;
    // Asked for the help topic of the id (the prompt's Help button).
    std::function<void(std::uint32_t helpId)> showHelp;
};

// Returns the link it replaces.
FilePromptHelp SetFilePromptHelp(FilePromptHelp help);

// Asks for one file name to open or save. The caption is the application
// name, " - " and the text of the title string id. A name typed without an
// extension gets the chosen filter's ("*.gpx": ".gpx"), else the default
// extension; a save prompt does so also without a default extension. The
// filter is in the form "description|patterns|...||" (patterns separated by
// ";", "*.*" meaning every file); a given 1-based filter index preselects a
// filter and receives the one chosen. With a folder key, the prompt starts in
// the folder last remembered under that key in section "Settings" and
// remembers the folder of the chosen file there. With a help context id other than 0 the prompt
// has a Help button. Returns the full path of the chosen file, empty when
// the user cancels; a cancel changes neither the filter index nor the
// remembered folder. OFN_ALLOWMULTISELECT is ignored.
std::wstring PromptForFileName(Profile& profile, bool open, unsigned titleId, const wchar_t* defaultExt,
                               const wchar_t* initialFileName, std::uint32_t flags, const wchar_t* filter,
                               int* filterIndex, QWidget* parent, const wchar_t* folderKey, std::uint32_t helpId);

// The dialog of PromptForFileName: the toolkit's own file dialog (never the
// desktop's), with a Help button when it has a help context id. It asks
// itself whether to replace an existing file, and checks that the folder or
// the file exists when the flags ask for it (the rules of CheckFileToAccept).
class CFileDialogWithHelpBtn : public QFileDialog {
public:
    // The control id of the Help button.
    static constexpr int kHelpButtonId = 9;

    CFileDialogWithHelpBtn(bool open, const wchar_t* defaultExt, const wchar_t* fileName, std::uint32_t flags,
                           const wchar_t* filter, QWidget* parent, std::uint32_t helpId);

    // The 1-based index of a filter of the constructor's filter text.
    void SelectFilterIndex(int index);
    // The 1-based index of the chosen filter; 0 when there is no filter.
    int GetFilterIndex() const;

    // The Help button (id 9) asks for the help topic; other ids do nothing.
    void OnButtonClicked(int id);

    void accept() override;

private:
    void UpdateDefaultSuffix();

    bool m_open;
    std::uint32_t m_flags;
    std::uint32_t m_helpId;
    bool m_hasDefaultExt;
    std::wstring m_defaultExt;
    std::vector<FileFilter> m_parsed;
    QStringList m_filters;
    QStringList m_shownFilters; // the descriptions, as the toolkit shows them
};
