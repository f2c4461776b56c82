// Draws the waypoint symbol strip: one picture of 24 x 24 pixels for every
// entry of the Garmin symbol table, side by side in table order, on magenta
// (0xFF00FF), the transparent colour. The strip (res/symbols/strip.png) is
// committed; run this program again only after changing a drawing. It is not
// part of the default build:
//
//   cmake --build build/<name> --target kv_make_symbols
//   QT_QPA_PLATFORM=offscreen build/<name>/tools/kv_make_symbols res/symbols/strip.png [montage.png]
//
// The optional montage shows the symbols enlarged in a grid with their index
// and name, for looking at them.
//
// Every symbol is drawn with antialiasing on a transparent picture; pixels at
// least half covered become opaque, the others magenta, so that the edges stay
// clean against the mask colour.

#include "devices/tables/GarminTables.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int Cell = 24;
constexpr double Pi = 3.14159265358979323846;
constexpr QRgb MaskColour = 0xFFFF00FF;

// The colours of the symbol families.
const QColor Outline(0x20, 0x20, 0x20);
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Marine(0x0B, 0x4F, 0x8A);     // water and boating
const QColor Service(0x1E, 0x64, 0xC8);    // public services
const QColor Food(0xB5, 0x5A, 0x1D);       // food and lodging
const QColor Nature(0x2F, 0x8A, 0x3A);     // parks and outdoor
const QColor Culture(0x6D, 0x4A, 0xA8);    // culture and entertainment
const QColor Transport(0x55, 0x5F, 0x6B);  // roads and buildings
const QColor Air(0x3A, 0x7C, 0xB8);        // aviation
const QColor Winter(0x2E, 0x9C, 0xC9);     // winter sports
const QColor Shop(0xB0, 0x30, 0x7A);       // shopping
const QColor Danger(0xD8, 0x22, 0x22);
const QColor Amber(0xFF, 0xB0, 0x00);
const QColor Red(0xE0, 0x20, 0x20);
const QColor Green(0x1F, 0xA0, 0x40);
const QColor Blue(0x20, 0x60, 0xE0);
const QColor Yellow(0xF5, 0xC8, 0x20);
const QColor Skin(0xFF, 0xD2, 0x4A);
const QColor Brown(0x7A, 0x4A, 0x22);
const QColor Water(0x7F, 0xC4, 0xF0);

using Draw = std::function<void(QPainter&)>;

// --- drawing helpers -------------------------------------------------------

void Fill(QPainter& p, const QColor& fill, const QColor& line = Outline, double width = 1.0)
{
    p.setBrush(fill);
    if (width > 0.0)
        p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
}

void Stroke(QPainter& p, const QColor& colour, double width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin));
}

// The rounded square on which most pictograms stand.
void Plate(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
}

void RoundPlate(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

void Text(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, int pixelSize,
          bool bold = true, const char* family = "DejaVu Sans")
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// Text centred on the plate, condensed when it has more than one letter.
void PlateText(QPainter& p, const QColor& plate, const QString& text, int pixelSize = 15)
{
    Plate(p, plate);
    if (text.size() > 1) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixelSize);
        font.setBold(true);
        font.setStretch(QFont::Condensed);
        p.setFont(font);
        p.setPen(White);
        p.drawText(QRectF(1, 1, 22, 22), Qt::AlignCenter, text);
        return;
    }
    Text(p, QRectF(1, 1, 22, 22), text, White, pixelSize);
}

QPolygonF Poly(std::initializer_list<QPointF> points)
{
    return QPolygonF(QList<QPointF>(points));
}

// A small filled shape in white without outline.
void WhiteShape(QPainter& p)
{
    Fill(p, White, White, 0.0);
}

// --- pictograms (white, on a plate) ---------------------------------------

void Anchor(QPainter& p, const QColor& colour)
{
    Stroke(p, colour, 2.0);
    p.drawEllipse(QPointF(12, 5.5), 2, 2);
    p.drawLine(QPointF(12, 7.5), QPointF(12, 19));
    p.drawLine(QPointF(8, 10), QPointF(16, 10));
    QPainterPath arms;
    arms.moveTo(5.5, 14);
    arms.quadTo(6.5, 19.5, 12, 19.5);
    arms.quadTo(17.5, 19.5, 18.5, 14);
    p.drawPath(arms);
    Fill(p, colour, colour, 0.0);
    p.drawPolygon(Poly({{4, 13}, {7.5, 13.5}, {5, 16}}));
    p.drawPolygon(Poly({{20, 13}, {16.5, 13.5}, {19, 16}}));
}

void Fish(QPainter& p, double cx, double cy, double scale, const QColor& colour, const QColor& eye)
{
    WhiteShape(p);
    p.setBrush(colour);
    QPainterPath body;
    body.moveTo(cx - 7 * scale, cy);
    body.cubicTo(cx - 4 * scale, cy - 5 * scale, cx + 3 * scale, cy - 5 * scale, cx + 5 * scale, cy);
    body.cubicTo(cx + 3 * scale, cy + 5 * scale, cx - 4 * scale, cy + 5 * scale, cx - 7 * scale, cy);
    p.drawPath(body);
    p.drawPolygon(Poly({{cx + 3.5 * scale, cy}, {cx + 8.5 * scale, cy - 4 * scale}, {cx + 8.5 * scale, cy + 4 * scale}}));
    p.setBrush(eye);
    p.drawEllipse(QPointF(cx - 4 * scale, cy - 0.8 * scale), 1.1 * scale, 1.1 * scale);
}

void Waves(QPainter& p, double y, const QColor& colour, double left = 4, double right = 20)
{
    Stroke(p, colour, 1.5);
    QPainterPath wave;
    wave.moveTo(left, y);
    for (double x = left; x < right - 0.1; x += 4)
        wave.quadTo(x + 1, y - 1.8, x + 2, y), wave.quadTo(x + 3, y + 1.8, x + 4, y);
    p.drawPath(wave);
}

void House(QPainter& p, const QColor& colour, const QColor& door)
{
    WhiteShape(p);
    p.setBrush(colour);
    p.drawPolygon(Poly({{12, 4}, {20.5, 11.5}, {18, 11.5}, {18, 19.5}, {6, 19.5}, {6, 11.5}, {3.5, 11.5}}));
    p.setBrush(door);
    p.drawRect(QRectF(10.5, 14, 3, 5.5));
}

void Car(QPainter& p, double cy, const QColor& colour, const QColor& holes)
{
    WhiteShape(p);
    p.setBrush(colour);
    QPainterPath body;
    body.moveTo(3.5, cy + 3);
    body.lineTo(3.5, cy);
    body.lineTo(6.5, cy - 0.5);
    body.lineTo(8.5, cy - 4);
    body.lineTo(15.5, cy - 4);
    body.lineTo(18, cy - 0.5);
    body.lineTo(20.5, cy);
    body.lineTo(20.5, cy + 3);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(holes);
    p.drawPolygon(Poly({{9.3, cy - 3}, {11.5, cy - 3}, {11.5, cy - 0.7}, {7.8, cy - 0.7}}));
    p.drawPolygon(Poly({{12.5, cy - 3}, {14.8, cy - 3}, {16.3, cy - 0.7}, {12.5, cy - 0.7}}));
    Fill(p, colour, holes, 1.2);
    p.drawEllipse(QPointF(7.5, cy + 3), 2, 2);
    p.drawEllipse(QPointF(16.5, cy + 3), 2, 2);
}

void Truck(QPainter& p, const QColor& colour, const QColor& holes)
{
    WhiteShape(p);
    p.setBrush(colour);
    p.drawRect(QRectF(3, 7, 11, 9));
    p.drawPolygon(Poly({{14.5, 10}, {18.5, 10}, {21, 13}, {21, 16}, {14.5, 16}}));
    p.setBrush(holes);
    p.drawRect(QRectF(15.5, 11, 2.5, 2));
    Fill(p, colour, holes, 1.2);
    p.drawEllipse(QPointF(6.5, 17), 2, 2);
    p.drawEllipse(QPointF(17.5, 17), 2, 2);
}

void Airplane(QPainter& p, double cx, double cy, double s, const QColor& colour)
{
    Fill(p, colour, colour, 0.0);
    QPainterPath plane;
    plane.moveTo(cx, cy - 8 * s);
    plane.cubicTo(cx + 1.3 * s, cy - 8 * s, cx + 1.3 * s, cy - 6 * s, cx + 1.3 * s, cy - 3 * s);
    plane.lineTo(cx + 8 * s, cy + 1 * s);
    plane.lineTo(cx + 8 * s, cy + 2.5 * s);
    plane.lineTo(cx + 1.3 * s, cy + 0.5 * s);
    plane.lineTo(cx + 1 * s, cy + 5 * s);
    plane.lineTo(cx + 3.5 * s, cy + 7 * s);
    plane.lineTo(cx + 3.5 * s, cy + 8 * s);
    plane.lineTo(cx, cy + 7 * s);
    plane.lineTo(cx - 3.5 * s, cy + 8 * s);
    plane.lineTo(cx - 3.5 * s, cy + 7 * s);
    plane.lineTo(cx - 1 * s, cy + 5 * s);
    plane.lineTo(cx - 1.3 * s, cy + 0.5 * s);
    plane.lineTo(cx - 8 * s, cy + 2.5 * s);
    plane.lineTo(cx - 8 * s, cy + 1 * s);
    plane.lineTo(cx - 1.3 * s, cy - 3 * s);
    plane.cubicTo(cx - 1.3 * s, cy - 6 * s, cx - 1.3 * s, cy - 8 * s, cx, cy - 8 * s);
    p.drawPath(plane);
}

void Tower(QPainter& p, double top, const QColor& colour)
{
    Stroke(p, colour, 1.3);
    p.drawLine(QPointF(12, top), QPointF(7.5, 20));
    p.drawLine(QPointF(12, top), QPointF(16.5, 20));
    // Cross braces between the legs.
    const double height = 20 - top;
    const auto halfWidth = [&](double y) { return 4.5 * (y - top) / height; };
    for (double y = top + height / 3; y < 19.9; y += height / 3) {
        const double next = std::min(20.0, y + height / 3);
        p.drawLine(QPointF(12 - halfWidth(y), y), QPointF(12 + halfWidth(y), y));
        p.drawLine(QPointF(12 - halfWidth(y), y), QPointF(12 + halfWidth(next), next));
    }
    Fill(p, Red, Red, 0.0);
    p.drawEllipse(QPointF(12, top - 1), 1.8, 1.8);
}

void Person(QPainter& p, double cx, double top, double s, const QColor& colour)
{
    Fill(p, colour, colour, 0.0);
    p.drawEllipse(QPointF(cx, top + 1.6 * s), 1.7 * s, 1.7 * s);
    Stroke(p, colour, 2.2 * s);
    p.drawLine(QPointF(cx, top + 4.5 * s), QPointF(cx, top + 9.5 * s));
    p.drawLine(QPointF(cx - 2.8 * s, top + 6 * s), QPointF(cx + 2.8 * s, top + 6 * s));
    p.drawLine(QPointF(cx, top + 9.5 * s), QPointF(cx - 2 * s, top + 14 * s));
    p.drawLine(QPointF(cx, top + 9.5 * s), QPointF(cx + 2 * s, top + 14 * s));
}

// --- plain shapes -----------------------------------------------------------

void Diamond(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawPolygon(Poly({{12, 2}, {22, 12}, {12, 22}, {2, 12}}));
}

void Square(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
}

void Circle(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawEllipse(QRectF(3, 3, 18, 18));
}

void Oval(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawEllipse(QRectF(1.5, 5.5, 21, 13));
}

