// The committed symbol strip against the drawings it is made from: a drawing
// changed without writing the strip anew (tools/README.md), or a strip changed
// without its drawing, fails here.
#include "mapview/draw/SymbolServer.h"
#include "symbols/SymbolDrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>

namespace {

// Qt's raster engine blends anti-aliased edges through different SIMD paths
// on different processors, which may round a channel one step apart. A
// changed drawing moves edges or colours by far more than that.
bool NearlyEqual(QRgb a, QRgb b)
{
    constexpr int tolerance = 2;
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(CommittedSymbolStrip, RedrawnSymbolsMatchTheStripPixelForPixel)
{
    const QImage strip = QImage(GarminSymbolServer::StripResource).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(strip.isNull());
    ASSERT_EQ(strip.height(), SymbolCell);

    // One of each kind of drawing, from both halves of the table: pictograms
    // on plates, text in both typefaces, a star computed in a loop, letters
    // and numbers whose colour comes from the symbol table's names, a shape.
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {0, "Anchor"},         {6, "Bank"},           {44, "Information"},    {72, "City (Capitol)"},
        {100, "Levee"},        {179, "Letter B, Red"}, {190, "Number 0, Blue"}, {218, "Triangle, Blue"},
    };
    for (const auto& c : cases) {
        const QImage drawn = DrawSymbol(c.index);
        ASSERT_EQ(drawn.size(), QSize(SymbolCell, SymbolCell)) << c.name;
        ASSERT_LE((c.index + 1) * SymbolCell, strip.width()) << c.name;
        int differing = 0;
        QString first;
        for (int y = 0; y < SymbolCell; ++y) {
            for (int x = 0; x < SymbolCell; ++x) {
                const QRgb want = strip.pixel(c.index * SymbolCell + x, y);
                const QRgb got = drawn.pixel(x, y);
                if (NearlyEqual(got, want))
                    continue;
                if (differing++ == 0)
                    first = QStringLiteral("%1,%2: drawn %3, committed %4")
                                .arg(x)
                                .arg(y)
                                .arg(got & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(want & 0xFFFFFF, 6, 16, QLatin1Char('0'));
            }
        }
        EXPECT_EQ(differing, 0) << "symbol " << c.index << " (" << c.name << ") first differs at "
                                << first.toStdString();
    }
}
