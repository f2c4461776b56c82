/*
 * Provides the common part of a settings page that binds commands to some input: a box for one
 * command with its bindings, and an overview of them all. m_kind supplies pointers to the settings
 * members, the default set and the texts, so the same code serves different kinds of binding. The
 * page edits a set of its own: TakeSet brings bytes into it, SaveSet writes it out, and only OnOK
 * puts it into the settings. After the set changes, RefreshCommand and RebuildOverview bring both
 * halves of the page up to date.
 */
#include "prefs/pages/PrefBindingsPage.h"

#include "app/settings/AppSettings.h"
#include "platform/qt/MessageBox.h"
#include "prefs/input/CommandList.h"
#include "prefs/input/InputFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

CPrefBindingsPage::CPrefBindingsPage(unsigned dialogId, const wchar_t* title, AppSettings& copy, Profile* profile,
                                     const Kind& kind)
    : CPrefPage(dialogId, title, copy), m_profile(profile), m_catalog(1, L" - "), m_kind(kind)
{
}

CPrefBindingsPage::~CPrefBindingsPage() = default;

std::vector<QPushButton*> CPrefBindingsPage::MakeButtons(std::initializer_list<Button> buttons, QWidget* parent)
{
    std::vector<QPushButton*> made;
    for (const auto& [text, action] : buttons) {
        auto* button = new QPushButton(text, parent);
        // In a dialog a push button is otherwise an auto default, and Enter would press it when it
        // has the focus.
        button->setAutoDefault(false);
        NameButton(button);
        // With the page as context object, the connection ends when the page is destroyed.
        connect(button, &QPushButton::clicked, this, action);
        made.push_back(button);
    }
    return made;
}

void CPrefBindingsPage::BuildControls(const Look& look, const MakeList& makeList,
                                      std::initializer_list<Button> commandButtons, const MakeList& makeOverview,
                                      std::initializer_list<Button> overviewButtons)
{
    auto* layout = new QVBoxLayout(this);
    m_enable = new QCheckBox(look.enable, this);
    NameButton(m_enable);
    layout->addWidget(m_enable);

    auto* command = new QGroupBox(look.commandGroup, this);
    auto* commandLayout = new QGridLayout(command);
    m_commands = new QComboBox(command);
    commandLayout->addWidget(MakeLabel(QStringLiteral("Command:"), m_commands), 0, 0);
    commandLayout->addWidget(m_commands, 0, 1, 1, 2);
    QWidget* list = makeList(command);
    commandLayout->addWidget(MakeLabel(look.listLabel, list), 1, 0, Qt::AlignTop);
    commandLayout->addWidget(list, 1, 1, look.listRows, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : MakeButtons(commandButtons, command))
        buttons->addWidget(button);
    buttons->addStretch(1);
    commandLayout->addLayout(buttons, 1, 2, look.listRows, 1);
    layout->addWidget(command, look.commandStretch);

    auto* overview = new QGroupBox(look.overviewGroup, this);
    auto* overviewLayout = new QGridLayout(overview);
    QWidget* all = makeOverview(overview);
    overviewLayout->addWidget(MakeLabel(look.listLabel, all), 0, 0, Qt::AlignTop);
    overviewLayout->addWidget(all, 0, 1, 1, look.overviewColumns);
    std::vector<QPushButton*> made = MakeButtons(overviewButtons, overview);
    // The buttons common to all kinds follow those given by the caller, in the same row.
    for (QPushButton* button : MakeButtons({{QStringLiteral("&Load..."), [this] { OnLoad(); }},
                                            {QStringLiteral("&Save..."), [this] { OnSave(); }},
                                            {QStringLiteral("&Default"), [this] { OnDefault(); }}},
                                           overview))
        made.push_back(button);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : made)
        row->addWidget(button);
    // One column more than the list, to span the label column too: with overviewColumns 2 the list
    // covers columns 1 and 2 and the buttons 0 to 2.
    overviewLayout->addLayout(row, 1, 0, 1, look.overviewColumns + 1);
    layout->addWidget(overview, 1);

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // selects an entry has to call RefreshCommand itself.
    connect(m_commands, &QComboBox::activated, this, [this] { RefreshCommand(); });
}

