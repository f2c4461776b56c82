#pragma once

#include <string>

// The release history compiled into the program (resource
// ":/text/history.txt", Windows-1252 text); empty when it is missing.
void LoadHistoryText(std::wstring& out);
