// Text split into columns at TABs and lines at LFs.
#include "mapview/draw/TabbedTextTable.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>

namespace {

std::wstring CellText(const TabbedTextTable& table, int line, int column)
{
    const TabbedTextTable::Cell* cell = table.GetCell(line, column);
    return cell ? std::wstring(cell->text, static_cast<std::size_t>(cell->length)) : L"<none>";
}

// Keeps one painter open on a white image for the whole test, so the expected sizes come from the
// same font metrics that the table is given to lay out with.
class TableDrawing : public ::testing::Test {
protected:
    TableDrawing() : image(400, 200, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        painter.setFont(font);
    }

    // Width of the characters' own bounding box, which can differ from the laid-out width that
    // TextWidth returns.
    int Width(const wchar_t* text) { return painter.fontMetrics().boundingRect(QString::fromWCharArray(text)).width(); }
    // Uses the rectangle overload, which measures the text as laid out. The expected column widths
    // are built from this one.
    int TextWidth(const wchar_t* text)
    {
        return painter.fontMetrics().boundingRect(QRect(), 0, QString::fromWCharArray(text)).width();
    }
    int LineHeight() { return painter.fontMetrics().boundingRect(QRect(), 0, QStringLiteral("x")).height(); }

    // The columns in which the rectangle holds dark pixels: first and last.
    std::pair<int, int> Ink(const QRect& area)
    {
        // Both stay -1 when no pixel is dark enough. Pale anti-aliased edges, gray 128 and above,
        // are not counted.
        int first = -1, last = -1;
        // QRect's right() and bottom() are the last column and row inside it, hence the <=.
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return {first, last};
    }

    // Declared before the painter so that it is destroyed after it; the painter must not outlive
    // the image it draws on.
    QImage image;
    QPainter painter;
};

} // namespace

