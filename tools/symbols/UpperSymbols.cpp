/*
 * Maps indexes 100 to 220 of the symbol table to functions that each paint one symbol. The
 * pictograms and plain shapes have a case in the switch; the letters and numbers are made from the
 * table's names after it. Looking up an index paints nothing: the caller runs the returned
 * function later on its own painter. Inside a function the order of the calls is the order of the
 * layers, so moving a line can hide a part of the picture.
 */
#include "SymbolPainting.h"

#include "devices/tables/GarminTables.h"

#include <QPainterPath>

#include <cmath>

namespace symbols {

// The returned function outlives this call, so the lambdas capture index, colour and label by
// value; a reference would dangle. An index without a drawing gives an empty function, which
// DrawSymbol tests before it paints.
Draw UpperSymbolDrawing(int index)
{
    // The switch covers 100 to 175 and 218 to 220. The indexes between, 176 to 217, reach default
    // and are handled below.
    switch (index) {
    case 100: // Levee: an embankment along the water
        return [](QPainter& p) {
            Plate(p, Transport);
            Fill(p, Water, Water, 0.0);
            p.drawRect(QRectF(13, 10, 8, 10.5));
            // The span from 14 to 22 holds two wave periods of 4 pixels.
            Waves(p, 12, White, 14, 22);
            Fill(p, QColor(0x9A, 0xD0, 0x70), QColor(0x9A, 0xD0, 0x70), 0.0);
            // Painted after the water, so the right slope, which reaches x 18 at the bottom,
            // covers the water's left part and forms the shore.
            p.drawPolygon(Poly({{3, 20.5}, {8.5, 7.5}, {12.5, 7.5}, {18, 20.5}}));
            WhiteShape(p);
            p.drawRect(QRectF(8.5, 7.5, 4, 1.5));
        };
    case 101: // Military: a star
        return [](QPainter& p) {
            Plate(p, QColor(0x5B, 0x6B, 0x2F));
            QPolygonF star;
            // Ten corners 36 degrees apart alternate between the outer radius 8.5 and the inner
            // 3.4. The y axis points down, so the start angle of -90 degrees is the upper tip: i 0
            // gives 12, 4.3 and i 1 about 14, 10. The lower tips reach only 6.9 below the centre,
            // and the centre at 12.8 instead of 12 makes up for that.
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
            // The line stays open at the bottom, where the ground line closes it. The ends of the
            // crossbars below were chosen to lie on these legs, so they must move when a leg does.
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
            // QPainterPath takes whole degrees, counted counter-clockwise from the right. Starting
            // at 180 and sweeping -180 goes from 8, 16 over the top to 16, 16, which makes the
            // arch.
            portal.arcTo(QRectF(8, 12, 8, 8), 180, -180);
            portal.lineTo(16, 20.5);
            portal.closeSubpath();
            p.drawPath(portal);
        };
    case 104: // Beach: a sunshade and the sea
        return [](QPainter& p) {
            Plate(p, QColor(0xD9, 0x9A, 0x2B));
            WhiteShape(p);
            // QPainter takes angles in sixteenths of a degree, so 180 * 16 is a half turn and the
            // chord is the upper half of the ellipse. Its flat edge lies at y 9, and the pole
            // starts at 8 to join it without a gap.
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
            // The trunk starts half a pixel inside the crown, so no seam shows between them; the
            // second tree does the same.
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
            // The outer corners at y 10.2 lie on the slopes of the peak, about 3.2 to each side of
            // the middle. The points between them form the ragged lower edge of the snow.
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
            // At scale 0.85 around 10, 10 the tail ends just short of x 13, where the box of the
            // letter begins.
            Airplane(p, 10, 10, 0.85, White);
            Text(p, QRectF(13, 12, 9, 10), QStringLiteral("P"), White, 10);
        };
    case 110: // Soft Field: a plane over grass
        return [](QPainter& p) {
            Plate(p, Air);
            // The smaller plane ends at y 15.9 (9.5 + 8 * 0.8), above the grass that starts at 17.
            Airplane(p, 12, 9.5, 0.8, White);
            Stroke(p, QColor(0x9A, 0xE0, 0x70), 1.3);
            // Two blades spread from one root at y 20, 1.2 to each side.
            for (double x : {5.0, 9.5, 14.0, 18.5}) {
                p.drawLine(QPointF(x, 20), QPointF(x - 1.2, 17));
                p.drawLine(QPointF(x, 20), QPointF(x + 1.2, 17));
            }
        };
    // Tower keeps its feet at y 20, so the two towers differ only in height: 15.5 here and 9 for
    // the short one.
    case 111: return [](QPainter& p) { Plate(p, Air); Tower(p, 4.5, White); }; // Tall Tower
    case 112: return [](QPainter& p) { Plate(p, Air); Tower(p, 11, White); };  // Short Tower
    case 113: // Glider Area: a glider
        return [](QPainter& p) {
            Plate(p, Air);
            WhiteShape(p);
            QPainterPath wings;
            wings.moveTo(2.8, 9.5);
            // The upper edge bends more than the lower one, so the wings are about 1.85 thick in
            // the middle and 1.2 at the tips.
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
            // The seat line ends at 12, 15, the centre of the pilot's circle drawn last.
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
            // The flat edge of the canopy lies at y 9, where the four lines start; they meet at
            // 12, 16.5 above the jumper.
            p.drawChord(QRectF(3.5, 3, 17, 12), 0, 180 * 16);
            Stroke(p, White, 0.9);
            p.drawLine(QPointF(4, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(20, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(9, 9), QPointF(12, 16.5));
            p.drawLine(QPointF(15, 9), QPointF(12, 16.5));
            // At scale 0.38 the limbs are only 0.84 pixel wide, and so thin a line can fall below
            // the half coverage that DrawSymbol needs. The larger head and body painted over the
            // figure keep it visible.
            Person(p, 12, 15.5, 0.38, White);
            Fill(p, White, White, 0.0);
            p.drawEllipse(QPointF(12, 17.8), 1.6, 1.6);
            p.drawRect(QRectF(11, 18.5, 2, 2.5));
        };
    case 116: // Seaplane Base
        return [](QPainter& p) {
            Plate(p, Air);
            // At scale 0.75 the tail ends at y 15, just above the two floats at 15.5.
            Airplane(p, 12, 9, 0.75, White);
            Stroke(p, White, 1.3);
            p.drawLine(QPointF(7, 15.5), QPointF(11, 15.5));
            p.drawLine(QPointF(13, 15.5), QPointF(17, 15.5));
            Waves(p, 19, Water);
        };
    case 117: // Geocache: a box
    case 118: // Geocache Found: the box with a tick
        // Both indexes share one function, so it carries the index to decide on the tick when it
        // runs.
        return [index](QPainter& p) {
            Plate(p, QColor(0x3F, 0x6E, 0x2A));
            Fill(p, QColor(0xF0, 0xE6, 0xC8), Outline, 1.0);
            p.drawRect(QRectF(4.5, 9.5, 15, 10));
            p.drawRect(QRectF(3.5, 6.5, 17, 3));
            Fill(p, Outline, Outline, 0.0);
            p.drawRect(QRectF(10.5, 9.5, 3, 2.5));
            // The tick comes last, since it crosses both the box and the lid.
            if (index == 118) {
                Stroke(p, QColor(0x10, 0x90, 0x10), 2.6);
                p.drawPolyline(Poly({{7, 14}, {10.5, 17.5}, {19, 4.5}}));
            }
        };
    case 119: // Contact, Afro
        return [](QPainter& p) {
            // The hair lies behind the face. It ends at y 19.5 and the face at 20.8, so only the
            // chin shows below it.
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
            // An ellipse cannot be drawn at a slant directly, so the painter is moved to the eye
            // and turned, by -30 degrees on the left and 30 on the right, which lowers the outer
            // ends. Without the restore the second move would start from the first eye and the
            // mouth would be turned as well.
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
            // The crown's flat edge lies at y 9 and the eyes begin at 9.6, so the cap leaves them
            // visible. The brim reaches only to the right, as if the cap were seen half from the
            // side.
            p.drawChord(QRectF(4, 2, 16, 14), 0, 180 * 16);
            p.drawRoundedRect(QRectF(12, 7.5, 10.5, 2.5), 1.2, 1.2);
        };
    case 122: // Contact, Big Ears
        return [](QPainter& p) {
            Fill(p, Skin);
            // The ears come before the face, which hides their inner parts: the left ear extends
            // to x 7.2, but the face already begins at 4.8.
            p.drawEllipse(QPointF(4, 12), 3.2, 4.8);
            p.drawEllipse(QPointF(20, 12), 3.2, 4.8);
            Face(p, Skin, 12.5, 7.2);
            Eyes(p);
            Smile(p);
        };
    case 123: // Contact, Biker: a helmet with a visor
        return [](QPainter& p) {
            Face(p);
            // The eyes and the mouth sit lower than usual, because the front edge of the helmet
            // comes down to y 10.5.
            Eyes(p, 13);
            Smile(p, 16.5);
            Fill(p, QColor(0x25, 0x25, 0x30));
            QPainterPath helmet;
            // The outline goes over the dome and returns along a notch between x 5.5 and 18.5,
            // which leaves the face open and the sides down to y 13.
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
            // Three pairs of legs and the feelers come first, so the body and the head cover their
            // inner ends.
            for (double y : {10.0, 13.5, 17.0}) {
                p.drawLine(QPointF(12, y), QPointF(4, y - 1.5));
                p.drawLine(QPointF(12, y), QPointF(20, y - 1.5));
            }
            p.drawLine(QPointF(11, 5), QPointF(8, 1.5));
            p.drawLine(QPointF(13, 5), QPointF(16, 1.5));
            Fill(p, QColor(0xD0, 0x20, 0x20));
            p.drawEllipse(QPointF(12, 14.5), 6, 7);
            Stroke(p, Outline, 1.0);
            // The line parts the wings and therefore has to follow the body. The head, painted
            // after it, covers its upper end.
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
            // The head is painted over the lower parts of the ears.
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
            // These ears hang in front of the face, so they follow it. They end at x 7 and start
            // again at 17, clear of the eyes.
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
            // The strands lean outwards by half a pixel: the one at 4.5 ends at 4, the one at 19.5
            // at 20. The face then covers what lies behind it, and the cap of hair at the end
            // covers the upper ends.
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
            // The hair behind the head tells the three apart besides the colour: a box down to y
            // 22.5, a bun on top, or a shorter box down to 18.5.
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
            // The fringe has the same colour as the hair behind and lies over the forehead. It
            // comes down to y 11 at the sides, just above the eyes, which begin at 11.1.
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
            // A straight mouth takes the place of Smile, leaving room for the moustache above it
            // and the beard below, whose tip at y 22 passes the chin at 20.5.
            p.drawLine(QPointF(9.5, 15), QPointF(14.5, 15));
            Fill(p, QColor(0x4A, 0x2C, 0x18), QColor(0x4A, 0x2C, 0x18), 0.0);
            p.drawPolygon(Poly({{9.5, 16.5}, {14.5, 16.5}, {12, 22}}));
            p.drawRect(QRectF(9.5, 13, 5, 1.1));
        };
    case 132: // Contact, Kung Fu: a headband
        return [](QPainter& p) {
            SmileyFace(p);
            Fill(p, Red, Red, 0.0);
            // The band ends at y 9.5, just above the eyes of SmileyFace, which begin at 9.6. The
            // two polygons are the loose ends of the knot.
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
            // Nostrils and eyes share one fill. The eyes are painted here and not with Eyes,
            // because they are set a little further apart.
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
            // Eyes would paint both eyes, so the single one is painted here with the same place
            // and size. The larger ellipse on the left is the patch, and the slanted line its
            // strap.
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
            // The face sits lower than the default to make room for the hat, whose brim reaches
            // down to y 11; the eyes begin at 12.1.
            Face(p, Skin, 14, 7.2);
            Eyes(p, 13.5);
            Smile(p, 16.5);
            Fill(p, QColor(0x8A, 0x6A, 0x30));
            // The crown follows the brim and covers its middle, so the hat reads as one piece.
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
            // Each round adds a tip and the valley to its right, 2.8 further on. The tips
            // alternate between y 1.5 and 2.7: the first is at 5, 1.5, the second at 7.8, 2.7. The
            // polygon closes along y 10, where the face covers nearly all of the edge.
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
            // The head begins at y 5.2 and covers the lower end of the topknot.
            p.drawEllipse(QPointF(12, 4), 2.6, 2);
            Fill(p, Skin);
            // Face draws only circles, so the broad head is an ellipse of its own, 9.5 by 8.3.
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
            // The half ellipse has its flat edge at y 8 (3.5 + 4.5), exactly on top of the barrel.
            p.drawChord(QRectF(7.5, 3.5, 9, 9), 0, 180 * 16);
            p.drawRect(QRectF(4, 11, 3.5, 4));
            p.drawRect(QRectF(16.5, 11, 3.5, 4));
            p.drawRect(QRectF(5.5, 20, 13, 2.5));
            Fill(p, Red.lighter(150), Outline, 0.8);
            p.drawEllipse(QPointF(12, 13), 2, 2);
        };
    // The colours of the flags, pins and blocks run red, blue, green. Circles, ovals and
    // rectangles run red, green, blue, and the triangles blue, green, red, so no colour can be
    // worked out from the position in a group.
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
            // Stroke has set no brush, so the wheels stay open. With centres 10 apart and a radius
            // of 3.8 they leave room for the pedals at x 12.
            p.drawEllipse(QPointF(7, 15), 3.8, 3.8);
            p.drawEllipse(QPointF(17, 15), 3.8, 3.8);
            // The frame starts and ends at the rear hub; the last polyline of this symbol runs
            // from the front hub up to the handlebar.
            p.drawPolyline(Poly({{7, 15}, {10, 9}, {15.5, 9}, {12, 15}, {7, 15}}));
            p.drawLine(QPointF(12, 15), QPointF(9.5, 7.5));
            p.drawLine(QPointF(8, 7.5), QPointF(11, 7.5));
            p.drawPolyline(Poly({{17, 15}, {15, 6.5}, {17, 6}}));
        };
    case 150: // Fishing Hot Spot Facility: a fish on a hook
        return [](QPainter& p) {
            Plate(p, Marine);
            // The nose lies at x 7.05 (13 - 7 * 0.85), right under the line of the hook at x 7.
            // The eye has the plate's colour and looks like a hole.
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
            // Built like the star of symbol 101, with smaller radii: the upper tip lies at y 7.3
            // (11.8 - 4.5).
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 4.5 : 1.9;
                const double a = -Pi / 2 + i * Pi / 5;
                star << QPointF(12 + r * std::cos(a), 11.8 + r * std::sin(a));
            }
            // Only the brush changes. The missing pen of WhiteShape is still in force, so the star
            // has no outline.
            p.setBrush(Service);
            p.drawPolygon(star);
        };
    case 152: // Ski Resort: a chair lift
        return [](QPainter& p) {
            Plate(p, Winter);
            Stroke(p, White, 1.3);
            p.drawLine(QPointF(3, 9), QPointF(21, 3.5));
            // The hanger starts on the cable: halfway between 9 and 3.5 it passes x 12 at y 6.25.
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
            // The toe points right, as does the upturned end of the blade below.
            boot.quadTo(18, 10.5, 19, 13);
            boot.lineTo(19, 15.5);
            boot.lineTo(6, 15.5);
            boot.closeSubpath();
            p.drawPath(boot);
            Stroke(p, White, 1.4);
            // Two posts bridge the 3 pixels between the sole at y 15.5 and the blade at 18.5.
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
            // The window takes the colour of the plate and looks cut out. The pen is still off
            // from WhiteShape.
            p.setBrush(Transport);
            p.drawRect(QRectF(13.3, 10, 3, 2.3));
            Stroke(p, White, 1.4);
            // The boom rises from the bed to 5, 5.5, where the path of the hook begins.
            p.drawLine(QPointF(10, 13), QPointF(5, 5.5));
            QPainterPath hook;
            hook.moveTo(5, 5.5);
            hook.lineTo(4, 9.5);
            hook.quadTo(4, 11, 5.5, 10.5);
            p.drawPath(hook);
            // The ring in the plate's colour separates the white wheels from the white body.
            Fill(p, White, Transport, 1.2);
            p.drawEllipse(QPointF(7.5, 17), 2, 2);
            p.drawEllipse(QPointF(17, 17), 2, 2);
        };
    case 155: // Anchor Prohibited
        return [](QPainter& p) {
            // The plate is white here, so that the blue anchor and the red sign both stand out.
            Plate(p, White);
            Anchor(p, Marine);
            Stroke(p, Danger, 2.2);
            p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
            // The bar ends on the ring: 6 across and 6 down from the centre make 8.49, the radius
            // being 8.5. Ring and bar follow the anchor so that they cross it.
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
            // Four rays at 180, 240, 300 and 360 degrees fan out over the upper half, because y
            // grows downwards. They run from 4.5 to 7 from the lamp's centre and so leave a gap
            // around it: the first goes from 7.5, 7.5 to 5, 7.5.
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
            // A slanted band from the lower left to the upper right. It must come before the
            // letters, which stand across it.
            p.drawPolygon(Poly({{2, 17}, {8, 22}, {22, 7}, {17, 2}}));
            Text(p, QRectF(1, 1, 22, 22), QStringLiteral("CG"), White, 11);
        };
    case 158: // Reef: rocks under the surface
        return [](QPainter& p) {
            Plate(p, Marine);
            // The surface stays at y 7, well above the highest rock at 10.5.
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
                // A new path for every stem keeps the stems separate. The control points pull 2 to
                // the left and then 2 to the right, which gives the sway.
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
            // The shallow bottom at y 10 falls to 19 between x 10 and 13. The arrow stands to the
            // right of that, over the deep part.
            p.drawPolygon(Poly({{3, 10}, {10, 10}, {13, 19}, {21, 19}, {21, 21}, {3, 21}}));
            Stroke(p, Yellow, 1.5);
            p.drawLine(QPointF(16.5, 9), QPointF(16.5, 15));
            Fill(p, Yellow, Yellow, 0.0);
            // The head begins at y 14, one pixel above the end of the shaft, so the two join.
            p.drawPolygon(Poly({{14, 14}, {19, 14}, {16.5, 17.5}}));
        };
    case 161: // Dock: a pier on posts
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            p.drawRect(QRectF(3, 9, 18, 3));
            // The posts start at y 12, the lower edge of the deck (9 + 3).
            for (double x : {5.0, 11.0, 17.0})
                p.drawRect(QRectF(x, 12, 2, 6));
            // The wave comes last and passes in front of the posts, which end below it at y 18.
            Waves(p, 16.5, Water);
        };
    case 162: // Marina: a sailing boat
        return [](QPainter& p) {
            Plate(p, Marine);
            WhiteShape(p);
            // The two sails leave a strip from x 11.5 to 13 where the plate shows through and
            // stands for the mast.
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
            // The float covers the middle of the fishing line, so that the line shows only above
            // and below.
            p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
            Fill(p, Red, Red, 0.0);
            // The box 6.5, 6.5, 11, 11 encloses the same circle as the white one (12 - 5.5 and 2 *
            // 5.5), so the red half covers it exactly. The dark line then marks the border at y
            // 12.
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
            // The cut face is 8 wide like the top of the trunk and hides its straight upper edge.
            p.drawEllipse(QPointF(12, 7), 4, 1.8);
            // The wave crosses the trunk, so that the stump stands in the water.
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
    // These indexes follow the letters and numbers in the table.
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
        // The name gives both the colour and the label. It is read now, once, and not each time
        // the symbol is painted.
        const char* name = GarminSymbolTable::GetName(index);
        const QString text = QString::fromLatin1(name);
        // Only the endings Red and Green are tested; a name with another ending comes out blue.
        const QColor colour = text.endsWith(QLatin1String("Red"))     ? Red
                              : text.endsWith(QLatin1String("Green")) ? Green
                                                                      : Blue;
        // Takes the first character of the second word. In a name of the form "Letter A, Red" that
        // word is "A,", and left(1) drops the comma. A name without a space would give an empty
        // label.
        const QString label = text.section(QLatin1Char(' '), 1, 1).left(1);
        // Four letters in three colours make the twelve indexes 176 to 187, on square plates. A
        // label of one character takes the path of PlateText that does not condense.
        if (index < 188)
            return [colour, label](QPainter& p) { PlateText(p, colour, label, 16); };
        // The numbers stand on round plates, which tells them from the letters. The box lies half
        // a pixel lower than the one PlateText uses.
        return [colour, label](QPainter& p) {
            RoundPlate(p, colour);
            Text(p, QRectF(1, 1.5, 22, 22), label, White, 15);
        };
    }
    // Reached for an index below 100 or above 220.
    return {};
}

} // namespace symbols
