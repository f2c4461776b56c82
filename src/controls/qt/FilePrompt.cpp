#include "controls/qt/FilePrompt.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "controls/core/PathHelpers.h"
#include "geo/base/ProgramInfo.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <utility>

namespace {

FilePromptHelp& PromptHelp()
{
    static FilePromptHelp help;
    return help;
}

void NoteDialogHelpId(std::uint32_t helpId)
{
    if (PromptHelp().setDialogHelpId)
        PromptHelp().setDialogHelpId(helpId);
}

} // namespace

FilePromptHelp SetFilePromptHelp(FilePromptHelp help)
{
    return std::exchange(PromptHelp(), std::move(help));
}

CFileDialogWithHelpBtn::CFileDialogWithHelpBtn(bool open, const wchar_t* defaultExt, const wchar_t* fileName,
                                               std::uint32_t flags, const wchar_t* filter, QWidget* parent,
                                               std::uint32_t helpId)
    : QFileDialog(parent), m_open(open), m_flags(flags), m_helpId(helpId),
      // A name typed into a save prompt without an extension always gets the
      // chosen type's, as a file of that type must be named.
      m_hasDefaultExt(defaultExt != nullptr || !open)
{
    setObjectName(QStringLiteral("FilePrompt"));
    if (helpId != 0)
        setProperty(kHelpContextIdProperty, helpId);  // F1 asks for the same topic
    // The toolkit's dialog works everywhere (also without a desktop) and can
    // carry the Help button; the replace question is asked by accept().
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
               QFileDialog::HideNameFilterDetails);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open && (flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setSizeGripEnabled((flags & OFN_ENABLESIZING) != 0);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    if (defaultExt != nullptr)
        m_defaultExt = defaultExt;
    if (filter != nullptr)
        m_parsed = ParseFileFilter(filter);
    // The toolkit shows the text before the last parenthesis (the option
    // HideNameFilterDetails) and matches the patterns in it, so each filter
    // is the description followed by its own pattern group.
    for (const FileFilter& entry : m_parsed) {
        const QString description = ToQString(entry.description);
        QStringList patterns;
        for (const std::wstring& pattern : entry.patterns)
            patterns.append(ToQString(pattern));
        m_filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
        m_shownFilters.append(description.simplified());
    }
    if (!m_filters.isEmpty())
        setNameFilters(m_filters);
    connect(this, &QFileDialog::filterSelected, this, [this] { UpdateDefaultSuffix(); });
    UpdateDefaultSuffix();

    if (fileName != nullptr && *fileName != L'\0')
        selectFile(PathToQString(fileName));

    if (m_helpId != 0) {
        if (auto* buttons = findChild<QDialogButtonBox*>()) {
            // The toolkit's own Help button, in the user's language.
            QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
            help->setObjectName(QStringLiteral("help"));
            connect(help, &QPushButton::clicked, this, [this] { OnButtonClicked(kHelpButtonId); });
        }
    }
}

void CFileDialogWithHelpBtn::SelectFilterIndex(int index)
{
    if (index < 1 || index > m_filters.size())
        return;
    selectNameFilter(m_filters[index - 1]);
    UpdateDefaultSuffix();
}

int CFileDialogWithHelpBtn::GetFilterIndex() const
{
    if (m_filters.isEmpty())
        return 0;
    // The toolkit names the chosen filter by the text it shows.
    const QString chosen = selectedNameFilter();
    qsizetype index = m_filters.indexOf(chosen);
    if (index < 0)
        index = m_shownFilters.indexOf(chosen);
    return index < 0 ? 1 : static_cast<int>(index) + 1;
}

void CFileDialogWithHelpBtn::OnButtonClicked(int id)
{
    if (id != kHelpButtonId)
        return;
    // Without a link of its own the prompt asks the application's help.
    if (PromptHelp().showHelp)
        PromptHelp().showHelp(m_helpId);
    else
        RequestHelp(m_helpId, HELP_CONTEXT);
}

void CFileDialogWithHelpBtn::UpdateDefaultSuffix()
{
    if (!m_hasDefaultExt)
        return;
    // A name typed without an extension gets the one of the chosen filter,
    // else the caller's default extension.
    const int index = GetFilterIndex();
    const FileFilter* chosen = index > 0 ? &m_parsed[static_cast<std::size_t>(index - 1)] : nullptr;
    setDefaultSuffix(ToQString(DefaultExtensionFor(m_defaultExt.c_str(), chosen)));
}

void CFileDialogWithHelpBtn::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo info(files.first());
        const FileAcceptCheck check = CheckFileToAccept(
            PathFromQString(files.first()), m_open, m_flags,
            {info.isDir(), QFileInfo(info.absolutePath()).isDir(), info.exists()});
        const std::wstring caption = FromQString(windowTitle());
        switch (check.step) {
        case FileAcceptStep::Accept:
            break;
        case FileAcceptStep::FolderNotFound:
        case FileAcceptStep::FileNotFound:
            ShowMessageBox(this, check.message, caption, MessageIcon::Warning);
            return;
        case FileAcceptStep::AskReplace:
            if (ShowMessageBox(this, check.message, caption, MessageIcon::Warning, MessageButtons::YesNo) !=
                MessageResult::Yes)
                return;
            break;
        }
    }
    QFileDialog::accept();
}

std::wstring PromptForFileName(Profile& profile, bool open, unsigned titleId, const wchar_t* defaultExt,
                               const wchar_t* initialFileName, std::uint32_t flags, const wchar_t* filter,
                               int* filterIndex, QWidget* parent, const wchar_t* folderKey, std::uint32_t helpId)
{
    static constexpr wchar_t kSection[] = L"Settings";

    const std::wstring caption = ComposeCaptionWithId(GetApplicationName(), titleId);
    // One path always comes back, and the prompt is always resizable.
    flags = (flags & ~OFN_ALLOWMULTISELECT) | OFN_ENABLESIZING;

    // A remembered folder that is gone leaves the toolkit's default folder.
    QString folder;
    if (folderKey != nullptr)
        folder = PathToQString(ProfileGetString(profile, kSection, folderKey, L""));

    CFileDialogWithHelpBtn dialog(open, defaultExt, nullptr, flags, filter, parent, helpId);
    dialog.setWindowTitle(ToQString(caption));
    if (filterIndex != nullptr && filter != nullptr)
        dialog.SelectFilterIndex(*filterIndex);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // After the folder: an initial name with a folder of its own wins.
    if (initialFileName != nullptr && *initialFileName != L'\0')
        dialog.selectFile(PathToQString(initialFileName));

    if (helpId != 0)
        NoteDialogHelpId(helpId);
    const int result = dialog.exec();
    if (helpId != 0)
        NoteDialogHelpId(0);

    const QStringList files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty())
        return std::wstring();
    const std::wstring path = PathFromQString(files.first());
    if (filterIndex != nullptr && filter != nullptr)
        *filterIndex = dialog.GetFilterIndex();
    if (folderKey != nullptr) {
        std::wstring chosenFolder;
        GetPathFolder(chosenFolder, path);
        ProfileWriteString(profile, kSection, folderKey, chosenFolder);
    }
    return path;
}
