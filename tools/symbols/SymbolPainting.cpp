/*
 * Sets pens and brushes and paints the shared shapes in the coordinates of one 24 x 24 cell. Fill,
 * Stroke and WhiteShape draw nothing themselves: they set the painter's pen and brush, which stay
 * in force until the next change, so a shape depends on the call before it. Larger pictures are
 * built in layers, where later calls cover earlier ones. Doors and windows are painted in a colour
 * the caller passes, since nothing here erases.
 */
#include "SymbolPainting.h"

#include <QFont>
#include <QPainterPath>

namespace symbols {

void Fill(QPainter& p, const QColor& fill, const QColor& line, double width)
{
    p.setBrush(fill);
    // Qt draws a pen of width 0 as a line one pixel wide, so a shape without outline needs NoPen.
    if (width > 0.0)
        p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
}

void Stroke(QPainter& p, const QColor& colour, double width, Qt::PenCapStyle cap)
{
    // Without a brush closed shapes stay open inside: an ellipse drawn after Stroke is a ring.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, Qt::SolidLine, cap, Qt::RoundJoin));
}

// The rounded square on which most pictograms stand.
void Plate(QPainter& p, const QColor& colour)
{
    // The outline of width 1 lies half outside the rectangle, so the plate covers 1 to 23 and
    // leaves one transparent pixel on each side of the cell.
    Fill(p, colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
}

void RoundPlate(QPainter& p, const QColor& colour)
{
    Fill(p, colour);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
}

void Text(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, int pixelSize,
          bool bold, const char* family)
{
    QFont font(QString::fromLatin1(family));
    // A size in pixels keeps the text independent of the picture's resolution. If the family is
    // not installed, Qt substitutes another and the letters look different.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// Text centred on the plate, condensed when it has more than one letter.
void PlateText(QPainter& p, const QColor& plate, const QString& text, int pixelSize)
{
    Plate(p, plate);
    // Text has no parameter for the stretch, so longer labels set up their own font here.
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
    // The ring ends at y 7.5 (5.5 + 2), where the shank begins. Stroke leaves no brush, so the
    // ring and the curved arms are not filled; the two flukes need the Fill further down.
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

// The nose points left. The body reaches 7 units left of cx and the tail 8.5 right, each times
// scale: with cx 13 and scale 0.85 the fish runs from about 7 to 20.2.
void Fish(QPainter& p, double cx, double cy, double scale, const QColor& colour, const QColor& eye)
{
    // Called for the missing outline; the white brush is replaced at once.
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

// One period is 4 pixels wide, a crest and then a trough. From 4 to 20 the loop draws four, at x
// 4, 8, 12 and 16; the 0.1 keeps a rounding error from adding a fifth. Only whole periods are
// drawn, so a span of 14 would run 2 pixels past right. The curve goes halfway to its control
// points and therefore rises and falls by 0.9, not 1.8.
void Waves(QPainter& p, double y, const QColor& colour, double left, double right)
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

// All heights follow cy: the roof lies at cy - 4 and the wheels end at cy + 5. The wheels come
// last, with a ring in the colour of the holes that sets them apart from the body.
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

// The nose points up and the plane reaches 8 units of s to each side of its centre: at 12, 12 with
// s 1 it spans 4 to 20. The path runs down the right side and back up the left, so a change on one
// side needs its mirror image on the other.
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

// The feet stay at y 20, 4.5 to each side of the middle; only the upper end moves. The value of
// top must be less than 20, since the brace widths are divided by the height.
void Tower(QPainter& p, double top, const QColor& colour)
{
    Stroke(p, colour, 1.3);
    p.drawLine(QPointF(12, top), QPointF(7.5, 20));
    p.drawLine(QPointF(12, top), QPointF(16.5, 20));
    // Cross braces between the legs.
    const double height = 20 - top;
    const auto halfWidth = [&](double y) { return 4.5 * (y - top) / height; };
    // With top 11 the height is 9, so the braces sit at y 14 and 17, with half widths 1.5 and 3.
    // The next step lands on the feet at 20, and the limit of 19.9 ends the loop there even after
    // rounding.
    for (double y = top + height / 3; y < 19.9; y += height / 3) {
        const double next = std::min(20.0, y + height / 3);
        p.drawLine(QPointF(12 - halfWidth(y), y), QPointF(12 + halfWidth(y), y));
        p.drawLine(QPointF(12 - halfWidth(y), y), QPointF(12 + halfWidth(next), next));
    }
    // The light is red whatever colour the mast has.
    Fill(p, Red, Red, 0.0);
    p.drawEllipse(QPointF(12, top - 1), 1.8, 1.8);
}

// The figure measures 14 units of s from top to the feet; the round ends of the legs add 1.1 units
// more.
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
    // The lighter top and the darker side give the box its depth. The front comes last, so its
    // outline runs unbroken over the edges it shares with them.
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
    // Flat ends keep the pole within 2 and 22.5; round ones would add a pixel at both, half the
    // line width.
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
    // The lower edge is the upper one moved down by 9.5 and traced backwards, so the cloth is
    // equally high along its whole length.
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
    // The halves have no outline of their own, so no dark line appears where they meet; the whole
    // body is outlined afterwards. At y 12 the slanted side is halfway between 9 and 6, hence the
    // 7.5.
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

void Face(QPainter& p, const QColor& skin, double cy, double r)
{
    Fill(p, skin);
    p.drawEllipse(QPointF(12, cy), r, r);
}

// The eyes lie 2.7 to each side of x 12 and so fit a face centred there; y lowers them for faces
// that sit under hair or a hat.
void Eyes(QPainter& p, double y)
{
    Fill(p, Outline, Outline, 0.0);
    p.drawEllipse(QPointF(9.3, y), 1.1, 1.4);
    p.drawEllipse(QPointF(14.7, y), 1.1, 1.4);
}

void Smile(QPainter& p, double y)
{
    Stroke(p, Outline, 1.2);
    QPainterPath mouth;
    mouth.moveTo(8.8, y);
    // The control point lies 3.2 below the corners, so the mouth sinks by 1.6 in its middle.
    mouth.quadTo(12, y + 3.2, 15.2, y);
    p.drawPath(mouth);
}

// The face has to come first, since its fill would cover the eyes and the mouth.
void SmileyFace(QPainter& p, const QColor& skin)
{
    Face(p, skin);
    Eyes(p);
    Smile(p);
}

} // namespace symbols
