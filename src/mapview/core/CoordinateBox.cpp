/*
 * Turns two opposite corners of a box, given in any order, into its text.
 */
#include "mapview/core/CoordinateBox.h"

#include "geo/base/NumberText.h"

#include <algorithm>

std::wstring FormatCoordinatesBox(double longitude1, double latitude1, double longitude2, double latitude2)
{
    // Sorting each axis separately makes all four drag directions give the same text.
    const double north = std::max(latitude1, latitude2);
    const double south = std::min(latitude1, latitude2);
    const double west = std::min(longitude1, longitude2);
    const double east = std::max(longitude1, longitude2);
    return L"BOX: " + FormatFixed(north, 6) + L',' + FormatFixed(west, 6) + L", " + FormatFixed(south, 6) + L',' +
           FormatFixed(east, 6);
}
