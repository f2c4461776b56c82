// Writes the waypoint symbol strip res/symbols/strip.png from the drawings of
// SymbolDrawing.h. The strip is committed; run this program again only after
// changing a drawing. It is not part of the default build:
//
//   cmake --build build/<name> --target kv_make_symbols
//   QT_QPA_PLATFORM=offscreen build/<name>/tools/kv_make_symbols res/symbols/strip.png [montage.png]
//
// The optional montage shows the symbols enlarged in a grid with their index
// and name, for looking at them.

#include "SymbolDrawing.h"

#include "devices/tables/GarminTables.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <vector>

namespace {

// The symbols three times enlarged in a grid, each with its index and name,
// on a light checker board that shows the transparent pixels.
QImage DrawMontage(const QImage& strip)
{
    constexpr int Columns = 13;
    constexpr int Zoom = 3;
    constexpr int Width = 116;
    constexpr int Height = SymbolCell * Zoom + 30;
    const int rows = (GarminSymbolTable::Count + Columns - 1) / Columns;
    QImage sheet(Columns * Width, rows * Height, QImage::Format_RGB32);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    p.setFont(font);
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        const int left = (i % Columns) * Width;
        const int top = (i / Columns) * Height;
        const int x0 = left + (Width - SymbolCell * Zoom) / 2;
        for (int y = 0; y < SymbolCell; ++y) {
            for (int x = 0; x < SymbolCell; ++x) {
                QRgb pixel = strip.pixel(i * SymbolCell + x, y);
                if ((pixel & 0xFFFFFF) == (SymbolMaskColour & 0xFFFFFF))
                    pixel = ((x / 4 + y / 4) % 2) ? qRgb(0xDD, 0xE6, 0xD2) : qRgb(0xEE, 0xF2, 0xE8);
                p.fillRect(x0 + x * Zoom, top + 2 + y * Zoom, Zoom, Zoom, QColor(pixel));
            }
        }
        p.setPen(Qt::black);
        p.drawText(QRect(left, top + SymbolCell * Zoom + 3, Width, 26),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QString::number(i) + QLatin1Char(' ') + QString::fromLatin1(GarminSymbolTable::GetName(i)));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s strip.png [montage.png]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::vector<int> missing;
    const QImage strip = DrawSymbolStrip(&missing);
    for (int index : missing)
        std::fprintf(stderr, "no drawing for symbol %d (%s)\n", index, GarminSymbolTable::GetName(index));
    if (!strip.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1]), "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    if (argc == 3 && !DrawMontage(strip).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}