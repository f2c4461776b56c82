// Tables of the HTML drawer: attributes, grid layout with spans, drawing of
// the table, its rows and cells.
#include "controls/html/PPHtmlDrawer.h"

#include "platform/qt/QtBridge.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

// Lengths come from the markup, which may come from a map file: borders,
// spacing and padding beyond a screen and tables beyond a few screens are
// drawn at these limits, so that the table's sums stay within int.
constexpr int kMaxFrameLength = 1024;
// This is 4194304 pixels.
constexpr int kMaxTableExtent = 1 << 22;

// Negative lengths pass through down to the limit; ParseTableAttributes later turns a negative
// border into none.
int ClampFrame(int length) { return std::clamp(length, -kMaxFrameLength, kMaxFrameLength); }

// Takes the wide type so that a sum can be formed in full before it is cut to the limit.
int ClampExtent(long long length)
{
    return static_cast<int>(std::clamp<long long>(length, -kMaxTableExtent, kMaxTableExtent));
}

// The table's outer size: one pixel between columns, the spacing after
// each and the edges.
int SumTableSide(const std::vector<int>& sides, int spacing, int edges)
{
    // The count is widened before 1 is taken off, so an empty list gives -1 and not a huge
    // unsigned number. Columns of 10, 20 and 30 with spacing 2 and edges 4 start at 8 here and end
    // at 74.
    long long total = static_cast<long long>(sides.size()) - 1 + spacing + edges;
    for (const int side : sides)
        total += static_cast<long long>(side) + spacing;
    return ClampExtent(total);
}

} // namespace

// Serves the table, row and cell tags alike. The style comes in with inherited and rule values,
// which remain where the tag says nothing. The spans are returned as column span, then row span,
// both 1 by default; they are not limited here, and DrawTableRow clips them to the grid.
std::pair<int, int> CPPHtmlDrawer::ParseTableAttributes(const std::wstring& attributes, HtmlStyle& style, bool table)
{
    int columnSpan = 1;
    int rowSpan = 1;
    const bool colours = ColoursEnabled() != 0;
    ForEachAttribute(attributes, [&](const std::wstring& name, const std::wstring& value) {
        if (name == L"cellpadding") {
            // On a row or cell this attribute is recognised but dropped, so the padding already in
            // the style goes on applying. The same holds for the spacing and background image
            // below.
            if (table)
                style.cellPadding = ClampFrame(LengthToPixels(value, style.cellPadding, 0));
        } else if (name == L"cellspacing") {
            if (table)
                style.cellSpacing = ClampFrame(LengthToPixels(value, style.cellSpacing, 0));
        } else if (name == L"background") {
            if (table)
                style.backgroundImage = value;
        } else if (name == L"rowspan") {
            rowSpan = LengthToPixels(value, rowSpan, 0);
        } else if (name == L"colspan") {
            columnSpan = LengthToPixels(value, columnSpan, 0);
        } else if (name == L"border") {
            style.borderWidth = ClampFrame(LengthToPixels(value, style.borderWidth, 0));
            // Width and style are kept in step: a border of 0 clears the style, and a border of 3
            // with no style yet gets style 1.
            if (style.borderWidth == 0)
                style.borderStyle = 0;
            else if (style.borderStyle == 0)
                style.borderStyle = 1;
        } else if (name == L"borderstyle") {
            style.borderStyle = ParseBorderStyle(value, style.borderStyle);
            // A border style given alone brings a border one pixel wide.
            if (style.borderStyle != 0 && style.borderWidth == 0)
                style.borderWidth = 1;
        } else if (name == L"bordercolor") {
            const COLORREF c = colours ? ParseColour(value, style.borderLightColour) : DisabledColour();
            // One colour goes to both edges. The separate light and dark attributes can still
            // change one of them if they come later in the tag.
            style.borderLightColour = c;
            style.borderDarkColour = c;
        } else if (name == L"bordercolorlight") {
            style.borderLightColour = colours ? ParseColour(value, style.borderLightColour) : DisabledColour();
        } else if (name == L"bordercolordark") {
            style.borderDarkColour = colours ? ParseColour(value, style.borderDarkColour) : DisabledColour();
        } else if (name == L"bgcolor") {
            if (colours) {
                style.backgroundColour = ParseColour(value, style.backgroundColour);
                // A negative effect means no fill. A colour raises it to 0, the lowest filling
                // effect, and leaves an effect chosen earlier alone. In DrawTable this also means
                // that the colour takes the place of a background image.
                style.backgroundEffect = std::max(style.backgroundEffect, 0);
            }
        } else if (name == L"bgmidcolor") {
            if (colours)
                style.backgroundMiddleColour = ParseColour(value, style.backgroundMiddleColour);
        } else if (name == L"bgendcolor") {
            if (colours)
                style.backgroundEndColour = ParseColour(value, style.backgroundEndColour);
        } else if (name == L"bgeffect") {
            if (colours)
                style.backgroundEffect = ParseBackgroundEffect(value, style.backgroundEffect, *this);
        } else if (name == L"align") {
            style.horizontalAlign = ParseTextAlign(value, style.horizontalAlign);
        } else if (name == L"valign") {
            style.verticalAlign = ParseVerticalAlign(value, style.verticalAlign);
        } else if (name == L"width") {
            style.width = ClampExtent(LengthToPixels(value, style.width, 0));
        } else if (name == L"height") {
            style.height = ClampExtent(LengthToPixels(value, style.height, 0));
        }
    });
    // Done after the loop because the attributes come in any order. From here on a style of 0 and
    // a width of 0 go together, and a width above 1 survives only on a table with style 1: a
    // border of 5 on a cell, or with style 6, becomes 1. The insets and sizes worked out by the
    // callers rely on this.
    if (style.borderStyle == 0 || style.borderWidth <= 0) {
        style.borderStyle = 0;
        style.borderWidth = 0;
    } else if (style.borderStyle != 1 || !table) {
        style.borderWidth = 1;
    }
    return {columnSpan, rowSpan};
}

