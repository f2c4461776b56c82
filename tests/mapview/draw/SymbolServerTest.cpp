// The waypoint symbol painter over the symbol strip.
#include "support/mapview/draw/PictureOutput.h"

#include "devices/tables/GarminTables.h"
#include "mapview/draw/SymbolServer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr QRgb Magenta = 0xFFFF00FF;
constexpr QRgb Background = 0xFF406080;

// With RGB32 pixel() reports alpha as 0xFF, so a pixel that nothing has painted compares equal to
// Background exactly.
QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

// Masks off the alpha byte, so 0x00FF00FF and 0xFFFF00FF both count as magenta, whatever the
// strip's pixel format reports.
bool IsMagenta(QRgb pixel) { return (pixel & 0xFFFFFF) == (Magenta & 0xFFFFFF); }

} // namespace

TEST(GarminSymbolServer, TheStripHoldsEverySymbolOfTheTable)
{
    GarminSymbolServer server;
    EXPECT_EQ(server.GetSymbolCount(), GarminSymbolTable::Count);
    Size size;
    EXPECT_EQ(server.GetSymbolSize(&size), &size);
    EXPECT_EQ(size, (Size{24, 24}));

    // Every symbol is drawn.
    const QImage strip(GarminSymbolServer::StripResource);
    // Asserted because the loop below reads pixels by position. The last symbol, 220, takes
    // columns 5280 to 5303 of the 5304.
    ASSERT_EQ(strip.size(), QSize(24 * 221, 24));
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        int opaque = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                opaque += IsMagenta(strip.pixel(i * 24 + x, y)) ? 0 : 1;
        EXPECT_GT(opaque, 40) << "symbol " << i;
    }
}

TEST(GarminSymbolServer, TheFlagIsDrawnCentredWithMagentaTransparent)
{
    GarminSymbolServer server;
    // Converted to the canvas format, so that a drawn pixel and its source can be compared as
    // whole values, alpha included.
    const QImage strip = QImage(GarminSymbolServer::StripResource).convertToFormat(QImage::Format_RGB32);
    constexpr int Flag = 64; // "Flag" in the Garmin symbol table

    QImage image = Canvas(80, 60);
    {
        QPainter painter(&image);
        // Centred on (40, 30) the symbol covers x 28 to 51 and y 18 to 41, which leaves a margin
        // on all four sides to show stray drawing.
        EXPECT_TRUE(server.DrawSymbol(&painter, {40, 30}, Flag));
    }
    int transparent = 0;
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The symbol's top-left corner is the centre minus 12.
            const int sx = x - 28;
            const int sy = y - 18;
            if (sx < 0 || sy < 0 || sx >= 24 || sy >= 24) {
                ASSERT_EQ(pixel, Background) << x << "," << y;
                continue;
            }
            // Symbol 64 begins at strip column 1536.
            const QRgb source = strip.pixel(Flag * 24 + sx, sy);
            if (IsMagenta(source)) {
                ASSERT_EQ(pixel, Background) << x << "," << y;
                ++transparent;
            } else {
                ASSERT_EQ(pixel, source) << x << "," << y;
                ++drawn;
            }
        }
    }
    // Without these minimums the pixel checks would also pass for a symbol that is all magenta or
    // has no magenta at all.
    EXPECT_GT(transparent, 100);
    EXPECT_GT(drawn, 100);

    // Some symbols side by side, with the first and the last.
    QImage row = Canvas(8 * 30, 30);
    {
        QPainter painter(&row);
        int x = 15;
        // The centres lie 30 pixels apart, from 15 to 225, so each 24-pixel symbol keeps 3 pixels
        // free on either side of its cell.
        for (const int index : {0, 7, 11, 56, 64, 119, 143, 220}) {
            EXPECT_TRUE(server.DrawSymbol(&painter, {x, 15}, index)) << index;
            x += 30;
        }
    }
    EXPECT_TRUE(kvtest::SavePicture(row, "waypoint-symbols"));
}

TEST(GarminSymbolServer, IndexesOutsideTheStripDrawNothing)
{
    GarminSymbolServer server;
    QImage image = Canvas(40, 40);
    QPainter painter(&image);
    // A valid index drawn first shows that this painter and position do produce a symbol, so the
    // refusals below are due to the index alone.
    EXPECT_TRUE(server.DrawSymbol(&painter, {20, 20}, 220));
    // Wipes that symbol, so a pixel that differs at the end can only come from a refused index. -1
    // and 221 are the nearest neighbours of the valid range 0 to 220.
    image.fill(Background);
    for (const int index : {-1, 221, 1000, -1000}) {
        EXPECT_FALSE(server.DrawSymbol(&painter, {20, 20}, index)) << index;
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), Background);
}

TEST(GarminSymbolServer, OtherStripsSplitIntoSquaresOfTheirHeight)
{
    // Three symbols of 5 x 5 and two columns left over: red, green, blue, each
    // with a magenta centre.
    QImage strip(17, 5, QImage::Format_RGB32);
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // The test for x >= 15 has to come first: x / 5 would be 3 there, past the end of colours. The
    // magenta centres fall on columns 2, 7 and 12 of row 2.
    for (int x = 0; x < 17; ++x)
        for (int y = 0; y < 5; ++y)
            strip.setPixel(x, y, x >= 15 ? 0xFFFFFFFF : (x % 5 == 2 && y == 2 ? Magenta : colours[x / 5]));
    GarminSymbolServer server(strip);
    EXPECT_EQ(server.GetSymbolCount(), 3);
    Size size;
    EXPECT_EQ(*server.GetSymbolSize(&size), (Size{5, 5}));

    QImage image = Canvas(20, 20);
    {
        QPainter painter(&image);
        EXPECT_TRUE(server.DrawSymbol(&painter, {10, 10}, 2));
        // Symbol 3 would start in the two left-over columns. It is tried at the same place as
        // symbol 2, so the pixel checks below also show that it painted nothing over it.
        EXPECT_FALSE(server.DrawSymbol(&painter, {10, 10}, 3));
    }
    // An odd size: the corner is the centre minus 2.
    EXPECT_EQ(image.pixel(8, 8), colours[2]);
    EXPECT_EQ(image.pixel(12, 12), colours[2]);
    EXPECT_EQ(image.pixel(10, 10), Background);
    EXPECT_EQ(image.pixel(7, 8), Background);
    EXPECT_EQ(image.pixel(13, 12), Background);

    // Without a strip there are no symbols.
    GarminSymbolServer empty{QImage()};
    EXPECT_EQ(empty.GetSymbolCount(), 0);
    EXPECT_EQ(*empty.GetSymbolSize(&size), (Size{0, 0}));
    QPainter painter(&image);
    // Even index 0 is refused when the count is 0.
    EXPECT_FALSE(empty.DrawSymbol(&painter, {10, 10}, 0));
}
