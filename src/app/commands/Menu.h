#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A menu of the program as plain data: the menu bar and the popups below it.
// The widget layer builds its menus from it; the command catalogue, the
// shortcut texts and the menu-functions help page walk it (CMenuIterator).
//
// An item is a command (a non-zero id), a separator (id 0, empty text) or an
// item that opens a submenu (id kMenuPopupId).
class Menu;

constexpr uint32_t kMenuSeparatorId = 0;
constexpr uint32_t kMenuPopupId = 0xFFFFFFFF;

struct MenuItem {
    uint32_t id = kMenuSeparatorId;
    // With "&" before the access key and, after a TAB, the shortcut text.
    std::wstring text;
    // Set exactly for items that open a submenu.
    std::unique_ptr<Menu> submenu;
};

class Menu {
public:
    Menu() = default;
    Menu(const Menu& other);
    Menu& operator=(const Menu& other);
    Menu(Menu&&) noexcept = default;
    Menu& operator=(Menu&&) noexcept = default;
    ~Menu() = default;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const MenuItem& GetItem(int position) const { return m_items[static_cast<size_t>(position)]; }
    MenuItem& GetItem(int position) { return m_items[static_cast<size_t>(position)]; }

    void AppendCommand(uint32_t id, const std::wstring& text);
    void AppendSeparator();
    // Appends an item that opens a new, empty submenu and returns the submenu.
    Menu& AppendPopup(const std::wstring& text);
    // Appends the other menu's items one by one: its commands, its
    // separators (without their text) and copies of its submenus.
    void AppendItemsOf(const Menu& other);

    // The submenu opened by the first item of this menu whose text is the
    // given one; null when there is none.
    Menu* FindPopup(const std::wstring& text);

private:
    std::vector<MenuItem> m_items;
};