// Turns the outer sizes of the measured cells into column widths and row heights. Sides only grow:
// cells with span 1 come first and bring each column to its widest single cell, then wider spans
// add just what is still missing.
void CPPHtmlDrawer::DistributeSpans(TableLayout& layout)
{
    const int rows = static_cast<int>(layout.cells.size());
    const int columns = static_cast<int>(layout.columnWidths.size());
    // Cells are handled by growing span, then row, then column. Spans are
    // clipped to the grid when they are recorded; a big grid is walked once
    // instead of once per span.
    struct Entry {
        int span;
        int row;
        int column;
    };
    std::vector<Entry> byColumns;
    std::vector<Entry> byRows;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const TableCell& cell = layout.cells[i][j];
            // Slots covered by a neighbour's span carry -1 and fall out here. Columns and rows are
            // tested apart, since a cell takes part in both lists with different spans.
            if (cell.columnSpan >= 1 && cell.columnSpan <= columns - j)
                byColumns.push_back({cell.columnSpan, i, j});
            if (cell.rowSpan >= 1 && cell.rowSpan <= rows - i)
                byRows.push_back({cell.rowSpan, i, j});
        }
    }
    const auto order = [](const Entry& a, const Entry& b) { return a.span < b.span; };
    // The sort has to be stable: cells of equal span stay in row and column order, and with
    // overlapping spans that order decides which column gets the extra width.
    std::stable_sort(byColumns.begin(), byColumns.end(), order);
    std::stable_sort(byRows.begin(), byRows.end(), order);
    for (const Entry& e : byColumns) {
        const TableCell& cell = layout.cells[e.row][e.column];
        const int s = e.span;
        const int j = e.column;
        int sum = 0;
        for (int k = j; k < j + s; ++k) {
            sum += layout.columnWidths[k];
            // A cell with a width of its own marks all the columns it spans, even when they are
            // wide enough already, so the mark is set before the early exit below.
            if (cell.fixed != 0)
                layout.fixedColumns[k] = 1;
        }
        if (sum >= cell.outerWidth)
            continue;
        const int d = cell.outerWidth - sum;
        // The remainder goes to the last column: 10 missing pixels over 3 columns are added as 3,
        // 3 and 4.
        layout.columnWidths[j + s - 1] += d % s;
        for (int k = j; k < j + s; ++k)
            layout.columnWidths[k] += d / s;
    }
    for (const Entry& e : byRows) {
        const TableCell& cell = layout.cells[e.row][e.column];
        const int s = e.span;
        const int i = e.row;
        int sum = 0;
        for (int k = i; k < i + s; ++k)
            sum += layout.rowHeights[k];
        if (sum >= cell.outerHeight)
            continue;
        const int d = cell.outerHeight - sum;
        // For rows the remainder goes to the first one: 10 missing pixels over 3 rows are added as
        // 4, 3 and 3.
        layout.rowHeights[i] += d % s;
        for (int k = i; k < i + s; ++k)
            layout.rowHeights[k] += d / s;
    }
}

