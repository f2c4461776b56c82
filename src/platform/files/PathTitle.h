#pragma once

#include <string>

// The file name without folder and extension ("/a/b/tour.gpx" gives "tour";
// "archive.tar.gz" gives "archive.tar"). The name's bytes are kept as they
// are (PathToWide): a byte that is no UTF-8 stays that byte.
void GetPathFileTitle(std::wstring& out, const std::wstring& path);
