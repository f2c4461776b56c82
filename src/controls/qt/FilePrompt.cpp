#include "controls/qt/FilePrompt.h"

#include "app/profile/Profile.h"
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

bool HasWildcard(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('['));
}

// Splits "description|patterns|description|patterns||" into the toolkit's
// filters and their patterns. The toolkit shows the text before the last
// parenthesis (the option HideNameFilterDetails) and matches the patterns in
// it, so each filter is the description followed by its own pattern group.
void ParseFilter(const QString& filter, QStringList& filters, QStringList& shown, std::vector<QStringList>& patterns)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        QStringList list;
        for (const QString& part : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = part.trimmed();
            if (pattern.isEmpty())
                continue;
            // Every file, with or without an extension.
            list.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        if (list.isEmpty())
            list.append(QStringLiteral("*"));
        filters.append(description + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')'));
        shown.append(description.simplified());
        patterns.push_back(list);
    }
}

} // namespace

FilePromptHelp SetFilePromptHelp(FilePromptHelp help)
{
    return std::exchange(PromptHelp(), std::move(help));
}

CFileDialogWithHelpBtn::CFileDialogWithHelpBtn(bool open, const wchar_t* defaultExt, const wchar_t* fileName,
                                               std::uint32_t flags, const wchar_t* filter, QWidget* parent,
                                               std::uint32_t helpId)
    : QFileDialog(parent), m_open(open), m_flags(flags), m_helpId(helpId), m_hasDefaultExt(defaultExt != nullptr)
{
    setObjectName(QStringLiteral("FilePrompt"));
    // The toolkit's dialog works everywhere (also without a desktop) and can
    // carry the Help button; the replace question is asked by accept().
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
               QFileDialog::HideNameFilterDetails);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open && (flags & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setSizeGripEnabled((flags & OFN_ENABLESIZING) != 0);
    setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);

    if (defaultExt != nullptr) {
        m_defaultExt = ToQString(defaultExt);
        if (m_defaultExt.startsWith(QLatin1Char('.')))
            m_defaultExt.remove(0, 1);
    }
    if (filter != nullptr)
        ParseFilter(ToQString(filter), m_filters, m_shownFilters, m_patterns);
    if (!m_filters.isEmpty())
        setNameFilters(m_filters);
    connect(this, &QFileDialog::filterSelected, this, [this] { UpdateDefaultSuffix(); });
    UpdateDefaultSuffix();

    if (fileName != nullptr && *fileName != L'\0')
        selectFile(ToQString(fileName));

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
    if (id == kHelpButtonId && PromptHelp().showHelp)
        PromptHelp().showHelp(m_helpId);
}

void CFileDialogWithHelpBtn::UpdateDefaultSuffix()
{
    if (!m_hasDefaultExt)
        return;
    // A name typed without an extension gets the one of the chosen filter,
    // else the caller's default extension.
    QString suffix = m_defaultExt;
    const int index = GetFilterIndex();
    if (index > 0) {
        const QString& first = m_patterns[static_cast<std::size_t>(index - 1)].first();
        if (first.startsWith(QLatin1String("*.")) && !HasWildcard(first.mid(2)))
            suffix = first.mid(2);
    }
    setDefaultSuffix(HasWildcard(suffix) ? QString() : suffix);
}

void CFileDialogWithHelpBtn::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo info(files.first());
        if (!info.isDir()) {
            const std::wstring caption = FromQString(windowTitle());
            if ((m_flags & OFN_PATHMUSTEXIST) != 0 && !QFileInfo(info.absolutePath()).isDir()) {
                ShowMessageBox(this,
                               FromQString(tr("%1\nDirectory not found.\nPlease verify the correct directory name "
                                              "was given.")
                                               .arg(info.absolutePath())),
                               caption, MessageIcon::Warning);
                return;
            }
            if (m_open && (m_flags & OFN_FILEMUSTEXIST) != 0 && !info.exists()) {
                ShowMessageBox(
                    this,
                    FromQString(
                        tr("%1\nFile not found.\nPlease verify the correct file name was given.").arg(info.fileName())),
                    caption, MessageIcon::Warning);
                return;
            }
            if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) != 0 && info.exists()) {
                const MessageResult answer = ShowMessageBox(
                    this, FromQString(tr("%1 already exists.\nDo you want to replace it?").arg(info.fileName())),
                    caption, MessageIcon::Warning, MessageButtons::YesNo);
                if (answer != MessageResult::Yes)
                    return;
            }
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
        folder = ToQString(ProfileGetString(profile, kSection, folderKey, L""));

    CFileDialogWithHelpBtn dialog(open, defaultExt, nullptr, flags, filter, parent, helpId);
    dialog.setWindowTitle(ToQString(caption));
    if (filterIndex != nullptr && filter != nullptr)
        dialog.SelectFilterIndex(*filterIndex);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    // After the folder: an initial name with a folder of its own wins.
    if (initialFileName != nullptr && *initialFileName != L'\0')
        dialog.selectFile(ToQString(initialFileName));

    if (helpId != 0)
        NoteDialogHelpId(helpId);
    const int result = dialog.exec();
    if (helpId != 0)
        NoteDialogHelpId(0);

    const QStringList files = dialog.selectedFiles();
    if (result != QDialog::Accepted || files.isEmpty())
        return std::wstring();
    const std::wstring path = FromQString(files.first());
    if (filterIndex != nullptr && filter != nullptr)
        *filterIndex = dialog.GetFilterIndex();
    if (folderKey != nullptr) {
        std::wstring chosenFolder;
        GetPathFolder(chosenFolder, path);
        ProfileWriteString(profile, kSection, folderKey, chosenFolder);
    }
    return path;
}
