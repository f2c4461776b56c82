/*
 * Converts colours, rectangles, text and paths between the engines' types and Qt's, without
 * keeping state; a colour's alpha is dropped on the way back from Qt, and paths pass through their
 * byte form instead of the plain text conversion.
 */
#include "platform/qt/QtBridge.h"

#include "platform/files/PathBytes.h"

#include <QByteArray>
#include <QFile>
#include <string>
#include <string_view>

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
    // QRect::right() is left + width - 1, so the edge is computed from the width: left 10 and
    // width 100 give 110 here, where right() would give 109.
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

QString PathToQString(const std::wstring& path)
{
    const std::string bytes = WideToPath(path);
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::wstring PathFromQString(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return PathToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