// Called once per table in each pass. Measuring builds the grid, lets the cells record their sizes
// and derives the column and row sides; drawing finds that layout again by the table's number,
// stretches it to the room given and paints. The result is the outer size with borders.
QSize CPPHtmlDrawer::DrawTable(const std::wstring& table, const QRect& rect)
{
    // Past the nesting limit a table is shown as its text: the walk of each
    // level reads the text of the tables inside it again.
    if (m_tableDepth >= kMaxTableDepth)
        return DrawTextBlock(table, rect);
    const HtmlTableTags tags(table);
    // Tables are numbered in the order they are met, an outer one before those inside it. Both
    // passes must walk the text alike, or a table would be drawn with another one's layout. The
    // measuring pass appends its layout, so the number has to match the end of the list.
    const int index = ++m_tableCounter;
    if (Measuring()) {
        const QSize grid = MeasureTableGrid(table, tags);
        TableLayout layout;
        layout.cells.assign(grid.height(), std::vector<TableCell>(grid.width()));
        layout.columnWidths.assign(grid.width(), 0);
        layout.rowHeights.assign(grid.height(), 0);
        layout.fixedColumns.assign(grid.width(), 0);
        m_tables.push_back(std::move(layout));
    }
    // A table with no recorded layout is left out and takes no room.
    if (index < 0 || index >= static_cast<int>(m_tables.size()))
        return {0, 0};
    // A working copy: the cells lay out nested tables, which add layouts.
    TableLayout layout = m_tables[index];
    const int columns = static_cast<int>(layout.columnWidths.size());
    const int rows = static_cast<int>(layout.rowHeights.size());

    // The style is saved first, then the rule for the tag is applied and last the tag's own
    // attributes, so that attributes win over the rule.
    m_style.tagName = L"table";
    PushOrPopStyle(false);
    ApplyStyleRule(L"table", m_style);
    {
        std::size_t q = 0;
        std::wstring body;
        TagScan scan;
        ReadTextRun(table, q, body, scan);
        ParseTableAttributes(SplitTagBody(body), m_style, true);
    }
    SelectStyleFont();
    // The table keeps its own copy because rows and cells change m_style while they are laid out.
    const HtmlStyle style = m_style;
    const int cs = style.cellSpacing;
    // Style 6 takes 3 pixels on each side; the others take the border width. The inset of the
    // drawing pass follows the same rule.
    const int edges = style.borderStyle == 6 ? 6 : 2 * style.borderWidth;

    QRect inner = rect;
    if (!Measuring()) {
        int width = SumTableSide(layout.columnWidths, cs, edges);
        const int height = SumTableSide(layout.rowHeights, cs, edges);
        const int room = rect.width();
        if (width < room) {
            // Only columns without a width of their own share the spare room. If all are fixed,
            // the table keeps its size and is aligned instead.
            int free = 0;
            for (const int f : layout.fixedColumns)
                free += f == 0 ? 1 : 0;
            int rest = room - width;
            for (int j = 0; j < columns && free > 0; ++j) {
                if (layout.fixedColumns[j] != 0)
                    continue;
                // The share is worked out anew from what is left, so no pixel is lost: 10 spare
                // pixels over 3 columns go out as 3, 3 and 4.
                const int add = rest / free;
                layout.columnWidths[j] += add;
                width += add;
                rest -= add;
                --free;
            }
        }
        int left = rect.left();
        // Tested again since the stretching above may have used up the room. Alignment 1 centres
        // the table and 2 moves it to the right; other values leave it at the left.
        if (width < room) {
            if (style.horizontalAlign == 1)
                left += (room - width) / 2;
            else if (style.horizontalAlign == 2)
                left = rect.left() + room - width;
        }
        const QRect box(left, rect.top(), width, height);
        if (style.backgroundEffect < 0) {
            if (!style.backgroundImage.empty())
                DrawBackgroundImage(box.left(), box.top(), box.width(), box.height(), style.backgroundImage);
        } else {
            GetDrawManager().FillEffect(*m_dc, style.backgroundEffect, box, style.backgroundColour,
                                        style.backgroundMiddleColour, style.backgroundEndColour, 5, 0);
        }
        if (style.borderWidth > 0) {
            const bool colours = ColoursEnabled() != 0;
            GetDrawManager().DrawStyledFrame(*m_dc, box, colours ? style.borderLightColour : DisabledColour(),
                                             colours ? style.borderDarkColour : DisabledColour(),
                                             style.borderStyle, style.borderWidth);
        }
        const int inset = style.borderStyle == 6 ? 3 : style.borderWidth;
        // Rows are placed within this rectangle, inside the border. In the measuring pass the
        // rectangle given by the caller is passed on as it is.
        inner = box.adjusted(inset, inset, -inset, -inset);
    }

    if (columns > 0 && rows > 0) {
        ++m_tableDepth;
        std::size_t scan = 0;
        for (int i = 0; i < rows; ++i) {
            const std::size_t row = tags.Next(HtmlTableTags::Row, scan);
            // A position at or past the end of the text means there is no further row.
            if (row >= table.size())
                break;
            const std::size_t end = tags.SkipTableRow(row);
            DrawTableRow(table.substr(row, end - row), inner, layout, i);
            // Five characters is the length of a closing row tag. The lower bound makes the scan
            // move on even when the end found lies before the row.
            scan = std::max(end + 5, row + 1);
        }
        --m_tableDepth;
    }
    m_tableSteps += tags.Steps();

    QSize size;
    if (Measuring()) {
        DistributeSpans(layout);
        // ParseTableAttributes leaves style 6 with a width of 1, so this gives the same 6 pixels
        // as the edges above. The spans must be distributed first, as the sums read the sides they
        // set.
        const int e = style.borderStyle == 6 ? 6 * style.borderWidth : 2 * style.borderWidth;
        size = {SumTableSide(layout.columnWidths, cs, e), SumTableSide(layout.rowHeights, cs, e)};
    } else {
        const int inset = style.borderStyle == 6 ? 3 : style.borderWidth;
        // Undoes the inset, which gives back the size of the painted box.
        size = inner.adjusted(-inset, -inset, inset, inset).size();
    }
    // Goes back by index, since nested tables may have made the list grow and move its elements in
    // the meantime.
    m_tables[index] = std::move(layout);

    // Rows and cells have left their own tag names here, so the name is set again before the saved
    // style is taken back.
    m_style.tagName = L"table";
    if (PushOrPopStyle(true))
        SelectStyleFont();
    return size;
}

