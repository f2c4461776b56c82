// Picture loading with premultiplied alpha, off-screen pictures and arrow lines.
#include "controls/qt/BitmapHelpers.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Alpha is 0xFF in each, as QImage::pixel reports it for RGB32 pictures, so pixels can be compared
// directly.
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;

// Writes the picture as a PNG file into the folder and returns its path.
QString WritePng(const QTemporaryDir& dir, const char* name, const QImage& image)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// In a QRgb, shift 0 gives blue, 8 green, 16 red and 24 alpha.
int Channel(QRgb pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

} // namespace

TEST(LoadCImageFromResource, PremultipliesAlphaWithRounding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // Row y holds alpha y for every x; the colour channels run through 0..255
    // in three different orders.
    QImage picture(256, 256, QImage::Format_ARGB32);
    // 7 and 256 have no common factor, so x * 7 % 256 also meets each value once. Every alpha is
    // thus paired with every value of each channel.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgba(x, 255 - x, (x * 7) % 256, y));
    // A pixel that can be checked by hand. It lies in row 128 and has alpha 128, so the rule of
    // the rows still holds.
    picture.setPixel(0, 128, qRgba(200, 100, 50, 128));
    const QString path = WritePng(dir, "alpha.png", picture);

    QImage image;
    ASSERT_TRUE(LoadCImageFromResource(image, path, "PNG"));
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(image.size(), QSize(256, 256));

    const auto* bits = reinterpret_cast<const QRgb*>(image.constBits());
    // The step from row to row counted in pixels, taken from the image because rows may be padded.
    const auto stride = image.bytesPerLine() / 4;
    const auto pixel = [&](int x, int y) { return bits[y * stride + x]; };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb source = picture.pixel(x, y);
            const QRgb loaded = pixel(x, y);
            ASSERT_EQ(qAlpha(loaded), y);
            for (const int shift : {0, 8, 16}) {
                const int c = Channel(source, shift);
                // Adding 127 before dividing by 255 rounds to the nearest value: 200 at alpha 128
                // gives (25600 + 127) / 255 = 100, and 50 gives (6400 + 127) / 255 = 25. At alpha
                // 255 the formula would return c as well.
                const int expected = y == 255 ? c : (c * y + 127) / 255;
                ASSERT_EQ(Channel(loaded, shift), expected) << x << "," << y << " channel " << shift;
            }
        }
    }
    EXPECT_EQ(pixel(0, 128), qRgba(100, 50, 25, 128));
    EXPECT_EQ(pixel(77, 0), 0u);                                   // fully transparent
    EXPECT_EQ(pixel(200, 255), qRgba(200, 55, (200 * 7) % 256, 255)); // opaque as it was
}

