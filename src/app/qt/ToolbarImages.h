#pragma once

#include <QImage>
#include <string>

class Menu;
class ShortcutTable;

// The toolbar image of a command (24 x 24 pixels with transparency); a null
// image for commands without one.
QImage LoadCommandImage(unsigned command);

// The image of the command's button on the first toolbar that has one, drawn
// on white and encoded as PNG in Base64 without line breaks. False when no
// toolbar has a button for the command.
bool GetToolbarButtonImage(unsigned command, std::wstring& base64Png);

// The "HELP_MENU_FUNCTIONS" page of a menu with the toolbar images.
void MakeMenuFunctionsPageWithImages(const Menu& menu, const ShortcutTable& shortcuts, std::wstring& page);