// Walks the cells of one row and matches them to grid slots. In the measuring pass each cell fills
// its slot and its span marks the slots it covers; in the drawing pass the same marks lead each
// cell to the same slot, whose rectangle comes from the finished column and row sides.
void CPPHtmlDrawer::DrawTableRow(const std::wstring& row, const QRect& inner, TableLayout& layout, int rowIndex)
{
    m_style.tagName = L"tr";
    PushOrPopStyle(false);
    ApplyStyleRule(L"tr", m_style);
    {
        std::size_t q = 0;
        std::wstring body;
        TagScan scan;
        ReadTextRun(row, q, body, scan);
        ParseTableAttributes(SplitTagBody(body), m_style, false);
    }
    SelectStyleFont();

    const int columns = static_cast<int>(layout.columnWidths.size());
    const int rows = static_cast<int>(layout.rowHeights.size());
    std::vector<TableCell>& gridRow = layout.cells[rowIndex];
    // Left edges of the columns and the top of the row, cells cs + 1 apart.
    const int cs = m_style.cellSpacing;
    std::vector<int> lefts;
    int top = inner.top() + cs;
    if (!Measuring()) {
        // One edge more than there are columns, so a span that ends at the last column also has a
        // right neighbour to measure from. With the inner left at 0, spacing 2 and columns of 10
        // and 20 the edges are 2, 15 and 38.
        lefts.resize(static_cast<std::size_t>(columns) + 1);
        lefts[0] = inner.left() + cs;
        for (int k = 0; k < columns; ++k)
            lefts[k + 1] = lefts[k] + layout.columnWidths[k] + cs + 1;
        for (int k = 0; k < rowIndex; ++k)
            top += layout.rowHeights[k] + cs + 1;
    }
    const HtmlTableTags tags(row);
    int c = 0;
    // Starts past the first character of the row's own tag.
    std::size_t scan = 1;
    while (scan < row.size()) {
        const std::size_t cell = tags.Next(HtmlTableTags::Cell, scan);
        if (cell >= row.size())
            break;
        // At least one character further on, so that the loop always comes to an end.
        const std::size_t end = std::max(tags.SkipTableCell(cell), cell + 1);
        // Steps over slots taken by a cell to the left or by a row span from above.
        while (c < columns && gridRow[c].columnSpan == -1)
            ++c;
        // Cells pushed past the last column by spans from above have no
        // slot: they are skipped in both passes alike.
        if (c < columns) {
            QRect r;
            if (!Measuring()) {
                const TableCell& slot = gridRow[c];
                const int spanX = std::clamp(slot.columnSpan, 1, columns - c);
                const int spanY = std::clamp(slot.rowSpan, 1, rows - rowIndex);
                // The gap behind the last column is taken off and the gaps inside the span stay
                // in: with the edges 2, 15 and 38 and spacing 2, a span over both columns is 33
                // wide, that is 10 + 3 + 20.
                const int width = lefts[c + spanX] - lefts[c] - cs - 1;
                // Begins with the gaps between the spanned rows: two rows of 10 and 12 with
                // spacing 2 make 3 + 22 = 25.
                int height = (cs + 1) * (spanY - 1);
                for (int k = rowIndex; k < rowIndex + spanY; ++k)
                    height += layout.rowHeights[k];
                r = QRect(lefts[c], top, width, height);
            }
            TableCell& slot = gridRow[c];
            DrawTableCell(row.substr(cell, end - cell), r, slot);
            if (Measuring()) {
                // DrawTableCell stores the spans as written in the tag. They must be clipped
                // before the loops below use them as grid indexes: a span of 5 at column 2 of 4
                // becomes 2.
                slot.columnSpan = std::clamp(slot.columnSpan, 1, columns - c);
                slot.rowSpan = std::clamp(slot.rowSpan, 1, rows - rowIndex);
                for (int y = rowIndex; y < rowIndex + slot.rowSpan; ++y) {
                    for (int x = c; x < c + slot.columnSpan; ++x) {
                        if (y != rowIndex || x != c) {
                            // The mark makes later cells and rows step over this slot and keeps it
                            // out of DistributeSpans.
                            layout.cells[y][x].columnSpan = -1;
                            layout.cells[y][x].rowSpan = -1;
                        }
                    }
                }
            }
            c += std::max(1, slot.columnSpan);
        }
        scan = end;
    }
    m_tableSteps += tags.Steps();

    // The cells have left their own tag name behind, and the style to be taken back is the row's.
    m_style.tagName = L"tr";
    PushOrPopStyle(true);
    SelectStyleFont();
}

