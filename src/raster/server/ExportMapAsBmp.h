#pragma once

#include <string>

class IMapServer;

// Writes the part of the server's raster image shown in its client rectangle
// as a Windows bitmap: 4 bits for up to 16 palette colours, 8 bits for up to
// 256, 24 bits for true colour. The file is replaced only when it is written
// whole; false (and no file changed) when something could not be written.
bool ExportMapAsBmp(IMapServer& server, const std::wstring& path);
