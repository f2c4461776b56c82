#pragma once

#include <functional>
#include <string>

class Menu;
class ShortcutTable;

// The help topic that lists every menu command.
inline constexpr const wchar_t* kMenuFunctionsTopic = L"HELP_MENU_FUNCTIONS";

// The toolbar button image of a command as Base64 PNG text; false when the
// command has no toolbar button.
using ToolbarImageSource = std::function<bool(unsigned command, std::wstring& base64Png)>;

// The Markdown page of all commands of a menu: one table with a bold header
// row per menu of the menu bar, and per item its text, toolbar image,
// shortcut (the one the menu shows) and description (the status-bar half of
// the command's prompt).
// The images are Markdown reference images defined after the table. Without
// an image source no images are shown.
void MakeMenuFunctionsPage(const Menu& menu, const ShortcutTable& shortcuts,
                           const ToolbarImageSource& images, std::wstring& page);
