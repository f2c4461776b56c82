#pragma once

// Scale denominators of the web-map zoom levels 0 to 18, as the download
// offers them (levels 6 and 16 are 6,400,000 and 6,400, and the halving
// goes on from them).
constexpr int ZoomScaleCount = 19;

// A negative level counts as 0; above 18 each level halves 1,600 once more.
double ZoomLevelToScale(int zoom);
// The level 0 to 18 whose scale is nearest to the denominator (relatively),
// the coarser one on a tie.
int ScaleToZoomLevel(double scale);
