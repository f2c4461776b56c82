#pragma once

#include <string>

// One Garmin map configuration: which map is shown and how. The settings keep
// the current one; saved configurations are kept as one text elsewhere.
struct GarminMapConfig {
    std::wstring mapPath;    // map files or folders separated by "|"; empty: no Garmin map
    std::wstring typPath;    // external TYP file; "<mapdir>" stands for the first map's folder
    std::wstring typFilter;  // TYP filter expression
    std::wstring tileFilter; // tile filter expression
    int details = 75;        // detail 0 to 100 for the choice of map level
    int fontScale = 100;     // label font size in per cent
    int typMode = 1;         // 0 built-in styles, 1 TYP of the map image, 2 external TYP file
    int flags = 255;         // 1 point labels, 2 polygon labels, 4 polyline labels, 8 type id in map tips

    // Cuts trailing white space from the four texts.
    void TrimRight();

    bool operator==(const GarminMapConfig&) const = default;
};
