#pragma once

#include "app/commands/ShortcutTable.h"
#include "prefs/input/DlgShortcut.h"
#include "prefs/pages/PrefBindingsPage.h"

class QListWidget;
class QTreeWidget;

// "Keyboard Shortcuts": which keys trigger which menu command; add and
// delete shortcuts, load and save shortcut sets ("*.kvk"), the built-in set.
class CPrefKeyboard : public CPrefBindingsPage {
    Q_OBJECT

public:
    static constexpr unsigned DialogId = 174;

    CPrefKeyboard(AppSettings& copy, Profile* profile, KeyToShortcut keyToShortcut);
    ~CPrefKeyboard() override;

    const ShortcutTable& GetTable() const { return m_table; }
    QListWidget* GetShortcuts() const { return m_shortcuts; }
    QTreeWidget* GetOverview() const { return m_overview; }

protected:
    void CreateControls() override;
    void RefreshCommand() override;
    void RebuildOverview() override;
    bool TakeSet(const ByteString& bytes) override;
    void SaveSet(ByteString& bytes) override;

private:
    void OnAdd();
    void OnDelete();

    KeyToShortcut m_keyToShortcut;
    ShortcutTable m_table;
    QListWidget* m_shortcuts = nullptr;
    QTreeWidget* m_overview = nullptr;
};
