/*
 * Right-trims strings in place; the configuration list's parser and formatter apply the same
 * helper to titles.
 */
#include "app/settings/GarminMapConfig.h"

#include "app/settings/GarminMapConfigList.h"

#include <cwctype>

void TrimRightInPlace(std::wstring& text)
{
    // Stops at 0 for a text of blanks only, which becomes empty.
    std::size_t end = text.size();
    while (end > 0 && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    text.erase(end);
}

void GarminMapConfig::TrimRight()
{
    TrimRightInPlace(mapPath);
    TrimRightInPlace(typPath);
    TrimRightInPlace(typFilter);
    TrimRightInPlace(tileFilter);
}
