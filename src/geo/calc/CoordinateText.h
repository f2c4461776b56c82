#pragma once

#include <string>

// One coordinate as text, rendered through a template: literal text with
// %-codes (printf flags, width and precision may stand between the "%" and
// the code letter):
//   H h  hemisphere letter (N/S, E/W; N and E for 0)
//   C    signed whole degrees (truncated toward zero; "-0" just south or west of 0)
//   D    whole degrees of the absolute value
//   M    whole minutes          S  whole seconds, rounded (can be 60)
//   c    signed decimal degrees (as %f)   p  the same as %g
//   d    absolute decimal degrees         m  decimal minutes   s  decimal seconds
//   G    GEOREF of the whole position     U  UTM of the whole position (WGS 84)
//   Z    nothing (the other coordinate carries the grid reference)
//   %%   a percent sign
// An empty template means "%H%D %m". Numbers never depend on the C locale.
std::wstring FormatCoordinate(double latitude, double longitude, bool isLatitude, const std::wstring& format);
inline std::wstring FormatLatitude(double latitude, double longitude, const std::wstring& format)
{
    return FormatCoordinate(latitude, longitude, true, format);
}
inline std::wstring FormatLongitude(double latitude, double longitude, const std::wstring& format)
{
    return FormatCoordinate(latitude, longitude, false, format);
}

// Both coordinates as "<lat>, <lon>" (longitude first with the flag); when one
// text is empty, the other alone.
std::wstring FormatLatLon(double latitude, double longitude, bool longitudeFirst, const std::wstring& latFormat,
                          const std::wstring& lonFormat);

// Reflects latitudes beyond the poles and wraps longitudes into [-180, 180).
void NormalizeLatLon(double& latitude, double& longitude);

// GEOREF with 2 to 4 digits per minute value, e.g. "NKJC15003000".
std::wstring FormatGeoref(double latitude, double longitude, int digits);

// UTM position; false for latitudes above 84.5 or below -80.5.
bool LatLonToUtm(double latitude, double longitude, double semiMajorAxis, double inverseFlattening,
                 double& northing, double& easting, int& bandIndex, int& zone);
// "32T 443515E 5261002N", or "---" where UTM is not defined.
std::wstring FormatUtm(double latitude, double longitude, double semiMajorAxis = 6378137.0,
                       double inverseFlattening = 298.257223563);
