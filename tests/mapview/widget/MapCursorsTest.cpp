// The map cursors come from the generated table: every id the view and the
// document's map view use has a well-formed picture with its hot spot on it,
// and the view shows that picture.
#include "mapview/widget/MapCursors.h"
#include "mapview/widget/MapView.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The ids of the tool modes, the key hover, the stencils (147-149) and the
// document's map view (box 1001, routed 1002, routing 1003).
const int kUsedIds[] = {104, 105, 106, 150, 151, 152, 153, 154, 155, 245, 246, 251, 147, 148, 149, 1001, 1002, 1003};

TEST(MapCursors, EveryUsedIdHasAWellFormedPicture)
{
    std::set<char> letters;
    for (std::size_t i = 0; i < kMapCursorPaletteSize; ++i)
        letters.insert(kMapCursorPalette[i].letter);
    std::set<int> ids;
    for (std::size_t i = 0; i < kMapCursorImageCount; ++i)
        EXPECT_TRUE(ids.insert(kMapCursorImages[i].id).second) << "twice: " << kMapCursorImages[i].id;
    for (const int id : kUsedIds) {
        SCOPED_TRACE(id);
        const MapCursorImage* cursor = FindMapCursorImage(id);
        ASSERT_NE(cursor, nullptr);
        int ink = 0;
        for (const char* row : cursor->rows) {
            ASSERT_EQ(std::strlen(row), 32u);
            for (const char* c = row; *c != '\0'; ++c) {
                EXPECT_EQ(letters.count(*c), 1u) << "letter " << *c;
                ink += *c != '.' && *c != 'w';
            }
        }
        EXPECT_GT(ink, 20);
        ASSERT_GE(cursor->hotX, 0);
        ASSERT_LT(cursor->hotX, 32);
        ASSERT_GE(cursor->hotY, 0);
        ASSERT_LT(cursor->hotY, 32);
        // The hot spot is on the picture or right next to its ink (the
        // middle of a cross is left open).
        bool nearInk = false;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = cursor->hotX + dx;
                const int y = cursor->hotY + dy;
                if (x >= 0 && x < 32 && y >= 0 && y < 32 && cursor->rows[y][x] != '.')
                    nearInk = true;
            }
        }
        EXPECT_TRUE(nearInk);
    }
    EXPECT_EQ(FindMapCursorImage(4242), nullptr);
}

TEST(MapCursors, TheViewShowsTheTablesPicture)
{
    CMapView view;
    for (const int id : kUsedIds) {
        SCOPED_TRACE(id);
        const MapCursorImage* cursor = FindMapCursorImage(id);
        ASSERT_NE(cursor, nullptr);
        const QCursor shown = view.MakeCursor(id);
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
        EXPECT_EQ(shown.hotSpot(), QPoint(cursor->hotX, cursor->hotY));
        const QImage image = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // Transparent where the table is blank, black where it has black ink.
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const char c = cursor->rows[y][x];
                if (c == '.') {
                    EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
                } else if (c == 'k') {
                    EXPECT_EQ(image.pixel(x, y), 0xFF000000u) << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(view.MakeCursor(4242).shape(), Qt::ArrowCursor);

    // A tool mode shows its cursor from the table.
    view.EnterMode(CMapView::ModeErase);
    EXPECT_EQ(view.GetCursorId(), CMapView::CursorErase);
    EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view.cursor().hotSpot(), QPoint(1, 1));
}

} // namespace
