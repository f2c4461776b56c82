/*
 * Holds the tables through which the reader turns extension names into stored numbers, plus the
 * filter's construction, file pattern and cloning.
 */
#include "filters/gpx/FilterGPX.h"

// Red is the low byte: DarkRed 0x000080 is red 128, green 0, blue 0. "Transparent" also reads as
// 0, the same as "Black".
const std::array<GpxNamedValue, 17> GpxDisplayColors = {{
    {"Black", 0x000000},
    {"DarkRed", 0x000080},
    {"DarkGreen", 0x008000},
    {"DarkYello", 0x008080},
    {"DarkBlue", 0x800000},
    {"DarkMagenta", 0x800080},
    {"DarkCyan", 0x808000},
    {"DarkGray", 0x808080},
    {"Red", 0x0000FF},
    {"Green", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Magenta", 0xFF00FF},
    {"Cyan", 0xFFFF00},
    {"White", 0xFFFFFF},
    {"LightGray", 0xC0C0C0},
    {"Transparent", 0x000000},
}};

const std::array<GpxNamedValue, 2> GpxDisplayModes = {{
    {"SymbolAndName", 0},
    {"SymbolOnly", 1},
}};

// Names match exactly, case included; an unlisted one leaves the track's line type as it was.
const std::array<GpxNamedValue, 2> GpxLineTypes = {{
    {"Solid", 1},
    {"Dot", 2},
}};

FilterGPX::FilterGPX(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterGPX::GetFileFilter() const
{
    return L"GPS Exchange Format(*.gpx)|*.gpx|";
}

std::unique_ptr<Filter> FilterGPX::Clone() const
{
    // When memory runs out, the result is an empty pointer, not an exception from new.
    return std::unique_ptr<Filter>(new (std::nothrow) FilterGPX(GetDeviceTraits()));
}
