#pragma once

#include "geo/calc/CoordinateText.h"

#include <string>

// A position read from text, with the pair of templates that writes it back
// in the notation it was read in.
struct ParsedPosition {
    double latitude = 0.0;
    double longitude = 0.0;
    CoordinateTemplate latitudeFormat;
    CoordinateTemplate longitudeFormat;
};

// Reads a typed or pasted position: one of the latitude/longitude notations
// (ParseLatLonText), a GEOREF reference or a UTM reference on WGS 84. False
// when nothing matches; the position is then 0, 0 with empty templates.
bool ParsePosition(const std::wstring& text, ParsedPosition& position);

// Latitude and longitude as signed numbers or with hemisphere letters (N/S,
// E/O/W), in degrees, minutes and seconds, whole or decimal, with or without
// the symbols, with a point or a comma as decimal separator, with or without
// "," or ";" between the two. The first notation that reads the whole text
// with values in range wins.
bool ParseLatLonText(const std::wstring& text, ParsedPosition& position);

// "NKJC1530", "NKJC15003000" ...: four letters and 4, 6, 8 or 10 digits,
// optionally ended by one of S, X, R or H (anything after it is ignored).
bool ParseGeoref(const std::wstring& text, double& latitude, double& longitude);

// "32T 443515 5261002", "32T 443515E 5261002N" or "32T 5261002N 443515E" on
// WGS 84; the letters decide which number is the easting. The position must
// lie in the band its letter names and in its zone (the wide zones of
// Norway and Svalbard included, and up to a degree beside it, where maps
// at a zone border are drawn): a reference off its band or zone, or beyond
// 84.5 N and 80.5 S where FormatUtm stops writing them, is refused.
bool ParseUtm(const std::wstring& text, ParsedPosition& position);

// Transverse Mercator inverse of the UTM grid; false for zones outside 1..60,
// band indices outside 0..19, a footpoint that does not converge or a result
// that is not a number.
bool UtmToLatLon(double northing, double easting, int bandIndex, int zone, double semiMajorAxis,
                 double inverseFlattening, double& latitude, double& longitude);
