#pragma once

#include <string>

// A coordinate template (see FormatCoordinate); empty means "%H%D %m".
using CoordinateTemplate = std::wstring;

// One entry of the built-in display formats offered in format lists: a name
// and the latitude and longitude templates. Entry 0 is the user's own pair
// (empty templates).
struct LatLonFormat {
    const wchar_t* name;
    const wchar_t* latitudeFormat;
    const wchar_t* longitudeFormat;
};
int GetLatLonFormatCount();
// An index outside the list answers entry 0.
const LatLonFormat& GetLatLonFormat(int index);

// The meridian arc from the equator as a series in e^2, with as many terms
// as change the result in double precision (at most MaxTerms).
struct MeridianArcSeries {
    static constexpr int MaxTerms = 19;
    explicit MeridianArcSeries(double e2);
    double e2;
    double a0 = 1.0;
    double c[MaxTerms] = {};
    int terms = 0;
};
// Length of the meridian from the equator to latitude phi (radians) on an
// ellipsoid with semi-major axis a.
double MeridianArc(const MeridianArcSeries& series, double a, double phi);

// One coordinate as text, rendered through a template: literal text with
// %-codes (printf flags, width and precision may stand between the "%" and
// the code letter):
//   H h  hemisphere letter (N/S, E/W; N and E for 0)
//   C    signed whole degrees (D with the sign; "-0" just south or west of 0)
//   D    whole degrees of the absolute value
//   M    whole minutes          S  whole seconds, rounded (can be 60)
//   c    signed decimal degrees (as %f)   p  the same as %g
//   d    absolute decimal degrees         m  decimal minutes   s  decimal seconds
//   G    GEOREF of the whole position     U  UTM of the whole position (WGS 84)
//   Z    nothing (the other coordinate carries the grid reference)
//   %%   a percent sign
// A template with decimal minutes or seconds rounds the value once, to the
// last digit of the finest of them (ties to even, as printf): the whole
// degrees and minutes are those of the rounded value, so 47.9999999 prints
// as "48 00.0000". Without them the whole degrees and minutes are taken
// 1e-8 degrees up, and whole seconds are rounded without carrying.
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
