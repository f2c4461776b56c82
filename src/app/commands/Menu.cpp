/*
 * Grows a menu tree item by item and copies it deeply. Each popup item owns its submenu, so the
 * copy constructor and copy assignment call each other down the tree until a level has no
 * submenus.
 */
#include "app/commands/Menu.h"

Menu::Menu(const Menu& other)
{
    *this = other;
}

Menu& Menu::operator=(const Menu& other)
{
    if (this == &other)
        return *this;
    // Filled completely before m_items is replaced, so a menu can be assigned from one of its own
    // submenus, which the replacement destroys.
    std::vector<MenuItem> items;
    items.reserve(other.m_items.size());
    for (const MenuItem& item : other.m_items) {
        MenuItem copy;
        copy.id = item.id;
        copy.text = item.text;
        if (item.submenu)
            copy.submenu = std::make_unique<Menu>(*item.submenu);
        items.push_back(std::move(copy));
    }
    m_items = std::move(items);
    return *this;
}

void Menu::AppendCommand(uint32_t id, const std::wstring& text)
{
    MenuItem item;
    item.id = id;
    item.text = text;
    m_items.push_back(std::move(item));
}

void Menu::AppendSeparator()
{
    m_items.emplace_back();
}

Menu& Menu::AppendPopup(const std::wstring& text)
{
    MenuItem item;
    item.id = kMenuPopupId;
    item.text = text;
    item.submenu = std::make_unique<Menu>();
    m_items.push_back(std::move(item));
    // The submenu lives on the heap, so this reference survives later appends that reallocate
    // m_items.
    return *m_items.back().submenu;
}

void Menu::AppendItemsOf(const Menu& other)
{
    for (int i = 0; i < other.GetItemCount(); ++i) {
        const MenuItem& item = other.GetItem(i);
        if (item.submenu)
            AppendPopup(item.text) = *item.submenu;
        else if (item.id == kMenuSeparatorId)
            AppendSeparator();
        else
            AppendCommand(item.id, item.text);
    }
}

// Searches this level only; the text must match exactly, "&" included.
Menu* Menu::FindPopup(const std::wstring& text)
{
    for (MenuItem& item : m_items) {
        if (item.submenu && item.text == text)
            return item.submenu.get();
    }
    return nullptr;
}
