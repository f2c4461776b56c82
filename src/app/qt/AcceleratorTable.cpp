#include "app/qt/AcceleratorTable.h"

#include "app/qt/QtKeyMap.h"
#include "app/commands/ShortcutTable.h"

AcceleratorTable::AcceleratorTable(std::vector<Entry> entries)
    : m_entries(std::move(entries))
{
}

uint16_t AcceleratorTable::FindCommand(const QKeySequence& keys) const
{
    for (const Entry& entry : m_entries) {
        if (entry.keys == keys)
            return entry.command;
    }
    return 0;
}

QList<QKeySequence> AcceleratorTable::GetKeySequences(unsigned command) const
{
    QList<QKeySequence> keys;
    for (const Entry& entry : m_entries) {
        if (entry.command == command)
            keys.append(entry.keys);
    }
    return keys;
}

std::unique_ptr<AcceleratorTable> CreateAcceleratorTable(const ShortcutTable& shortcuts)
{
    std::vector<AcceleratorTable::Entry> entries;
    for (size_t i = 0; i < shortcuts.GetCount(); ++i) {
        const Shortcut& shortcut = shortcuts.GetAt(i);
        AcceleratorTable::Entry entry;
        entry.command = shortcut.command;
        if (ShortcutToKeySequence(shortcut.flags, shortcut.key, entry.keys))
            entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return nullptr;
    return std::make_unique<AcceleratorTable>(std::move(entries));
}
