#pragma once

#include <string>

// Text that a Markdown page shows as it stands when it is put inside a line
// (a table cell, or after other text), whatever it holds: the characters
// that start or end markup there ("\", "`", "*", "_", "[", "]", "<", ">",
// "|", "&", "~", "^") become numeric character references ("*" is "&#42;"),
// and every control character a blank, so that the text can neither start
// markup nor end its line or table cell. For names and other data that
// generated pages (the map key, the menu functions) show.
std::wstring MarkdownLiteral(const std::wstring& text);