void Rectangle(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawRect(QRectF(1.5, 6.5, 21, 11));
}

void Triangle(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawPolygon(Poly({{12, 2.5}, {22, 20.5}, {2, 20.5}}));
}

void Block(QPainter& p, const QColor& colour)
{
    Fill(p, colour.lighter(135));
    p.drawPolygon(Poly({{3, 7}, {9, 2.5}, {21, 2.5}, {15, 7}}));
    Fill(p, colour.darker(140));
    p.drawPolygon(Poly({{15, 7}, {21, 2.5}, {21, 16.5}, {15, 21}}));
    Fill(p, colour);
    p.drawRect(QRectF(3, 7, 12, 14));
}

void Pin(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    QPainterPath pin;
    pin.moveTo(12, 22.5);
    pin.cubicTo(9, 16, 4.5, 13.5, 4.5, 9);
    pin.cubicTo(4.5, 4.5, 8, 1.5, 12, 1.5);
    pin.cubicTo(16, 1.5, 19.5, 4.5, 19.5, 9);
    pin.cubicTo(19.5, 13.5, 15, 16, 12, 22.5);
    p.drawPath(pin);
    Fill(p, White, Outline, 0.8);
    p.drawEllipse(QPointF(12, 9), 3, 3);
}

void FlagOnPole(QPainter& p, const QColor& colour)
{
    Stroke(p, Outline, 2.0, Qt::FlatCap);
    p.drawLine(QPointF(5, 2), QPointF(5, 22.5));
    Fill(p, colour);
    p.drawRect(QRectF(6, 3.5, 14, 9.5));
}

void WavingFlag(QPainter& p, const QColor& colour)
{
    Stroke(p, Outline, 2.0, Qt::FlatCap);
    p.drawLine(QPointF(5, 2), QPointF(5, 22.5));
    Fill(p, colour);
    QPainterPath flag;
    flag.moveTo(6, 3.5);
    flag.cubicTo(10, 1.5, 14, 6, 20.5, 3.5);
    flag.lineTo(20.5, 13);
    flag.cubicTo(14, 15.5, 10, 11, 6, 13);
    flag.closeSubpath();
    p.drawPath(flag);
}

// A buoy in one or two colours (upper and lower half).
void Navaid(QPainter& p, const QColor& upper, const QColor& lower)
{
    Stroke(p, Outline, 1.5);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 6));
    Fill(p, Yellow);
    p.drawEllipse(QPointF(12, 3.5), 1.8, 1.8);
    const QPolygonF body = Poly({{9, 6}, {15, 6}, {18, 18}, {6, 18}});
    Fill(p, upper, upper, 0.0);
    p.drawPolygon(Poly({{9, 6}, {15, 6}, {16.5, 12}, {7.5, 12}}));
    Fill(p, lower, lower, 0.0);
    p.drawPolygon(Poly({{7.5, 12}, {16.5, 12}, {18, 18}, {6, 18}}));
    Fill(p, Qt::transparent);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(body);
    Fill(p, Outline);
    p.drawRoundedRect(QRectF(4, 18, 16, 3.5), 1.5, 1.5);
}

// --- faces -------------------------------------------------------------------

void Face(QPainter& p, const QColor& skin = Skin, double cy = 12.5, double r = 8)
{
    Fill(p, skin);
    p.drawEllipse(QPointF(12, cy), r, r);
}

void Eyes(QPainter& p, double y = 11)
{
    Fill(p, Outline, Outline, 0.0);
    p.drawEllipse(QPointF(9.3, y), 1.1, 1.4);
    p.drawEllipse(QPointF(14.7, y), 1.1, 1.4);
}

void Smile(QPainter& p, double y = 15)
{
    Stroke(p, Outline, 1.2);
    QPainterPath mouth;
    mouth.moveTo(8.8, y);
    mouth.quadTo(12, y + 3.2, 15.2, y);
    p.drawPath(mouth);
}

void SmileyFace(QPainter& p, const QColor& skin = Skin)
{
    Face(p, skin);
    Eyes(p);
    Smile(p);
}

// --- the table -------------------------------------------------------------

