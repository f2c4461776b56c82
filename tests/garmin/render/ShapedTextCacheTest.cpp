#include "garmin/render/ShapedTextCache.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <thread>

namespace {

QFont PixelFont(int pixels, bool bold)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

struct Scene {
    QFont font;
    QColor pen;
    QPointF shift;
    double rotation = 0.0;
};

// The text drawn at base on a clear picture (as the label layer) and on a
// white one, by the cache or by drawText.
QImage Draw(ShapedTextCache* cache, const Scene& scene, QPointF base, const QString& text, bool* fromGlyphs = nullptr)
{
    QImage image(160, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QImage white(160, 48, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    for (QImage* target : {&image, &white}) {
        QPainter painter(target);
        painter.translate(scene.shift);
        painter.rotate(scene.rotation);
        painter.setFont(scene.font);
        painter.setPen(scene.pen);
        if (cache) {
            const bool drawn = cache->Draw(painter, base, text);
            if (fromGlyphs)
                *fromGlyphs = drawn;
        } else {
            painter.drawText(base, text);
        }
    }
    QImage both(160, 96, QImage::Format_ARGB32_Premultiplied);
    QPainter joined(&both);
    joined.setCompositionMode(QPainter::CompositionMode_Source);
    joined.drawImage(0, 0, image);
    joined.drawImage(0, 48, white);
    return both;
}

} // namespace

TEST(ShapedTextCacheTest, DrawsTheSamePixelsAsDrawText)
{
    // Label texts at whole and fractional points, on moved painters, in
    // several fonts and colours, drawn twice (shaped, then from the cache):
    // the pixels are those of drawText, and the plain texts come from glyphs.
    ShapedTextCache cache;
    cache.Own(true);
    const Scene scenes[] = {{PixelFont(11, false), Qt::black, {0, 0}},
                            {PixelFont(13, true), QColor(0x20, 0x40, 0xC0), {3, -2}},
                            {PixelFont(20, false), QColor(0x80, 0x10, 0x10), {0.5, 0.25}},
                            {PixelFont(9, true), Qt::black, {-7, 5}}};
    const QPointF bases[] = {{10, 30}, {10.3, 30}, {10.5, 29.75}, {12.015625, 31 - 3.0 / 64}, {-1.7, 20}, {0.49, 25}};
    const QString texts[] = {QStringLiteral("Street 12"),
                             QStringLiteral("AVATAR To Wa"),
                             QStringLiteral("office fl fi"),
                             QStringLiteral("Caf\u00e9 M\u00fcller"),
                             QStringLiteral("Ölbach-Straße"),
                             QStringLiteral("Rue de la Pe\u0301pinie\u0300re"),
                             QStringLiteral("x")};
    for (const Scene& scene : scenes) {
        for (const QPointF& base : bases) {
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << text.toStdString() << " at " << base.x() << "," << base.y()
                                                << " size " << scene.font.pixelSize());
                const QImage expected = Draw(nullptr, scene, base, text);
                for (int round = 0; round < 2; ++round) {
                    bool fromGlyphs = false;
                    EXPECT_EQ(Draw(&cache, scene, base, text, &fromGlyphs), expected) << "round " << round;
                    EXPECT_TRUE(fromGlyphs);
                }
            }
        }
    }
}

