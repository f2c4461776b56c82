#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The saved view of one map server: centre, zoom factor, scale step and a
// word whose meaning belongs to the server.
struct MapViewState {
    double latitude = 0.0;   // degrees, of the centre
    double longitude = 0.0;  // degrees, of the centre
    double zoomFactor = 0.0; // stretches the scale step: drawn at 1:(scale x zoomFactor)
    int scale = 0;           // scale denominator of the step
    std::size_t serverWord = 0;

    // All five fields equal, the doubles compared exactly (a NaN never equals).
    friend bool operator==(const MapViewState&, const MapViewState&) = default;

    // "latitude,longitude,scale,zoom factor,server word" as "%lf,%lf,%li,%lf,%zu"
    // in the C locale, whatever the user's locale.
    std::wstring ToText() const;

    // Reads that text as sscanf would in the C locale; true, with every field
    // set, only when all five fields were read, the three doubles are finite
    // and the scale fits an int.
    // On failure the record stays as it was.
    bool FromText(std::wstring_view text);
};