Draw SymbolDrawing(int index)
{
    switch (index) {
    case 0: // Anchor
        return [](QPainter& p) { Plate(p, Marine); Anchor(p, White); };
    case 1: // Bell
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            QPainterPath bell;
            bell.moveTo(12, 4);
            bell.cubicTo(16.5, 4, 16.5, 9, 17, 13);
            bell.quadTo(17.5, 16, 19.5, 17);
            bell.lineTo(4.5, 17);
            bell.quadTo(6.5, 16, 7, 13);
            bell.cubicTo(7.5, 9, 7.5, 4, 12, 4);
            p.drawPath(bell);
            p.drawEllipse(QPointF(12, 19), 2, 2);
        };
    case 2: return [](QPainter& p) { Diamond(p, Green); };
    case 3: return [](QPainter& p) { Diamond(p, Red); };
    case 4: // Diver Down Flag 1: red with a white diagonal
        return [](QPainter& p) {
            Stroke(p, Outline, 2.0, Qt::FlatCap);
            p.drawLine(QPointF(4, 2), QPointF(4, 22.5));
            Fill(p, Red);
            p.drawRect(QRectF(5.5, 3.5, 16, 12));
            Stroke(p, White, 2.6, Qt::FlatCap);
            p.drawLine(QPointF(6.5, 4.5), QPointF(20.5, 14.5));
            Stroke(p, Outline, 1.0);
            p.drawRect(QRectF(5.5, 3.5, 16, 12));
        };
    case 5: // Diver Down Flag 2: white and blue swallowtail
        return [](QPainter& p) {
            Stroke(p, Outline, 2.0, Qt::FlatCap);
            p.drawLine(QPointF(4, 2), QPointF(4, 22.5));
            Fill(p, Blue, Blue, 0.0);
            p.drawPolygon(Poly({{13, 3.5}, {21.5, 3.5}, {17, 9.5}, {21.5, 15.5}, {13, 15.5}}));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(5.5, 3.5, 7.5, 12));
            Fill(p, Qt::transparent);
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(Poly({{5.5, 3.5}, {21.5, 3.5}, {17, 9.5}, {21.5, 15.5}, {5.5, 15.5}}));
        };
    case 6: return [](QPainter& p) { PlateText(p, Service, QStringLiteral("$"), 16); };
    case 7: // Fishing Area
        return [](QPainter& p) { Plate(p, Marine); Fish(p, 11, 12, 1.0, White, Marine); };
    case 8: // Gas Station
        return [](QPainter& p) {
            Plate(p, Service);
            WhiteShape(p);
            p.drawRoundedRect(QRectF(5, 5, 9, 14), 1, 1);
            p.drawRect(QRectF(4, 18, 11, 2));
            p.setBrush(Service);
            p.drawRect(QRectF(6.5, 7, 6, 4));
            Stroke(p, White, 1.5);
            QPainterPath hose;
            hose.moveTo(14, 8);
            hose.lineTo(17, 10);
            hose.lineTo(17, 16);
            hose.quadTo(17, 17.5, 18.5, 17);
            hose.lineTo(18.8, 8);
            p.drawPath(hose);
        };
    case 9: // Horn
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawPolygon(Poly({{4, 10.5}, {7, 10.5}, {15, 5.5}, {15, 18.5}, {7, 13.5}, {4, 13.5}}));
            Stroke(p, White, 1.3);
            p.drawArc(QRectF(13, 7, 6, 10), -60 * 16, 120 * 16);
            p.drawArc(QRectF(13, 4.5, 9, 15), -55 * 16, 110 * 16);
        };
    case 10: return [](QPainter& p) { Plate(p, Food); House(p, White, Food); };
    case 11: // Restaurant: fork and knife
        return [](QPainter& p) {
            Plate(p, Food);
            Stroke(p, White, 1.2, Qt::FlatCap);
            for (double x : {6.5, 8.5, 10.5})
                p.drawLine(QPointF(x, 4), QPointF(x, 9));
            Stroke(p, White, 2.0);
            p.drawLine(QPointF(8.5, 9), QPointF(8.5, 20));
            QPainterPath neck;
            neck.moveTo(6, 8.5);
            neck.quadTo(6.5, 11, 8.5, 11);
            neck.quadTo(10.5, 11, 11, 8.5);
            p.drawPath(neck);
            WhiteShape(p);
            QPainterPath blade;
            blade.moveTo(15, 20);
            blade.lineTo(15, 4);
            blade.cubicTo(18.5, 5, 18.5, 10, 18, 13);
            blade.lineTo(16.8, 13);
            blade.lineTo(16.8, 20);
            blade.closeSubpath();
            p.drawPath(blade);
        };
    case 12: // Light: a lighthouse
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawPolygon(Poly({{10, 8}, {14, 8}, {15.5, 20}, {8.5, 20}}));
            p.setBrush(Red);
            p.drawRect(QRectF(9.1, 12.5, 5.8, 2.5));
            p.setBrush(Yellow);
            p.drawRect(QRectF(10, 5, 4, 3));
            p.setBrush(White);
            p.drawPolygon(Poly({{9.5, 5}, {14.5, 5}, {12, 3}}));
            Stroke(p, Yellow, 1.2);
            p.drawLine(QPointF(8, 6), QPointF(4, 4.5));
            p.drawLine(QPointF(8, 7.5), QPointF(4, 9));
            p.drawLine(QPointF(16, 6), QPointF(20, 4.5));
            p.drawLine(QPointF(16, 7.5), QPointF(20, 9));
        };
    case 13: // Bar: a cocktail glass
        return [](QPainter& p) {
            Plate(p, Food);
            WhiteShape(p);
            p.drawPolygon(Poly({{4.5, 5}, {19.5, 5}, {12, 12.5}}));
            p.drawRect(QRectF(11.2, 12, 1.6, 6));
            p.drawRoundedRect(QRectF(8, 17.5, 8, 2), 1, 1);
            p.setBrush(Food);
            p.drawPolygon(Poly({{7.5, 6.5}, {16.5, 6.5}, {12, 11}}));
        };
    case 14: // Skull and Crossbones
        return [](QPainter& p) {
            Plate(p, Outline);
            Stroke(p, White, 2.0);
            p.drawLine(QPointF(5, 14), QPointF(19, 21));
            p.drawLine(QPointF(19, 14), QPointF(5, 21));
            WhiteShape(p);
            p.drawEllipse(QPointF(12, 9), 6, 5.5);
            p.drawRect(QRectF(9, 11, 6, 5));
            p.setBrush(Outline);
            p.drawEllipse(QPointF(9.7, 9.5), 1.6, 1.8);
            p.drawEllipse(QPointF(14.3, 9.5), 1.6, 1.8);
            p.drawPolygon(Poly({{12, 11.5}, {13, 13.3}, {11, 13.3}}));
        };
    case 15: return [](QPainter& p) { Square(p, Green); };
    case 16: return [](QPainter& p) { Square(p, Red); };
    case 17: return [](QPainter& p) { Navaid(p, White, White); }; // Buoy, White
    case 18: // Waypoint
        return [](QPainter& p) {
            Fill(p, White);
            p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
            Stroke(p, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        };
    case 19: // Shipwreck: a sunken hull and its mast
        return [](QPainter& p) {
            Plate(p, Marine);
            Waves(p, 7, Water);
            p.save();
            p.translate(12, 15);
            p.rotate(-20);
            WhiteShape(p);
            p.drawPolygon(Poly({{-8, -1}, {8, -1}, {5, 4}, {-5, 4}}));
            Stroke(p, White, 1.5);
            p.drawLine(QPointF(0, -1), QPointF(0, -8));
            p.restore();
        };
    case 20: // Man Overboard: a life ring
        return [](QPainter& p) {
            Plate(p, Marine);
            Stroke(p, White, 4.0, Qt::FlatCap);
            p.drawEllipse(QPointF(12, 12), 6, 6);
            Stroke(p, Red, 4.0, Qt::FlatCap);
            for (int a = 0; a < 4; ++a)
                p.drawArc(QRectF(6, 6, 12, 12), (45 + a * 90 - 15) * 16, 30 * 16);
        };
    case 21: return [](QPainter& p) { Navaid(p, Amber, Amber); };
    case 22: return [](QPainter& p) { Navaid(p, QColor(0x30, 0x30, 0x30), QColor(0x30, 0x30, 0x30)); };
    case 23: return [](QPainter& p) { Navaid(p, Blue, Blue); };
    case 24: return [](QPainter& p) { Navaid(p, Green, Green); };
    case 25: return [](QPainter& p) { Navaid(p, Green, Red); };
    case 26: return [](QPainter& p) { Navaid(p, Green, White); };
    case 27: return [](QPainter& p) { Navaid(p, QColor(0xFF, 0x78, 0x00), QColor(0xFF, 0x78, 0x00)); };
    case 28: return [](QPainter& p) { Navaid(p, Red, Red); };
    case 29: return [](QPainter& p) { Navaid(p, Red, Green); };
    case 30: return [](QPainter& p) { Navaid(p, Red, White); };
    case 31: return [](QPainter& p) { Navaid(p, QColor(0x80, 0x40, 0xC0), QColor(0x80, 0x40, 0xC0)); };
    case 32: return [](QPainter& p) { Navaid(p, White, White); };
    case 33: return [](QPainter& p) { Navaid(p, White, Green); };
    case 34: return [](QPainter& p) { Navaid(p, White, Red); };
    case 35: // Dot, White
        return [](QPainter& p) { Fill(p, White); p.drawEllipse(QPointF(12, 12), 5.5, 5.5); };
    case 36: // Radio Beacon
        return [](QPainter& p) {
            Plate(p, Marine);
            Stroke(p, White, 1.8);
            p.drawLine(QPointF(12, 9), QPointF(12, 20));
            p.drawLine(QPointF(12, 13), QPointF(8.5, 20));
            p.drawLine(QPointF(12, 13), QPointF(15.5, 20));
            Stroke(p, White, 1.3);
            p.drawArc(QRectF(8, 4, 8, 8), 30 * 16, 120 * 16);
            p.drawArc(QRectF(5, 1.5, 14, 13), 35 * 16, 110 * 16);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 8.5), 1.6, 1.6);
        };
    case 37: // Boat Ramp
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawPolygon(Poly({{4, 19.5}, {20, 19.5}, {20, 12}}));
            p.drawPolygon(Poly({{6, 8}, {17, 8}, {15, 11.5}, {8, 11.5}}));
            Stroke(p, White, 1.3);
            p.drawLine(QPointF(11.5, 8), QPointF(11.5, 3.5));
        };
    case 38: // Campground: a tent
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawPolygon(Poly({{12, 4.5}, {20.5, 19.5}, {3.5, 19.5}}));
            p.setBrush(Nature);
            p.drawPolygon(Poly({{12, 11}, {15, 19.5}, {9, 19.5}}));
        };
    case 39: // Restroom
        return [](QPainter& p) {
            Plate(p, Service);
            Person(p, 7.5, 3.5, 1.0, White);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(16.5, 5.1), 1.7, 1.7);
            p.drawPolygon(Poly({{16.5, 7.5}, {20, 14}, {13, 14}}));
            Stroke(p, White, 1.6);
            p.drawLine(QPointF(15.3, 14), QPointF(15.3, 18));
            p.drawLine(QPointF(17.7, 14), QPointF(17.7, 18));
            Stroke(p, White, 1.0);
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
        };
    case 40: // Shower
        return [](QPainter& p) {
            Plate(p, Service);
            Stroke(p, White, 1.8);
            QPainterPath pipe;
            pipe.moveTo(5, 20);
            pipe.lineTo(5, 5);
            pipe.lineTo(12, 5);
            pipe.lineTo(12, 7);
            p.drawPath(pipe);
            WhiteShape(p);
            p.drawChord(QRectF(8, 6.5, 8, 6), 0, 180 * 16);
            for (double x : {9.0, 12.0, 15.0})
                for (double y : {12.5, 16.5})
                    p.drawEllipse(QPointF(x + (y > 14 ? 0.8 * (x - 12) / 3 : 0), y), 0.9, 1.2);
        };
    case 41: // Drinking Water: a tap and a drop
        return [](QPainter& p) {
            Plate(p, Service);
            WhiteShape(p);
            p.drawRect(QRectF(4, 6, 10, 3.5));
            p.drawRoundedRect(QRectF(10.5, 6, 3.5, 6), 1, 1);
            p.drawRect(QRectF(7, 3.5, 1.8, 3));
            p.drawRect(QRectF(5, 3, 6, 1.5));
            QPainterPath drop;
            drop.moveTo(12.3, 13.5);
            drop.cubicTo(13.5, 16, 15, 17, 15, 18.5);
            drop.cubicTo(15, 20.5, 9.5, 20.5, 9.5, 18.5);
            drop.cubicTo(9.5, 17, 11, 16, 12.3, 13.5);
            p.drawPath(drop);
        };
    case 42: // Telephone
        return [](QPainter& p) {
            Plate(p, Service);
            WhiteShape(p);
            QPainterPath handset;
            handset.moveTo(5, 8);
            handset.cubicTo(7, 4, 17, 4, 19, 8);
            handset.lineTo(19, 10);
            handset.lineTo(15.5, 10);
            handset.lineTo(15, 8.3);
            handset.cubicTo(13, 7.6, 11, 7.6, 9, 8.3);
            handset.lineTo(8.5, 10);
            handset.lineTo(5, 10);
            handset.closeSubpath();
            p.drawPath(handset);
            p.drawPolygon(Poly({{9, 11}, {15, 11}, {18.5, 19.5}, {5.5, 19.5}}));
            p.setBrush(Service);
            p.drawEllipse(QPointF(12, 15.5), 2.2, 2.2);
        };
    case 43: // Medical Facility: a red cross
        return [](QPainter& p) {
            Plate(p, White);
            Fill(p, Danger, Danger, 0.0);
            p.drawRect(QRectF(9.5, 4.5, 5, 15));
            p.drawRect(QRectF(4.5, 9.5, 15, 5));
        };
    case 44: return [](QPainter& p) { Plate(p, Service); Text(p, QRectF(1, 1, 22, 22), QStringLiteral("i"), White, 17, true, "DejaVu Serif"); };
    case 45: return [](QPainter& p) { PlateText(p, Service, QStringLiteral("P"), 16); };
    case 46: // Park: a tree
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawRect(QRectF(11, 13, 2, 7));
            p.drawEllipse(QPointF(12, 9.5), 6, 5.5);
            p.drawRect(QRectF(6, 19.5, 12, 1.2));
        };
    case 47: // Picnic Area: a table with benches
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawRect(QRectF(4, 8, 16, 2.2));
            p.drawRect(QRectF(3, 13.5, 18, 1.8));
            Stroke(p, White, 1.8, Qt::FlatCap);
            p.drawLine(QPointF(8, 10), QPointF(5, 19.5));
            p.drawLine(QPointF(16, 10), QPointF(19, 19.5));
        };
    case 48: // Scenic Area: a camera
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawRoundedRect(QRectF(4, 8, 16, 10.5), 1.5, 1.5);
            p.drawRect(QRectF(8.5, 5.5, 7, 3));
            p.setBrush(Nature);
            p.drawEllipse(QPointF(12, 13.2), 3.6, 3.6);
            p.setBrush(White);
            p.drawEllipse(QPointF(12, 13.2), 1.8, 1.8);
        };
    case 49: // Skiing Area: a skier
        return [](QPainter& p) {
            Plate(p, Winter);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(14.5, 5), 1.9, 1.9);
            Stroke(p, White, 2.2);
            p.drawLine(QPointF(13.5, 7.5), QPointF(10.5, 12.5));
            p.drawLine(QPointF(10.5, 12.5), QPointF(13, 15.5));
            p.drawLine(QPointF(13, 15.5), QPointF(11, 18));
            p.drawLine(QPointF(13, 9), QPointF(17, 11.5));
            Stroke(p, White, 1.4);
            p.drawLine(QPointF(4, 15.5), QPointF(20, 20.5));
            p.drawLine(QPointF(17, 11.5), QPointF(18.5, 18));
        };
    case 50: // Swimming Area
        return [](QPainter& p) {
            Plate(p, Marine);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(16.5, 8.5), 2.1, 2.1);
            Stroke(p, White, 2.2);
            p.drawLine(QPointF(5, 11), QPointF(10, 8));
            p.drawLine(QPointF(10, 8), QPointF(14.5, 12.5));
            Waves(p, 14.5, White);
            Waves(p, 18.5, White);
        };
    case 51: // Dam: a wall holding back the water
        return [](QPainter& p) {
            Plate(p, Transport);
            Fill(p, Water, Water, 0.0);
            p.drawRect(QRectF(3, 4.5, 18, 6));
            Waves(p, 6.5, White);
            WhiteShape(p);
            p.drawPolygon(Poly({{3, 10.5}, {21, 10.5}, {18.5, 20.5}, {5.5, 20.5}}));
            Stroke(p, Transport, 1.0);
            p.drawLine(QPointF(4.5, 14), QPointF(19.5, 14));
            p.drawLine(QPointF(5.3, 17.3), QPointF(18.7, 17.3));
        };
    case 52: // Controlled Area: a barrier
        return [](QPainter& p) {
            Plate(p, Yellow);
            Fill(p, Outline, Outline, 0.0);
            p.drawRect(QRectF(4.5, 9, 2.5, 11));
            p.drawRect(QRectF(3.5, 19, 4.5, 1.8));
            Fill(p, White, Outline, 0.8);
            p.drawRect(QRectF(6.5, 9.5, 14, 3.5));
            Fill(p, Red, Red, 0.0);
            for (double x : {8.0, 12.5, 17.0})
                p.drawPolygon(Poly({{x, 9.9}, {x + 2.5, 9.9}, {x + 1, 12.6}, {x - 1.5, 12.6}}));
        };
    case 53: // Danger Area: a warning triangle
        return [](QPainter& p) {
            Fill(p, White, Danger, 2.2);
            p.drawPolygon(Poly({{12, 2.5}, {21.5, 20}, {2.5, 20}}));
            Text(p, QRectF(6, 6, 12, 14), QStringLiteral("!"), Outline, 13);
        };
    case 54: // Restricted Area: no entry
        return [](QPainter& p) {
            Fill(p, Danger);
            p.drawEllipse(QRectF(2, 2, 20, 20));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(5.5, 10, 13, 4));
        };
    case 55: // Ball Park: a baseball
        return [](QPainter& p) {
            Plate(p, Nature);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 12), 7, 7);
            Stroke(p, Red, 1.1);
            p.drawArc(QRectF(1.5, 6, 8, 12), -60 * 16, 120 * 16);
            p.drawArc(QRectF(14.5, 6, 8, 12), 120 * 16, 120 * 16);
        };
    case 56: return [](QPainter& p) { Plate(p, Transport); Car(p, 13, White, Transport); };
    case 57: // Hunting Area: antlers
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            QPainterPath head;
            head.moveTo(9.5, 11);
            head.lineTo(14.5, 11);
            head.lineTo(13.3, 19);
            head.quadTo(12, 20.5, 10.7, 19);
            head.closeSubpath();
            p.drawPath(head);
            Stroke(p, White, 1.5);
            for (int side : {-1, 1}) {
                QPainterPath antler;
                antler.moveTo(12 + side * 2, 11);
                antler.quadTo(12 + side * 7, 10, 12 + side * 7.5, 3.5);
                p.drawPath(antler);
                p.drawLine(QPointF(12 + side * 5, 9.5), QPointF(12 + side * 3.5, 5));
                p.drawLine(QPointF(12 + side * 6.8, 7), QPointF(12 + side * 9.5, 5.5));
            }
        };
    case 58: // Shopping Center: a cart
        return [](QPainter& p) {
            Plate(p, Shop);
            Stroke(p, White, 1.6);
            QPainterPath cart;
            cart.moveTo(3.5, 5);
            cart.lineTo(6, 5);
            cart.lineTo(8.5, 15);
            cart.lineTo(18, 15);
            p.drawPath(cart);
            WhiteShape(p);
            p.drawPolygon(Poly({{6.8, 7.5}, {20, 7.5}, {18.3, 13}, {8.2, 13}}));
            p.drawEllipse(QPointF(9.5, 18), 1.8, 1.8);
            p.drawEllipse(QPointF(16.5, 18), 1.8, 1.8);
        };
    case 59: // Lodging: a bed
        return [](QPainter& p) {
            Plate(p, Food);
            WhiteShape(p);
            p.drawRect(QRectF(4, 6, 2, 13));
            p.drawRect(QRectF(4, 13, 16, 3));
            p.drawRect(QRectF(18, 13, 2, 6));
            p.drawEllipse(QPointF(8.5, 10.5), 2, 2);
            p.drawRoundedRect(QRectF(11, 9, 9, 3.5), 1.5, 1.5);
        };
    case 60: // Mine: crossed pick and hammer
        return [](QPainter& p) {
            Plate(p, Transport);
            Stroke(p, White, 1.8);
            p.drawLine(QPointF(6, 19.5), QPointF(16, 7.5));
            p.drawLine(QPointF(18, 19.5), QPointF(8, 7.5));
            WhiteShape(p);
            p.save();
            p.translate(16.5, 6.8);
            p.rotate(40);
            p.drawRect(QRectF(-4.5, -1.9, 9, 3.8));
            p.restore();
            p.save();
            p.translate(7.5, 6.8);
            p.rotate(-40);
            QPainterPath pick;
            pick.moveTo(-7, 2);
            pick.quadTo(0, -4.5, 7, 2);
            pick.quadTo(0, -1, -7, 2);
            p.drawPath(pick);
            p.restore();
        };
    case 61: // Trail Head: a hiker
        return [](QPainter& p) {
            Plate(p, Nature);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(11.5, 4.8), 1.9, 1.9);
            p.drawRoundedRect(QRectF(6.5, 7.5, 3.5, 6), 1, 1);
            Stroke(p, White, 2.2);
            p.drawLine(QPointF(11.5, 7.5), QPointF(11, 13));
            p.drawLine(QPointF(11, 13), QPointF(8.5, 19.5));
            p.drawLine(QPointF(11, 13), QPointF(14, 16));
            p.drawLine(QPointF(14, 16), QPointF(14, 19.5));
            p.drawLine(QPointF(11.5, 9), QPointF(15, 11));
            Stroke(p, White, 1.2);
            p.drawLine(QPointF(16, 8), QPointF(17.5, 20));
        };
    case 62: return [](QPainter& p) { Plate(p, Transport); Truck(p, White, Transport); };
    case 63: // Exit: a motorway sign with an arrow
        return [](QPainter& p) {
            Plate(p, QColor(0x00, 0x7A, 0x3D));
            Stroke(p, White, 2.4, Qt::FlatCap);
            QPainterPath arrow;
            arrow.moveTo(9, 20);
            arrow.lineTo(9, 13);
            arrow.quadTo(9, 10.5, 11.5, 9);
            arrow.lineTo(15.5, 6.5);
            p.drawPath(arrow);
            Fill(p, White, White, 0.0);
            p.drawPolygon(Poly({{19, 4}, {12.5, 4.5}, {16.5, 10.5}}));
        };
    case 64: return [](QPainter& p) { WavingFlag(p, QColor(0x20, 0x70, 0xE8)); }; // Flag
    case 65: // Circle with X
        return [](QPainter& p) {
            Fill(p, White, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            Stroke(p, Outline, 2.0);
            p.drawLine(QPointF(8, 8), QPointF(16, 16));
            p.drawLine(QPointF(16, 8), QPointF(8, 16));
        };
    case 66: // Mile Marker
        return [](QPainter& p) {
            Fill(p, Outline, Outline, 0.0);
            p.drawRect(QRectF(11, 14, 2, 9));
            Fill(p, QColor(0x00, 0x7A, 0x3D), White, 1.0);
            p.drawRoundedRect(QRectF(6.5, 1.5, 11, 13), 1.5, 1.5);
            Text(p, QRectF(6.5, 1.5, 11, 13), QStringLiteral("1"), White, 10);
        };
    case 67: // TracBack Point: a turn-back arrow
        return [](QPainter& p) {
            RoundPlate(p, QColor(0x00, 0x80, 0x90));
            Stroke(p, White, 2.2, Qt::FlatCap);
            QPainterPath back;
            back.moveTo(15.5, 18);
            back.lineTo(15.5, 10);
            back.arcTo(QRectF(8.5, 6.5, 7, 7), 0, 180);
            back.lineTo(8.5, 13);
            p.drawPath(back);
            Fill(p, White, White, 0.0);
            p.drawPolygon(Poly({{5, 12.5}, {12, 12.5}, {8.5, 17.5}}));
        };
    case 68: // Golf Course: flag on the green and a ball
        return [](QPainter& p) {
            Plate(p, Nature);
            Stroke(p, White, 1.4, Qt::FlatCap);
            p.drawLine(QPointF(10, 3.5), QPointF(10, 18));
            Fill(p, Red, Red, 0.0);
            p.drawPolygon(Poly({{10.5, 3.5}, {18, 6.5}, {10.5, 9.5}}));
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(10, 18.5), 5.5, 1.6);
            p.drawEllipse(QPointF(17, 17), 1.8, 1.8);
        };
    case 69: // City (Small)
        return [](QPainter& p) { Fill(p, White, Outline, 2.0); p.drawEllipse(QPointF(12, 12), 3.5, 3.5); };
    case 70: // City (Medium)
        return [](QPainter& p) {
            Fill(p, White, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 6, 6);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        };
    case 71: // City (Large)
        return [](QPainter& p) {
            Fill(p, White, Outline, 2.0);
            p.drawRect(QRectF(4, 4, 16, 16));
            Fill(p, Outline, Outline, 0.0);
            p.drawRect(QRectF(9, 9, 6, 6));
        };
    case 72: // City (Capitol): a star in a circle
        return [](QPainter& p) {
            Fill(p, White, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 9, 9);
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 7.0 : 2.9;
                const double a = -Pi / 2 + i * Pi / 5;
                star << QPointF(12 + r * std::cos(a), 12.4 + r * std::sin(a));
            }
            Fill(p, Red, Red, 0.0);
            p.drawPolygon(star);
        };
    case 73: // Amusement Park: a Ferris wheel
        return [](QPainter& p) {
            Plate(p, Culture);
            Stroke(p, White, 1.3);
            p.drawEllipse(QPointF(12, 10), 6.5, 6.5);
            for (int i = 0; i < 4; ++i) {
                const double a = i * Pi / 4;
                p.drawLine(QPointF(12 - 6.5 * std::cos(a), 10 - 6.5 * std::sin(a)),
                           QPointF(12 + 6.5 * std::cos(a), 10 + 6.5 * std::sin(a)));
            }
            Stroke(p, White, 1.8);
            p.drawLine(QPointF(12, 10), QPointF(8, 20));
            p.drawLine(QPointF(12, 10), QPointF(16, 20));
            Fill(p, White, White, 0.0);
            for (int i = 0; i < 8; ++i) {
                const double a = i * Pi / 4;
                p.drawEllipse(QPointF(12 + 6.5 * std::cos(a), 10 + 6.5 * std::sin(a)), 1.4, 1.4);
            }
        };
    case 74: // Bowling: a pin and a ball
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            QPainterPath pin;
            pin.moveTo(9, 3.5);
            pin.cubicTo(11, 3.5, 11, 7, 10.2, 8.5);
            pin.cubicTo(13, 11, 12.5, 17, 11, 20);
            pin.lineTo(7, 20);
            pin.cubicTo(5.5, 17, 5, 11, 7.8, 8.5);
            pin.cubicTo(7, 7, 7, 3.5, 9, 3.5);
            p.drawPath(pin);
            p.drawEllipse(QPointF(16, 15.5), 4.5, 4.5);
            p.setBrush(Culture);
            p.drawEllipse(QPointF(15, 13.5), 0.8, 0.8);
            p.drawEllipse(QPointF(17, 13.3), 0.8, 0.8);
            p.drawEllipse(QPointF(16.2, 15.4), 0.8, 0.8);
        };
    case 75: // Car Rental: a car and a key
        return [](QPainter& p) {
            Plate(p, Transport);
            Car(p, 15, White, Transport);
            Stroke(p, White, 1.4);
            p.drawEllipse(QPointF(7.5, 6), 2.3, 2.3);
            p.drawLine(QPointF(9.8, 6), QPointF(18, 6));
            p.drawLine(QPointF(16, 6), QPointF(16, 8.3));
            p.drawLine(QPointF(18, 6), QPointF(18, 8.3));
        };
    case 76: // Car Repair: a spanner
        return [](QPainter& p) {
            Plate(p, Transport);
            p.save();
            p.translate(12, 12);
            p.rotate(-45);
            WhiteShape(p);
            p.drawRoundedRect(QRectF(-7, -1.6, 12, 3.2), 1.2, 1.2);
            QPainterPath jaw;
            jaw.addEllipse(QPointF(6.5, 0), 4.2, 4.2);
            QPainterPath mouth;
            mouth.addRect(QRectF(6, -1.7, 6, 3.4));
            p.drawPath(jaw.subtracted(mouth));
            p.drawEllipse(QPointF(-7, 0), 2.2, 2.2);
            p.restore();
        };
    case 77: // Fast Food: a burger
        return [](QPainter& p) {
            Plate(p, Food);
            WhiteShape(p);
            p.drawChord(QRectF(4, 4.5, 16, 11), 0, 180 * 16);
            p.drawRoundedRect(QRectF(3.5, 11.3, 17, 2.8), 1.4, 1.4);
            p.drawRoundedRect(QRectF(4.5, 15.3, 15, 4), 2, 2);
        };
    case 78: // Fitness Center: a dumbbell
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawRect(QRectF(7, 11, 10, 2));
            p.drawRoundedRect(QRectF(3.5, 6.5, 2.5, 11), 1, 1);
            p.drawRoundedRect(QRectF(6.5, 5, 2.5, 14), 1, 1);
            p.drawRoundedRect(QRectF(15, 5, 2.5, 14), 1, 1);
            p.drawRoundedRect(QRectF(18, 6.5, 2.5, 11), 1, 1);
        };
    case 79: // Movie Theater: a strip of film
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawRect(QRectF(5.5, 3.5, 13, 17));
            p.setBrush(Culture);
            for (double y = 5; y < 19; y += 3.3) {
                p.drawRect(QRectF(6.5, y, 1.6, 1.8));
                p.drawRect(QRectF(15.9, y, 1.6, 1.8));
            }
            p.drawRect(QRectF(9.3, 5, 5.4, 6));
            p.drawRect(QRectF(9.3, 13, 5.4, 6));
        };
    case 80: // Museum: columns under a pediment
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawPolygon(Poly({{12, 3.5}, {20.5, 8.5}, {3.5, 8.5}}));
            p.drawRect(QRectF(4, 9.3, 16, 1.5));
            for (double x : {5.5, 9.2, 12.9, 16.6})
                p.drawRect(QRectF(x, 11.5, 2, 6.5));
            p.drawRect(QRectF(3.5, 18.5, 17, 2));
        };
    case 81: // Pharmacy: a green cross
        return [](QPainter& p) {
            Plate(p, QColor(0x1A, 0x9A, 0x4A));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(9.5, 4.5, 5, 15));
            p.drawRect(QRectF(4.5, 9.5, 15, 5));
        };
    case 82: // Pizza: a slice
        return [](QPainter& p) {
            Plate(p, Food);
            Fill(p, Yellow, White, 1.2);
            QPainterPath slice;
            slice.moveTo(12, 20.5);
            slice.lineTo(4.5, 6.5);
            slice.quadTo(12, 2.5, 19.5, 6.5);
            slice.closeSubpath();
            p.drawPath(slice);
            Stroke(p, White, 2.2);
            QPainterPath crust;
            crust.moveTo(4.5, 6.5);
            crust.quadTo(12, 2.5, 19.5, 6.5);
            p.drawPath(crust);
            Fill(p, Red, Red, 0.0);
            p.drawEllipse(QPointF(10, 9.5), 1.5, 1.5);
            p.drawEllipse(QPointF(14.5, 10), 1.5, 1.5);
            p.drawEllipse(QPointF(12, 14.5), 1.4, 1.4);
        };
    case 83: // Post Office: an envelope
        return [](QPainter& p) {
            Plate(p, Service);
            WhiteShape(p);
            p.drawRect(QRectF(4, 6.5, 16, 11));
            Stroke(p, Service, 1.3);
            p.drawPolyline(Poly({{4.5, 7}, {12, 13}, {19.5, 7}}));
        };
    case 84: // RV Park: a camper
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawRoundedRect(QRectF(3.5, 6, 14, 10), 2, 2);
            p.drawRect(QRectF(17, 13.5, 4, 1.5));
            p.setBrush(Nature);
            p.drawRect(QRectF(5.5, 8, 4, 3));
            p.drawRect(QRectF(11.5, 8, 3.5, 6));
            Fill(p, White, Nature, 1.2);
            p.drawEllipse(QPointF(9, 17), 2.2, 2.2);
        };
    case 85: // School: an open book
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            QPainterPath book;
            book.moveTo(12, 7);
            book.quadTo(8, 4.5, 3.5, 5.5);
            book.lineTo(3.5, 17.5);
            book.quadTo(8, 16.5, 12, 19);
            book.quadTo(16, 16.5, 20.5, 17.5);
            book.lineTo(20.5, 5.5);
            book.quadTo(16, 4.5, 12, 7);
            p.drawPath(book);
            Stroke(p, Culture, 1.0);
            p.drawLine(QPointF(12, 7.5), QPointF(12, 18.5));
            for (double y : {9.0, 12.0}) {
                p.drawLine(QPointF(5.5, y), QPointF(10, y + 0.8));
                p.drawLine(QPointF(14, y + 0.8), QPointF(18.5, y));
            }
        };
    case 86: // Stadium
        return [](QPainter& p) {
            Plate(p, Culture);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 12), 8.5, 6.5);
            Fill(p, Green, White, 0.0);
            p.drawEllipse(QPointF(12, 12), 5.5, 3.8);
            Stroke(p, White, 0.9);
            p.drawLine(QPointF(12, 8.4), QPointF(12, 15.6));
        };
    case 87: // Department Store: a shopping bag
        return [](QPainter& p) {
            Plate(p, Shop);
            WhiteShape(p);
            p.drawPolygon(Poly({{5.5, 8}, {18.5, 8}, {19.5, 20}, {4.5, 20}}));
            Stroke(p, White, 1.6);
            p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
            p.drawLine(QPointF(8.5, 7.5), QPointF(8.5, 9));
            p.drawLine(QPointF(15.5, 7.5), QPointF(15.5, 9));
        };
    case 88: // Zoo: an elephant
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawEllipse(QRectF(7, 6.5, 12, 9));
            p.drawEllipse(QRectF(3.5, 5.5, 7, 7));
            p.drawRect(QRectF(8.5, 13, 2.8, 6.5));
            p.drawRect(QRectF(14.5, 13, 2.8, 6.5));
            Stroke(p, White, 2.0);
            QPainterPath trunk;
            trunk.moveTo(5, 10);
            trunk.quadTo(3.8, 14, 4.5, 17.5);
            p.drawPath(trunk);
            Fill(p, Nature, Nature, 0.0);
            p.drawEllipse(QPointF(6.5, 8.3), 0.8, 0.8);
            Stroke(p, Nature, 0.9);
            p.drawArc(QRectF(8, 6.5, 5, 6), 90 * 16, -150 * 16);
        };
    case 89: // Convenience Store: a basket
        return [](QPainter& p) {
            Plate(p, Shop);
            Stroke(p, White, 1.6);
            p.drawArc(QRectF(7, 4, 10, 10), 20 * 16, 140 * 16);
            WhiteShape(p);
            p.drawPolygon(Poly({{3.5, 9.5}, {20.5, 9.5}, {18, 19.5}, {6, 19.5}}));
            Stroke(p, Shop, 1.0);
            for (double x : {9.5, 12.0, 14.5})
                p.drawLine(QPointF(x, 11.5), QPointF(x, 17.5));
        };
    case 90: // Live Theater: a mask
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            QPainterPath mask;
            mask.moveTo(4.5, 5);
            mask.quadTo(12, 3, 19.5, 5);
            mask.cubicTo(19.5, 13, 17, 19.5, 12, 19.5);
            mask.cubicTo(7, 19.5, 4.5, 13, 4.5, 5);
            p.drawPath(mask);
            p.setBrush(Culture);
            p.drawEllipse(QPointF(9, 9.5), 1.8, 1.3);
            p.drawEllipse(QPointF(15, 9.5), 1.8, 1.3);
            p.drawChord(QRectF(8.5, 11, 7, 5.5), 180 * 16, 180 * 16);
        };
    case 91: // Scales: a balance
        return [](QPainter& p) {
            Plate(p, Transport);
            Stroke(p, White, 1.5);
            p.drawLine(QPointF(12, 4), QPointF(12, 19));
            p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
            p.drawLine(QPointF(8, 19.5), QPointF(16, 19.5));
            Stroke(p, White, 0.9);
            p.drawLine(QPointF(6, 7), QPointF(3.5, 13));
            p.drawLine(QPointF(6, 7), QPointF(8.5, 13));
            p.drawLine(QPointF(18, 7), QPointF(15.5, 13));
            p.drawLine(QPointF(18, 7), QPointF(20.5, 13));
            WhiteShape(p);
            p.drawChord(QRectF(3, 10.5, 6, 5), 180 * 16, 180 * 16);
            p.drawChord(QRectF(15, 10.5, 6, 5), 180 * 16, 180 * 16);
        };
    case 92: // Toll Booth: a booth and its boom
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            p.drawRect(QRectF(4, 8, 7, 12));
            p.drawRect(QRectF(3, 6, 9, 2));
            p.setBrush(Transport);
            p.drawRect(QRectF(5.5, 9.5, 4, 3.5));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(11, 13, 9.5, 2));
            Fill(p, Red, Red, 0.0);
            p.drawRect(QRectF(13.5, 13, 2, 2));
            p.drawRect(QRectF(17.5, 13, 2, 2));
        };
    case 93: // Bridge: an arch over water
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            QPainterPath bridge;
            bridge.moveTo(3.5, 8);
            bridge.lineTo(20.5, 8);
            bridge.lineTo(20.5, 16);
            bridge.lineTo(18, 16);
            bridge.cubicTo(18, 10.5, 6, 10.5, 6, 16);
            bridge.lineTo(3.5, 16);
            bridge.closeSubpath();
            p.drawPath(bridge);
            Waves(p, 18.5, Water);
        };
    case 94: // Building
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            p.drawRect(QRectF(7, 4, 10, 16.5));
            p.setBrush(Transport);
            for (double y = 6; y < 17; y += 3)
                for (double x : {8.8, 12.8})
                    p.drawRect(QRectF(x, y, 2.4, 1.8));
        };
    case 95: // Cemetery: a headstone with a cross
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            QPainterPath stone;
            stone.moveTo(6, 20);
            stone.lineTo(6, 9);
            stone.arcTo(QRectF(6, 3.5, 12, 11), 180, -180);
            stone.lineTo(18, 20);
            stone.closeSubpath();
            p.drawPath(stone);
            p.setBrush(Transport);
            p.drawRect(QRectF(11.2, 6.5, 1.6, 9));
            p.drawRect(QRectF(9, 8.7, 6, 1.6));
        };
    case 96: // Church
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawRect(QRectF(11.3, 2.5, 1.4, 5));
            p.drawRect(QRectF(9.8, 3.8, 4.4, 1.3));
            p.drawPolygon(Poly({{12, 7}, {15, 11}, {15, 20}, {9, 20}, {9, 11}}));
            p.drawRect(QRectF(4, 13, 16, 7));
            p.setBrush(Culture);
            p.drawRoundedRect(QRectF(10.8, 15.5, 2.4, 4.5), 1, 1);
        };
    case 97: // Civil: a domed hall
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawChord(QRectF(7, 4, 10, 9), 0, 180 * 16);
            p.drawRect(QRectF(5, 9, 14, 1.6));
            for (double x : {6.0, 9.3, 12.7, 16.0})
                p.drawRect(QRectF(x, 11.2, 2, 6.3));
            p.drawRect(QRectF(4, 18, 16, 2.2));
            p.drawRect(QRectF(11.4, 1.8, 1.2, 2.5));
        };
    case 98: // Crossing: a crossbuck
        return [](QPainter& p) {
            Plate(p, Transport);
            Fill(p, White, Red, 1.0);
            p.save();
            p.translate(12, 12);
            for (int angle : {45, -45}) {
                p.save();
                p.rotate(angle);
                p.drawRect(QRectF(-9, -2, 18, 4));
                p.restore();
            }
            p.restore();
        };
    case 99: // Ghost Town: a ghost
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            QPainterPath ghost;
            ghost.moveTo(5.5, 20);
            ghost.lineTo(5.5, 10);
            ghost.arcTo(QRectF(5.5, 3.5, 13, 13), 180, -180);
            ghost.lineTo(18.5, 20);
            ghost.lineTo(16.3, 18);
            ghost.lineTo(14.2, 20);
            ghost.lineTo(12, 18);
            ghost.lineTo(9.8, 20);
            ghost.lineTo(7.7, 18);
            ghost.closeSubpath();
            p.drawPath(ghost);
            p.setBrush(Transport);
            p.drawEllipse(QPointF(9.6, 10), 1.4, 1.9);
            p.drawEllipse(QPointF(14.4, 10), 1.4, 1.9);
            p.drawEllipse(QPointF(12, 14.5), 1.4, 1.6);
        };
    case 100: // Levee: an embankment along the water
        return [](QPainter& p) {
            Plate(p, Transport);
            Fill(p, Water, Water, 0.0);
            p.drawRect(QRectF(13, 10, 8, 10.5));
            Waves(p, 12, White, 14, 22);
            Fill(p, QColor(0x9A, 0xD0, 0x70), QColor(0x9A, 0xD0, 0x70), 0.0);
            p.drawPolygon(Poly({{3, 20.5}, {8.5, 7.5}, {12.5, 7.5}, {18, 20.5}}));
            WhiteShape(p);
            p.drawRect(QRectF(8.5, 7.5, 4, 1.5));
        };
    case 101: // Military: a star
        return [](QPainter& p) {
            Plate(p, QColor(0x5B, 0x6B, 0x2F));
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 8.5 : 3.4;
                const double a = -Pi / 2 + i * Pi / 5;
                star << QPointF(12 + r * std::cos(a), 12.8 + r * std::sin(a));
            }
            Fill(p, White, White, 0.0);
            p.drawPolygon(star);
        };
    case 102: // Oil Field: a derrick
        return [](QPainter& p) {
            Plate(p, Transport);
            Stroke(p, White, 1.4);
            p.drawPolyline(Poly({{6, 20}, {11, 3.5}, {13, 3.5}, {18, 20}}));
            p.drawLine(QPointF(9.8, 8), QPointF(14.2, 8));
            p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
            p.drawLine(QPointF(7.2, 16.5), QPointF(16.8, 16.5));
            p.drawLine(QPointF(9.8, 8), QPointF(15.5, 12.5));
            p.drawLine(QPointF(8.5, 12.5), QPointF(16.8, 16.5));
            p.drawLine(QPointF(4, 20), QPointF(20, 20));
        };
    case 103: // Tunnel: a portal in a hill
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            QPainterPath hill;
            hill.moveTo(3, 20.5);
            hill.cubicTo(5, 7, 19, 7, 21, 20.5);
            hill.closeSubpath();
            p.drawPath(hill);
            Fill(p, Outline, Outline, 0.0);
            QPainterPath portal;
            portal.moveTo(8, 20.5);
            portal.lineTo(8, 16);
            portal.arcTo(QRectF(8, 12, 8, 8), 180, -180);
            portal.lineTo(16, 20.5);
            portal.closeSubpath();
            p.drawPath(portal);
        };
    case 104: // Beach: a sunshade and the sea
        return [](QPainter& p) {
            Plate(p, QColor(0xD9, 0x9A, 0x2B));
            WhiteShape(p);
            p.drawChord(QRectF(4, 4, 14, 10), 0, 180 * 16);
            Stroke(p, White, 1.4);
            p.drawLine(QPointF(11, 8), QPointF(13.5, 18));
            Waves(p, 19, White, 3.5, 19.5);
            Fill(p, Yellow, Yellow, 0.0);
            p.drawEllipse(QPointF(18.5, 5.5), 2, 2);
        };
    case 105: // Forest: conifers
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            p.drawPolygon(Poly({{8, 4}, {12.5, 15.5}, {3.5, 15.5}}));
            p.drawRect(QRectF(7.2, 15, 1.6, 4));
            p.drawPolygon(Poly({{16, 7}, {20.5, 18}, {11.5, 18}}));
            p.drawRect(QRectF(15.2, 17.5, 1.6, 3));
        };
    case 106: // Summit: a peak with snow
        return [](QPainter& p) {
            Plate(p, QColor(0x8A, 0x62, 0x3A));
            Fill(p, QColor(0xC8, 0xA8, 0x80), QColor(0xC8, 0xA8, 0x80), 0.0);
            p.drawPolygon(Poly({{12, 4.5}, {20.5, 19.5}, {3.5, 19.5}}));
            Fill(p, White, White, 0.0);
            p.drawPolygon(Poly({{12, 4.5}, {15.2, 10.2}, {13.3, 9}, {11.8, 10.5}, {10.3, 9}, {8.8, 10.2}}));
        };
    case 107: return [](QPainter& p) { Plate(p, Air); Airplane(p, 12, 12, 1.0, White); }; // Airport
    case 108: // Heliport
        return [](QPainter& p) {
            RoundPlate(p, Air);
            Stroke(p, White, 1.0);
            p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
            Text(p, QRectF(1, 1, 22, 22), QStringLiteral("H"), White, 13);
        };
    case 109: // Private Field
        return [](QPainter& p) {
            Plate(p, Air);
            Airplane(p, 10, 10, 0.85, White);
            Text(p, QRectF(13, 12, 9, 10), QStringLiteral("P"), White, 10);
        };
    case 110: // Soft Field: a plane over grass
        return [](QPainter& p) {
            Plate(p, Air);
            Airplane(p, 12, 9.5, 0.8, White);
            Stroke(p, QColor(0x9A, 0xE0, 0x70), 1.3);
            for (double x : {5.0, 9.5, 14.0, 18.5}) {
                p.drawLine(QPointF(x, 20), QPointF(x - 1.2, 17));
                p.drawLine(QPointF(x, 20), QPointF(x + 1.2, 17));
            }
        };
    case 111: return [](QPainter& p) { Plate(p, Air); Tower(p, 4.5, White); }; // Tall Tower
    case 112: return [](QPainter& p) { Plate(p, Air); Tower(p, 11, White); };  // Short Tower
    case 113: // Glider Area: a glider
        return [](QPainter& p) {
            Plate(p, Air);
            WhiteShape(p);
            QPainterPath wings;
            wings.moveTo(2.8, 9.5);
            wings.quadTo(12, 7, 21.2, 9.5);
            wings.lineTo(21.2, 10.7);
            wings.quadTo(12, 9.5, 2.8, 10.7);
            wings.closeSubpath();
            p.drawPath(wings);
            p.drawRoundedRect(QRectF(11, 5, 2, 13), 1, 1);
            p.drawRect(QRectF(8.5, 17, 7, 1.6));
        };
    case 114: // Ultralight Area: a delta wing with its pilot
        return [](QPainter& p) {
            Plate(p, Air);
            WhiteShape(p);
            p.drawPolygon(Poly({{12, 4}, {21, 11}, {3, 11}}));
            Stroke(p, White, 1.1);
            p.drawLine(QPointF(12, 11), QPointF(12, 15));
            p.drawLine(QPointF(8.5, 11), QPointF(10, 17));
            p.drawLine(QPointF(15.5, 11), QPointF(14, 17));
            p.drawLine(QPointF(10, 17), QPointF(14, 17));
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 15), 1.6, 1.6);
        };
    case 115: // Parachute Area
        return [](QPainter& p) {
            Plate(p, Air);
            WhiteShape(p);
            p.drawChord(QRectF(3.5, 3, 17, 12), 0, 180 * 16);
            Stroke(p, White, 0.9);
            p.drawLine(QPointF(4, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(20, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(9, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(15, 9), QPointF(12, 16.5));
            Person(p, 12, 15.5, 0.38, White);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 17.8), 1.6, 1.6);
            p.drawRect(QRectF(11, 18.5, 2, 2.5));
        };
    case 116: // Seaplane Base
        return [](QPainter& p) {
            Plate(p, Air);
            Airplane(p, 12, 9, 0.75, White);
            Stroke(p, White, 1.3);
            p.drawLine(QPointF(7, 15.5), QPointF(11, 15.5));
            p.drawLine(QPointF(13, 15.5), QPointF(17, 15.5));
            Waves(p, 19, Water);
        };
    case 117: // Geocache: a box
    case 118: // Geocache Found: the box with a tick
        return [index](QPainter& p) {
            Plate(p, QColor(0x3F, 0x6E, 0x2A));
            Fill(p, QColor(0xF0, 0xE6, 0xC8), Outline, 1.0);
            p.drawRect(QRectF(4.5, 9.5, 15, 10));
            p.drawRect(QRectF(3.5, 6.5, 17, 3));
            Fill(p, Outline, Outline, 0.0);
            p.drawRect(QRectF(10.5, 9.5, 3, 2.5));
            if (index == 118) {
                Stroke(p, QColor(0x10, 0x90, 0x10), 2.6);
                p.drawPolyline(Poly({{7, 14}, {10.5, 17.5}, {19, 4.5}}));
            }
        };
    case 119: // Contact, Afro
        return [](QPainter& p) {
            Fill(p, QColor(0x30, 0x20, 0x18));
            p.drawEllipse(QPointF(12, 10.5), 10, 9);
            Face(p, Skin, 14, 6.8);
            Eyes(p, 13);
            Smile(p, 16);
        };
    case 120: // Contact, Alien
        return [](QPainter& p) {
            Fill(p, QColor(0x8B, 0xD6, 0x4A));
            QPainterPath head;
            head.moveTo(12, 22);
            head.cubicTo(5, 18, 3, 14, 3, 9.5);
            head.cubicTo(3, 4.5, 7, 2, 12, 2);
            head.cubicTo(17, 2, 21, 4.5, 21, 9.5);
            head.cubicTo(21, 14, 19, 18, 12, 22);
            p.drawPath(head);
            Fill(p, Outline, Outline, 0.0);
            for (int side : {-1, 1}) {
                p.save();
                p.translate(12 + side * 4.2, 11);
                p.rotate(side * 30);
                p.drawEllipse(QPointF(0, 0), 3.3, 1.9);
                p.restore();
            }
            Stroke(p, Outline, 1.0);
            p.drawLine(QPointF(10.5, 17.5), QPointF(13.5, 17.5));
        };
    case 121: // Contact, Ball Cap
        return [](QPainter& p) {
            SmileyFace(p);
            Fill(p, QColor(0xD0, 0x20, 0x20));
            p.drawChord(QRectF(4, 2, 16, 14), 0, 180 * 16);
            p.drawRoundedRect(QRectF(12, 7.5, 10.5, 2.5), 1.2, 1.2);
        };
    case 122: // Contact, Big Ears
        return [](QPainter& p) {
            Fill(p, Skin);
            p.drawEllipse(QPointF(4, 12), 3.2, 4.8);
            p.drawEllipse(QPointF(20, 12), 3.2, 4.8);
            Face(p, Skin, 12.5, 7.2);
            Eyes(p);
            Smile(p);
        };
    case 123: // Contact, Biker: a helmet with a visor
        return [](QPainter& p) {
            Face(p);
            Eyes(p, 13);
            Smile(p, 16.5);
            Fill(p, QColor(0x25, 0x25, 0x30));
            QPainterPath helmet;
            helmet.moveTo(2.5, 13);
            helmet.cubicTo(2.5, 1.5, 21.5, 1.5, 21.5, 13);
            helmet.lineTo(18.5, 13);
            helmet.lineTo(18.5, 10.5);
            helmet.lineTo(5.5, 10.5);
            helmet.lineTo(5.5, 13);
            helmet.closeSubpath();
            p.drawPath(helmet);
            Stroke(p, QColor(0xE0, 0x30, 0x30), 1.3);
            p.drawLine(QPointF(12, 3), QPointF(12, 9.5));
        };
    case 124: // Contact, Bug
        return [](QPainter& p) {
            Stroke(p, Outline, 1.1);
            for (double y : {10.0, 13.5, 17.0}) {
                p.drawLine(QPointF(12, y), QPointF(4, y - 1.5));
                p.drawLine(QPointF(12, y), QPointF(20, y - 1.5));
            }
            p.drawLine(QPointF(11, 5), QPointF(8, 1.5));
            p.drawLine(QPointF(13, 5), QPointF(16, 1.5));
            Fill(p, QColor(0xD0, 0x20, 0x20));
            p.drawEllipse(QPointF(12, 14.5), 6, 7);
            Stroke(p, Outline, 1.0);
            p.drawLine(QPointF(12, 8), QPointF(12, 21.5));
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(12, 6.5), 3, 2.5);
            p.drawEllipse(QPointF(9.3, 13), 1.3, 1.3);
            p.drawEllipse(QPointF(14.7, 16.5), 1.3, 1.3);
        };
    case 125: // Contact, Cat
        return [](QPainter& p) {
            const QColor fur(0xF0, 0x9A, 0x30);
            Fill(p, fur);
            p.drawPolygon(Poly({{4, 11}, {4.5, 2.5}, {10, 6.5}}));
            p.drawPolygon(Poly({{20, 11}, {19.5, 2.5}, {14, 6.5}}));
            p.drawEllipse(QPointF(12, 13.5), 8, 7.5);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(9, 12), 1, 1.6);
            p.drawEllipse(QPointF(15, 12), 1, 1.6);
            p.drawPolygon(Poly({{10.8, 15}, {13.2, 15}, {12, 16.3}}));
            Stroke(p, Outline, 0.7);
            p.drawLine(QPointF(10, 16.5), QPointF(3, 15.5));
            p.drawLine(QPointF(10, 17.3), QPointF(3, 18.5));
            p.drawLine(QPointF(14, 16.5), QPointF(21, 15.5));
            p.drawLine(QPointF(14, 17.3), QPointF(21, 18.5));
        };
    case 126: // Contact, Dog
        return [](QPainter& p) {
            const QColor fur(0xC8, 0x8A, 0x50);
            Face(p, fur, 12, 7.5);
            Fill(p, QColor(0x6A, 0x40, 0x20));
            p.drawEllipse(QRectF(1.5, 4.5, 5.5, 11));
            p.drawEllipse(QRectF(17, 4.5, 5.5, 11));
            Fill(p, QColor(0xF0, 0xD8, 0xB0), Outline, 0.8);
            p.drawEllipse(QPointF(12, 16), 4.2, 3.3);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(9.3, 10), 1.1, 1.3);
            p.drawEllipse(QPointF(14.7, 10), 1.1, 1.3);
            p.drawEllipse(QPointF(12, 14.5), 1.8, 1.3);
        };
    case 127: // Contact, Dreadlocks
        return [](QPainter& p) {
            const QColor hair(0x3A, 0x26, 0x18);
            Stroke(p, hair, 2.2);
            for (double x : {4.5, 7.0, 17.0, 19.5})
                p.drawLine(QPointF(x, 6), QPointF(x + (x < 12 ? -0.5 : 0.5), 21));
            Face(p);
            Eyes(p);
            Smile(p);
            Fill(p, hair);
            p.drawChord(QRectF(3.5, 3, 17, 12), 0, 180 * 16);
        };
    case 128: // Contact, Female1: long dark hair
    case 129: // Contact, Female2: fair hair with a bun
    case 130: // Contact, Female3: a red bob
        return [index](QPainter& p) {
            const QColor hair = index == 128 ? QColor(0x4A, 0x2C, 0x18)
                                : index == 129 ? QColor(0xF0, 0xC8, 0x50)
                                               : QColor(0xC8, 0x40, 0x20);
            Fill(p, hair);
            if (index == 128)
                p.drawRoundedRect(QRectF(3.5, 4, 17, 18.5), 7, 7);
            else if (index == 129)
                p.drawEllipse(QPointF(12, 3.5), 3.5, 2.8);
            else
                p.drawRoundedRect(QRectF(3, 3.5, 18, 15), 7, 7);
            Face(p, Skin, 13, 7.2);
            Eyes(p, 12.5);
            Stroke(p, QColor(0xD0, 0x20, 0x40), 1.4);
            QPainterPath mouth;
            mouth.moveTo(10, 16);
            mouth.quadTo(12, 18, 14, 16);
            p.drawPath(mouth);
            Fill(p, hair, hair, 0.0);
            QPainterPath fringe;
            fringe.moveTo(4.8, 11);
            fringe.cubicTo(5, 3, 19, 3, 19.2, 11);
            fringe.quadTo(14, 8, 9, 9.5);
            fringe.quadTo(6, 10, 4.8, 11);
            p.drawPath(fringe);
        };
    case 131: // Contact, Goatee
        return [](QPainter& p) {
            Face(p);
            Eyes(p, 10.5);
            Stroke(p, Outline, 1.2);
            p.drawLine(QPointF(9.5, 15), QPointF(14.5, 15));
            Fill(p, QColor(0x4A, 0x2C, 0x18), QColor(0x4A, 0x2C, 0x18), 0.0);
            p.drawPolygon(Poly({{9.5, 16.5}, {14.5, 16.5}, {12, 22}}));
            p.drawRect(QRectF(9.5, 13, 5, 1.1));
        };
    case 132: // Contact, Kung Fu: a headband
        return [](QPainter& p) {
            SmileyFace(p);
            Fill(p, Red, Red, 0.0);
            p.drawRect(QRectF(4.2, 6.5, 15.6, 3));
            p.drawPolygon(Poly({{19, 7}, {23, 4}, {23, 6.5}}));
            p.drawPolygon(Poly({{19, 8.5}, {23, 11}, {22, 12.5}}));
        };
    case 133: // Contact, Pig
        return [](QPainter& p) {
            const QColor pink(0xF5, 0xA0, 0xB8);
            Fill(p, pink);
            p.drawPolygon(Poly({{4, 8}, {5, 2.5}, {9.5, 5}}));
            p.drawPolygon(Poly({{20, 8}, {19, 2.5}, {14.5, 5}}));
            Face(p, pink, 13, 8.2);
            Fill(p, QColor(0xE8, 0x70, 0x90));
            p.drawEllipse(QPointF(12, 15.5), 4, 2.8);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(10.7, 15.5), 0.8, 1.1);
            p.drawEllipse(QPointF(13.3, 15.5), 0.8, 1.1);
            p.drawEllipse(QPointF(9, 10.5), 1, 1.3);
            p.drawEllipse(QPointF(15, 10.5), 1, 1.3);
        };
    case 134: // Contact, Pirate: a bandana and an eye patch
        return [](QPainter& p) {
            Face(p);
            Smile(p);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(14.7, 11), 1.1, 1.4);
            p.drawEllipse(QPointF(9.3, 11.3), 2.5, 2.3);
            Stroke(p, Outline, 0.9);
            p.drawLine(QPointF(4.5, 9), QPointF(19.5, 13.5));
            Fill(p, Red);
            p.drawChord(QRectF(4, 3.5, 16, 11), 0, 180 * 16);
            p.drawPolygon(Poly({{19, 8}, {22.5, 11}, {20.5, 12}}));
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(9, 6), 0.9, 0.9);
            p.drawEllipse(QPointF(13, 5.5), 0.9, 0.9);
            p.drawEllipse(QPointF(16, 7), 0.9, 0.9);
        };
    case 135: // Contact, Ranger: a campaign hat
        return [](QPainter& p) {
            Face(p, Skin, 14, 7.2);
            Eyes(p, 13.5);
            Smile(p, 16.5);
            Fill(p, QColor(0x8A, 0x6A, 0x30));
            p.drawEllipse(QPointF(12, 8.5), 11, 2.5);
            p.drawPolygon(Poly({{7.5, 8}, {10, 1.5}, {12, 3}, {14, 1.5}, {16.5, 8}}));
            Stroke(p, QColor(0x30, 0x50, 0x20), 1.2);
            p.drawLine(QPointF(7.8, 7), QPointF(16.2, 7));
        };
    case 136: return [](QPainter& p) { SmileyFace(p, Yellow); }; // Contact, Smiley
    case 137: // Contact, Spike
        return [](QPainter& p) {
            Fill(p, QColor(0x30, 0x30, 0x30));
            QPolygonF spikes;
            spikes << QPointF(4.5, 10);
            for (int i = 0; i < 6; ++i) {
                spikes << QPointF(5 + i * 2.8, 1.5 + (i % 2) * 1.2) << QPointF(6.4 + i * 2.8, 7);
            }
            spikes << QPointF(19.5, 10);
            p.drawPolygon(spikes);
            Face(p, Skin, 13.5, 7.5);
            Eyes(p, 12.5);
            Smile(p, 16);
        };
    case 138: // Contact, Sumo: a topknot
        return [](QPainter& p) {
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(12, 4), 2.6, 2);
            Fill(p, Skin);
            p.drawEllipse(QPointF(12, 13.5), 9.5, 8.3);
            Fill(p, Outline, Outline, 0.0);
            p.drawChord(QRectF(4, 5.5, 16, 8), 0, 180 * 16);
            Eyes(p, 12.5);
            Smile(p, 16.5);
        };
    case 139: // Water Hydrant
        return [](QPainter& p) {
            Fill(p, Red);
            p.drawRect(QRectF(7.5, 8, 9, 12.5));
            p.drawChord(QRectF(7.5, 3.5, 9, 9), 0, 180 * 16);
            p.drawRect(QRectF(4, 11, 3.5, 4));
            p.drawRect(QRectF(16.5, 11, 3.5, 4));
            p.drawRect(QRectF(5.5, 20, 13, 2.5));
            Fill(p, Red.lighter(150), Outline, 0.8);
            p.drawEllipse(QPointF(12, 13), 2, 2);
        };
    case 140: return [](QPainter& p) { FlagOnPole(p, Red); };
    case 141: return [](QPainter& p) { FlagOnPole(p, Blue); };
    case 142: return [](QPainter& p) { FlagOnPole(p, Green); };
    case 143: return [](QPainter& p) { Pin(p, Red); };
    case 144: return [](QPainter& p) { Pin(p, Blue); };
    case 145: return [](QPainter& p) { Pin(p, Green); };
    case 146: return [](QPainter& p) { Block(p, Red); };
    case 147: return [](QPainter& p) { Block(p, Blue); };
    case 148: return [](QPainter& p) { Block(p, Green); };
    case 149: // Bike Trail: a bicycle
        return [](QPainter& p) {
            Plate(p, Nature);
            Stroke(p, White, 1.5);
            p.drawEllipse(QPointF(7, 15), 3.8, 3.8);
            p.drawEllipse(QPointF(17, 15), 3.8, 3.8);
            p.drawPolyline(Poly({{7, 15}, {10, 9}, {15.5, 9}, {12, 15}, {7, 15}}));
            p.drawLine(QPointF(12, 15), QPointF(9.5, 7.5));
            p.drawLine(QPointF(8, 7.5), QPointF(11, 7.5));
            p.drawPolyline(Poly({{17, 15}, {15, 6.5}, {17, 6}}));
        };
    case 150: // Fishing Hot Spot Facility: a fish on a hook
        return [](QPainter& p) {
            Plate(p, Marine);
            Fish(p, 13, 14.5, 0.85, White, Marine);
            Stroke(p, Yellow, 1.4);
            QPainterPath hook;
            hook.moveTo(7, 3);
            hook.lineTo(7, 10);
            hook.quadTo(7, 12.5, 5, 12);
            hook.lineTo(4.5, 10.5);
            p.drawPath(hook);
            p.drawLine(QPointF(7, 3), QPointF(7, 2));
        };
    case 151: // Police Station: a badge
        return [](QPainter& p) {
            Plate(p, Service);
            WhiteShape(p);
            QPainterPath shield;
            shield.moveTo(12, 3.5);
            shield.quadTo(16, 5.5, 19, 5);
            shield.cubicTo(19.5, 13, 16.5, 18, 12, 20.5);
            shield.cubicTo(7.5, 18, 4.5, 13, 5, 5);
            shield.quadTo(8, 5.5, 12, 3.5);
            p.drawPath(shield);
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 4.5 : 1.9;
                const double a = -Pi / 2 + i * Pi / 5;
                star << QPointF(12 + r * std::cos(a), 11.8 + r * std::sin(a));
            }
            p.setBrush(Service);
            p.drawPolygon(star);
        };
    case 152: // Ski Resort: a chair lift
        return [](QPainter& p) {
            Plate(p, Winter);
            Stroke(p, White, 1.3);
            p.drawLine(QPointF(3, 9), QPointF(21, 3.5));
            p.drawLine(QPointF(12, 6.3), QPointF(12, 13));
            Stroke(p, White, 1.8);
            p.drawPolyline(Poly({{8.5, 13}, {8.5, 17.5}, {15.5, 17.5}}));
            p.drawLine(QPointF(8.5, 13), QPointF(15, 13));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(9.5, 14.3, 5, 2));
        };
    case 153: // Ice Skating: a skate
        return [](QPainter& p) {
            Plate(p, Winter);
            WhiteShape(p);
            QPainterPath boot;
            boot.moveTo(6, 4);
            boot.lineTo(11, 4);
            boot.lineTo(11, 10);
            boot.quadTo(18, 10.5, 19, 13);
            boot.lineTo(19, 15.5);
            boot.lineTo(6, 15.5);
            boot.closeSubpath();
            p.drawPath(boot);
            Stroke(p, White, 1.4);
            p.drawLine(QPointF(8, 15.5), QPointF(8, 18.5));
            p.drawLine(QPointF(16, 15.5), QPointF(16, 18.5));
            QPainterPath blade;
            blade.moveTo(4, 18.5);
            blade.lineTo(19, 18.5);
            blade.quadTo(21, 18.5, 21, 16.5);
            p.drawPath(blade);
        };
    case 154: // Wrecker: a tow truck
        return [](QPainter& p) {
            Plate(p, Transport);
            WhiteShape(p);
            p.drawPolygon(Poly({{12, 9}, {16.5, 9}, {20.5, 12.5}, {20.5, 16}, {12, 16}}));
            p.drawRect(QRectF(4.5, 13, 8, 3));
            p.setBrush(Transport);
            p.drawRect(QRectF(13.3, 10, 3, 2.3));
            Stroke(p, White, 1.4);
            p.drawLine(QPointF(10, 13), QPointF(5, 5.5));
            QPainterPath hook;
            hook.moveTo(5, 5.5);
            hook.lineTo(4, 9.5);
            hook.quadTo(4, 11, 5.5, 10.5);
            p.drawPath(hook);
            Fill(p, White, Transport, 1.2);
            p.drawEllipse(QPointF(7.5, 17), 2, 2);
            p.drawEllipse(QPointF(17, 17), 2, 2);
        };
    case 155: // Anchor Prohibited
        return [](QPainter& p) {
            Plate(p, White);
            Anchor(p, Marine);
            Stroke(p, Danger, 2.2);
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
        };
    case 156: // Beacon: a light on a post
        return [](QPainter& p) {
            Plate(p, Marine);
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(10.8, 10, 2.4, 9));
            p.drawPolygon(Poly({{7, 20.5}, {17, 20.5}, {14, 17.5}, {10, 17.5}}));
            Fill(p, Yellow, White, 1.0);
            p.drawEllipse(QPointF(12, 7.5), 3, 3);
            Stroke(p, Yellow, 1.3);
            for (int i = 0; i < 4; ++i) {
                const double a = Pi + i * Pi / 3;
                p.drawLine(QPointF(12 + 4.5 * std::cos(a), 7.5 + 4.5 * std::sin(a)),
                           QPointF(12 + 7 * std::cos(a), 7.5 + 7 * std::sin(a)));
            }
        };
    case 157: // Coast Guard
        return [](QPainter& p) {
            Plate(p, Marine);
            Fill(p, QColor(0xE8, 0x60, 0x20), QColor(0xE8, 0x60, 0x20), 0.0);
            p.drawPolygon(Poly({{2, 17}, {8, 22}, {22, 7}, {17, 2}}));
            Text(p, QRectF(1, 1, 22, 22), QStringLiteral("CG"), White, 11);
        };
    case 158: // Reef: rocks under the surface
        return [](QPainter& p) {
            Plate(p, Marine);
            Waves(p, 7, Water);
            WhiteShape(p);
            p.drawPolygon(Poly({{3.5, 20.5}, {6, 14}, {8, 15.5}, {10.5, 10.5}, {13, 14}, {15, 12}, {17.5, 16},
                                {18.5, 14.5}, {20.5, 20.5}}));
        };
    case 159: // Weedbed: weed in the water
        return [](QPainter& p) {
            Plate(p, Marine);
            Waves(p, 6, Water);
            Stroke(p, QColor(0x7E, 0xD8, 0x5A), 1.5);
            for (double x : {6.0, 10.0, 14.0, 18.0}) {
                QPainterPath weed;
                weed.moveTo(x, 20.5);
                weed.cubicTo(x - 2, 17, x + 2, 14, x - 0.5, 10);
                p.drawPath(weed);
            }
        };
    case 160: // Dropoff: the bottom falling away
        return [](QPainter& p) {
            Plate(p, Marine);
            Waves(p, 5.5, Water);
            WhiteShape(p);
            p.drawPolygon(Poly({{3, 10}, {10, 10}, {13, 19}, {21, 19}, {21, 21}, {3, 21}}));
            Stroke(p, Yellow, 1.5);
            p.drawLine(QPointF(16.5, 9), QPointF(16.5, 15));
            Fill(p, Yellow, Yellow, 0.0);
            p.drawPolygon(Poly({{14, 14}, {19, 14}, {16.5, 17.5}}));
        };
    case 161: // Dock: a pier on posts
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawRect(QRectF(3, 9, 18, 3));
            for (double x : {5.0, 11.0, 17.0})
                p.drawRect(QRectF(x, 12, 2, 6));
            Waves(p, 16.5, Water);
        };
    case 162: // Marina: a sailing boat
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawPolygon(Poly({{11.5, 3.5}, {11.5, 15}, {4.5, 15}}));
            p.drawPolygon(Poly({{13, 6}, {18.5, 15}, {13, 15}}));
            p.drawPolygon(Poly({{3.5, 16.5}, {20.5, 16.5}, {17.5, 20}, {6.5, 20}}));
        };
    case 163: // Bait and Tackle: a float
        return [](QPainter& p) {
            Plate(p, Marine);
            Stroke(p, White, 1.2);
            p.drawLine(QPointF(12, 2.5), QPointF(12, 21));
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
            Fill(p, Red, Red, 0.0);
            p.drawChord(QRectF(6.5, 6.5, 11, 11), 0, 180 * 16);
            Stroke(p, Outline, 1.0);
            p.drawLine(QPointF(6.5, 12), QPointF(17.5, 12));
        };
    case 164: // Stump
        return [](QPainter& p) {
            Plate(p, Marine);
            Fill(p, QColor(0xA0, 0x70, 0x40), White, 1.0);
            p.drawPolygon(Poly({{8, 7}, {16, 7}, {16.5, 17}, {19.5, 19.5}, {4.5, 19.5}, {7.5, 17}}));
            Fill(p, QColor(0xE0, 0xC0, 0x90), White, 1.0);
            p.drawEllipse(QPointF(12, 7), 4, 1.8);
            Waves(p, 14, Water, 4, 20);
        };
    case 165: return [](QPainter& p) { Circle(p, Red); };
    case 166: return [](QPainter& p) { Circle(p, Green); };
    case 167: return [](QPainter& p) { Circle(p, Blue); };
    case 168: return [](QPainter& p) { Diamond(p, Blue); };
    case 169: return [](QPainter& p) { Oval(p, Red); };
    case 170: return [](QPainter& p) { Oval(p, Green); };
    case 171: return [](QPainter& p) { Oval(p, Blue); };
    case 172: return [](QPainter& p) { Rectangle(p, Red); };
    case 173: return [](QPainter& p) { Rectangle(p, Green); };
    case 174: return [](QPainter& p) { Rectangle(p, Blue); };
    case 175: return [](QPainter& p) { Square(p, Blue); };
    case 218: return [](QPainter& p) { Triangle(p, Blue); };
    case 219: return [](QPainter& p) { Triangle(p, Green); };
    case 220: return [](QPainter& p) { Triangle(p, Red); };
    default:
        break;
    }

    // Letters A to D (176..187) and numbers 0 to 9 (188..217), each in red,
    // green and blue; the table's colour order is red, green, blue except for
    // the letters' green and red numbers, so the colour comes from the name.
    if (index >= 176 && index <= 217) {
        const char* name = GarminSymbolTable::GetName(index);
        const QString text = QString::fromLatin1(name);
        const QColor colour = text.endsWith(QLatin1String("Red"))     ? Red
                              : text.endsWith(QLatin1String("Green")) ? Green
                                                                      : Blue;
        const QString label = text.section(QLatin1Char(' '), 1, 1).left(1);
        if (index < 188)
            return [colour, label](QPainter& p) { PlateText(p, colour, label, 16); };
        return [colour, label](QPainter& p) {
            RoundPlate(p, colour);
            Text(p, QRectF(1, 1.5, 22, 22), label, White, 15);
        };
    }
    return {};
}

