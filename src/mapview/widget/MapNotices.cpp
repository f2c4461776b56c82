/*
 * Draws two fixed notices with the caller's painter: one centred on the whitened client rectangle,
 * one in a framed box along its top. Each saves the painter before changing it and restores it at
 * the end, so the caller's pen, brush and font stay as they were.
 */
#include "mapview/widget/MapNotices.h"

#include "platform/qt/QtBridge.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

void DrawOutOfMemoryNotice(QPainter* painter, const Rect& clientRect)
{
    const QRect client = ToQRect(clientRect);
    painter->save();
    painter->fillRect(client, Qt::white);
    painter->setPen(Qt::black);
    painter->drawText(client, Qt::AlignCenter,
                      QStringLiteral("Not enough memory to show map.\nZoom in or choose another map."));
    painter->restore();
}

void DrawTooManyItemsNotice(QPainter* painter, const Rect& client)
{
    const QString text = QStringLiteral("Too many items to display, zoom in or reduce items!");
    const QFontMetrics metrics(painter->font());
    const int textHeight = metrics.height();
    const int textWidth = metrics.horizontalAdvance(text);
    // A QRect made of two points includes both corners, hence the - 1: a client from 0 to 200
    // gives columns 10 to 189.
    const QRect box(QPoint(client.left + 10, client.top + 10), QPoint(client.right - 10 - 1, client.top + textHeight + 20 - 1));
    painter->save();
    painter->setBrush(Qt::white);
    QPen pen(ToQColor(0x0000FF));
    pen.setWidth(2);
    painter->setPen(pen);
    painter->drawRect(box);
    painter->setPen(ToQColor(0x0000FF));
    // Centred only with 20 pixels to spare: a 300 pixel text needs a box of 320. A longer one
    // starts at the left and is cut with an ellipsis.
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter |
                      (textWidth + 20 <= box.width() ? Qt::AlignHCenter : Qt::AlignLeft);
    painter->drawText(box, flags, metrics.elidedText(text, Qt::ElideRight, box.width()));
    painter->restore();
}