void CPrefBindingsPage::OnInitDialog()
{
    // The box is filled first because SelectedCommand and ForEachCommand read the commands from
    // it. In these expressions the member pointer is fetched from m_kind before it is applied to
    // the settings.
    m_commands->setCurrentIndex(FillCommandList(*m_commands, Settings().*m_kind.recentCommand));
    RefreshCommand();
    m_enable->setChecked(Settings().*m_kind.enabled);
    RebuildOverview();
}

int CPrefBindingsPage::SelectedCommand() const
{
    // 0 stands for no selection.
    return m_commands->currentIndex() >= 0 ? m_commands->currentData().toInt() : 0;
}

void CPrefBindingsPage::ForEachCommand(const std::function<void(int command, const std::wstring& title)>& visit) const
{
    std::vector<int> handled;
    for (int i = 0; i < m_commands->count(); ++i) {
        const int command = m_commands->itemData(i).toInt();
        // A command found in several menus has several entries; it is visited once, under the
        // title of its first entry.
        if (std::find(handled.begin(), handled.end(), command) != handled.end())
            continue;
        handled.push_back(command);
        std::wstring title = m_commands->itemText(i).toStdWString();
        std::wstring catalogue;
        // Where the catalogue words the command differently, its text is added, so "Edit - Undo"
        // with the catalogue text "Undo" becomes "Edit - Undo (Undo)".
        if (!m_catalog.Lookup(command, catalogue) || catalogue != title)
            title += L" (" + catalogue + L")";
        visit(command, title);
    }
}

void CPrefBindingsPage::ShowCommand(int command)
{
    // With several entries for the command the last one stays selected; with none the selection
    // does not change.
    for (int position : FindCommandEntries(*m_commands, command)) {
        m_commands->setCurrentIndex(position);
        RefreshCommand();
    }
}

ByteString CPrefBindingsPage::StoredSet(const AppSettings& settings) const
{
    // A copy, so filling in the default for an empty set does not alter the settings passed in.
    ByteString bytes = settings.*m_kind.set;
    if (bytes.empty())
        m_kind.makeDefault(bytes);
    return bytes;
}

std::wstring CPrefBindingsPage::PromptPath(bool open)
{
    return PromptForInputFile(this, m_profile, open, open ? m_kind.loadTitleId : m_kind.saveTitleId,
                              m_kind.fileFilter);
}

void CPrefBindingsPage::OnLoad()
{
    const std::wstring path = PromptPath(true);
    if (path.empty())
        return;
    ByteString bytes;
    const InputFileRead read = ReadInputFile(path, bytes);
    if (read == InputFileRead::OpenFailed) {
        ShowMessageBox(this, L"Failed to open file.", m_kind.loadCaption, MessageIcon::Warning);
        return;
    }
    // Read aside: a damaged file leaves the page's set as it was.
    if (read != InputFileRead::Ok || !TakeSet(bytes)) {
        ShowMessageBox(this, L"Failed to import data.", m_kind.loadCaption, MessageIcon::Warning);
        return;
    }
    RefreshCommand();
    RebuildOverview();
}

void CPrefBindingsPage::OnSave()
{
    const std::wstring path = PromptPath(false);
    if (path.empty())
        return;
    ByteString bytes;
    // Writes the set as it stands on the page, including changes not yet confirmed with OK.
    SaveSet(bytes);
    if (!WriteInputFile(path, bytes))
        ShowMessageBox(this, L"Unable to open file.", m_kind.saveCaption, MessageIcon::Warning);
}

void CPrefBindingsPage::OnDefault()
{
    // Resets the check box and the set on the page only; the settings keep their values until
    // OnOK.
    m_enable->setChecked(DefaultAppSettings().*m_kind.enabled);
    ByteString bytes;
    m_kind.makeDefault(bytes);
    if (TakeSet(bytes)) {
        RefreshCommand();
        RebuildOverview();
    }
}

void CPrefBindingsPage::OnOK()
{
    AppSettings& s = Settings();
    // Without a selection the remembered command is kept, where SelectedCommand would store 0. The
    // stored one is selected when the page is next initialised.
    if (m_commands->currentIndex() >= 0)
        s.*m_kind.recentCommand = SelectedCommand();
    SaveSet(s.*m_kind.set);
    s.*m_kind.enabled = m_enable->isChecked();
}
