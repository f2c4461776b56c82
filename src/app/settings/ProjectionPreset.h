#pragma once

#include <array>
#include <string_view>

// One ready-made projection of the world map and Garmin map settings: its
// name in the preset lists, its PROJ parameters and its drawn range.
struct ProjectionPreset {
    std::wstring_view name;
    std::wstring_view parameters; // empty for the user's own projection
    double lonMin = -180.0;
    double lonMax = 180.0;
    double latMin = -90.0;
    double latMax = 90.0;
};

// The preset lists, in list order; the first entry stands for the user's own
// projection and has no parameters.
inline constexpr std::array<ProjectionPreset, 12> ProjectionPresets{{
    {L"User defined projection", L"", -180.0, 180.0, -90.0, 90.0},
    {L"Plate Caree Projection", L"+proj=eqc +ellps=WGS84 +over +lat_0=0 +lon_0=0", -180.0, 180.0, -90.0, 90.0},
    {L"Mercator projection", L"+proj=merc +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0},
    {L"Orthographic Projection (45\u00B0)", L"+proj=ortho +ellps=WGS84 +over +lat_0=45 +lon_0=0", -180.0, 180.0,
     -90.0, 90.0},
    {L"Mollweide projection", L"+proj=moll +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0},
    {L"Universal Transverse Mercator (UTM) Projection", L"+proj=utm +ellps=WGS84 +over +lon_0=0", -45.0, 45.0, -90.0,
     90.0},
    {L"Universal Polar Stereographic (UPS) Projection north", L"+proj=ups +ellps=WGS84 +lon_0=0", -180.0, 180.0, 0.0,
     90.0},
    {L"Universal Polar Stereographic (UPS) Projection south", L"+proj=ups +ellps=WGS84 +lon_0=0 +south", -180.0,
     180.0, -90.0, 0.0},
    {L"Transverse Mercator projection", L"+proj=tmerc +ellps=WGS84 +over +lon_0=0", -45.0, 45.0, -90.0, 90.0},
    {L"Lambert Equal Area Projection", L"+proj=leac +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0},
    {L"Polyconic (American) projection", L"+proj=poly +ellps=WGS84 +over +lon_0=0", -180.0, 180.0, -90.0, 90.0},
    {L"Bonne projection", L"+proj=bonne +ellps=WGS84 +over +lon_0=0 +lat_1=50", -180.0, 180.0, -90.0, 90.0},
}};
