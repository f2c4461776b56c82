#pragma once

// What the symbol drawings are made of: the colours of the symbol families,
// the drawing helpers and the pictograms that several symbols share. Every
// drawing works in the 24 x 24 pixel cell of one symbol.

#include <QColor>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <functional>
#include <initializer_list>

namespace symbols {

constexpr double Pi = 3.14159265358979323846;

// The colours of the symbol families.
// The colours of the symbol families.
inline const QColor Outline(0x20, 0x20, 0x20);
inline const QColor White(0xFF, 0xFF, 0xFF);
inline const QColor Marine(0x0B, 0x4F, 0x8A);     // water and boating
inline const QColor Service(0x1E, 0x64, 0xC8);    // public services
inline const QColor Food(0xB5, 0x5A, 0x1D);       // food and lodging
inline const QColor Nature(0x2F, 0x8A, 0x3A);     // parks and outdoor
inline const QColor Culture(0x6D, 0x4A, 0xA8);    // culture and entertainment
inline const QColor Transport(0x55, 0x5F, 0x6B);  // roads and buildings
inline const QColor Air(0x3A, 0x7C, 0xB8);        // aviation
inline const QColor Winter(0x2E, 0x9C, 0xC9);     // winter sports
inline const QColor Shop(0xB0, 0x30, 0x7A);       // shopping
inline const QColor Danger(0xD8, 0x22, 0x22);
inline const QColor Amber(0xFF, 0xB0, 0x00);
inline const QColor Red(0xE0, 0x20, 0x20);
inline const QColor Green(0x1F, 0xA0, 0x40);
inline const QColor Blue(0x20, 0x60, 0xE0);
inline const QColor Yellow(0xF5, 0xC8, 0x20);
inline const QColor Skin(0xFF, 0xD2, 0x4A);
inline const QColor Brown(0x7A, 0x4A, 0x22);
inline const QColor Water(0x7F, 0xC4, 0xF0);

// The drawing of one symbol.
using Draw = std::function<void(QPainter&)>;

// The drawings of the symbols 0 to 99 and of 100 to the end of the Garmin
// symbol table; empty for an index the part does not hold.
Draw LowerSymbolDrawing(int index);
Draw UpperSymbolDrawing(int index);

// --- drawing helpers -------------------------------------------------------

// Brush and pen for a filled shape (no outline when the width is 0), and the
// pen for a line without fill.
void Fill(QPainter& p, const QColor& fill, const QColor& line = Outline, double width = 1.0);
void Stroke(QPainter& p, const QColor& colour, double width, Qt::PenCapStyle cap = Qt::RoundCap);
// The rounded square and the circle on which most pictograms stand.
void Plate(QPainter& p, const QColor& colour);
void RoundPlate(QPainter& p, const QColor& colour);
// Text centred in the box; on a plate, condensed when longer than one letter.
void Text(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, int pixelSize,
          bool bold = true, const char* family = "DejaVu Sans");
void PlateText(QPainter& p, const QColor& plate, const QString& text, int pixelSize = 15);
QPolygonF Poly(std::initializer_list<QPointF> points);
// White fill without outline.
void WhiteShape(QPainter& p);

// --- pictograms shared by several symbols ----------------------------------

void Anchor(QPainter& p, const QColor& colour);
void Fish(QPainter& p, double cx, double cy, double scale, const QColor& colour, const QColor& eye);
void Waves(QPainter& p, double y, const QColor& colour, double left = 4, double right = 20);
void House(QPainter& p, const QColor& colour, const QColor& door);
void Car(QPainter& p, double cy, const QColor& colour, const QColor& holes);
void Truck(QPainter& p, const QColor& colour, const QColor& holes);
void Airplane(QPainter& p, double cx, double cy, double s, const QColor& colour);
void Tower(QPainter& p, double top, const QColor& colour);
void Person(QPainter& p, double cx, double top, double s, const QColor& colour);

// --- plain shapes, flags, buoys and faces ----------------------------------

void Diamond(QPainter& p, const QColor& colour);
void Square(QPainter& p, const QColor& colour);
void Circle(QPainter& p, const QColor& colour);
void Oval(QPainter& p, const QColor& colour);
void Rectangle(QPainter& p, const QColor& colour);
void Triangle(QPainter& p, const QColor& colour);
void Block(QPainter& p, const QColor& colour);
void Pin(QPainter& p, const QColor& colour);
void FlagOnPole(QPainter& p, const QColor& colour);
void WavingFlag(QPainter& p, const QColor& colour);
void Navaid(QPainter& p, const QColor& upper, const QColor& lower);
void Face(QPainter& p, const QColor& skin = Skin, double cy = 12.5, double r = 8);
void Eyes(QPainter& p, double y = 11);
void Smile(QPainter& p, double y = 15);
void SmileyFace(QPainter& p, const QColor& skin = Skin);

} // namespace symbols
