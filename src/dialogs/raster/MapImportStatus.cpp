/*
 * Chooses the import window's guidance text and its colour depth list purely from the values
 * passed in, keeping no state between calls.
 */
#include "dialogs/raster/MapImportStatus.h"

std::wstring MapImportStatusText(bool hasImage, int pointCount, int validPointCount, bool calibrationValid)
{
    if (!hasImage)
        return L"No image, use button to load image!";
    if (pointCount == 0)
        return L"Set reference points by mouse click into image!";
    // Zero points returned above, so equal counts mean that the points set are all valid. A valid
    // calibration can still have invalid points.
    const bool someInvalid = validPointCount < pointCount;
    if (calibrationValid)
        return std::wstring(L"Calibration is valid.\n") +
               (someInvalid ? L"Adjust (move) invalid (blue) points to get them valid!"
                            : L"Press refine to use routes/tracks to improve calibration!");
    return someInvalid ? L"More valid (red) reference points required.\nDouble click invalid (blue) points to edit!"
                       : L"More reference points required.\nSet reference points by mouse click into image!";
}

std::vector<ColourDepthRow> ColourDepthRows(int imageBits)
{
    static const ColourDepthRow kRows[] = {
        {4, L"4 bit = 16 colors"},
        {8, L"8 bit = 256 colors"},
        {24, L"24 bit = true color"},
    };
    std::vector<ColourDepthRow> rows;
    // The table ascends, and so does the list: 8 bits give the 4 and 8 bit rows.
    for (const ColourDepthRow& row : kRows)
        if (row.bits <= imageBits)
            rows.push_back(row);
    return rows;
}
