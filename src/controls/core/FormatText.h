#pragma once

#include <string>

// printf into a wide text of any length ("%ls" for a wide text argument).
// An encoding failure gives an empty text.
std::wstring FormatText(const wchar_t* format, ...);
