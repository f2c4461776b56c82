/*
 * Keeps the record of the information box and paints it over the map: a white text box in one
 * corner, then the position symbol. Draw remembers the corner in m_placement and changes it only
 * when the symbol would overlap the box. AddFootprint does not choose a corner but covers all
 * four, so its sizes must stay in step with what Draw paints. Both get the position from
 * GetSymbolPosition and the text from SetTable.
 */
#include "mapview/widget/InfoBoxOverlay.h"

#include "mapview/core/IMapServer.h"
#include "mapview/draw/TabbedTextTable.h"
#include "mapview/widget/MapViewPen.h"
#include "platform/qt/FixedPitchFont.h"
#include "platform/qt/QtBridge.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <cmath>
#include <numbers>

namespace {

// Compared with == below, so it must be the very value MapInfoBox uses for unset fields.
constexpr double kUnset = 1e25;
// A COLORREF holds blue in its high byte: this is a dark blue.
constexpr COLORREF kInfoColour = 0x9F0000;

// Turns p about centre by degrees (clockwise on the screen for positive angles).
QPoint Turn(const Point& centre, QPoint p, double degrees)
{
    const double a = degrees / 180.0 * std::numbers::pi;
    const double u = p.x() - centre.x;
    const double v = p.y() - centre.y;
    // Adding 0.5 before floor rounds to the nearest pixel on both sides of zero. With y growing
    // downwards, the offset (0, -10) turned by 90 degrees becomes (10, 0): up turns to the right.
    return QPoint(centre.x + static_cast<int>(std::floor(u * std::cos(a) - v * std::sin(a) + 0.5)),
                  centre.y + static_cast<int>(std::floor(u * std::sin(a) + v * std::cos(a) + 0.5)));
}

} // namespace

CInfoBoxOverlay::CInfoBoxOverlay() : m_font(FixedPitchSystemFont()) {}

bool CInfoBoxOverlay::Set(const MapInfoBox& info, int kind)
{
    bool changed = kind != m_kind;
    m_kind = kind;
    // Leaves m_placement alone, so a box with new values keeps its corner.
    if (info.longitude != m_info.longitude || info.latitude != m_info.latitude || info.course != m_info.course ||
        info.text != m_info.text) {
        m_info = info;
        changed = true;
    }
    return changed;
}

void CInfoBoxOverlay::Clear()
{
    m_kind = 0;
    m_info = MapInfoBox{};
}

