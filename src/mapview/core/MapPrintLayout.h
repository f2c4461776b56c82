#pragma once

#include "platform/core/Geometry.h"

#include <cstdint>

// How a printed map spreads over its pages: nine pairs.
struct MapPrintLayout {
    std::int32_t pagesAcross = 0;
    std::int32_t pagesDown = 0;
    Rect page{};             // the page rectangle in printer device pixels (origin, corner)
    Point mapOrigin{};       // always (0, 0)
    Size mapExtent{};        // the printed part of the map over all pages, view client pixels
    Size pageWindow{};       // view client pixels one page shows
    Point itemOrigin{};      // always (0, 0)
    Size itemExtent{};       // the printed area in screen pixels at the page's physical size
    Size pageScreen{};       // one page in screen pixels
};

// What the printer tells of its page.
struct MapPrintDevice {
    int width = 0;  // printable width and height, device pixels
    int height = 0;
    int dpiX = 0;   // device pixels per inch
    int dpiY = 0;
};

// The layout of a view whose client area is client on pages of the device.
// The drawing rectangle counts when it has a width and a height of at least 1
// and is no wider than the page; otherwise the whole printable area is the
// page. Tile counts below 1 count as 1. With keepAspect exactly the view's
// area is printed and the page count across or down follows from it;
// without, every requested page is filled. False for an empty client area,
// a page without area or a resolution of 0.
bool CalcMapPrintLayout(const Rect& client, const Rect& drawRect, const MapPrintDevice& printer, int screenDpiX,
                        int screenDpiY, int tilesAcross, int tilesDown, bool keepAspect, MapPrintLayout* layout);
