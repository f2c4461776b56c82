#pragma once

#include <string>

// Appends printf-style text to a report. Wide strings go in as "%ls";
// numbers with a fraction are written with FormatFixed instead, so that no
// report depends on the C locale.
void AppendFormat(std::wstring& report, const wchar_t* format, ...);
