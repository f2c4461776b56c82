/*
 * Walks a menu tree depth first with an explicit stack, whose levels each hold a menu, the current
 * position and the item count read on entry. Next moves the stack and the getters read the item at
 * its top, so an empty stack means that there is no current item. SetItemShortcutText writes
 * through the same stack, but only for a walker built from a non-const menu.
 */
#include "app/commands/MenuIterator.h"

CMenuIterator::CMenuIterator(Menu& menu)
    : m_root(&menu)
    , m_writableRoot(&menu)
{
}

CMenuIterator::CMenuIterator(const Menu& menu)
    : m_root(&menu)
    , m_writableRoot(nullptr)
{
}

bool CMenuIterator::Next()
{
    // An empty stack stands for both ends of the walk, so a call after false would start again at
    // the root.
    if (m_stack.empty()) {
        if (m_root->GetItemCount() == 0)
            return false;
        m_stack.push_back({m_root, 0, m_root->GetItemCount()});
        return true;
    }
    const MenuItem& item = m_stack.back().menu->GetItem(m_stack.back().position);
    // The parent level stays on the item that opened the submenu, which GetItemPath relies on. An
    // item with an empty submenu is passed like a plain one.
    if (item.submenu && item.submenu->GetItemCount() > 0) {
        m_stack.push_back({item.submenu.get(), 0, item.submenu->GetItemCount()});
        return true;
    }
    // Several levels can end in one step: when the last item of a submenu belongs to the last item
    // of its parent, both are popped.
    for (;;) {
        Level& top = m_stack.back();
        if (++top.position < top.count)
            return true;
        m_stack.pop_back();
        if (m_stack.empty())
            return false;
    }
}

const MenuItem* CMenuIterator::CurrentItem() const
{
    if (m_stack.empty())
        return nullptr;
    return &m_stack.back().menu->GetItem(m_stack.back().position);
}

uint32_t CMenuIterator::GetItemId() const
{
    const MenuItem* item = CurrentItem();
    if (item == nullptr || item->submenu)
        return kMenuPopupId;
    return item->id;
}

bool CMenuIterator::IsCommandItem() const
{
    const uint32_t id = GetItemId();
    return id != kMenuSeparatorId && id != kMenuPopupId;
}

std::wstring CMenuIterator::CleanItemText(const std::wstring& text)
{
    std::wstring clean = text;
    const size_t amp = clean.find(L'&');
    // Only the first "&" is examined: "&Open" becomes "Open", but "Save && E&xit" stays as it is.
    if (amp != std::wstring::npos && amp + 1 < clean.size() && clean[amp + 1] != L'&')
        clean.erase(amp, 1);
    const size_t tab = clean.find(L'\t');
    if (tab != std::wstring::npos)
        clean.erase(tab);
    return clean;
}

bool CMenuIterator::GetItemText(std::wstring& text) const
{
    const MenuItem* item = CurrentItem();
    if (item == nullptr)
        return false;
    text = CleanItemText(item->text);
    return true;
}

bool CMenuIterator::GetItemPath(std::wstring& text, const wchar_t* separator) const
{
    if (m_stack.empty())
        return false;
    std::wstring path;
    for (size_t level = 0; level < m_stack.size(); ++level) {
        if (level > 0 && separator != nullptr)
            path += separator;
        path += CleanItemText(m_stack[level].menu->GetItem(m_stack[level].position).text);
    }
    text = std::move(path);
    return true;
}

bool CMenuIterator::SetItemShortcutText(const std::wstring& shortcut)
{
    // IsCommandItem is false on an empty stack, so back() below has a level to return.
    if (m_writableRoot == nullptr || !IsCommandItem())
        return false;
    // The levels point into the root menu, so the item may be changed.
    MenuItem& item = const_cast<Menu*>(m_stack.back().menu)->GetItem(m_stack.back().position);
    // Starts from the raw text, not the cleaned one, so the item keeps its "&".
    std::wstring text = item.text;
    const size_t tab = text.find(L'\t');
    if (tab != std::wstring::npos)
        text.erase(tab);
    if (!shortcut.empty()) {
        text += L'\t';
        text += shortcut;
    }
    item.text = std::move(text);
    return true;
}
