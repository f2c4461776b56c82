#pragma once

#include <cstdint>
#include <string>

// What a map server tells about itself for the Map Info command.
struct MapInfo {
    std::wstring name;     // display name, as IMapServer::GetName gives it
    std::wstring path;     // file path or source ("built in" for the world map)
    int width = 0;         // raster image size in pixels; 0 x 0 for other maps
    int height = 0;
    int scale = 0;         // current scale denominator
    int bitsPerPixel = 0;  // 24 for vector and projected maps
    std::wstring note;     // extra remark shown below the other lines, or empty
};

// The text of the Map Info command: name, path, size, scale (digits grouped by
// blanks), colour depth, the zoom as 100 / zoomFactor percent and the free
// address space in MiB, then the note after an empty line when there is one.
std::wstring FormatMapInfoText(const MapInfo& info, double zoomFactor, std::uint64_t availableMiB);
