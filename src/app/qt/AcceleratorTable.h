#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class ShortcutTable;

// The keyboard shortcuts as Qt key sequences, in the order of the shortcut
// table: what the main window hands to its actions, and what it translates
// keys with.
class AcceleratorTable {
public:
    struct Entry {
        QKeySequence keys;
        uint16_t command = 0;
    };

    explicit AcceleratorTable(std::vector<Entry> entries);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // The command of the first entry with these keys; 0 when there is none.
    uint16_t FindCommand(const QKeySequence& keys) const;
    // The key sequences of a command in table order (for QAction::setShortcuts).
    QList<QKeySequence> GetKeySequences(unsigned command) const;

private:
    std::vector<Entry> m_entries;
};

// One accelerator per entry of the table, in table order; entries whose key
// has no Qt key (mouse buttons) are left out. An empty result gives no table.
std::unique_ptr<AcceleratorTable> CreateAcceleratorTable(const ShortcutTable& shortcuts);

// The command the shortcut table binds a pressed key to, as the keyboard
// sends it (a keypad key with Qt::KeypadModifier); 0 when it binds none. The
// key is compared as virtual-key code with Shift, Ctrl and Alt, so it finds
// what Qt's own matching of key sequences can miss: a keypad key whose
// keypad flag the platform dropped there, or the second character of a key
// ("+" of the "=" key). A character typed with Shift is also looked up
// without Shift when no entry has it with Shift.
uint16_t FindShortcutCommand(const ShortcutTable& shortcuts, QKeyCombination pressed);