// Lays out the content as a stack of text blocks and nested tables. Measuring stores the content
// and outer sizes in the slot; drawing uses the stored content height to place the content
// vertically.
void CPPHtmlDrawer::DrawTableCell(const std::wstring& cell, const QRect& rect, TableCell& layoutCell)
{
    if (Measuring()) {
        layoutCell.contentWidth = 0;
        layoutCell.contentHeight = 0;
    }
    m_style.tagName = L"td";
    PushOrPopStyle(false);
    ApplyStyleRule(L"td", m_style);
    // Cleared after the rule is applied, so only the cell's own attributes can give it a size. A
    // width left over from the table or row would otherwise make each cell that wide and fixed.
    m_style.width = 0;
    m_style.height = 0;
    m_style.tableValue1 = 0;
    m_style.tableValue2 = 0;
    std::size_t pos = 0;
    std::pair<int, int> spans;
    {
        std::wstring body;
        TagScan scan;
        // Moves pos behind the cell's opening tag, where the content loop below begins.
        ReadTextRun(cell, pos, body, scan);
        spans = ParseTableAttributes(SplitTagBody(body), m_style, false);
    }
    SelectStyleFont();
    const HtmlStyle style = m_style;
    const int inset = style.cellPadding + style.borderWidth;

    QRect content;
    if (Measuring()) {
        layoutCell.columnSpan = std::max(1, spans.first);
        layoutCell.rowSpan = std::max(1, spans.second);
        layoutCell.contentWidth = std::max(0, style.width);
        layoutCell.contentHeight = 0;
        // Read by DistributeSpans, which passes it on to the columns so that DrawTable does not
        // stretch them.
        layoutCell.fixed = style.width > 0 ? 1 : 0;
        content = QRect(rect.left(), rect.top(), std::max(0, style.width), 0);
    } else {
        if (style.backgroundEffect >= 0)
            GetDrawManager().FillEffect(*m_dc, style.backgroundEffect, rect, style.backgroundColour,
                                        style.backgroundMiddleColour, style.backgroundEndColour, 5, 0);
        if (style.borderStyle != 0) {
            const bool colours = ColoursEnabled() != 0;
            // Dark and light change places compared with the table's frame. The thickness is 1,
            // which is what ParseTableAttributes leaves for a cell with a border.
            GetDrawManager().DrawStyledFrame(*m_dc, rect, colours ? style.borderDarkColour : DisabledColour(),
                                             colours ? style.borderLightColour : DisabledColour(),
                                             style.borderStyle, 1);
        }
        content = rect.adjusted(inset, inset, -inset, -inset);
        // Added up by hand because QRect's own bottom lies one pixel higher than top plus height.
        const int bottom = content.top() + content.height();
        // For the middle, half the spare height goes above: content of 40 in a space of 100 starts
        // 30 lower.
        if (style.verticalAlign == 1)
            content.moveTop(content.top() + (bottom - layoutCell.contentHeight - content.top()) / 2);
        else if (style.verticalAlign == 2)
            content.moveTop(bottom - layoutCell.contentHeight);
    }

    const HtmlTableTags tags(cell);
    while (pos < cell.size()) {
        const std::size_t table = tags.Next(HtmlTableTags::Table, pos);
        const bool hasTable = table < cell.size();
        QSize piece;
        std::size_t next;
        // Text before the next table is drawn first, as one block. With no table left the block
        // reaches to the end of the cell, and the loop ends after it.
        if (table > pos) {
            piece = DrawTextBlock(std::wstring_view(cell).substr(pos, table - pos), content);
            next = table;
        } else if (hasTable) {
            const std::size_t end = tags.FindTableEnd(table);
            piece = DrawTable(cell.substr(table, end - table), content);
            // The position moves past the start of the table in any case, so an end that was not
            // found cannot hold the loop.
            next = std::max(end, table + 1);
        } else {
            break;
        }
        if (Measuring()) {
            // The pieces lie below one another: the widest gives the width and the heights add up.
            layoutCell.contentWidth = std::max(layoutCell.contentWidth, piece.width());
            layoutCell.contentHeight += piece.height();
        }
        // Only the top edge moves, so the next piece starts below this one and the lower edge
        // stays where it was.
        content.setTop(content.top() + piece.height());
        pos = next;
    }
    m_tableSteps += tags.Steps();

    if (Measuring()) {
        // The larger of the content and the given size counts, with padding and border on both
        // sides: content of 50 with a width of 80, padding 2 and border 1 gives 86.
        layoutCell.outerWidth = std::max(layoutCell.contentWidth, style.width) + 2 * inset;
        layoutCell.outerHeight = std::max(layoutCell.contentHeight, style.height) + 2 * inset;
    }
    m_style.tagName = L"td";
    PushOrPopStyle(true);
    SelectStyleFont();
}

// Reads a background entry made of a kind, a colon and a value, and tiles the picture it names
// over the given box. An entry that yields no picture leaves the box as it is.
void CPPHtmlDrawer::DrawBackgroundImage(int x, int y, int width, int height, const std::wstring& image)
{
    // The prefix "file:" alone is 5 characters long, so a shorter or equal text cannot name a
    // picture.
    if (ColoursEnabled() == 0 || image.size() <= 5)
        return;
    std::size_t pos = 0;
    SkipToWord(image, pos, false);
    const std::size_t start = pos;
    if (SkipToAny(image, pos, L" :") == 0)
        return;
    const std::wstring kind = image.substr(start, pos - start);
    // The value ends at a semicolon, which therefore cannot be part of the file name as it stands.
    const std::wstring value = ReadPropertyValue(image, pos, L':', L";");
    QImage picture;
    if (kind == L"file")
        picture = LoadPictureFile(value);
    else
        return; // the program carries no bitmaps of its own
    if (picture.isNull())
        return;
    // The whole picture serves as the tile.
    GetDrawManager().TileBitmap(*m_dc, x, y, width, height, picture, 0, 0, picture.width(), picture.height());
}
