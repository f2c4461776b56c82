#include "controls/html/PPDrawManager.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <set>

namespace {

QImage Canvas(int width, int height, QRgb fill = 0xFFFFFFFF)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

std::set<QRgb> Colours(const QImage& image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) & 0x00FFFFFFu);
    return colours;
}

QImage Fill(CPPDrawManager& manager, int effect, int width, int height, COLORREF begin, COLORREF middle, COLORREF end,
            int granularity, int tint)
{
    QImage image = Canvas(width, height, 0xFF123456);
    QPainter painter(&image);
    manager.FillEffect(painter, effect, QRect(0, 0, width, height), begin, middle, end,
                       static_cast<std::uint8_t>(granularity), static_cast<std::uint8_t>(tint));
    return image;
}

} // namespace

TEST(DrawManagerFill, TexturesAndGradientsGiveTheirColours)
{
    CPPDrawManager manager;
    // Without granularity the noise is flat: one colour, palette entry 128.
    const QImage noise = Fill(manager, 7, 40, 30, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0);
    EXPECT_EQ(Colours(noise), (std::set<QRgb>{manager.WorkImage().PaletteEntry(128)}));
    EXPECT_GT(Colours(Fill(manager, 7, 40, 30, 0x0000FF, 0x00FF00, 0xFF0000, 40, 0)).size(), 1u);

    // A tint of 100 turns every texture into the begin colour.
    for (int effect = 7; effect <= 15; ++effect) {
        const QImage tinted = Fill(manager, effect, 33, 21, 0x336699, 0x00FF00, 0xFF0000, 20, 100);
        EXPECT_EQ(Colours(tinted), (std::set<QRgb>{0x996633u})) << effect;
    }

    // A horizontal gradient 40 pixels wide: its right edge is band 63.
    const COLORREF from = MakeColour(0, 100, 200);
    const COLORREF to = MakeColour(255, 0, 64);
    const QImage gradient = Fill(manager, 1, 40, 5, from, 0, to, 0, 0);
    const QRgb edge = gradient.pixel(39, 2) & 0x00FFFFFFu;
    EXPECT_EQ(qRed(edge), (63 * 255 + 0) / 64);
    EXPECT_EQ(qGreen(edge), (63 * 0 + 100) / 64);
    EXPECT_EQ(qBlue(edge), (63 * 64 + 200) / 64);
    // Band 0 has no width at 40 pixels: the left edge is band 1.
    EXPECT_EQ(gradient.pixel(0, 0) & 0x00FFFFFFu, qRgb(255 / 64, 6300 / 64, (64 + 12600) / 64) & 0x00FFFFFFu);

    // Rectangles the texture formulas cannot divide fill solid with the begin colour.
    for (const QSize size : {QSize(50, 1), QSize(1, 50)}) {
        for (int effect : {14, 15}) {
            const QImage solid = Fill(manager, effect, size.width(), size.height(), 0x0000FF, 0, 0, 10, 0);
            EXPECT_EQ(Colours(solid), (std::set<QRgb>{0xFF0000u})) << effect;
        }
    }
    // Small rectangles still render every texture (no division by zero).
    for (int effect = 7; effect <= 15; ++effect)
        Fill(manager, effect, 2, 2, 0x0000FF, 0x00FF00, 0xFF0000, 255, 0);
}

TEST(DrawManagerPictures, ShadowsBlendsAndStrips)
{
    CPPDrawManager manager;
    // An even blur size is used as the next odd one.
    QImage mask = Canvas(30, 30);
    {
        QPainter painter(&mask);
        painter.fillRect(8, 8, 14, 14, Qt::black);
    }
    QImage four = Canvas(40, 40, 0xFFC0C0C0);
    QImage five = Canvas(40, 40, 0xFFC0C0C0);
    {
        QPainter p4(&four);
        manager.DrawShadowMask(p4, 5, 5, 30, 30, mask, true, 4, 4);
        QPainter p5(&five);
        manager.DrawShadowMask(p5, 5, 5, 30, 30, mask, true, 5, 5);
    }
    EXPECT_EQ(four, five);
    EXPECT_LT(qRed(four.pixel(20, 20)), 0xC0); // darkened under the shape
    EXPECT_EQ(four.pixel(1, 1) & 0x00FFFFFFu, 0xC0C0C0u); // untouched outside

    // A blend of 50 percent mixes source and destination.
    QImage target = Canvas(4, 4, 0xFF000000);
    {
        QPainter painter(&target);
        manager.BlendRect(painter, 0, 0, 4, 4, Canvas(4, 4, 0xFFC8C8C8), 0, 0, 50);
    }
    EXPECT_EQ(target.pixel(2, 2) & 0x00FFFFFFu, 0x646464u);

    // A strip of 2 × 2 frames: index 4 draws nothing, index 3 the last frame.
    QImage strip = Canvas(20, 20, 0xFF0000FF);
    {
        QPainter painter(&strip);
        painter.fillRect(10, 10, 10, 10, QColor(255, 0, 0));
    }
    QImage out = Canvas(10, 10);
    {
        QPainter painter(&out);
        manager.DrawImageStripFrame(painter, 0, 0, 10, 10, strip, 4, 10, 10, false, 0, 0, false, 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(Colours(out), (std::set<QRgb>{0xFFFFFFu}));
    {
        QPainter painter(&out);
        manager.DrawImageStripFrame(painter, 0, 0, 10, 10, strip, 3, 10, 10, false, 0, 0, false, 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(Colours(out), (std::set<QRgb>{0xFF0000u}));

    // The mask colour becomes transparent only with the mask flag; effects recolour.
    QImage picture = Canvas(2, 1, 0xFF00FF00);
    picture.setPixel(1, 0, 0xFFFF00FF);
    QImage masked = Canvas(2, 1, 0xFF000000);
    {
        QPainter painter(&masked);
        manager.DrawBitmapWithEffects(painter, 0, 0, 2, 1, picture, true, 0xFF00FF, 0, false, 0, 0, 0, 0, 0);
    }
    EXPECT_EQ(masked.pixel(0, 0) & 0x00FFFFFFu, 0x00FF00u);
    EXPECT_EQ(masked.pixel(1, 0) & 0x00FFFFFFu, 0x000000u);
    const QImage grey = manager.MakeEffectBitmap(picture, 2, 1, CPPDrawManager::IMAGE_EFFECT_GRAYEN, false, 0, 0);
    EXPECT_EQ(grey.pixel(0, 0) & 0x00FFFFFFu, CPPDrawManager::GreyColour(0x00FF00));
}

TEST(DrawManagerLines, StylesAndWidths)
{
    CPPDrawManager manager;
    QImage image = Canvas(20, 12);
    {
        QPainter painter(&image);
        manager.DrawStyledLine(painter, 2, 2, 12, 2, 0x000000, 1, 1);  // 2..11
        manager.DrawStyledLine(painter, 2, 6, 12, 6, 0x000000, 6, 1);  // double: rows 6 and 8
        manager.DrawStyledLine(painter, 2, 10, 12, 10, 0x000000, 0, 3); // style 0: nothing
    }
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(image.pixel(11, 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(image.pixel(12, 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(5, 8) & 0xFFFFFFu, 0u);
    EXPECT_EQ(image.pixel(5, 7) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(Colours(image, QRect(0, 9, 20, 3)), (std::set<QRgb>{0xFFFFFFu}));
}
