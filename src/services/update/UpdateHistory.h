#pragma once

#include <cstdint>
#include <map>
#include <string>

// The release history: entries under date headings ("2024-06-30" or
// "2024_06_30", at most one more character, then CR LF), keyed YYYYMMDD;
// of equal dates the topmost entry wins.
void ParseHistory(const std::wstring& text, std::map<std::int64_t, std::wstring>& entries);

// The entries of the downloaded history that the built-in one lacks, newest
// first, one "%s\n" each, cut after maxLines lines (0: no limit) with
// "\n... and N more improvements.\n"; true when there is any.
bool BuildWhatsNew(const std::wstring& builtIn, const std::wstring& downloaded, unsigned maxLines, std::wstring& out);
