/*
 * Supplies the painting function for each symbol number from 0 to 99 and an empty result for other
 * numbers. The drawings share no data; they work on the painter they are given, on a field of
 * about 24 units with its centre at (12, 12) and y growing downwards. They paint from back to
 * front, mostly a plate first and then the figure. Helpers such as Fill, Stroke and WhiteShape set
 * the pen and brush for the calls that follow, so neither the draws nor these calls can be
 * reordered freely.
 */
#include "SymbolPainting.h"

#include <QPainterPath>

#include <cmath>

namespace symbols {

// Hands back the drawing without running it. Negative numbers and those above 99 end in the
// default, so a caller must test the result before painting. The number is the symbol's identity:
// moving a case to another number gives callers a different picture.
Draw LowerSymbolDrawing(int index)
{
    switch (index) {
    case 0: // Anchor
        return [](QPainter& p) { Plate(p, Marine); Anchor(p, White); };
    case 1: // Bell
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            QPainterPath bell;
            // The outline runs clockwise from the top and back to it, mirrored about x = 12: the
            // rim ends at 19.5 and 4.5, both 7.5 from the middle. A change to one half needs its
            // twin in the other.
            bell.moveTo(12, 4);
            bell.cubicTo(16.5, 4, 16.5, 9, 17, 13);
            bell.quadTo(17.5, 16, 19.5, 17);
            bell.lineTo(4.5, 17);
            bell.quadTo(6.5, 16, 7, 13);
            bell.cubicTo(7.5, 9, 7.5, 4, 12, 4);
            p.drawPath(bell);
            // This overload takes the centre and the radii, so the clapper reaches from y 17 to 21
            // and just touches the rim at 17.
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
            // The border is drawn again on top, since the white diagonal may have run over it.
            // This relies on Stroke leaving no brush set; a filled rectangle would hide the
            // diagonal.
            Stroke(p, Outline, 1.0);
            p.drawRect(QRectF(5.5, 3.5, 16, 12));
        };
    case 5: // Diver Down Flag 2: white and blue swallowtail
        return [](QPainter& p) {
            Stroke(p, Outline, 2.0, Qt::FlatCap);
            p.drawLine(QPointF(4, 2), QPointF(4, 22.5));
            // The blue part starts at x = 13, where the white one ends (5.5 + 7.5), so the two
            // halves meet without a gap.
            Fill(p, Blue, Blue, 0.0);
            p.drawPolygon(Poly({{13, 3.5}, {21.5, 3.5}, {17, 9.5}, {21.5, 15.5}, {13, 15.5}}));
            Fill(p, White, White, 0.0);
            p.drawRect(QRectF(5.5, 3.5, 7.5, 12));
            // Sets the pen for the common outline; the brush is then switched off so that the
            // outline does not cover the halves. Its notch at y 9.5 is the middle of 3.5 and 15.5
            // and must match the notch of the blue part.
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
            // Changes the brush alone. Painting the window in the plate's colour makes it look
            // like a hole in the pump; the same way of cutting out returns in many drawings below.
            p.setBrush(Service);
            p.drawRect(QRectF(6.5, 7, 6, 4));
            Stroke(p, White, 1.5);
            QPainterPath hose;
            // The hose leaves the pump at its right edge, 5 + 9 = 14. The path is open and meant
            // as a line, so it too needs the brush to be off.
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
            // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. From
            // -60 over a span of 120 the arc ends at +60 and so opens evenly towards the horn; the
            // outer one does the same with 55.
            p.drawArc(QRectF(13, 7, 6, 10), -60 * 16, 120 * 16);
            p.drawArc(QRectF(13, 4.5, 9, 15), -55 * 16, 110 * 16);
        };
    case 10: return [](QPainter& p) { Plate(p, Food); House(p, White, Food); };
    case 11: // Restaurant: fork and knife
        return [](QPainter& p) {
            Plate(p, Food);
            Stroke(p, White, 1.2, Qt::FlatCap);
            // The middle tine at 8.5 is in line with the handle drawn below. Flat caps end the
            // tines exactly at y 4 and 9.
            for (double x : {6.5, 8.5, 10.5})
                p.drawLine(QPointF(x, 4), QPointF(x, 9));
            Stroke(p, White, 2.0);
            p.drawLine(QPointF(8.5, 9), QPointF(8.5, 20));
            QPainterPath neck;
            // Two curves form a bowl from (6, 8.5) down to (8.5, 11) and up to (11, 8.5), joining
            // the tines to the handle. The pen is still the one of width 2 set for the handle.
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
            // The tower widens downwards: at y 15, the band's lower edge, its half width is 2 +
            // 1.5 * 7 / 12 = 2.875. The band's 2.9 just covers that, so no white shows beside the
            // red.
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
            // The inner triangle in the plate's colour leaves the rim of the glass white. Its
            // sides run parallel to the outer ones, which keeps both walls equally thick, about
            // 1.06.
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
            // The eyes and the nose take the plate's colour and must come after the skull and jaw,
            // which would otherwise cover them.
            p.setBrush(Outline);
            p.drawEllipse(QPointF(9.7, 9.5), 1.6, 1.8);
            p.drawEllipse(QPointF(14.3, 9.5), 1.6, 1.8);
            p.drawPolygon(Poly({{12, 11.5}, {13, 13.3}, {11, 13.3}}));
        };
    case 15: return [](QPainter& p) { Square(p, Green); };
    case 16: return [](QPainter& p) { Square(p, Red); };
    case 17: return [](QPainter& p) { Navaid(p, White, White); }; // Buoy, White
    // Paints the same picture as number 32; both numbers are kept as entries of their own.
    case 18: // Waypoint
        return [](QPainter& p) {
            Fill(p, White);
            p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
            // A pen of width 2 on radius 6.5 covers 5.5 to 7.5, so the ring ends at the edge of
            // the white disc. Between the ring and the dot of radius 2.5 a white band of 3 units
            // stays free.
            Stroke(p, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
            Fill(p, Outline, Outline, 0.0);
            p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        };
    case 19: // Shipwreck: a sunken hull and its mast
        return [](QPainter& p) {
            Plate(p, Marine);
            Waves(p, 7, Water);
            // The hull is drawn about its own origin, then tilted and moved. A negative angle
            // turns counter-clockwise on the screen: the mast's top at (0, -8) lands near (9.3,
            // 7.5), to the left of the hull's middle. Restore takes back the transformation as
            // well as the pen and brush.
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
            // Four red patches of 30 degrees, centred on the diagonals: the first runs from 45 -
            // 15 = 30 to 60 degrees, the last from 300 to 330. The rectangle is the box of the
            // white ring's circle and the pen has the same width, so the patches cover the ring
            // exactly.
            for (int a = 0; a < 4; ++a)
                p.drawArc(QRectF(6, 6, 12, 12), (45 + a * 90 - 15) * 16, 30 * 16);
        };
    // Numbers 21 to 34 differ only in the two colours passed, and their order matters: 25 has
    // green then red, 29 red then green.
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
            // Both arcs are centred on the top: 30 + 120 / 2 and 35 + 110 / 2 give 90 degrees.
            // Their boxes share the centre (12, 8), so the two waves stay concentric if one is
            // resized about that point.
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
            // The opening in the plate's colour shares the tent's base line at y 19.5; ending
            // higher it would leave a white sill.
            p.setBrush(Nature);
            p.drawPolygon(Poly({{12, 11}, {15, 19.5}, {9, 19.5}}));
        };
    case 39: // Restroom
        return [](QPainter& p) {
            Plate(p, Service);
            Person(p, 7.5, 3.5, 1.0, White);
            Fill(p, White, White, 0.0);
            // The second figure is put together by hand about x = 16.5, with a triangle for the
            // skirt and legs 1.2 to either side of the middle.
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
            // A chord over 180 degrees closes the upper half of the ellipse with a straight line.
            // That flat side lies in the middle of the box, at y 6.5 + 3 = 9.5, and the drops
            // start below it.
            p.drawChord(QRectF(8, 6.5, 8, 6), 0, 180 * 16);
            // Two rows of three drops, the lower one spread outwards. At y 12.5 nothing is added;
            // at 16.5 the shift is 0.8 * (x - 12) / 3, so 9, 12 and 15 become 8.2, 12 and 15.8.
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
            // Starts and ends at the tip, so the outline is closed without a further call. The tip
            // at x 12.3 hangs almost under the middle of the spout, 10.5 + 3.5 / 2 = 12.25.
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
            // Mirrored about x = 12: the ends lie at 5 and 19, the inner corners at 8.5 and 15.5.
            // The upper curve is the back of the handset, the flatter one its underside.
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
            // Two bars of 5 by 15 that cross at (12, 12). Number 81 uses the same rectangles in
            // white on a green plate, so a change of shape probably belongs in both.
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
            // The trunk starts at y 13 inside the crown, which reaches down to 9.5 + 5.5 = 15; the
            // overlap keeps the two joined.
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
            // Three layers from large to small make the lens: the white body, a disc of radius 3.6
            // in the plate's colour and a white one of 1.8. In another order the larger disc would
            // hide the smaller.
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
            // Trunk, thigh and shin share their end points, so they read as one bent body. The
            // last point (11, 18) rests on the ski drawn below, whose line passes x 11 at about y
            // 17.7.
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
            // The joints follow the slanted sides and stop about 0.6 short of them: at y 14 the
            // wall begins at 3 + 2.5 * 0.35 = 3.9 and the line at 4.5. Another slope of the wall
            // needs new line ends.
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
            // Each stripe is a slanted four-sided shape 2.5 wide whose lower edge is shifted 1.5
            // to the left. For x = 8 it runs from 8 to 10.5 above and from 6.5 to 9 below, so the
            // first one begins at the bar's left end. The heights 9.9 to 12.6 leave the bar's dark
            // edge visible.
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
            // The seams lie on two ellipses centred left and right of the ball. The first arc runs
            // from -60 to 60 degrees, its mirror image from 120 to 240. The first ends near (7.5,
            // 6.8), about 6.9 from the ball's centre, just inside its radius of 7.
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
            // The side multiplies the distances from x = 12, so one set of numbers serves both
            // antlers: the bases come to 10 and 14, the tips to 4.5 and 19.5.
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
            // The basket sits over the slanted part of the frame line, which is why the line is
            // drawn first; the handle and the lower rail remain visible.
            p.drawPolygon(Poly({{6.8, 7.5}, {20, 7.5}, {18.3, 13}, {8.2, 13}}));
            p.drawEllipse(QPointF(9.5, 18), 1.8, 1.8);
            p.drawEllipse(QPointF(16.5, 18), 1.8, 1.8);
        };
    case 59: // Lodging: a bed
        return [](QPainter& p) {
            Plate(p, Food);
            WhiteShape(p);
            // The headboard and the foot both end at y 19 (6 + 13 and 13 + 6), so the bed stands
            // level.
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
            // Both tool heads are drawn about their own origin and turned there. The first restore
            // is needed before the second translate, which would otherwise add to the first
            // position and angle.
            p.save();
            p.translate(16.5, 6.8);
            p.rotate(40);
            p.drawRect(QRectF(-4.5, -1.9, 9, 3.8));
            p.restore();
            p.save();
            p.translate(7.5, 6.8);
            p.rotate(-40);
            QPainterPath pick;
            // Two curves between the same tips form the pick's crescent. In the middle the outer
            // one is at y (2 - 9 + 2) / 4 = -1.25 and the inner one at 0.5, so it is 1.75 thick
            // there and runs out to points.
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
            // Both legs start at the hip (11, 13), where the trunk ends. The stick follows last
            // with a thinner pen.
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
            // The head is painted over the end of the shaft: (15.5, 6.5) lies inside this
            // triangle, so the flat cap is hidden and no gap appears.
            p.drawPolygon(Poly({{19, 4}, {12.5, 4.5}, {16.5, 10.5}}));
        };
    case 64: return [](QPainter& p) { WavingFlag(p, QColor(0x20, 0x70, 0xE8)); }; // Flag
    case 65: // Circle with X
        return [](QPainter& p) {
            Fill(p, White, Outline, 2.0);
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            Stroke(p, Outline, 2.0);
            // The ends of the cross are 4 * 1.41 = 5.7 from the centre, well inside the ring,
            // whose inner edge is at 8.5 - 1 = 7.5.
            p.drawLine(QPointF(8, 8), QPointF(16, 16));
            p.drawLine(QPointF(16, 8), QPointF(8, 16));
        };
    case 66: // Mile Marker
        return [](QPainter& p) {
            Fill(p, Outline, Outline, 0.0);
            // Painted before the sign, which reaches down to 14.5 and so covers the post's upper
            // end at 14.
            p.drawRect(QRectF(11, 14, 2, 9));
            Fill(p, QColor(0x00, 0x7A, 0x3D), White, 1.0);
            p.drawRoundedRect(QRectF(6.5, 1.5, 11, 13), 1.5, 1.5);
            // The text gets the very rectangle of the sign, so the two have to be moved or resized
            // together.
            Text(p, QRectF(6.5, 1.5, 11, 13), QStringLiteral("1"), White, 10);
        };
    case 67: // TracBack Point: a turn-back arrow
        return [](QPainter& p) {
            RoundPlate(p, QColor(0x00, 0x80, 0x90));
            Stroke(p, White, 2.2, Qt::FlatCap);
            QPainterPath back;
            back.moveTo(15.5, 18);
            back.lineTo(15.5, 10);
            // Unlike drawArc, arcTo takes whole degrees. It starts at the right end of the box,
            // (15.5, 10), where the line before it stopped, and goes over the top to (8.5, 10). If
            // the points did not agree, arcTo would add a connecting line.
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
            // The flag starts at 10.5, under the right edge of the pole's stroke, which covers 9.3
            // to 10.7; hence no gap between them.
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
            // Ten corners in steps of 36 degrees, with radius 7 for the points and 2.9 for the
            // notches. The start at -Pi / 2 points upwards: corner 0 is (12, 5.4), corner 1 about
            // (13.7, 10.05). The star reaches 7 above its centre but only about 5.7 below, which
            // the centre's y of 12.4 partly evens out.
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
            // Four diameters at 0, 45, 90 and 135 degrees give eight spokes, so half a turn is
            // enough.
            for (int i = 0; i < 4; ++i) {
                const double a = i * Pi / 4;
                p.drawLine(QPointF(12 - 6.5 * std::cos(a), 10 - 6.5 * std::sin(a)),
                           QPointF(12 + 6.5 * std::cos(a), 10 + 6.5 * std::sin(a)));
            }
            Stroke(p, White, 1.8);
            p.drawLine(QPointF(12, 10), QPointF(8, 20));
            p.drawLine(QPointF(12, 10), QPointF(16, 20));
            Fill(p, White, White, 0.0);
            // The cabins use the same step of 45 degrees and the same radius as the spokes and so
            // sit on their ends; i = 2 gives (12, 16.5). Radius, centre and step must be changed
            // in both loops.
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
            // The pin is mirrored about x = 9, not 12: the neck at 10.2 and 7.8, the foot at 11
            // and 7. That leaves the right side free for the ball.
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
            // The shaft begins where the ring of the key ends, at 7.5 + 2.3 = 9.8. The two short
            // lines hanging from it are the bit.
            p.drawLine(QPointF(9.8, 6), QPointF(18, 6));
            p.drawLine(QPointF(16, 6), QPointF(16, 8.3));
            p.drawLine(QPointF(18, 6), QPointF(18, 8.3));
        };
    case 76: // Car Repair: a spanner
        return [](QPainter& p) {
            Plate(p, Transport);
            p.save();
            p.translate(12, 12);
            // The spanner is laid out flat along the x axis about its own origin and then turned,
            // so its parts can be changed without slanted coordinates.
            p.rotate(-45);
            WhiteShape(p);
            p.drawRoundedRect(QRectF(-7, -1.6, 12, 3.2), 1.2, 1.2);
            QPainterPath jaw;
            jaw.addEllipse(QPointF(6.5, 0), 4.2, 4.2);
            QPainterPath mouth;
            mouth.addRect(QRectF(6, -1.7, 6, 3.4));
            // Cuts the mouth out of the disc itself, so the plate shows through. The rectangle
            // reaches to x 12, past the disc's edge at 10.7; a shorter one would leave a closed
            // hole instead of an open jaw.
            p.drawPath(jaw.subtracted(mouth));
            p.drawEllipse(QPointF(-7, 0), 2.2, 2.2);
            p.restore();
        };
    case 77: // Fast Food: a burger
        return [](QPainter& p) {
            Plate(p, Food);
            WhiteShape(p);
            // The upper half of the ellipse, with its flat side at y 4.5 + 5.5 = 10. The layers
            // below start at 11.3 and 15.3, so strips of the plate separate the three.
            p.drawChord(QRectF(4, 4.5, 16, 11), 0, 180 * 16);
            p.drawRoundedRect(QRectF(3.5, 11.3, 17, 2.8), 1.4, 1.4);
            p.drawRoundedRect(QRectF(4.5, 15.3, 15, 4), 2, 2);
        };
    case 78: // Fitness Center: a dumbbell
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            p.drawRect(QRectF(7, 11, 10, 2));
            // The weights are mirrored about x = 12: the outer pair covers 3.5 to 6 and 18 to
            // 20.5, the inner pair 6.5 to 9 and 15 to 17.5.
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
            // Gives five pairs of holes, at y 5, 8.3, 11.6, 14.9 and 18.2. The last pair ends at
            // 20, still within the strip, whose lower edge is at 20.5; a higher limit would let a
            // sixth pair run off it.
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
            // Columns of width 2 at a step of 3.7; the last one ends at 18.6, within the beam
            // above and the base below.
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
            // Repeats the outer curve of the slice, so that the thick white line lies exactly on
            // its rim. Both curves need the same three points.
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
            // An open line in the plate's colour, so the flap shows as a V; a polygon would also
            // draw its upper edge.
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
            // The wheel overlaps the white body, which ends at y 16, so its edge in the plate's
            // colour is what sets the two apart.
            Fill(p, White, Nature, 1.2);
            p.drawEllipse(QPointF(9, 17), 2.2, 2.2);
        };
    case 85: // School: an open book
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            QPainterPath book;
            // Both pages are one outline that starts and ends at the top of the spine, mirrored
            // about x = 12. The spine and the lines of text come afterwards in the plate's colour.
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
            // The lines sink by 0.8 towards the spine on both sides, which follows the fall of the
            // pages' upper edges.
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
            // The line stays just inside the green field, which covers y 12 - 3.8 = 8.2 to 15.8.
            p.drawLine(QPointF(12, 8.4), QPointF(12, 15.6));
        };
    case 87: // Department Store: a shopping bag
        return [](QPainter& p) {
            Plate(p, Shop);
            WhiteShape(p);
            p.drawPolygon(Poly({{5.5, 8}, {18.5, 8}, {19.5, 20}, {4.5, 20}}));
            Stroke(p, White, 1.6);
            // The upper half of the ellipse ends at half the box's height, y 3.5 + 4 = 7.5. The
            // two short lines start there and carry the handle down over the bag's edge at y 8.
            p.drawArc(QRectF(8.5, 3.5, 7, 8), 0, 180 * 16);
            p.drawLine(QPointF(8.5, 7.5), QPointF(8.5, 9));
            p.drawLine(QPointF(15.5, 7.5), QPointF(15.5, 9));
        };
    case 88: // Zoo: an elephant
        return [](QPainter& p) {
            Plate(p, Nature);
            WhiteShape(p);
            // Here the ellipse is given by its box, while the eye below uses the overload with a
            // centre and radii.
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
            // The negative span runs clockwise: from the top at 90 degrees through three o'clock
            // to -60. It marks the ear as a line in the plate's colour on the white body.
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
            // Three slots in the plate's colour, even about x = 12; they stop 2 units short of the
            // basket's upper and lower edges.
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
            // Starting at 180 degrees the chord covers the lower half, which makes the mouth
            // smile; a start at 0 would turn it round.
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
            // The lower half of the box has its flat side at y 10.5 + 2.5 = 13, the height at
            // which the strings end. The pans are centred at 6 and 18 like the strings, so a
            // string and its pan move together.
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
            // The red fields have the boom's own y and height, so they cut it into full bands
            // rather than spots.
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
            // The arch is part of the outline, so the plate shows beneath it. The curve's highest
            // point is at y (16 + 6 * 10.5 + 16) / 8 = 11.9, which leaves the deck about 3.9 thick
            // in the middle.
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
            // Four rows, at y 6, 9, 12 and 15, of two windows each. The columns cover 8.8 to 11.2
            // and 12.8 to 15.2, even about x = 12.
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
            // Starts at the left end and sweeps clockwise over the top, as the negative span says.
            // The box's middle height is 3.5 + 5.5 = 9, where the left side stopped, so the arc
            // joins on smoothly.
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
            // The nave overlaps the tower; as both are white they merge into one outline, and the
            // door is cut out afterwards.
            p.drawRect(QRectF(4, 13, 16, 7));
            p.setBrush(Culture);
            p.drawRoundedRect(QRectF(10.8, 15.5, 2.4, 4.5), 1, 1);
        };
    case 97: // Civil: a domed hall
        return [](QPainter& p) {
            Plate(p, Culture);
            WhiteShape(p);
            // The dome's flat side is at y 8.5 and the beam starts at 9, which leaves a thin line
            // of the plate between them.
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
                // Each bar needs its own save and restore: without them the second turn of -45
                // would only cancel the first 45 and the bar would lie level.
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
            // The same clockwise half turn as on the headstone, here from (5.5, 10) to (18.5, 10).
            // After it the hem zigzags between y 20 and 18 back to the left side, where closing
            // the path adds the last slope.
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
    // Returns an empty Draw, which tells the caller that no drawing exists here for the number.
    default:
        return {};
    }
}

} // namespace symbols