TEST(ShapedTextCacheTest, LeavesToDrawTextWhatItCannotLayTheSame)
{
    // Right-to-left and mixed texts, tabs, glyphs too large for Qt's glyph
    // cache, turned painters and points off the 1/64 grid are drawn by
    // drawText: the same pixels, not from glyphs.
    ShapedTextCache cache;
    cache.Own(true);
    struct Case {
        const char* name;
        Scene scene;
        QPointF base;
        QString text;
    };
    const Case cases[] = {
        {"right to left", {PixelFont(12, false), Qt::black, {0, 0}}, {20, 30}, QStringLiteral("\u05e9\u05dc\u05d5\u05dd")},
        {"mixed", {PixelFont(12, false), Qt::black, {0, 0}}, {20, 30}, QStringLiteral("Hof \u05e9\u05dc\u05d5\u05dd 3")},
        {"tab", {PixelFont(12, false), Qt::black, {0, 0}}, {20, 30}, QStringLiteral("A\tB")},
        {"large", {PixelFont(70, false), Qt::black, {0, 0}}, {0, 40}, QStringLiteral("Ab")},
        {"turned", {PixelFont(12, false), Qt::black, {20, 40}, -30.0}, {0, 0}, QStringLiteral("Street 12")},
        {"off the grid", {PixelFont(12, false), Qt::black, {0, 0}}, {20, 30.3}, QStringLiteral("Street 12")},
        {"moved off the grid", {PixelFont(12, false), Qt::black, {0.3, 0}}, {20, 30}, QStringLiteral("Street 12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool fromGlyphs = true;
        EXPECT_EQ(Draw(&cache, c.scene, c.base, c.text, &fromGlyphs), Draw(nullptr, c.scene, c.base, c.text));
        EXPECT_FALSE(fromGlyphs);
    }
}

TEST(ShapedTextCacheTest, OnlyTheOwningThreadDrawsFromGlyphs)
{
    // Qt's fonts belong to a thread: a cache no thread owns, owned by
    // another thread or given up draws with drawText.
    const Scene scene{PixelFont(12, false), Qt::black, {0, 0}};
    const QString text = QStringLiteral("Street 12");
    const QImage expected = Draw(nullptr, scene, {10, 30}, text);
    ShapedTextCache cache;
    bool fromGlyphs = true;
    EXPECT_EQ(Draw(&cache, scene, {10, 30}, text, &fromGlyphs), expected);
    EXPECT_FALSE(fromGlyphs);

    std::thread other([&] { cache.Own(true); });
    other.join();
    fromGlyphs = true;
    EXPECT_EQ(Draw(&cache, scene, {10, 30}, text, &fromGlyphs), expected);
    EXPECT_FALSE(fromGlyphs);

    cache.Own(true);
    EXPECT_EQ(Draw(&cache, scene, {10, 30}, text, &fromGlyphs), expected);
    EXPECT_TRUE(fromGlyphs);
    cache.Own(false);
    EXPECT_EQ(Draw(&cache, scene, {10, 30}, text, &fromGlyphs), expected);
    EXPECT_FALSE(fromGlyphs);
}

TEST(ShapedTextCacheTest, AdvanceIsTheMeasuredWidthBitForBit)
{
    // The labels' places are worked out from this width, measured or taken
    // from the shaping: it must be the very double horizontalAdvance gives,
    // in painters' fonts of several sizes, on first asking (shaped then) and
    // from the kept shaping, and it must not disturb what Draw draws.
    ShapedTextCache cache;
    cache.Own(true);
    const QString texts[] = {QStringLiteral("Street 12"),
                             QStringLiteral("AVATAR To Wa"),
                             QStringLiteral("office fl fi ffl"),
                             QStringLiteral("Caf\u00e9 M\u00fcller"),
                             QStringLiteral("Rue de la Pe\u0301pinie\u0300re"),
                             QStringLiteral("\u041c\u043e\u0441\u043a\u0432\u0430"),
                             QStringLiteral("\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"),
                             QStringLiteral("\u6771\u4eac\u90fd"),
                             QStringLiteral(" lead and trail  "),
                             QStringLiteral("a  b"),
                             QStringLiteral("x"),
                             QString(300, QLatin1Char('W')) + QStringLiteral(" Long Road")};
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (const int pixels : {7, 9, 11, 13, 16, 25}) {
        for (const bool bold : {false, true}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << text.left(20).toStdString() << " size " << pixels << " bold " << bold);
                QPainter painter(&image);
                painter.setFont(PixelFont(pixels, bold));
                const double expected = QFontMetricsF(painter.font()).horizontalAdvance(text);
                for (int round = 0; round < 2; ++round) {
                    double advance = -1.0;
                    ASSERT_TRUE(cache.Advance(painter, text, &advance)) << "round " << round;
                    EXPECT_EQ(std::memcmp(&advance, &expected, sizeof advance), 0)
                        << advance << " against " << expected << ", round " << round;
                }
            }
        }
    }
    const Scene scene{PixelFont(12, false), Qt::black, {0, 0}};
    bool fromGlyphs = false;
    EXPECT_EQ(Draw(&cache, scene, {10, 30}, texts[0], &fromGlyphs), Draw(nullptr, scene, {10, 30}, texts[0]));
    EXPECT_TRUE(fromGlyphs);
}

TEST(ShapedTextCacheTest, NoAdvanceWhereDrawTextDraws)
{
    // Texts and painters Draw hands to drawText give no advance (their width
    // is measured as ever), nor does a thread that does not own the cache.
    ShapedTextCache cache;
    cache.Own(true);
    struct Case {
        const char* name;
        QString text;
        double rotation;
        QPointF shift;
        bool pen;
    };
    const Case cases[] = {
        {"empty", QString(), 0.0, {0, 0}, true},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), 0.0, {0, 0}, true},
        {"mixed", QStringLiteral("Hof \u05e9\u05dc\u05d5\u05dd 3"), 0.0, {0, 0}, true},
        {"tab", QStringLiteral("A\tB"), 0.0, {0, 0}, true},
        {"turned", QStringLiteral("Street 12"), -30.0, {0, 0}, true},
        {"moved off the grid", QStringLiteral("Street 12"), 0.0, {0.3, 0}, true},
        {"no pen", QStringLiteral("Street 12"), 0.0, {0, 0}, false},
    };
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPainter painter(&image);
        painter.setFont(PixelFont(12, false));
        painter.translate(c.shift);
        painter.rotate(c.rotation);
        if (!c.pen)
            painter.setPen(Qt::NoPen);
        double advance = -1.0;
        EXPECT_FALSE(cache.Advance(painter, c.text, &advance));
        EXPECT_EQ(advance, -1.0);
    }
    QPainter painter(&image);
    painter.setFont(PixelFont(12, false));
    double advance = -1.0;
    std::thread other([&] { EXPECT_FALSE(ShapedTextCache().Advance(painter, QStringLiteral("Street 12"), &advance)); });
    other.join();
    std::thread stranger([&] { EXPECT_FALSE(cache.Advance(painter, QStringLiteral("Street 12"), &advance)); });
    stranger.join();
    EXPECT_EQ(advance, -1.0);
}
