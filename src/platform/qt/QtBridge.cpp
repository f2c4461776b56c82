#include "platform/qt/QtBridge.h"

QColor ToQColor(COLORREF colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

COLORREF FromQColor(const QColor& colour)
{
    return MakeColour(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                      static_cast<std::uint8_t>(colour.blue()));
}

QRect ToQRect(const Rect& rect)
{
    return QRect(QPoint(rect.left, rect.top), QSize(rect.Width(), rect.Height()));
}

Rect FromQRect(const QRect& rect)
{
    return Rect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QString ToQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

std::wstring FromQString(const QString& text)
{
    return text.toStdWString();
}
