/*
 * Holds one label as plain data; by default it is a point label with empty text, zero sizes and
 * font -1.
 */
#pragma once

#include "platform/core/Geometry.h"

#include <cstdint>
#include <string>

// One label candidate of a render.
struct MapLabel {
    // The values skip 1, so they don't index a table of three.
    enum Kind { PointLabel = 0, PolylineLabel = 2, PolygonLabel = 3 };
    Kind kind = PointLabel;
    std::uint64_t type = 0;
    Point first;
    Point second;
    std::wstring text;
    std::uint64_t key = 0;
    int width = 0;
    int height = 0;
    int offsetR = 0;
    int offsetV = 0;
    int font = -1;
    std::uint32_t colour = 0;
    std::uint32_t priority = 0;
    bool shield = false;
    unsigned shieldKind = 0;
};
