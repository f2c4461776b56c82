/*
 * Cuts a horizontal strip of square symbols into cells picked by index and draws one centred on a
 * point; the mask colour is made transparent once at loading, so drawing only blends a cell.
 */
#include "mapview/draw/SymbolServer.h"

#include <QPainter>

const QString GarminSymbolServer::StripResource = QStringLiteral(":/symbols/strip.png");

GarminSymbolServer::GarminSymbolServer()
{
    Load(QImage(StripResource));
}

GarminSymbolServer::GarminSymbolServer(const QImage& strip)
{
    Load(strip);
}

void GarminSymbolServer::Load(const QImage& strip)
{
    if (strip.isNull() || strip.height() <= 0)
        return;
    m_width = strip.height();
    m_height = strip.height();
    // Leftover columns are dropped: a strip 100 wide and 16 high gives 6 symbols.
    m_count = strip.width() / strip.height();

    // Exactly magenta is the mask colour; everything else is opaque.
    QImage symbols = strip.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < symbols.height(); ++y) {
        // scanLine detaches shared pixels, so a caller's strip already in this format stays
        // unchanged.
        auto* line = reinterpret_cast<QRgb*>(symbols.scanLine(y));
        for (int x = 0; x < symbols.width(); ++x)
            line[x] = (line[x] & 0xFFFFFFu) == 0xFF00FFu ? 0u : (line[x] | 0xFF000000u);
    }
    m_symbols = symbols.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool GarminSymbolServer::DrawSymbol(QPainter* painter, Point centre, int index)
{
    if (index < 0 || index >= m_count)
        return false;
    // The top-left corner lies half the size (rounded toward zero) above and
    // left of the centre.
    const int x = centre.x + m_width / -2;
    // A height of 15 gives -7, putting the symbol's middle row on the centre; 16 gives -8.
    const int y = centre.y + m_height / -2;
    painter->drawImage(QPoint(x, y), m_symbols, QRect(index * m_width, 0, m_width, m_height));
    return true;
}

Size* GarminSymbolServer::GetSymbolSize(Size* out) const
{
    *out = Size{m_width, m_height};
    return out;
}
