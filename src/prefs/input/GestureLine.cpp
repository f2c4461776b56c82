/*
 * Converts gesture lines to and from angle vectors and paints them as list rows. ParseGestureLine
 * is the common entry for display: both the painting and the size hint parse the row's text anew,
 * so the model needs to hold nothing but the line. MakeGesturePath turns the angles into points
 * within the figure's rectangle. Whether the line has a name decides the layout, and
 * DrawGestureItem and sizeHint must agree on it.
 */
#include "prefs/input/GestureLine.h"

#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QApplication>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cwctype>

namespace {

// A number at pos as the standard text-to-double conversion reads it
// (leading white space, an optional sign); false, and pos unchanged, when
// none stands there. Independent of the locale.
bool ReadNumber(const std::wstring& line, std::size_t& pos, double& value)
{
    std::size_t start = pos;
    while (start < line.size() && std::iswspace(static_cast<wint_t>(line[start])))
        ++start;
    // The characters a number may consist of, as ASCII.
    std::string narrow;
    // std::from_chars works on char, so the candidate characters are copied out first. Letters
    // other than e and E end the copy, which also keeps "inf" and "nan" from being read as
    // numbers.
    for (std::size_t p = start; p < line.size() && line[p] < 0x80; ++p) {
        const char c = static_cast<char>(line[p]);
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            break;
        narrow.push_back(c);
    }
    // std::from_chars accepts no leading plus, so the sign is skipped here and applied afterwards.
    std::size_t sign = 0;
    if (!narrow.empty() && (narrow[0] == '+' || narrow[0] == '-'))
        sign = 1;
    double v = 0;
    const char* begin = narrow.data() + sign;
    const auto [end, ec] = std::from_chars(begin, narrow.data() + narrow.size(), v, std::chars_format::general);
    if (ec != std::errc() || end == begin)
        return false;
    value = sign != 0 && narrow[0] == '-' ? -v : v;
    // For " -12.5|" start is 1, the sign takes 1 and the digits 4, so pos becomes 6, the place of
    // the bar.
    pos = start + sign + static_cast<std::size_t>(end - begin);
    return true;
}

} // namespace

std::size_t FormatGestureLine(const AngleVector& angles, const std::wstring& name, std::wstring& line)
{
    line.clear();
    char buffer[64];
    for (double a : angles) {
        // 90 becomes "90.000000". A value too long for the buffer writes no digits, but its bar
        // still follows, so the number of angles is kept and the gap parses as 0.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::fixed, 6);
        if (ec == std::errc())
            line.append(buffer, end);
        line += L'|';
    }
    line += L'#';
    line += name;
    return angles.size();
}

std::size_t ParseGestureLine(const std::wstring& line, AngleVector& angles, std::wstring& name)
{
    angles.clear();
    name.clear();
    if (line.empty())
        return 0;
    std::size_t pos = 0;
    for (;;) {
        double value = 0;
        // The result is not tested: on failure value stays 0 and pos stays put, which is how an
        // empty field comes to count as 0.
        ReadNumber(line, pos, value);
        // A last number without a bar still counts, so "90|45" gives two angles.
        if (pos >= line.size()) {
            angles.push_back(value);
            return angles.size();
        }
        if (line[pos] == L'|') {
            angles.push_back(value);
            ++pos;
            // A bar at the very end closes the last field and opens no new one: "90|" is one
            // angle, not two.
            if (pos >= line.size())
                return angles.size();
            continue;
        }
        // Here a number not closed by a bar is dropped. In "90.000000|#Up" the 90 was stored at
        // its bar, and the name becomes "Up". Any other character ends the reading without a name.
        if (line[pos] == L'#')
            name = line.substr(pos + 1);
        return angles.size();
    }
}

void DrawGestureItem(QPainter& painter, const QRect& rect, const QString& line, int row, bool selected, bool focus,
                     const QPalette& palette)
{
    AngleVector angles;
    std::wstring name;
    ParseGestureLine(line.toStdWString(), angles, name);

    QRect figure = rect;
    // A named row keeps a square for the figure. A row of 200 by 40 gives 40 by 40, and the
    // margins of 8 leave 24 by 24; without a name the margins are 40 and 8, leaving 120 by 24.
    if (!name.empty())
        figure.setWidth(rect.height());
    const int dx = static_cast<int>(0.2 * figure.width());
    const int dy = static_cast<int>(0.2 * figure.height());
    figure.adjust(dx, dy, -dx, -dy);
    std::vector<Point> points;
    // The far edges are computed from width and height because QRect::right() and bottom() lie one
    // pixel short of them.
    MakeGesturePath(angles, Rect{figure.left(), figure.top(), figure.left() + figure.width(),
                                 figure.top() + figure.height()},
                    points);

    painter.save();
    QColor ink;
    if (selected) {
        painter.fillRect(rect, palette.color(QPalette::Highlight));
        ink = palette.color(QPalette::HighlightedText);
    } else {
        painter.fillRect(rect, palette.color(row >= 0 && row % 2 == 1 ? QPalette::Midlight : QPalette::Base));
        ink = palette.color(QPalette::Text);
    }
    if (points.size() > 1) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(ink, 1));
        painter.setBrush(ink);
        // The filled dot marks the start of the stroke, which tells a gesture from its reverse.
        painter.drawEllipse(QRect(points[0].x - 2, points[0].y - 2, 4, 4));
        QPolygon polyline;
        for (const Point& p : points)
            polyline << QPoint(p.x, p.y);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(polyline);
    }
    if (!name.empty()) {
        painter.setPen(ink);
        const QRect textRect(rect.left() + rect.height(), rect.top(), rect.width() - rect.height(), rect.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdWString(name));
    }
    if (focus) {
        QStyleOptionFocusRect option;
        option.rect = rect;
        option.palette = palette;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    }
    painter.restore();
}

CGestureItemDelegate::CGestureItemDelegate(int itemHeight, QObject* parent)
    : QStyledItemDelegate(parent), m_itemHeight(itemHeight)
{
}

void CGestureItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    DrawGestureItem(*painter, option.rect, index.data(Qt::DisplayRole).toString(), index.row(),
                    (option.state & QStyle::State_Selected) != 0, (option.state & QStyle::State_HasFocus) != 0,
                    option.palette);
}

QSize CGestureItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(m_itemHeight);
    // Wide enough for the figure and the name.
    AngleVector angles;
    std::wstring name;
    ParseGestureLine(index.data(Qt::DisplayRole).toString().toStdWString(), angles, name);
    // Mirrors DrawGestureItem, where the name starts one row height from the left; the 8 pixels
    // are spare room after the text.
    size.setWidth(name.empty() ? m_itemHeight * 4
                               : m_itemHeight + option.fontMetrics.horizontalAdvance(QString::fromStdWString(name)) + 8);
    return size;
}
