#pragma once

#include <string>

// Sets the projection up with PROJ to see whether maps can be drawn in it.
// Returns the message that says why not, or an empty text when it can: the
// longitude range is checked first, then the latitude range, then PROJ's
// verdict on the parameters (its error number and text, the parameters
// quoted), and a projection must have both directions.
std::wstring CheckProjection(const std::wstring& parameters, double lonMin, double lonMax, double latMin,
                             double latMax);