TEST(LoadCImageFromResource, PicturesWithoutAlphaStayAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage opaque(4, 3, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 20, 30));
    QImage image;
    ASSERT_TRUE(LoadCImageFromResource(image, WritePng(dir, "opaque.png", opaque)));
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(image.pixel(3, 2), qRgb(10, 20, 30));

    // A palette picture keeps its palette, transparent entries included.
    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The first entry is the colour that the test above expects as (100, 50, 25) after loading; in
    // a palette it must come back unmultiplied.
    indexed.setColorTable({qRgba(200, 100, 50, 128), qRgba(1, 2, 3, 255)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    ASSERT_TRUE(LoadCImageFromResource(image, WritePng(dir, "indexed.png", indexed)));
    // Fewer bits than 8 are accepted too, since two entries fit into one.
    EXPECT_LE(image.depth(), 8);
    EXPECT_EQ(image.pixel(0, 0), qRgba(200, 100, 50, 128));

    // A compiled-in picture.
    ASSERT_TRUE(LoadCImageFromResource(image, QStringLiteral(":/symbols/strip.png"), "PNG"));
    EXPECT_EQ(image.height(), 24);
}

TEST(LoadCImageFromResource, NothingToReadLeavesTheImageEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile garbage(dir.filePath(QStringLiteral("garbage.png")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture");
    // Closing writes the buffered bytes out, so that the loader finds them in the file.
    garbage.close();
    QFile empty(dir.filePath(QStringLiteral("empty.png")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    // Four ways to fail: bytes that are no picture, a file of length 0, a missing file and a
    // missing resource.
    for (const QString& path : {garbage.fileName(), empty.fileName(), dir.filePath(QStringLiteral("missing.png")),
                                QStringLiteral(":/no/such/resource.png")}) {
        // Starts out as a real picture, so isNull() below proves that a failed load clears it
        // instead of leaving the old content.
        QImage image(3, 3, QImage::Format_RGB32);
        EXPECT_FALSE(LoadCImageFromResource(image, path, "PNG")) << path.toStdString();
        EXPECT_TRUE(image.isNull());
    }
}

TEST(CBitmapDC, MakesAFilledPictureAndHandsItOver)
{
    // A COLORREF keeps red in its lowest byte, a QRgb in its third, so 0x0000FF here has to appear
    // as 0xFFFF0000 in the pixels.
    CBitmapDC dc(50, 20, nullptr, 0x0000FF); // COLORREF red
    dc->setPen(Qt::black);
    dc->drawPoint(3, 4);
    // The caller owns the picture from here on.
    std::unique_ptr<QImage> bitmap = dc.DetachBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), QSize(50, 20));
    EXPECT_EQ(bitmap->format(), QImage::Format_RGB32);
    EXPECT_EQ(bitmap->pixel(0, 0), Red);
    EXPECT_EQ(bitmap->pixel(49, 19), Red);
    EXPECT_EQ(bitmap->pixel(3, 4), Black);

    // Once taken, the picture is the caller's: the painter no longer draws and
    // nothing more is handed over.
    EXPECT_FALSE(dc.Painter().isActive());
    EXPECT_EQ(dc.DetachBitmap(), nullptr);
}

TEST(CBitmapDC, TakesTheReferenceResolution)
{
    QImage reference(10, 10, QImage::Format_RGB32);
    // Dots per metre are dpi / 0.0254: 300 gives 11811.02 and 150 gives 5905.5, hence the rounded
    // values.
    reference.setDotsPerMeterX(11811); // 300 dpi
    reference.setDotsPerMeterY(5906);  // 150 dpi
    CBitmapDC dc(8, 8, &reference, 0xFFFFFF);
    // Read before the picture is detached, because afterwards the painter is no longer active and
    // has no device.
    EXPECT_EQ(dc.Painter().device()->logicalDpiX(), 300);
    EXPECT_EQ(dc.Painter().device()->logicalDpiY(), 150);
    const auto bitmap = dc.DetachBitmap();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixel(7, 7), White);
}

TEST(CBitmapDC, NoSizeGivesNoPicture)
{
    // A zero or negative side must leave the object usable but empty: no active painter and
    // nothing to detach.
    for (const auto& [width, height] : {std::pair{0, 10}, {10, 0}, {-5, 5}}) {
        CBitmapDC dc(width, height, nullptr, 0);
        EXPECT_FALSE(dc.Painter().isActive());
        EXPECT_EQ(dc.DetachBitmap(), nullptr);
    }
    // An owned picture goes with the object (the sanitizer would see a leak).
    CBitmapDC kept(5, 5, nullptr, 0);
    kept->drawLine(0, 0, 4, 4);
}

namespace {

// Gives each test a white canvas and a painter with a black pen. Antialiasing is off by default,
// so pixels have exact colours. The tests end the painter before they read the image.
class ArrowDrawing : public ::testing::Test {
protected:
    ArrowDrawing() : image(100, 100, QImage::Format_RGB32)
    {
        image.fill(White);
        painter.begin(&image);
        painter.setPen(Qt::black);
    }
    // The map view's arrowhead: 9 pixels wide, opening 45 degrees.
    const ArrowHead head{9.0, 3.14159265358979323846 * 45 / 180};
    QImage image;
    // Declared after the image so that it is destroyed first; a painter must not outlive the
    // picture it paints on.
    QPainter painter;
};

} // namespace

TEST_F(ArrowDrawing, DrawsTheLineAndAFilledHeadAtTheEnd)
{
    const QBrush red(Qt::red);
    DrawArrowLine(&painter, {10, 50}, {90, 50}, head, &red);
    // The brush stays selected.
    EXPECT_EQ(painter.brush(), red);
    painter.end();

    // Side = 4.5 / sin(22.5 degrees) = 11.76: the back corners lie at
    // (90 - 10, 50 + 4) and (90 - 10, 50 - 4), truncated toward zero.
    EXPECT_EQ(image.pixel(50, 50), Black);
    // The line itself passes through this pixel, so red shows that the head is filled on top of
    // it.
    EXPECT_EQ(image.pixel(84, 50), Red);
    EXPECT_EQ(image.pixel(83, 49), Red);
    EXPECT_EQ(image.pixel(83, 51), Red);
    EXPECT_EQ(image.pixel(80, 46), Black); // a back corner on the outline
    EXPECT_EQ(image.pixel(80, 54), Black);
    // The last three points lie just outside the head: above the corner, behind it and beyond the
    // tip.
    EXPECT_EQ(image.pixel(80, 44), White);
    EXPECT_EQ(image.pixel(79, 46), White);
    EXPECT_EQ(image.pixel(92, 50), White);
}

TEST_F(ArrowDrawing, AZeroLengthLinePointsEast)
{
    // Without a direction the head is drawn as for a line to the right: tip at (50, 50), back
    // corners at (50 - 10, 50 - 4) and (50 - 10, 50 + 4). No brush is given, so only the outline
    // is checked.
    DrawArrowLine(&painter, {50, 50}, {50, 50}, head, nullptr);
    painter.end();
    EXPECT_EQ(image.pixel(50, 50), Black);
    EXPECT_EQ(image.pixel(40, 46), Black);
    EXPECT_EQ(image.pixel(40, 54), Black);
    EXPECT_EQ(image.pixel(60, 46), White);
}

TEST_F(ArrowDrawing, DegenerateHeadsDrawNothing)
{
    // The side is half the width divided by the sine of half the opening, and an opening of 0
    // would divide by zero.
    DrawArrowLine(&painter, {10, 10}, {90, 90}, ArrowHead{9.0, 0.0}, nullptr);
    // An opening this small would put the back corners beyond any pixel.
    DrawArrowLine(&painter, {10, 10}, {90, 90}, ArrowHead{9.0, 1e-300}, nullptr);
    // Not-a-number compares false with everything, so it can slip past a plain range test.
    DrawArrowLine(&painter, {10, 10}, {90, 90}, ArrowHead{std::nan(""), 0.5}, nullptr);
    painter.end();
    // The whole canvas is checked because the line must be missing too, not just its head.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.pixel(x, y), White) << x << "," << y;
}
