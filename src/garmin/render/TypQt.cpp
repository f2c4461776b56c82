/*
 * Turns the plain style descriptions of a GarminTyp into Qt pens, brushes, images and fonts, made
 * at the first request and kept. The style getters go through At, which drops what was made for an
 * older generation of the set, then fill their part of the entry and flag it as done. Fonts are
 * kept apart by index and follow the font scale instead. References and pointers handed out end
 * with the next Reset, generation change or, for fonts, scale change. Nothing here locks.
 */
#include "garmin/render/TypQt.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace {

const char kSampleText[] = "THEQUICKBROWNFOXJUMPSOVERTHELAZYDOGthequickbrownfoxjumpsoverthelazydog";

} // namespace

TypQt::TypQt(const GarminTyp& typ) : typ_(typ), generation_(typ.GetGeneration()) {}

// Entries are keyed by the style's address. An unordered_map leaves its elements in place as
// others are added, so a pen or brush a caller holds survives requests for further styles of the
// same generation.
TypQt::Entry& TypQt::At(const GarminTypStyle& style)
{
    // A replaced style may come back at the address of the one it replaced.
    if (generation_ != typ_.GetGeneration()) {
        entries_.clear();
        generation_ = typ_.GetGeneration();
    }
    return entries_[&style];
}

void TypQt::Reset()
{
    entries_.clear();
    for (auto& font : fonts_)
        font.reset();
}

QColor TypQt::Colour(TypColor colour)
{
    // Must come before the bits are split, or the marker for no colour would be painted as one.
    if (colour == TypNoColor)
        return QColor(Qt::transparent);
    return QColor(static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF));
}

QPen TypQt::MakePen(const TypPen& pen)
{
    // At least 1, since the dashes are divided by it (8 pixels at width 4 become 2) and Qt takes
    // width 0 as a cosmetic pen.
    const int width = std::max(1, pen.width);
    QPen result(QBrush(Colour(pen.colour)), width, Qt::SolidLine, pen.flatEnds ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
    if (!pen.dashes.empty()) {
        // Qt counts dashes in pen widths.
        QList<qreal> dashes;
        for (double d : pen.dashes)
            dashes.append(d / width);
        result.setDashPattern(dashes);
        result.setDashOffset(pen.dashOffset / width);
    }
    return result;
}

QImage TypQt::MakeIconImage(const TypIcon& icon)
{
    QImage image(icon.width, icon.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Pixels end up fully opaque or fully clear, where premultiplied and plain values agree, so no
    // colour needs scaling by its alpha.
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            if (!icon.IsTransparent(x, y))
                image.setPixel(x, y, 0xFF000000u | icon.ColorAt(x, y));
    return image;
}

QImage TypQt::MakePatternImage(const std::uint32_t* rows, int rowCount, TypColor foreground, TypColor background)
{
    // One column per bit of a row word, and at least one row, so that an empty pattern gives a
    // clear line and not a null image.
    QImage image(32, std::max(1, rowCount), QImage::Format_ARGB32_Premultiplied);
    const QRgb fore = 0xFF000000u | (foreground & 0xFFFFFF);
    const QRgb back = background == TypNoColor ? 0u : 0xFF000000u | (background & 0xFFFFFF);
    image.fill(Qt::transparent);
    // Bit 0 is the left column: a row of 0x5 has the foreground at x 0 and 2.
    for (int y = 0; y < rowCount; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, (rows[y] >> x & 1u) ? fore : back);
    return image;
}

QBrush TypQt::MakeBrush(const TypBrush& brush)
{
    switch (brush.kind) {
    case TypBrushKind::Hollow:
        return QBrush(Qt::NoBrush);
    case TypBrushKind::Solid:
        return QBrush(Colour(brush.colour));
    case TypBrushKind::Hatch: {
        const Qt::BrushStyle style = brush.hatch == TypHatch::Cross           ? Qt::CrossPattern
                                     : brush.hatch == TypHatch::DiagonalCross ? Qt::DiagCrossPattern
                                                                              : Qt::BDiagPattern;
        return QBrush(Colour(brush.colour), style);
    }
    case TypBrushKind::Pattern:
        return QBrush(MakePatternImage(brush.pattern.data(), 32, brush.colour, brush.transparent ? TypNoColor : brush.background));
    }
    return QBrush(Qt::NoBrush);
}

const QImage& TypQt::GetIcon(const GarminTypStyle& style)
{
    Entry& entry = At(style);
    if (!entry.hasIcon) {
        if (style.icon)
            entry.icon = MakeIconImage(*style.icon);
        // Set without an icon too: the null image is then the kept answer.
        entry.hasIcon = true;
    }
    return entry.icon;
}

const QBrush& TypQt::GetBrush(const GarminTypStyle& style)
{
    Entry& entry = At(style);
    if (!entry.hasBrush) {
        entry.brush = MakeBrush(style.brush);
        entry.hasBrush = true;
    }
    return entry.brush;
}

TypQt::Entry& TypQt::WithPens(const GarminTypStyle& style)
{
    Entry& entry = At(style);
    if (!entry.hasPens) {
        if (style.border)
            entry.border = MakePen(*style.border);
        if (style.inner)
            entry.inner = MakePen(*style.inner);
        entry.hasPens = true;
    }
    return entry;
}

const QPen* TypQt::GetBorderPen(const GarminTypStyle& style)
{
    // The style decides, not the entry, whose pen stays a default QPen when the style has no
    // border.
    return style.border ? &WithPens(style).border : nullptr;
}

const QPen* TypQt::GetInnerPen(const GarminTypStyle& style)
{
    return style.inner ? &WithPens(style).inner : nullptr;
}

const QImage& TypQt::GetLinePattern(const GarminTypStyle& style)
{
    Entry& entry = At(style);
    if (!entry.hasLinePattern) {
        if (style.linePattern) {
            const TypLinePattern& p = *style.linePattern;
            entry.linePattern = MakePatternImage(p.rows.data(), static_cast<int>(p.rows.size()), p.foreground,
                                                 p.transparent ? TypNoColor : p.background);
        }
        entry.hasLinePattern = true;
    }
    return entry.linePattern;
}

QFont TypQt::MakeFont(int font, int pixelHeight)
{
    // Polygon labels use the desktop's font; lines a normal and points a bold one.
    QFont result = font >= 22 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
    result.setPixelSize(std::max(1, pixelHeight));
    // Indexes 11 to 21 are normal, those below and above bold.
    result.setWeight(font >= 11 && font < 22 ? QFont::Normal : QFont::Bold);
    return result;
}

const QFont& TypQt::GetFont(int font)
{
    if (fontScale_ != typ_.GetFontScale()) {
        for (auto& f : fonts_)
            f.reset();
        fontScale_ = typ_.GetFontScale();
    }
    // An index out of range takes the nearest font: -1 gives font 0.
    font = std::clamp(font, 0, GarminTyp::FontCount - 1);
    if (!fonts_[font])
        fonts_[font] = std::make_unique<QFont>(MakeFont(font, typ_.GetFontPixelHeight(font)));
    return *fonts_[font];
}

void TypQt::InstallMeasurer(GarminTyp& typ)
{
    // The lambda captures nothing and MakeFont is static, so the measurer does not depend on a
    // TypQt staying alive.
    typ.SetMeasurer([](int font, int pixelHeight) {
        const QFontMetrics metrics(MakeFont(font, pixelHeight));
        const QRect box = metrics.boundingRect(QString::fromLatin1(kSampleText));
        return GarminTyp::Extent{metrics.horizontalAdvance(QString::fromLatin1(kSampleText)), std::max(box.height(), metrics.height())};
    });
}
