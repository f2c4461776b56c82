#include "prefs/pages/PrefKeyboard.h"

#include "app/commands/VirtualKeys.h"
#include "app/settings/AppSettings.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "prefs/input/CommandList.h"
#include "prefs/input/InputFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const wchar_t kFilter[] = L"Korvalinde Keyboard (*.kvk)|*.kvk|all files (*.*)|*.*||";

QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CPrefKeyboard::CPrefKeyboard(AppSettings& copy, Profile* profile, KeyToShortcut keyToShortcut)
    : CPrefPage(DialogId, L"Keyboard Shortcuts", copy), m_profile(profile),
      m_keyToShortcut(std::move(keyToShortcut)), m_catalog(1, L" - ")
{
    // An empty value stands for the built-in keys.
    std::vector<uint8_t> blob = copy.ShortcutsV2;
    if (blob.empty())
        MakeDefaultShortcutBlob(blob);
    m_table.Load(blob);
}

CPrefKeyboard::~CPrefKeyboard() = default;

void CPrefKeyboard::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_enable = new QCheckBox(QStringLiteral("Enable &Keyboard Shortcuts"), this);
    NameButton(m_enable);
    layout->addWidget(m_enable);

    auto* command = new QGroupBox(QStringLiteral("Command &overview"), this);
    auto* commandLayout = new QGridLayout(command);
    m_commands = new QComboBox(command);
    commandLayout->addWidget(MakeLabel(QStringLiteral("Command:"), m_commands), 0, 0);
    commandLayout->addWidget(m_commands, 0, 1, 1, 2);
    m_shortcuts = new QListWidget(command);
    m_shortcuts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    commandLayout->addWidget(MakeLabel(QStringLiteral("Shortcuts:"), m_shortcuts), 1, 0, Qt::AlignTop);
    commandLayout->addWidget(m_shortcuts, 1, 1, 2, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = MakeButton(QStringLiteral("&Add..."), command);
    QPushButton* remove = MakeButton(QStringLiteral("D&elete"), command);
    NameButton(add);
    NameButton(remove);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    commandLayout->addLayout(buttons, 1, 2, 2, 1);
    layout->addWidget(command);

    auto* overview = new QGroupBox(QStringLiteral("S&hortcut overview"), this);
    auto* overviewLayout = new QGridLayout(overview);
    m_overview = new QTreeWidget(overview);
    m_overview->setColumnCount(2);
    m_overview->setHeaderHidden(true);
    m_overview->setRootIsDecorated(false);
    m_overview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_overview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_overview->setAllColumnsShowFocus(true);
    overviewLayout->addWidget(MakeLabel(QStringLiteral("Shortcuts:"), m_overview), 0, 0, Qt::AlignTop);
    overviewLayout->addWidget(m_overview, 0, 1, 1, 3);
    QPushButton* load = MakeButton(QStringLiteral("&Load..."), overview);
    QPushButton* save = MakeButton(QStringLiteral("&Save..."), overview);
    QPushButton* defaults = MakeButton(QStringLiteral("&Default"), overview);
    for (QPushButton* b : {load, save, defaults})
        NameButton(b);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(load);
    row->addWidget(save);
    row->addWidget(defaults);
    overviewLayout->addLayout(row, 1, 0, 1, 4);
    layout->addWidget(overview, 1);

    connect(m_commands, &QComboBox::activated, this, [this] { RefreshCommandShortcuts(); });
    connect(m_overview, &QTreeWidget::currentItemChanged, this, [this] { OnOverviewChanged(); });
    connect(add, &QPushButton::clicked, this, &CPrefKeyboard::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CPrefKeyboard::OnDelete);
    connect(load, &QPushButton::clicked, this, &CPrefKeyboard::OnLoad);
    connect(save, &QPushButton::clicked, this, &CPrefKeyboard::OnSave);
    connect(defaults, &QPushButton::clicked, this, &CPrefKeyboard::OnDefault);
}

void CPrefKeyboard::OnInitDialog()
{
    m_commands->setCurrentIndex(FillCommandList(*m_commands, Settings().ShortcutsSetupRecentCmd));
    RefreshCommandShortcuts();
    m_enable->setChecked(Settings().ShortcutsEnable);
    RebuildOverview();
}

int CPrefKeyboard::SelectedCommand() const
{
    return m_commands->currentIndex() >= 0 ? m_commands->currentData().toInt() : 0;
}

void CPrefKeyboard::RefreshCommandShortcuts()
{
    m_shortcuts->clear();
    if (m_commands->currentIndex() < 0)
        return;
    const int command = SelectedCommand();
    for (std::size_t i = 0; i < m_table.GetCount(); ++i) {
        const Shortcut& entry = m_table.GetAt(i);
        if (entry.command != command)
            continue;
        auto* item = new QListWidgetItem(QString::fromStdWString(entry.text), m_shortcuts);
        item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&entry)));
    }
}