bool CInfoBoxOverlay::GetSymbolPosition(IMapServer& server, Point* p) const
{
    const Rect client = server.GetClientRect();
    if (m_kind == 1) {
        *p = Point{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        return true;
    }
    // The point is tested against the client area only after the conversion succeeded.
    return server.GeoToPixelPt(m_info.longitude, m_info.latitude, p, false) && client.Contains(*p);
}

void CInfoBoxOverlay::SetTable(TabbedTextTable* table) const
{
    // SetText resets the formats, so the alignment has to follow it. A text without tabs has no
    // column 1.
    table->SetText(m_info.text.c_str());
    if (table->GetColumnCount() > 1)
        table->SetColumnFormat(1, Qt::AlignRight);
}

void CInfoBoxOverlay::AddFootprint(QRegion* region, IMapServer& server) const
{
    if (m_kind == 0)
        return;
    const Rect client = server.GetClientRect();
    Point p;
    const bool visible = GetSymbolPosition(server, &p);
    if (visible) {
        // The circle of the position symbol with its white pass.
        const int reach = (kSymbolSize + 4) / 2 + kSymbolSize / 25 + 3;
        *region |= QRect(p.x - reach, p.y - reach, 2 * reach + 1, 2 * reach + 1);
    }
    if (m_info.text.empty())
        return;
    // The text box in any of the corners it may move to.
    TabbedTextTable table;
    SetTable(&table);
    // One pixel is enough: the picture only gives the measuring painter something to be active on.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measure(&scratch);
    measure.setFont(m_font);
    measure.setPen(MapViewSolidPen(kInfoColour, 2));
    Rect r{0, 0, 0, 0};
    table.Layout(&measure, &r, true);
    r.Inflate(10, 10);
    // Two pixels more on each side, matching the shift by 2 in the loop below.
    const int width = r.Width() + 4;
    const int height = r.Height() + 4;
    for (const int x : {client.left, client.right - r.Width()}) {
        for (const int y : {client.top, client.bottom - r.Height()})
            *region |= QRect(x - 2, y - 2, width, height);
    }
}

bool CInfoBoxOverlay::Draw(QPainter* painter, IMapServer& server)
{
    if (m_kind == 0) {
        // The next box starts again at the top left.
        m_placement = 0;
        return false;
    }
    const int S = kSymbolSize;
    const Rect client = server.GetClientRect();
    Point p;
    const bool visible = GetSymbolPosition(server, &p);

    if (!m_info.text.empty()) {
        TabbedTextTable table;
        SetTable(&table);
        painter->save();
        painter->setFont(m_font);
        painter->setPen(MapViewSolidPen(kInfoColour, 2));
        Rect r{0, 0, 0, 0};
        table.Layout(painter, &r, true);
        // Of these 10 pixels, 5 stay outside the white frame and 5 lie between frame and text.
        r.Inflate(10, 10);
        r.Offset(client.left - r.left, client.top - r.top);
        // With a client area from 0 to 800 and a box 200 wide, the right-hand place is dx = 600.
        int dx = (m_placement & 2) ? client.right - r.right + r.left : 0;
        int dy = (m_placement & 8) ? client.bottom - r.bottom + r.top : 0;
        if (visible) {
            Rect q{0, 0, S, S};
            q.Offset(p.x - S / 2, p.y - S / 2);
            Rect moved = r;
            moved.Offset(dx, dy);
            // Without an overlap the box stays where it is, so it does not jump about as the
            // position moves.
            if (!moved.Intersected(q).IsEmpty()) {
                const Point m{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
                const int quarter = S / 4;
                // The strip of 18 pixels on each side of the middle keeps the box from flickering
                // between sides. In a client area 800 wide, a symbol left of 382 sends the box
                // right, one right of 418 sends it left. The two conditions exclude each other, so
                // the second never undoes the first.
                if (dx == 0 && p.x < m.x - quarter)
                    dx = client.right - r.right + r.left;
                if (dx != 0 && p.x > m.x + quarter)
                    dx = 0;
                if (dy == 0 && p.y < m.y - quarter)
                    dy = client.bottom - r.bottom + r.top;
                if (dy != 0 && p.y > m.y + quarter)
                    dy = 0;
                m_placement = (dx != 0 ? 2 : 0) | (dy != 0 ? 8 : 0);
            }
        }
        r.Offset(dx, dy);
        Rect frame = r;
        frame.Inflate(-5, -5);
        painter->setBrush(Qt::white);
        // The outline is stroked along the rectangle's edge and reaches past its width and height,
        // hence the minus one.
        painter->drawRect(QRect(frame.left, frame.top, frame.Width() - 1, frame.Height() - 1));
        Rect inner = frame;
        // Takes back the rest of the 10 pixels added above: inner has the measured size again.
        inner.Inflate(-5, -5);
        painter->setPen(ToQColor(kInfoColour));
        table.Layout(painter, &inner, false);
        painter->restore();
    } else {
        m_placement = 0;
    }

    if (visible)
        DrawSymbol(painter, p);
    return visible;
}

void CInfoBoxOverlay::DrawSymbol(QPainter* painter, const Point& p) const
{
    const int S = kSymbolSize;
    const int w = S / 25;
    const int q = S / 4;
    const int h = S / 2;
    const int e = S / 8;
    painter->save();
    // The white pass goes first with the wider pen (6 against 3 before the additions), so a white
    // rim stays around the coloured shape.
    for (int pass = 0; pass < 2; ++pass) {
        const COLORREF colour = pass == 0 ? 0xFFFFFF : kInfoColour;
        const int passWidth = pass == 0 ? 2 * w : w;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(MapViewSolidPen(colour, passWidth + 1));
        const int radius = (S + 4) / 2;
        painter->drawEllipse(ToQPoint(p), radius, radius);
        painter->setBrush(ToQColor(colour));
        if (m_kind == 1) {
            painter->setPen(MapViewSolidPen(colour, passWidth + 2));
            // A curve over the top and down to the middle, with the dot drawn after it, makes a
            // question mark.
            QPainterPath hook(QPointF(p.x - q, p.y - q));
            hook.cubicTo(QPointF(p.x - q, p.y - h), QPointF(p.x + q, p.y - h), QPointF(p.x + q, p.y - q));
            hook.cubicTo(QPointF(p.x + q, p.y), QPointF(p.x, p.y - e), QPointF(p.x, p.y + q));
            painter->save();
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(hook);
            painter->restore();
            painter->drawEllipse(QRect(QPoint(p.x - 2, p.y + h - e - 2), QPoint(p.x + 2 - 1, p.y + h - e + 2 - 1)));
        } else if (m_info.course == kUnset) {
            // No course is set: a plain cross replaces the arrow.
            painter->setPen(MapViewSolidPen(colour, passWidth));
            painter->drawLine(QPoint(p.x - h, p.y), QPoint(p.x + h, p.y));
            painter->drawLine(QPoint(p.x, p.y - h), QPoint(p.x, p.y + h));
        } else {
            painter->setPen(MapViewSolidPen(colour, pass == 0 ? w : 0));
            // For size 75, s is 2 and d is 21: the halves of the arrow lie 4 pixels apart and the
            // notch at its tail is 21 deep.
            const int s = (w + 2) / 2;
            const int d = 2 * S / 7;
            const double course = m_info.course;
            QPolygon left;
            // The arrow is built pointing up. The left half has its tip at (-2, -37), the notch at
            // (-2, 16) and, after the turn by 35 degrees, its wing at (-23, 29) from the centre.
            left << QPoint(p.x - s, p.y - h) << QPoint(p.x - s, p.y + h - d)
                 << Turn(p, QPoint(p.x - s, p.y + h), 35.0);
            QPolygon right;
            right << QPoint(p.x + s, p.y - h) << Turn(p, QPoint(p.x + s, p.y + h), -35.0)
                  << QPoint(p.x + s, p.y + h - d);
            for (QPolygon* triangle : {&left, &right}) {
                // Turns the finished shape by the course, so 90 points to the right.
                for (QPoint& corner : *triangle)
                    corner = Turn(p, corner, course);
                painter->drawPolygon(*triangle);
            }
        }
    }
    painter->restore();
}
