#pragma once

#include <string>

class Top50Sheet;

// Appends one line describing a sheet, each of its 24 values followed by the
// separator, or without a sheet the 24 column titles. Numbers are written as
// in the C locale whatever the program's locale.
void FormatTop50SheetInfo(std::wstring& text, const std::wstring& separator, const Top50Sheet* sheet);
