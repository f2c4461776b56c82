/*
 * Runs a symbol's drawing function on a transparent 24 x 24 picture and reduces the result to
 * opaque or mask pixels. DrawSymbol picks the function, paints and thresholds; DrawSymbolStrip
 * pastes these pictures at index times 24. An empty function becomes a null image, which the strip
 * turns into a magenta gap.
 */
#include "SymbolDrawing.h"

#include "SymbolPainting.h"

#include "devices/tables/GarminTables.h"

#include <QPainter>

namespace {

// Magenta where less than half covered, the opaque colour elsewhere.
void Threshold(QImage& symbol)
{
    // ARGB32 is not premultiplied, so a half covered red edge reads as full red once its alpha is
    // dropped.
    QImage plain = symbol.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            QRgb out = SymbolMaskColour;
            if (qAlpha(pixel) >= 128) {
                out = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                // A drawn pixel that equals the mask colour would vanish, so it moves one step to
                // FE00FE.
                if ((out & 0xFFFFFF) == (SymbolMaskColour & 0xFFFFFF))
                    out = qRgb(0xFE, 0x00, 0xFE);
            }
            plain.setPixel(x, y, out);
        }
    }
    symbol = plain.convertToFormat(QImage::Format_RGB32);
}

symbols::Draw SymbolDrawing(int index)
{
    if (index < 0 || index >= GarminSymbolTable::Count)
        return {};
    if (symbols::Draw draw = symbols::LowerSymbolDrawing(index))
        return draw;
    return symbols::UpperSymbolDrawing(index);
}

} // namespace

QImage DrawSymbol(int index)
{
    const symbols::Draw draw = SymbolDrawing(index);
    if (!draw)
        return {};
    QImage symbol(SymbolCell, SymbolCell, QImage::Format_ARGB32_Premultiplied);
    symbol.fill(Qt::transparent);
    {
        // The block ends the painter before Threshold replaces the picture.
        QPainter p(&symbol);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    Threshold(symbol);
    return symbol;
}

QImage DrawSymbolStrip(std::vector<int>* missing)
{
    QImage strip(SymbolCell * GarminSymbolTable::Count, SymbolCell, QImage::Format_RGB32);
    strip.fill(SymbolMaskColour);
    QPainter p(&strip);
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        const QImage symbol = DrawSymbol(i);
        if (symbol.isNull()) {
            if (missing != nullptr)
                missing->push_back(i);
            continue;
        }
        p.drawImage(i * SymbolCell, 0, symbol);
    }
    return strip;
}
