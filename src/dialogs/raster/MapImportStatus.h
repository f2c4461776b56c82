#pragma once

#include <string>
#include <vector>

// The guidance the map import window shows under its picture: what to do
// next, from whether a picture is shown, its points and the calibration.
std::wstring MapImportStatusText(bool hasImage, int pointCount, int validPointCount, bool calibrationValid);

// A colour depth the import can save: its bits and its list text.
struct ColourDepthRow {
    int bits;
    const wchar_t* text;
};

// The colour depths for a picture of the given bits per pixel: those not
// above it; none for a picture of fewer than 4 bits.
std::vector<ColourDepthRow> ColourDepthRows(int imageBits);
