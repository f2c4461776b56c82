/*
 * Edits which keys trigger which menu command, on top of the shared bindings page. The shortcut
 * table in m_table is the working state, and the list for the chosen command and the two-column
 * overview are filled from it. Adding first settles a clash with an existing owner of the key,
 * then changes the table and refills both views. Deleting goes from the selected rows back to
 * their table entries. Loading and saving pass the whole table as bytes.
 */
#include "prefs/pages/PrefKeyboard.h"

#include "app/commands/VirtualKeys.h"
#include "app/settings/AppSettings.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

namespace {

const CPrefBindingsPage::Kind Shortcuts{
    &AppSettings::ShortcutsV2, &AppSettings::ShortcutsEnable, &AppSettings::ShortcutsSetupRecentCmd,
    L"Korvalinde Keyboard (*.kvk)|*.kvk|all files (*.*)|*.*||", IDS_LOAD_SHORTCUTS, IDS_SAVE_SHORTCUTS,
    L"Load Shortcuts", L"Save Shortcuts", &MakeDefaultShortcutBlob};

} // namespace

CPrefKeyboard::CPrefKeyboard(AppSettings& copy, Profile* profile, KeyToShortcut keyToShortcut)
    : CPrefBindingsPage(DialogId, L"Keyboard Shortcuts", copy, profile, Shortcuts),
      m_keyToShortcut(std::move(keyToShortcut))
{
    m_table.Load(StoredSet(copy));
}

CPrefKeyboard::~CPrefKeyboard() = default;

void CPrefKeyboard::CreateControls()
{
    const Look look{QStringLiteral("Enable &Keyboard Shortcuts"), QStringLiteral("Command &overview"),
                    QStringLiteral("S&hortcut overview"), QStringLiteral("Shortcuts:"), 2, 0, 3};
    const auto makeShortcuts = [this](QWidget* group) {
        m_shortcuts = new QListWidget(group);
        m_shortcuts->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return m_shortcuts;
    };
    const auto makeOverview = [this](QWidget* group) {
        m_overview = new QTreeWidget(group);
        m_overview->setColumnCount(2);
        m_overview->setHeaderHidden(true);
        m_overview->setRootIsDecorated(false);
        m_overview->setSelectionMode(QAbstractItemView::SingleSelection);
        m_overview->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_overview->setAllColumnsShowFocus(true);
        return m_overview;
    };
    // m_shortcuts and m_overview are set by the factories during this call, so the overview can be
    // connected only afterwards.
    BuildControls(look, makeShortcuts,
                  {{QStringLiteral("&Add..."), [this] { OnAdd(); }},
                   {QStringLiteral("D&elete"), [this] { OnDelete(); }}},
                  makeOverview, {});
    connect(m_overview, &QTreeWidget::currentItemChanged, this, [this] {
        if (QTreeWidgetItem* row = m_overview->currentItem())
            ShowCommand(row->data(0, Qt::UserRole).toInt());
    });
}

// Filters the table by command, so the rows keep the table's order. OnDelete builds on that order
// when it sorts its selection.
void CPrefKeyboard::RefreshCommand()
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
        // The row carries the address of its table entry, which OnDelete reads back to tell the
        // table what to remove.
        item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&entry)));
    }
}

void CPrefKeyboard::RebuildOverview()
{
    // Refilling can change the current item, and its handler would then switch the chosen command
    // in the middle of an update.
    const QSignalBlocker block(m_overview);
    m_overview->clear();
    // Rows are grouped in the order in which ForEachCommand visits the commands. A shortcut whose
    // command is not visited gets no row.
    ForEachCommand([this](int command, const std::wstring& title) {
        for (std::size_t e = 0; e < m_table.GetCount(); ++e) {
            const Shortcut& entry = m_table.GetAt(e);
            if (entry.command != command)
                continue;
            auto* row = new QTreeWidgetItem(m_overview);
            row->setText(0, QString::fromStdWString(entry.text));
            row->setText(1, QString::fromStdWString(title));
            // The command is kept in column 0, where the handler in CreateControls looks for it.
            row->setData(0, Qt::UserRole, command);
        }
    });
    m_overview->resizeColumnToContents(0);
    m_overview->resizeColumnToContents(1);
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
    // NoInvert is added before the search, so a clash is looked up with the same flags that the
    // new entry will be stored with.
    const uint8_t flags = static_cast<uint8_t>(dialog.GetFlags() | AccelFlag::NoInvert);
    const uint16_t key = dialog.GetKey();
    if (const Shortcut* existing = m_table.FindByKey(flags, key, 0, true)) {
        std::wstring owner;
        m_catalog.Lookup(existing->command, owner);
        wchar_t text[1024];
        std::swprintf(text, 1024,
                      L"Shortcut \"%ls\" is already assigned to \"%ls\"\n\nWould you like to re-assign the shortcut?",
                      existing->text.c_str(), owner.c_str());
        // Anything but Yes leaves the old owner its key and adds nothing.
        if (ShowMessageBox(this, text, {}, MessageIcon::Warning, MessageButtons::YesNoCancel) != MessageResult::Yes)
            return;
        // A table can hold the same key more than once, for instance after loading a set, so
        // entries are removed until none is found. The loop ends because each pass takes one out.
        while (const Shortcut* same = m_table.FindByKey(flags, key, 0, true))
            m_table.Remove(same);
    }
    m_table.Add(flags, key, static_cast<uint16_t>(command));
    // The list is refilled instead of appended to, as an entry removed above may have belonged to
    // the command on show.
    RefreshCommand();
    RebuildOverview();
}

void CPrefKeyboard::OnDelete()
{
    QList<QListWidgetItem*> selected = m_shortcuts->selectedItems();
    if (selected.isEmpty())
        return;
    // Sorted by falling row: with rows 0 and 2 selected, 2 is removed before 0, so entries further
    // on in the table go before earlier ones.
    std::sort(selected.begin(), selected.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return m_shortcuts->row(a) > m_shortcuts->row(b); });
    for (QListWidgetItem* item : selected) {
        m_table.Remove(reinterpret_cast<const Shortcut*>(item->data(Qt::UserRole).value<quintptr>()));
        // Deleting a list item also takes it out of its list, so no takeItem is needed.
        delete item;
    }
    RebuildOverview();
}

bool CPrefKeyboard::TakeSet(const ByteString& bytes)
{
    // Loading goes into a separate table first, so bytes that cannot be read leave the shortcuts
    // as they were.
    ShortcutTable loaded;
    if (!loaded.Load(bytes))
        return false;
    m_table = std::move(loaded);
    return true;
}

void CPrefKeyboard::SaveSet(ByteString& bytes) { m_table.Save(bytes); }
