#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Menu;
struct AccelEntry;

// One keyboard shortcut: accelerator flags (AccelFlag), the key (a
// virtual-key code with AccelFlag::VirtKey, a character code without it), the
// command id and the display text built from key and flags.
struct Shortcut {
    uint8_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
    std::wstring text;
};

// The keyboard shortcuts of the program, ascending by display text (compared
// as UTF-16 code units, case-sensitive); an entry whose text equals existing
// ones goes after them. Several entries may share a command, and while the
// user edits, several may share a key.
//
// The shortcut blob (settings value "ShortcutsV2" and the content of a "*.kvk"
// file), little-endian without padding: int32 version 1, int32 entry count n,
// then per entry the flags byte, the 16-bit key and the 16-bit command id in
// table order; 8 + 5n bytes.
class ShortcutTable {
public:
    // The built-in accelerator table.
    static constexpr unsigned kDefaultAcceleratorResource = 128;
    static constexpr int32_t kBlobVersion = 1;

    ShortcutTable() = default;
    ShortcutTable(const ShortcutTable& other);
    ShortcutTable& operator=(const ShortcutTable& other);
    ShortcutTable(ShortcutTable&&) noexcept = default;
    ShortcutTable& operator=(ShortcutTable&&) noexcept = default;
    ~ShortcutTable() = default;

    // Creates an entry with its display text and inserts it at its sorted
    // place. The entry belongs to the table.
    const Shortcut* Add(uint8_t flags, uint16_t key, uint16_t command);
    // Removes and deletes that entry; false when it is not in this table.
    bool Remove(const Shortcut* entry);
    void Clear();

    size_t GetCount() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.empty(); }
    const Shortcut& GetAt(size_t index) const { return *m_entries[index]; }

    // The first entry with the same key whose Shift, Ctrl and Alt bits equal
    // those of the flags (AccelFlag::VirtKey is not compared); unless
    // ignoreCommand is set, the command must match too.
    const Shortcut* FindByKey(uint8_t flags, uint16_t key, unsigned command, bool ignoreCommand) const;
    // The first entry (in table order) of the command.
    const Shortcut* FindByCommand(unsigned command) const;
    // The non-empty display texts of the command's entries in table order,
    // joined by ";". False, and the text unchanged, when there is none.
    bool GetCommandText(unsigned command, std::wstring& text) const;
    // The display text of the command's first entry (in table order) that
    // has one: the shortcut a menu shows beside the command, as a menu shows
    // only one. False, and the text unchanged, when there is none.
    bool GetFirstCommandText(unsigned command, std::wstring& text) const;
    static void FormatEntry(const Shortcut& entry, std::wstring& text);

    // Writes the blob. Always succeeds.
    bool Save(std::vector<uint8_t>& blob) const;
    // Replaces the table by the entries of a blob. A blob of another version,
    // or shorter than its count promises, leaves the table empty and gives false.
    bool Load(const std::vector<uint8_t>& blob);
    // Replaces the table by the entries of a built-in accelerator table; false
    // (and an empty table) when there is no table of that id.
    bool LoadFromResource(unsigned resourceId);

    // Writes the shortcut texts behind the command items of a menu and its
    // submenus: "text<TAB>shortcut", the first one (GetFirstCommandText), as
    // the main menu shows it. Items whose command has no shortcut lose
    // any shortcut text they carried, so a removed shortcut does not linger.
    bool ApplyToMenu(Menu& menu) const;

private:
    static std::unique_ptr<Shortcut> MakeEntry(uint8_t flags, uint16_t key, uint16_t command);
    // Replaces the table by entries made from these, in sorted order.
    void TakeSorted(const std::vector<AccelEntry>& entries);

    std::vector<std::unique_ptr<Shortcut>> m_entries;
};

// The display text of a key with modifiers, always in the order Shift, Ctrl,
// Alt, key: "Shift+Ctrl+F5", "Ctrl+Del", "Alt+Page down". A key without a name
// gives an empty key part. Always true.
bool FormatShortcut(uint16_t key, uint8_t flags, std::wstring& text);

// The name of one virtual key ("PAGE DOWN", "Numeric keypad 1", "F5", "A");
// false when the key has none.
bool GetKeyDisplayName(unsigned code, std::wstring& text);

// The blob of the built-in accelerator table: the default of "ShortcutsV2".
void MakeDefaultShortcutBlob(std::vector<uint8_t>& blob);
