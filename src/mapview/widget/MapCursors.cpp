/*
 * Turns the letter pictures of the cursor table into Qt cursors. LoadMapCursor looks the id up,
 * has its rows painted through the palette on first use and keeps the pixmap in an unlocked static
 * map, so calls must stay on one thread.
 */
#include "mapview/widget/MapCursors.h"

#include <QImage>
#include <QPixmap>

#include <unordered_map>

const MapCursorImage* FindMapCursorImage(int id)
{
    for (std::size_t i = 0; i < kMapCursorImageCount; ++i) {
        if (kMapCursorImages[i].id == id)
            return &kMapCursorImages[i];
    }
    return nullptr;
}

namespace {

QImage MakeCursorImage(const MapCursorImage& cursor)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 32; ++x) {
            // A letter the palette lacks stays fully transparent; of two entries for one letter
            // the later wins.
            QRgb colour = 0;
            for (std::size_t i = 0; i < kMapCursorPaletteSize; ++i) {
                if (kMapCursorPalette[i].letter == cursor.rows[y][x])
                    colour = kMapCursorPalette[i].argb;
            }
            line[x] = colour;
        }
    }
    return image;
}

} // namespace

QCursor LoadMapCursor(int id)
{
    const MapCursorImage* cursor = FindMapCursorImage(id);
    if (cursor == nullptr)
        return QCursor(Qt::ArrowCursor);
    // Made once per id (the window thread's).
    static std::unordered_map<int, QPixmap> made;
    auto it = made.find(id);
    if (it == made.end())
        it = made.emplace(id, QPixmap::fromImage(MakeCursorImage(*cursor))).first;
    // The hot spot comes from the table each time; only the pixmap is kept.
    return QCursor(it->second, cursor->hotX, cursor->hotY);
}
