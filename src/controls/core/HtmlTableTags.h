#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Where the tags of tables, rows and cells stand in one text of the HTML
// drawer: found in one pass, then looked up. The table layout asks for the
// next tag of a kind many times over the same text; asked of the text
// itself, a row or cell without its end would have the rest of the text
// read again for each one.
//
// A tag counts as in CPPHtmlMarkup::FindTagStart: "<" and the name's
// letters anywhere, unless the "<" follows another "<" (an escaped one).
class HtmlTableTags {
public:
    enum Kind { Table, TableEnd, Row, RowEnd, Cell, CellEnd, KindCount };

    explicit HtmlTableTags(const std::wstring& text);

    std::size_t TextSize() const { return m_size; }
    // The first tag of the kind at or after from; the text's size when none.
    std::size_t Next(Kind kind, std::size_t from) const;

    // The scanners of the layout (positions at a "<"): the end of the table
    // starting at pos, of the cell and of the row (the text's size when there
    // is none). Tables inside a cell or row are stepped over whole.
    std::size_t FindTableEnd(std::size_t pos) const;
    std::size_t SkipTableCell(std::size_t pos) const;
    std::size_t SkipTableRow(std::size_t pos) const;

    // The work done: the characters indexed plus the tags looked up.
    std::size_t Steps() const { return m_steps; }

private:
    std::size_t m_size = 0;
    std::array<std::vector<std::size_t>, KindCount> m_at;
    mutable std::size_t m_steps = 0;
};