void CPrefKeyboard::RebuildOverview()
{
    const QSignalBlocker block(m_overview);
    m_overview->clear();
    std::vector<int> handled;
    for (int i = 0; i < m_commands->count(); ++i) {
        const int command = m_commands->itemData(i).toInt();
        if (std::find(handled.begin(), handled.end(), command) != handled.end())
            continue;
        handled.push_back(command);
        std::wstring title = m_commands->itemText(i).toStdWString();
        std::wstring catalogue;
        if (!m_catalog.Lookup(command, catalogue) || catalogue != title)
            title += L" (" + catalogue + L")";
        for (std::size_t e = 0; e < m_table.GetCount(); ++e) {
            const Shortcut& entry = m_table.GetAt(e);
            if (entry.command != command)
                continue;
            auto* row = new QTreeWidgetItem(m_overview);
            row->setText(0, QString::fromStdWString(entry.text));
            row->setText(1, QString::fromStdWString(title));
            row->setData(0, Qt::UserRole, command);
        }
    }
    m_overview->resizeColumnToContents(0);
    m_overview->resizeColumnToContents(1);
}

void CPrefKeyboard::OnOverviewChanged()
{
    QTreeWidgetItem* row = m_overview->currentItem();
    if (row == nullptr)
        return;
    const int command = row->data(0, Qt::UserRole).toInt();
    for (int position : FindCommandEntries(*m_commands, command)) {
        m_commands->setCurrentIndex(position);
        RefreshCommandShortcuts();
    }
}

void CPrefKeyboard::OnAdd()
{
    if (m_commands->currentIndex() < 0)
        return;
    const int command = SelectedCommand();
    CDlgShortcut dialog(this, m_keyToShortcut);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const uint8_t flags = static_cast<uint8_t>(dialog.GetFlags() | AccelFlag::NoInvert);
    const uint16_t key = dialog.GetKey();
    if (const Shortcut* existing = m_table.FindByKey(flags, key, 0, true)) {
        std::wstring owner;
        m_catalog.Lookup(existing->command, owner);
        wchar_t text[1024];
        std::swprintf(text, 1024,
                      L"Shortcut \"%ls\" is already assigned to \"%ls\"\n\nWould you like to re-assign the shortcut?",
                      existing->text.c_str(), owner.c_str());
        if (ShowMessageBox(this, text, {}, MessageIcon::Warning, MessageButtons::YesNoCancel) != MessageResult::Yes)
            return;
        while (const Shortcut* same = m_table.FindByKey(flags, key, 0, true))
            m_table.Remove(same);
    }
    m_table.Add(flags, key, static_cast<uint16_t>(command));
    RefreshCommandShortcuts();
    RebuildOverview();
}

void CPrefKeyboard::OnDelete()
{
    QList<QListWidgetItem*> selected = m_shortcuts->selectedItems();
    if (selected.isEmpty())
        return;
    std::sort(selected.begin(), selected.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return m_shortcuts->row(a) > m_shortcuts->row(b); });
    for (QListWidgetItem* item : selected) {
        m_table.Remove(reinterpret_cast<const Shortcut*>(item->data(Qt::UserRole).value<quintptr>()));
        delete item;
    }
    RebuildOverview();
}

void CPrefKeyboard::OnLoad()
{
    const std::wstring path = PromptForInputFile(this, m_profile, true, IDS_LOAD_SHORTCUTS, kFilter);
    if (path.empty())
        return;
    std::vector<uint8_t> bytes;
    const InputFileRead read = ReadInputFile(path, bytes);
    // A damaged file leaves the page's table as it was.
    ShortcutTable loaded;
    if (read == InputFileRead::OpenFailed) {
        ShowMessageBox(this, L"Failed to open file.", L"Load Shortcuts", MessageIcon::Warning);
        return;
    }
    if (read != InputFileRead::Ok || !loaded.Load(bytes)) {
        ShowMessageBox(this, L"Failed to import data.", L"Load Shortcuts", MessageIcon::Warning);
        return;
    }
    m_table = std::move(loaded);
    RefreshCommandShortcuts();
    RebuildOverview();
}

void CPrefKeyboard::OnSave()
{
    const std::wstring path = PromptForInputFile(this, m_profile, false, IDS_SAVE_SHORTCUTS, kFilter);
    if (path.empty())
        return;
    std::vector<uint8_t> bytes;
    m_table.Save(bytes);
    if (!WriteInputFile(path, bytes))
        ShowMessageBox(this, L"Unable to open file.", L"Save Shortcuts", MessageIcon::Warning);
}

void CPrefKeyboard::OnDefault()
{
    m_enable->setChecked(DefaultAppSettings().ShortcutsEnable);
    std::vector<uint8_t> blob;
    MakeDefaultShortcutBlob(blob);
    ShortcutTable loaded;
    if (loaded.Load(blob)) {
        m_table = std::move(loaded);
        RefreshCommandShortcuts();
        RebuildOverview();
    }
}

void CPrefKeyboard::OnOK()
{
    AppSettings& s = Settings();
    if (m_commands->currentIndex() >= 0)
        s.ShortcutsSetupRecentCmd = SelectedCommand();
    m_table.Save(s.ShortcutsV2);
    s.ShortcutsEnable = m_enable->isChecked();
}
