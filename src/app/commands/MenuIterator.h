#pragma once

#include "app/commands/Menu.h"

#include <cstdint>
#include <string>
#include <vector>

// A depth-first walker over a menu and its submenus. It visits every item in
// menu order: an item that opens a submenu comes before the submenu's items,
// and separators are visited too. One walker serves one walk: construct, call
// Next until it answers false, and read the current item after each true.
// The menu must outlive the walker; the walker never changes its structure.
class CMenuIterator {
public:
    explicit CMenuIterator(Menu& menu);
    // A walker that reads only: SetItemShortcutText fails.
    explicit CMenuIterator(const Menu& menu);
    virtual ~CMenuIterator() = default;

    // One step of the walk; false when the walk is over (at once for a menu
    // without items).
    bool Next();

    // The current item's id: 0 for a separator, 0xFFFFFFFF for an item that
    // opens a submenu, and 0xFFFFFFFF before the first and after the last step.
    uint32_t GetItemId() const;
    // The id is neither 0 nor 0xFFFFFFFF.
    bool IsCommandItem() const;
    // The number of open menu levels: 1 for the entries of the root menu, 0
    // outside the walk.
    int GetDepth() const { return static_cast<int>(m_stack.size()); }

    // The current item's text without its access-key "&" and without the
    // shortcut part. False outside the walk.
    bool GetItemText(std::wstring& text) const;
    // The cleaned texts of the items from the root level down to the current
    // item, joined by the separator (by nothing when it is null).
    bool GetItemPath(std::wstring& text, const wchar_t* separator) const;
    // Replaces the shortcut part (after the first TAB) of the current command
    // item by the given text; an empty text removes the TAB part. False
    // outside the walk, for items that are no commands and for a walker that
    // only reads.
    bool SetItemShortcutText(const std::wstring& shortcut);

    // Text cleaning as GetItemText does it: the first "&" is removed when a
    // character other than "&" follows it; then the text is cut at its first TAB.
    static std::wstring CleanItemText(const std::wstring& text);

private:
    struct Level {
        const Menu* menu;
        int position;
        int count;
    };

    const MenuItem* CurrentItem() const;

    const Menu* m_root;
    Menu* m_writableRoot;
    std::vector<Level> m_stack;
};
