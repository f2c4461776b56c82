/*
 * Turns one walk over a menu into a Markdown page with a four-column table. Each item with a text
 * gives a row; for commands, the prompt, the first shortcut and an optional image fill the other
 * cells. Image data is gathered in a second string during the walk and appended after the table,
 * because a definition between two rows would break the table apart.
 */
#include "app/commands/MenuFunctionsPage.h"

#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"
#include "app/commands/ShortcutTable.h"
#include "geo/base/MarkdownText.h"

#include <cwchar>

namespace {

constexpr wchar_t kNoBreakSpace = L'\u00A0';

std::wstring ImageName(unsigned command)
{
    // At least four hex digits, so 0x1F gives "img_001f"; a 32-bit id needs at most 12 characters
    // and the terminator.
    wchar_t name[16];
    std::swprintf(name, sizeof name / sizeof name[0], L"img_%04x", command);
    return name;
}

} // namespace

void MakeMenuFunctionsPage(const Menu& menu, const ShortcutTable& shortcuts,
                           const ToolbarImageSource& images, std::wstring& page)
{
    // Indexed by (depth - 1) % 3: depths 1 and 2 are not indented, depth 3 gets six blanks, and
    // depth 4 starts again at none. They are no-break spaces because ordinary ones at the start of
    // a cell are dropped.
    const std::wstring indents[3] = {L"", L"", std::wstring(6, kNoBreakSpace)};

    std::wstring text = L"# Menu Functions\n\n"
                        L"<style>tbody tr:nth-child(odd){background-color:transparent;}</style>\n"
                        L"| | | | |\n"
                        L"|:--|:--:|:--|:--|\n";
    std::wstring imageDefinitions;

    CMenuIterator it(menu);
    while (it.Next()) {
        const int depth = it.GetDepth();
        const std::wstring& indent = indents[(depth - 1) % 3];
        std::wstring itemText;
        it.GetItemText(itemText);
        if (itemText.empty())
            continue;
        // Item texts name files (the recent documents) and shortcuts name keys
        // such as "Num *": all of it is shown as it stands.
        for (wchar_t& c : itemText) {
            if (c == L' ')
                c = kNoBreakSpace;
        }
        itemText = MarkdownLiteral(itemText);

        std::wstring button;
        std::wstring shortcut;
        std::wstring description;
        if (it.IsCommandItem()) {
            const unsigned command = it.GetItemId();
            description = GetCommandPrompt(command);
            // Keeps what stands before the last line feed; a prompt without one is shown whole.
            const size_t lineFeed = description.rfind(L'\n');
            if (lineFeed != std::wstring::npos)
                description.erase(lineFeed);
            description = MarkdownLiteral(description);
            shortcuts.GetFirstCommandText(command, shortcut);
            shortcut = MarkdownLiteral(shortcut);
            std::wstring base64;
            // An empty std::function throws when called, hence the test before the call.
            if (images && images(command, base64)) {
                const std::wstring name = ImageName(command);
                button = L"![" + name + L"]";
                imageDefinitions += L"[" + name + L"]: data:image/png;base64," + base64 + L"\n";
            }
        } else if (it.GetItemId() == kMenuPopupId) {
            if (depth > 1) {
                description = L"Submenu";
            } else {
                // Added after MarkdownLiteral has run, so that these marks still work as markup.
                itemText = L"<br> __Menu" + std::wstring(1, kNoBreakSpace) + itemText + L"__";
                button = L"<br> __Button__";
                shortcut = L"<br> __Shortcut__";
            }
        }
        text += L"|" + indent + itemText + L"|" + button + L"|" + shortcut + L"|" + description + L"|\n";
    }
    text += L"\n";
    text += imageDefinitions;
    page = std::move(text);
}
