/*
 * Walks a menu once with CMenuIterator and keeps one text per command id in a map. Both
 * constructors end in Build; the getters then read only the map, and GetCommandName trims what
 * GetText returns.
 */
#include "app/commands/MenuCommandCatalog.h"

#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"

#include <cwctype>

MenuCommandCatalog::MenuCommandCatalog(int fullPath, const wchar_t* separator)
    : m_fullPath(fullPath)
    , m_separator(separator != nullptr ? separator : L"")
{
    // If the resource does not load, the map stays empty and each id counts as unknown.
    Menu menu;
    if (LoadMenuResource(kMainMenuResource, menu))
        Build(menu);
}

MenuCommandCatalog::MenuCommandCatalog(const Menu& menu, int fullPath, const wchar_t* separator)
    : m_fullPath(fullPath)
    , m_separator(separator != nullptr ? separator : L"")
{
    Build(menu);
}

void MenuCommandCatalog::Build(const Menu& menu)
{
    CMenuIterator it(menu);
    while (it.Next()) {
        if (!it.IsCommandItem())
            continue;
        std::wstring text;
        // GetItemPath succeeds for any current item, so here GetItemText serves only the mode with
        // m_fullPath 0.
        const bool found = (m_fullPath != 0 && it.GetItemPath(text, m_separator.c_str())) ||
                           it.GetItemText(text);
        // A command that occurs again later is named after its later place.
        if (found)
            m_texts[static_cast<int>(it.GetItemId())] = text;
    }
}

std::wstring MenuCommandCatalog::GetText(int id) const
{
    const auto it = m_texts.find(id);
    return it != m_texts.end() ? it->second : std::wstring();
}

bool MenuCommandCatalog::Lookup(int id, std::wstring& text) const
{
    const auto it = m_texts.find(id);
    if (it == m_texts.end())
        return false;
    text = it->second;
    return true;
}

std::wstring MenuCommandCatalog::GetCommandName(int id) const
{
    std::wstring name = GetText(id);
    // Dots go before blanks, so that "Open ..." ends as "Open" and not as "Open ".
    for (size_t dots = name.find(L"..."); dots != std::wstring::npos; dots = name.find(L"...", dots))
        name.erase(dots, 3);
    while (!name.empty() && std::iswspace(static_cast<wint_t>(name.back())))
        name.pop_back();
    // The blank is required: "0 Waypoint" becomes "Waypoint", while "3D View" keeps its digit.
    if (name.size() > 1 && name[0] >= L'0' && name[0] <= L'9' && std::iswspace(static_cast<wint_t>(name[1])))
        name.erase(0, 2);
    return name;
}
