#pragma once

// What the raster-map import and calibration code tells the document while it
// changes a map that the views may be drawing.
class IMapUpdate {
public:
    virtual ~IMapUpdate() = default;
    // Broadcasts MapUpdateBegin (map: the path of the map file, a std::wstring;
    // 0) and returns the value the receivers left.
    virtual bool BeginMapUpdate(void* map) = 0;
    // Broadcasts MapUpdateEnd (map, value) and returns the value the receivers left.
    virtual bool EndMapUpdate(void* map, int value) = 0;
};
