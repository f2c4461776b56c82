/*
 * Fills a combo box with the menu's command items and finds them again by the command id stored as
 * item data; a main menu that does not load adds nothing and gives position 0.
 */
#include "prefs/input/CommandList.h"

#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"

#include <QComboBox>

int FillCommandList(QComboBox& combo, int command)
{
    Menu menu;
    if (!LoadMenuResource(kMainMenuResource, menu))
        return 0;
    return FillCommandList(combo, command, menu);
}

int FillCommandList(QComboBox& combo, int command, const Menu& menu)
{
    int selected = 0;
    CMenuIterator it(menu);
    while (it.Next()) {
        if (!it.IsCommandItem())
            continue;
        std::wstring path;
        if (!it.GetItemPath(path, L" - "))
            continue;
        const int id = static_cast<int>(it.GetItemId());
        // Taken before addItem, so the count is the index this entry is about to get, including
        // entries the combo already held; a later match overwrites it.
        if (id == command)
            selected = combo.count();
        combo.addItem(QString::fromStdWString(path), id);
    }
    return selected;
}

QList<int> FindCommandEntries(const QComboBox& combo, int command)
{
    QList<int> positions;
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemData(i).toInt() == command)
            positions.append(i);
    return positions;
}