// Magenta where less than half covered, the opaque colour elsewhere.
void Threshold(QImage& symbol)
{
    QImage plain = symbol.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            QRgb out = MaskColour;
            if (qAlpha(pixel) >= 128) {
                out = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                if ((out & 0xFFFFFF) == (MaskColour & 0xFFFFFF))
                    out = qRgb(0xFE, 0x00, 0xFE);
            }
            plain.setPixel(x, y, out);
        }
    }
    symbol = plain.convertToFormat(QImage::Format_RGB32);
}

QImage DrawStrip()
{
    QImage strip(Cell * GarminSymbolTable::Count, Cell, QImage::Format_RGB32);
    strip.fill(MaskColour);
    for (int i = 0; i < GarminSymbolTable::Count; ++i) {
        const Draw draw = SymbolDrawing(i);
        if (!draw) {
            std::fprintf(stderr, "no drawing for symbol %d (%s)\n", i, GarminSymbolTable::GetName(i));
            continue;
        }
        QImage symbol(Cell, Cell, QImage::Format_ARGB32_Premultiplied);
        symbol.fill(Qt::transparent);
        {
            QPainter p(&symbol);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            draw(p);
        }
        Threshold(symbol);
        QPainter p(&strip);
        p.drawImage(i * Cell, 0, symbol);
    }
    return strip;
}

// The symbols three times enlarged in a grid, each with its index and name,
// on a light checker board that shows the transparent pixels.
QImage DrawMontage(const QImage& strip)
{
    constexpr int Columns = 13;
    constexpr int Zoom = 3;
    constexpr int Width = 116;
    constexpr int Height = Cell * Zoom + 30;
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
        const int x0 = left + (Width - Cell * Zoom) / 2;
        for (int y = 0; y < Cell; ++y) {
            for (int x = 0; x < Cell; ++x) {
                QRgb pixel = strip.pixel(i * Cell + x, y);
                if ((pixel & 0xFFFFFF) == (MaskColour & 0xFFFFFF))
                    pixel = ((x / 4 + y / 4) % 2) ? qRgb(0xDD, 0xE6, 0xD2) : qRgb(0xEE, 0xF2, 0xE8);
                p.fillRect(x0 + x * Zoom, top + 2 + y * Zoom, Zoom, Zoom, QColor(pixel));
            }
        }
        p.setPen(Qt::black);
        p.drawText(QRect(left, top + Cell * Zoom + 3, Width, 26), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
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
    const QImage strip = DrawStrip();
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
