#pragma once

#include "platform/core/Geometry.h"

#include <string>
#include <vector>

class QPainter;

// A text of LF-separated lines whose lines are split into columns at TAB
// characters, measured and drawn as a table in the painter's font: every
// column is as wide as its widest cell, every line as high as the tallest cell
// of the table. The map view's information box shows its text with it.
//
// The cells point into the table's own copy of the text, so a table is not
// copied or moved.
class TabbedTextTable {
public:
    struct Cell {
        const wchar_t* text = nullptr; // first character, inside the table's copy
        int length = 0;                // in characters
    };

    TabbedTextTable() = default;
    TabbedTextTable(const TabbedTextTable&) = delete;
    TabbedTextTable& operator=(const TabbedTextTable&) = delete;

    // Splits the text into lines and cells. False for a null text; an empty
    // text gives an empty table. Every line gets as many cells as the widest
    // line; those a shorter line lacks stay empty. All column formats become 0.
    bool SetText(const wchar_t* text);

    // With measureOnly, sets the rectangle's right and bottom to the size the
    // table needs from its left and top (an empty table: right = left, bottom
    // = top). Otherwise draws the table with its top-left corner at the
    // rectangle's left and top. The painter must be active. True.
    bool Layout(QPainter* painter, Rect* rect, bool measureOnly) const;

    // Null when either index is out of range.
    const Cell* GetCell(int line, int column) const;

    int GetLineCount() const { return static_cast<int>(m_cells.size()); }
    int GetColumnCount() const { return m_columnCount; }

    // The alignment flags (Qt::AlignmentFlag, 0 for left and top) with which
    // the cells of a column are drawn. False for a column out of range.
    bool SetColumnFormat(int column, int format);
    int GetColumnFormat(int column) const;

    // Empty text, no lines or columns, no formats.
    void Clear();

private:
    std::wstring m_text;
    int m_columnCount = 0;
    std::vector<std::vector<Cell>> m_cells;
    std::vector<int> m_formats;
};
