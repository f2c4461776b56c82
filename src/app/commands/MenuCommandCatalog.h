#pragma once

#include <map>
#include <string>

class Menu;

// The human names of the commands: for every command id of the main menu,
// either the item's own text or its full path through the menu, with the
// access-key "&" and the shortcut part removed. Built once; later changes of
// the live menu (shortcut texts) do not reach it.
class MenuCommandCatalog {
public:
    // Builds the catalogue from the main menu. With fullPath 0 it keeps item
    // texts ("Open..."), otherwise paths joined by the separator
    // ("File - Open..." with " - ").
    MenuCommandCatalog(int fullPath, const wchar_t* separator);
    // The same from a given menu.
    MenuCommandCatalog(const Menu& menu, int fullPath, const wchar_t* separator);

    // The stored text; empty for an unknown id.
    std::wstring GetText(int id) const;
    // False, and the text unchanged, for an unknown id.
    bool Lookup(int id, std::wstring& text) const;
    // The text made into an action name: every "..." removed, trailing blanks
    // cut, and a leading digit followed by a blank dropped ("&0 Waypoint"
    // names "Waypoint"). Empty for an unknown id.
    std::wstring GetCommandName(int id) const;

    const std::map<int, std::wstring>& GetTexts() const { return m_texts; }

private:
    void Build(const Menu& menu);

    std::map<int, std::wstring> m_texts;
    int m_fullPath;
    std::wstring m_separator;
};
