#pragma once

// A request for a web-map download: the centre, the picture size in pixels
// and the zoom level.
struct MapTileQuery {
    double latitude = 0;
    double longitude = 0;
    int width = 0;
    int height = 0;
    int zoom = 0;

    // Stores the values; the centre is clamped and wrapped into the world
    // (a value that is not a number becomes 0).
    void Set(double latitude, double longitude, int width, int height, int zoom);
};
