/*
 * Turns a tab- and line-separated text into a grid of cells, then measures or draws that grid with
 * a painter. SetText copies the text and puts terminators in place of the separators, so the cells
 * are views into one buffer. It also resets the column formats, so they have to be set after it.
 * Layout works out widths and line height anew in each call from the painter's current font; a
 * measuring call and the drawing call after it agree only with the same font.
 */
#include "mapview/draw/TabbedTextTable.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace {

QString CellText(const TabbedTextTable::Cell& cell)
{
    return QString::fromWCharArray(cell.text, cell.length);
}

} // namespace

void TabbedTextTable::Clear()
{
    m_text.clear();
    m_columnCount = 0;
    // The cells point into m_text, so both are emptied together.
    m_cells.clear();
    m_formats.clear();
}

bool TabbedTextTable::SetText(const wchar_t* text)
{
    Clear();
    if (!text)
        return false;
    if (*text == L'\0')
        return true;
    m_text = text;

    // Count the lines and the largest number of cells in one of them.
    int lines = 0;
    // A line without a tab is already one cell: "A\tB\nC" counts 2, then 1, and m_columnCount ends
    // as 2.
    int cells = 1;
    // Runs one index past the text so that its end closes the last line. A text ending in a line
    // feed gets one more, empty line: "A\n" makes two.
    for (std::size_t i = 0; i <= m_text.size(); ++i) {
        const wchar_t c = i < m_text.size() ? m_text[i] : L'\0';
        if (c == L'\t') {
            ++cells;
        } else if (c == L'\n' || c == L'\0') {
            ++lines;
            m_columnCount = std::max(m_columnCount, cells);
            cells = 1;
        }
    }

    // A line with fewer cells keeps empty ones at its end, pointing behind its text.
    m_cells.assign(static_cast<std::size_t>(lines), std::vector<Cell>(static_cast<std::size_t>(m_columnCount)));
    m_formats.assign(static_cast<std::size_t>(m_columnCount), 0);

    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= m_text.size(); ++i) {
        const wchar_t c = i < m_text.size() ? m_text[i] : L'\0';
        if (c != L'\t' && c != L'\n' && c != L'\0')
            continue;
        m_cells[line][column] = Cell{m_text.data() + start, static_cast<int>(i - start)};
        // Ends the cell in place, which makes its text a null-terminated string too. Overwriting a
        // character does not move the buffer, so pointers stored earlier stay valid. For "A\tB"
        // the cells start at 0 and 2, each of length 1.
        if (i < m_text.size())
            m_text[i] = L'\0';
        start = i + 1;
        if (c == L'\t') {
            ++column;
        } else {
            for (std::size_t rest = column + 1; rest < m_cells[line].size(); ++rest)
                m_cells[line][rest] = Cell{m_text.data() + i, 0};
            ++line;
            column = 0;
        }
    }
    return true;
}

bool TabbedTextTable::Layout(QPainter* painter, Rect* rect, bool measureOnly) const
{
    if (m_cells.empty()) {
        if (measureOnly) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return true;
    }

    const QFontMetrics metrics = painter->fontMetrics();
    std::vector<int> widths(static_cast<std::size_t>(m_columnCount), 0);
    int lineHeight = 0;
    for (const auto& line : m_cells) {
        for (std::size_t column = 0; column < line.size(); ++column) {
            // Empty cells add neither width nor height; a table holding nothing else measures 0 by
            // 0.
            if (line[column].length == 0)
                continue;
            const QRect size = metrics.boundingRect(QRect(), static_cast<int>(Qt::AlignLeft | Qt::AlignTop),
                                                    CellText(line[column]));
            widths[column] = std::max(widths[column], size.width());
            lineHeight = std::max(lineHeight, size.height());
        }
    }

    // Columns stand side by side without a gap: widths 30 and 50 with three lines of 15 give 80 by
    // 45.
    if (measureOnly) {
        int width = 0;
        for (const int w : widths)
            width += w;
        rect->right = rect->left + width;
        rect->bottom = rect->top + lineHeight * static_cast<int>(m_cells.size());
        return true;
    }

    int x = rect->left;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        int y = rect->top;
        for (const auto& line : m_cells) {
            const Cell& cell = line[column];
            if (cell.length > 0)
                painter->drawText(QRect(x, y, widths[column], lineHeight), m_formats[column], CellText(cell));
            y += lineHeight;
        }
        x += widths[column];
    }
    return true;
}

const TabbedTextTable::Cell* TabbedTextTable::GetCell(int line, int column) const
{
    if (line < 0 || line >= GetLineCount() || column < 0 || column >= m_columnCount)
        return nullptr;
    return &m_cells[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
}

bool TabbedTextTable::SetColumnFormat(int column, int format)
{
    if (column < 0 || column >= m_columnCount)
        return false;
    m_formats[static_cast<std::size_t>(column)] = format;
    return true;
}

int TabbedTextTable::GetColumnFormat(int column) const
{
    if (column < 0 || column >= m_columnCount)
        return 0;
    return m_formats[static_cast<std::size_t>(column)];
}
