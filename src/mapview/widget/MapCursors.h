#pragma once

#include <QCursor>

#include <cstddef>
#include <cstdint>

// The map view's own mouse cursors, 32 x 32 pixels each, as rows of palette
// letters with a hot spot. The table (MapCursorImages.cpp) is written by
// tools/cursors/make_cursors.py; the ids are those of the view's cursor
// table, the derived view's included.
struct MapCursorImage {
    int id;
    int hotX;
    int hotY;
    const char* rows[32];
};

struct MapCursorColour {
    char letter;
    std::uint32_t argb;
};

extern const MapCursorImage kMapCursorImages[];
extern const std::size_t kMapCursorImageCount;
extern const MapCursorColour kMapCursorPalette[];
extern const std::size_t kMapCursorPaletteSize;

// The entry of a cursor id; null when the table has none.
const MapCursorImage* FindMapCursorImage(int id);
// The cursor of an id; the arrow for an id the table does not hold.
QCursor LoadMapCursor(int id);
