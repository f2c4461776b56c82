/*
 * Turns the shortcut table into Qt key sequences and finds the command for a pressed key.
 * CreateAcceleratorTable converts the entries once, and the lookups of the class scan that list
 * from the front. FindShortcutCommand goes to the shortcut table itself and compares key codes and
 * modifiers, so it needs no converted list. In both ways 0 stands for no command.
 */
#include "app/qt/AcceleratorTable.h"

#include "app/qt/QtKeyMap.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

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
        // Entries that do not convert are skipped, so an index into the result can differ from the
        // index in the shortcut table.
        if (ShortcutToKeySequence(shortcut.flags, shortcut.key, entry.keys))
            entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return nullptr;
    return std::make_unique<AcceleratorTable>(std::move(entries));
}

namespace {

uint16_t FindVirtualKeyCommand(const ShortcutTable& shortcuts, uint8_t flags, uint16_t key)
{
    for (std::size_t i = 0; i < shortcuts.GetCount(); ++i) {
        const Shortcut& entry = shortcuts.GetAt(i);
        // Only the bits in ModifierMask are compared, so other bits in the caller's flags have no
        // effect.
        if ((entry.flags & AccelFlag::VirtKey) != 0 && entry.key == key &&
            (entry.flags & AccelFlag::ModifierMask) == (flags & AccelFlag::ModifierMask))
            return entry.command;
    }
    return 0;
}

} // namespace

uint16_t FindShortcutCommand(const ShortcutTable& shortcuts, QKeyCombination pressed)
{
    uint8_t flags = 0;
    uint16_t key = 0;
    if (!QtKeyToShortcut(pressed, flags, key))
        return 0;
    if (const uint16_t command = FindVirtualKeyCommand(shortcuts, flags, key))
        return command;
    // Shift that only chose the key's second character ("+" on the "=" key).
    QKeyCombination plain;
    // Qt numbers its non-character keys from Key_Escape (0x01000000) upwards, so Shift with an
    // arrow or function key is not retried without Shift.
    const bool character = pressed.key() < Qt::Key_Escape;
    // Shift and "=" arrive as "+", while the plain key is "=": they differ, so the lookup is
    // repeated without Shift but with Ctrl and Alt kept. When both are the same key, Shift counts
    // as a real modifier and the result is 0.
    if ((flags & AccelFlag::Shift) != 0 && character && !pressed.keyboardModifiers().testFlag(Qt::KeypadModifier) &&
        VirtualKeyToQtKey(key, plain) && plain.key() != pressed.key())
        return FindVirtualKeyCommand(shortcuts, static_cast<uint8_t>(flags & ~AccelFlag::Shift), key);
    return 0;
}
