#pragma once

#include <string>

// The text of a dragged coordinates box: "BOX: north,west, south,east" in
// degrees with six decimals and a point as decimal separator, whichever way
// the box was dragged.
std::wstring FormatCoordinatesBox(double longitude1, double latitude1, double longitude2, double latitude2);