TEST(TabbedTextTable, SplitsLinesAndCells)
{
    TabbedTextTable table;
    ASSERT_TRUE(table.SetText(L"a\tbb\nccc\td"));
    EXPECT_EQ(table.GetLineCount(), 2);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(CellText(table, 0, 0), L"a");
    EXPECT_EQ(CellText(table, 0, 1), L"bb");
    EXPECT_EQ(CellText(table, 1, 0), L"ccc");
    EXPECT_EQ(CellText(table, 1, 1), L"d");
    EXPECT_EQ(table.GetColumnFormat(0), 0);
    EXPECT_EQ(table.GetColumnFormat(1), 0);

    // One step outside the 2 x 2 table on each side gives null, not the nearest cell.
    for (const auto& [line, column] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
        EXPECT_EQ(table.GetCell(line, column), nullptr) << line << "," << column;

    // A closing LF makes a last line with one empty cell.
    ASSERT_TRUE(table.SetText(L"x\ty\n"));
    EXPECT_EQ(table.GetLineCount(), 2);
    EXPECT_EQ(CellText(table, 1, 0), L"");

    // Empty cells keep their place; a shorter line is filled with empty cells.
    ASSERT_TRUE(table.SetText(L"\tb\tc\nlong line\n\t\t"));
    EXPECT_EQ(table.GetLineCount(), 3);
    // The longest line sets the column count: the first and last lines have two TABs and so three
    // cells, the middle one has none.
    EXPECT_EQ(table.GetColumnCount(), 3);
    EXPECT_EQ(CellText(table, 0, 0), L"");
    EXPECT_EQ(CellText(table, 0, 2), L"c");
    EXPECT_EQ(CellText(table, 1, 0), L"long line");
    EXPECT_EQ(CellText(table, 1, 1), L"");
    EXPECT_EQ(CellText(table, 1, 2), L"");
    EXPECT_EQ(CellText(table, 2, 2), L"");
}

TEST(TabbedTextTable, NullAndEmptyTexts)
{
    TabbedTextTable table;
    ASSERT_TRUE(table.SetText(L"a\tb"));
    // Null is reported as a failure, yet the text set before is dropped too.
    EXPECT_FALSE(table.SetText(nullptr));
    EXPECT_EQ(table.GetLineCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);

    // Empty text succeeds but has no lines at all, although a closing LF after other text does add
    // an empty one.
    EXPECT_TRUE(table.SetText(L""));
    EXPECT_EQ(table.GetLineCount(), 0);
    EXPECT_EQ(table.GetCell(0, 0), nullptr);
    // A format needs an existing column, so it has to be set after the text.
    EXPECT_FALSE(table.SetColumnFormat(0, Qt::AlignRight));

    ASSERT_TRUE(table.SetText(L"a\tb"));
    table.Clear();
    EXPECT_EQ(table.GetLineCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
}

TEST_F(TableDrawing, MeasuresColumnsByTheirWidestCell)
{
    TabbedTextTable table;
    ASSERT_TRUE(table.SetText(L"a\tbb\nccc\td"));
    // Only left and top matter as input here; measuring fills in right and bottom.
    Rect rect{20, 30, 0, 0};
    ASSERT_TRUE(table.Layout(&painter, &rect, true));
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    // The widest cells are "ccc" in column 0 and "bb" in column 1, and no gap is added between the
    // columns.
    EXPECT_EQ(rect.Width(), TextWidth(L"ccc") + TextWidth(L"bb"));
    EXPECT_EQ(rect.Height(), 2 * LineHeight());

    // The closing LF adds a line.
    ASSERT_TRUE(table.SetText(L"a\tbb\nccc\td\n"));
    ASSERT_TRUE(table.Layout(&painter, &rect, true));
    EXPECT_EQ(rect.Height(), 3 * LineHeight());

    // An empty table measures nothing and draws nothing.
    table.Clear();
    rect = {5, 6, 100, 100};
    ASSERT_TRUE(table.Layout(&painter, &rect, true));
    // The old right and bottom of 100 are replaced, which leaves a rectangle of no size at its own
    // corner.
    EXPECT_EQ(rect, (Rect{5, 6, 5, 6}));
    ASSERT_TRUE(table.Layout(&painter, &rect, false));
    // The whole image is still white, so the measuring calls above, made with real text, have
    // drawn nothing either.
    EXPECT_EQ(Ink(image.rect()), (std::pair{-1, -1}));
}

TEST_F(TableDrawing, DrawsEachColumnWithItsFormat)
{
    TabbedTextTable table;
    ASSERT_TRUE(table.SetText(L"Top\t7 m\nTotal\t1234 m"));
    ASSERT_TRUE(table.SetColumnFormat(1, Qt::AlignRight));
    Rect rect{10, 10, 0, 0};
    // The first call measures and completes the rectangle, the second draws into it.
    ASSERT_TRUE(table.Layout(&painter, &rect, true));
    ASSERT_TRUE(table.Layout(&painter, &rect, false));

    const int first = TextWidth(L"Total");
    const int second = TextWidth(L"1234 m");
    const int height = LineHeight();
    // Nothing outside the measured rectangle.
    EXPECT_EQ(Ink(QRect(rect.right, 0, 400 - rect.right, 200)), (std::pair{-1, -1}));
    EXPECT_EQ(Ink(QRect(0, rect.bottom, 400, 200 - rect.bottom)), (std::pair{-1, -1}));
    // Left column from the left; the right column's short cell ends where the
    // long one does.
    const auto top = Ink(QRect(10, 10, first, height));
    const auto total = Ink(QRect(10, 10 + height, first, height));
    EXPECT_LE(top.first - 10, 2);
    // Both texts begin with the same letter, so equal first ink columns mean equal left edges.
    EXPECT_EQ(top.first, total.first);
    const auto shortValue = Ink(QRect(10 + first, 10, second, height));
    const auto longValue = Ink(QRect(10 + first, 10 + height, second, height));
    // Both values end in "m", so their last ink columns agree only if the cells are aligned on the
    // right.
    EXPECT_EQ(shortValue.second, longValue.second);
    // "7 m" is three digits shorter than "1234 m". Asking for a shift of about two digits, less 2
    // pixels, leaves room for the different shapes of the first digits.
    EXPECT_GT(shortValue.first, longValue.first + Width(L"12") - 2);
}
