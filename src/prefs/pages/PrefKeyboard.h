#pragma once

#include "app/commands/MenuCommandCatalog.h"
#include "app/commands/ShortcutTable.h"
#include "prefs/input/DlgShortcut.h"
#include "prefs/sheet/PrefPage.h"

class Profile;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;

// "Keyboard Shortcuts": which keys trigger which menu command; add and
// delete shortcuts, load and save shortcut sets ("*.kvk"), the built-in set.
// Edits a table of its own and writes it into the copy on OK.
class CPrefKeyboard : public CPrefPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 174;

    CPrefKeyboard(AppSettings& copy, Profile* profile, KeyToShortcut keyToShortcut);
    ~CPrefKeyboard() override;

    void OnOK() override;

    const ShortcutTable& GetTable() const { return m_table; }
    QComboBox* GetCommands() const { return m_commands; }
    QListWidget* GetShortcuts() const { return m_shortcuts; }
    QTreeWidget* GetOverview() const { return m_overview; }

protected:
    void CreateControls() override;
    void OnInitDialog() override;

private:
    int SelectedCommand() const;
    void RefreshCommandShortcuts();
    void RebuildOverview();
    void OnOverviewChanged();
    void OnAdd();
    void OnDelete();
    void OnLoad();
    void OnSave();
    void OnDefault();

    Profile* m_profile;
    KeyToShortcut m_keyToShortcut;
    ShortcutTable m_table;
    MenuCommandCatalog m_catalog;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_commands = nullptr;
    QListWidget* m_shortcuts = nullptr;
    QTreeWidget* m_overview = nullptr;
};
