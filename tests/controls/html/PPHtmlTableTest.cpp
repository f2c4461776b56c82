/*
 * Checks table layout and painting in CPPHtmlDrawer by feeding it small HTML texts and reading
 * back either its recorded layouts or single pixels of the result. Measuring comes first: it
 * receives the text and fills TableLayouts(), while Draw gets only a painter and a rectangle and
 * works on what was measured. Drawing can widen columns to fit its rectangle, so layouts read
 * after it may differ from the measured ones. DistributeSpans and ParseTableAttributes are also
 * called directly, on grids built by hand and on bare attribute strings.
 */
#include "controls/html/PPHtmlDrawer.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sides below 1 are raised to 1, because a QImage with a zero side is null and cannot be painted
// on. The 3780 dots per metre are about 96 dpi (3780 × 0.0254 = 96.01). Measuring and drawing
// canvases share it, so text is sized for the same resolution in both steps.
QImage Canvas(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

QSize Measure(CPPHtmlDrawer& drawer, const std::wstring& text)
{
    // One pixel is enough: the painter only supplies the resolution for measuring, and the picture
    // is thrown away.
    QImage probe = Canvas(1, 1);
    QPainter painter(&probe);
    return drawer.PrepareAndMeasure(painter, text);
}

// Measures, then draws into a canvas of the given width (the measured one
// when negative).
QImage MeasureAndDraw(CPPHtmlDrawer& drawer, const std::wstring& text, int width = -1)
{
    const QSize size = Measure(drawer, text);
    QImage image = Canvas(width >= 0 ? width : size.width(), size.height());
    QPainter painter(&image);
    drawer.Draw(painter, QRect(0, 0, image.width(), image.height()));
    return image;
}

// Gives the leftmost match in row y, or -1 when the row has none. Alpha is masked out, so only
// red, green and blue have to agree.
int FirstColumnWith(const QImage& image, int y, QRgb colour)
{
    for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
            return x;
    return -1;
}

} // namespace

TEST(HtmlDrawerTables, FreeColumnsShareTheExtraRoomFromLeftToRight)
{
    CPPHtmlDrawer drawer;
    const std::wstring text = L"<table><tr><td>ab</td><td>cde</td></tr></table>";
    const QSize size = Measure(drawer, text);
    ASSERT_EQ(drawer.TableLayouts().size(), 1u);
    // Held as a copy, since the MeasureAndDraw below lays the table out again and changes the
    // widths in the drawer.
    const auto measured = drawer.TableLayouts()[0].columnWidths;
    ASSERT_EQ(measured.size(), 2u);
    // The measured width holds both columns, the gaps and the document's 1.
    EXPECT_EQ(size.width() - 1, measured[0] + measured[1] + 1);

    // The canvas is 41 pixels wider than the table, whose own width is size.width() - 1. The first
    // column gets 41 / 2 = 20 of them, the last one the remaining 21.
    MeasureAndDraw(drawer, text, size.width() - 1 + 41);
    const auto widened = drawer.TableLayouts()[0].columnWidths;
    EXPECT_EQ(widened[0] - measured[0], 20);
    EXPECT_EQ(widened[1] - measured[1], 21);
}

TEST(HtmlDrawerTables, FixedColumnsKeepTheirWidthAndAlignTheTable)
{
    CPPHtmlDrawer drawer;
    // A cell with a width: its column (width plus twice the padding of 2)
    // stays, the other one takes the room.
    const std::wstring mixed = L"<table><tr><td width=30>a</td><td>b</td></tr></table>";
    const QSize size = Measure(drawer, mixed);
    const int second = drawer.TableLayouts()[0].columnWidths[1];
    // size.width() already holds the document's 1, so the table has 50 + 1 = 51 pixels more than
    // it measured, all of them for the free column.
    MeasureAndDraw(drawer, mixed, size.width() + 50);
    EXPECT_EQ(drawer.TableLayouts()[0].columnWidths[0], 34);
    EXPECT_EQ(drawer.TableLayouts()[0].columnWidths[1], second + 51) << "the document's extra pixel counts too";
    // 1 marks a column held by a cell's width, 0 one that may grow.
    EXPECT_EQ(drawer.TableLayouts()[0].fixedColumns, (std::vector<int>{1, 0}));

    // Every column fixed: the table keeps its width and is placed by "align".
    struct Case {
        const wchar_t* align;
        int left;
    };
    // 120 - 37 leaves 83 pixels: without "align" all of them lie to the right, centring puts 83 /
    // 2 = 41 on the left, and right alignment all 83. The align strings begin with a blank because
    // they are spliced into the tag.
    for (const Case& c : {Case{L"", 0}, Case{L" align=center", 41}, Case{L" align=right", 83}}) {
        const std::wstring text = std::wstring(L"<table bgcolor=#ff0000") + c.align +
                                  L"><tr><td width=16></td><td width=12></td></tr></table>";
        // Two columns of 20 and 16 plus the pixel between them: 37 of 120.
        const QImage image = MeasureAndDraw(drawer, text, 120);
        SCOPED_TRACE(c.align);
        // The table's background is red, so the first red pixel of a row is its left edge.
        EXPECT_EQ(FirstColumnWith(image, 2, qRgb(255, 0, 0)), c.left);
    }
}

// Widths and heights start at 0 for DistributeSpans to raise. The caller fills in the cells and
// must itself mark the slots that a span covers with -1.
CPPHtmlDrawer::TableLayout Grid(int rows, int columns)
{
    CPPHtmlDrawer::TableLayout layout;
    layout.cells.assign(rows, std::vector<CPPHtmlDrawer::TableCell>(columns));
    layout.columnWidths.assign(columns, 0);
    layout.rowHeights.assign(rows, 0);
    layout.fixedColumns.assign(columns, 0);
    return layout;
}

TEST(HtmlDrawerTables, SpansHandTheirExtraRoomToTheLastColumnAndTheFirstRow)
{
    // Two cells of 10 × 10 over one that spans both columns, 25 wide.
    auto columns = Grid(2, 2);
    // The values are column span, row span, two fields left at 0, width, height and the fixed
    // mark.
    columns.cells[0][0] = {1, 1, 0, 0, 10, 10, 0};
    columns.cells[0][1] = {1, 1, 0, 0, 10, 10, 1};
    columns.cells[1][0] = {2, 1, 0, 0, 25, 10, 0};
    columns.cells[1][1] = {-1, -1, 0, 0, 0, 0, 0};
    CPPHtmlDrawer::DistributeSpans(columns);
    // The columns start at 10 + 10 = 20, so the span lacks 5: the first gets 5 / 2 = 2, the last
    // the other 3. The second column grows although it is marked fixed.
    EXPECT_EQ(columns.columnWidths, (std::vector<int>{12, 13}));
    EXPECT_EQ(columns.rowHeights, (std::vector<int>{10, 10}));
    EXPECT_EQ(columns.fixedColumns, (std::vector<int>{0, 1}));

    // Beside two cells of 10 × 10, one that spans both rows, 25 high.
    auto rows = Grid(2, 2);
    rows.cells[0][0] = {1, 2, 0, 0, 10, 25, 0};
    rows.cells[1][0] = {-1, -1, 0, 0, 0, 0, 0};
    rows.cells[0][1] = {1, 1, 0, 0, 10, 10, 0};
    rows.cells[1][1] = {1, 1, 0, 0, 10, 10, 0};
    CPPHtmlDrawer::DistributeSpans(rows);
    // Again 25 - 20 = 5 pixels are missing, but for rows the odd one goes to the top: 10 + 3 and
    // 10 + 2.
    EXPECT_EQ(rows.rowHeights, (std::vector<int>{13, 12}));
    EXPECT_EQ(rows.columnWidths, (std::vector<int>{10, 10}));
}

TEST(HtmlDrawerTables, SpansCoverSlotsAndAreClippedToTheGrid)
{
    CPPHtmlDrawer drawer;
    // A takes columns 0 and 1 of rows 0 and 1, and B makes the first row three columns wide. C
    // therefore lands in column 2 of the second row, and the cell after it finds no slot left. D
    // would reach down nine rows, but only its own exists.
    Measure(drawer, L"<table><tr><td colspan=2 rowspan=2>A</td><td>B</td></tr>"
                    L"<tr><td>C</td><td>pushed out</td></tr><tr><td colspan=2 rowspan=9>D</td></tr></table>");
    ASSERT_EQ(drawer.TableLayouts().size(), 1u);
    const auto& cells = drawer.TableLayouts()[0].cells;
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(cells[0].size(), 3u);
    EXPECT_EQ(cells[1][0].columnSpan, -1);
    EXPECT_EQ(cells[1][1].columnSpan, -1);
    EXPECT_EQ(cells[1][2].columnSpan, 1) << "the next row's first cell lands in the third column";
    EXPECT_GT(cells[1][2].outerWidth, 0);
    EXPECT_EQ(cells[2][0].columnSpan, 2);
    EXPECT_EQ(cells[2][0].rowSpan, 1) << "a span past the last row is clipped";
    EXPECT_EQ(cells[2][1].columnSpan, -1);
}

TEST(HtmlDrawerTables, AttributesAndTheBorderRules)
{
    // "table" tells whether the attributes stand in a table tag or in a cell's; style and width
    // are the expected border.
    struct Case {
        const wchar_t* attributes;
        bool table;
        int style;
        int width;
    };
    // Where a row names both attributes, the later one decides: border=0 after a style removes the
    // frame, while a style after border=3 or border=0 gives a frame 1 wide. A lone border=3 is 3
    // wide on a table but 1 on a cell.
    const Case cases[] = {
        {L"borderstyle=dotted", true, 3, 1},
        {L"borderstyle=dotted border=0", true, 0, 0},
        {L"border=3", true, 1, 3},
        {L"border=3", false, 1, 1},
        {L"border=3 borderstyle=double", true, 6, 1},
        {L"border=0 borderstyle=solid", true, 1, 1},
    };
    CPPHtmlDrawer drawer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A fresh style for each case, so that no border is carried over from the one before.
        HtmlStyle style;
        drawer.ParseTableAttributes(c.attributes, style, c.table);
        EXPECT_EQ(style.borderWidth, c.width);
        EXPECT_EQ(style.borderStyle == 0, c.style == 0);
        // Only none, solid and double are compared by number; for dotted it is enough that some
        // style is set.
        if (c.style == 0 || c.style == 1 || c.style == 6) {
            EXPECT_EQ(style.borderStyle, c.style);
        }
    }

    HtmlStyle style;
    // The result is the pair of column span and row span; the other attributes go into the style.
    const auto spans = drawer.ParseTableAttributes(L"colspan=2 rowspan=3 bgcolor=#00ff00 cellpadding=5", style, false);
    EXPECT_EQ(spans, std::make_pair(2, 3));
    EXPECT_EQ(style.backgroundEffect, 0) << "bgcolor alone fills solid";
    EXPECT_EQ(style.cellPadding, 2) << "only tables take the padding";

    // With colours off the background request is dropped, effect included, and both border colours
    // become the disabled colour instead of the red asked for.
    drawer.EnableColours(0);
    HtmlStyle grey;
    drawer.ParseTableAttributes(L"bgcolor=#00ff00 bgeffect=hgradient bordercolor=#ff0000", grey, true);
    EXPECT_EQ(grey.backgroundEffect, -1);
    EXPECT_EQ(grey.backgroundColour, HtmlStyle().backgroundColour);
    EXPECT_EQ(grey.borderLightColour, drawer.DisabledColour());
    EXPECT_EQ(grey.borderDarkColour, drawer.DisabledColour());
}

TEST(HtmlDrawerTables, CellFramesExchangeTheTablesColours)
{
    CPPHtmlDrawer drawer;
    const QImage image = MeasureAndDraw(
        drawer, L"<table border=2 cellspacing=4 bordercolorlight=#ff0000 bordercolordark=#0000ff>"
                L"<tr><td>x</td></tr></table>");
    // The table's frame: light (red) on the top and left edge.
    EXPECT_EQ(image.pixel(0, 5) & 0xFFFFFF, 0xFF0000u);
    // The cell starts inside the border (2) and the spacing (4): its frame
    // is 1 pixel wide, with the dark colour (blue) on the top and left.
    EXPECT_EQ(image.pixel(6, 10) & 0xFFFFFF, 0x0000FFu);
    // One pixel further right is the cell's padding, where the white canvas shows through.
    EXPECT_EQ(image.pixel(7, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(HtmlDrawerTables, BackgroundPictureTilesTheWholeTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A tile of one colour makes the checks independent of where the tiling starts.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(qRgb(0, 128, 0));
    const QString path = dir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(tile.save(path));

    CPPHtmlDrawer drawer;
    const std::wstring table = L"<table border=1 cellspacing=3 background=\"file:" + path.toStdWString() +
                               L"\"><tr><td>x</td></tr></table>";
    const QImage image = MeasureAndDraw(drawer, table);
    // The spacing around the cell shows the picture, left and right.
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(image.pixel(image.width() - 4, 2) & 0xFFFFFF, 0x008000u);

    // "file:" without a path gives no picture, so the same spot stays white.
    const QImage none = MeasureAndDraw(drawer, L"<table border=1 cellspacing=3 background=\"file:\"><tr><td>x</td></tr></table>");
    EXPECT_EQ(none.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(HtmlDrawerTables, EmptyAndNestedTablesMeasure)
{
    // For spacing 3 and border 2 that is 3 - 1 + 2 × 2 = 6, and 6 + 1 = 7 both ways.
    CPPHtmlDrawer drawer;
    // cs − 1 + e′, plus the document's 1.
    EXPECT_EQ(Measure(drawer, L"<table cellspacing=3 border=2></table>"), QSize(7, 7));

    const QSize inner = Measure(drawer, L"<table><tr><td>x</td></tr></table>");
    const QSize line = Measure(drawer, L"after");
    Measure(drawer, L"<table><tr><td><table><tr><td>x</td></tr></table>after</td><td>B</td></tr></table>");
    // Only the last text's tables are listed, the outer one before the one nested in it.
    ASSERT_EQ(drawer.TableLayouts().size(), 2u);
    const auto& outer = drawer.TableLayouts()[0].cells;
    ASSERT_EQ(outer.size(), 1u);
    ASSERT_EQ(outer[0].size(), 2u);
    // Both heights were measured as documents of their own, so each gives up its extra 1 before
    // they are stacked.
    EXPECT_EQ(outer[0][0].contentHeight, inner.height() - 1 + line.height() - 1);
    EXPECT_EQ(outer[0][1].columnSpan, 1) << "the nested table does not end the first cell";
    EXPECT_GT(outer[0][1].outerWidth, 0);
}

// The cells are read from copies cut out of the row: two cells of equal
// length are each read for themselves, whatever buffer their copy gets.
TEST(HtmlDrawerTables, CellsOfEqualLengthKeepTheirOwnTags)
{
    CPPHtmlDrawer drawer;
    std::vector<std::wstring> pieces;
    CPPHtmlDrawer::LayoutObserver observer;
    // The callback refers to the local vector, which must stay alive while this drawer measures or
    // draws.
    observer.piece = [&](int, const std::wstring& piece) { pieces.push_back(piece); };
    drawer.SetLayoutObserver(observer);
    // "<td width=40>" and "<td>abcdefghi" are both 13 characters long.
    MeasureAndDraw(drawer, L"<table><tr><td width=40></td><td>abcdefghi</td></tr></table>");
    ASSERT_EQ(drawer.TableLayouts().size(), 1u);
    const auto& cells = drawer.TableLayouts()[0].cells;
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells[0].size(), 2u);
    EXPECT_EQ(cells[0][0].contentWidth, 40);
    EXPECT_EQ(cells[0][0].fixed, 1);
    EXPECT_GT(cells[0][1].contentHeight, 0);
    EXPECT_EQ(cells[0][1].fixed, 0);
    // The empty cell reports no piece, and the text comes once although it is both measured and
    // drawn.
    EXPECT_EQ(pieces, std::vector<std::wstring>{L"abcdefghi"});
}

// Lengths in tips come from map files: absurd ones are drawn at the limits,
// and only the tiles of a background that reach the canvas are drawn.
TEST(HtmlDrawerTables, HugeLengthsStayWithinTheLimits)
{
    CPPHtmlDrawer drawer;
    // Two of these lengths already add up to 4,000,000,000, more than a 32-bit int holds, so they
    // have to be limited before they are summed.
    const std::wstring huge = L"<table border=2000000000 cellspacing=2000000000 cellpadding=2000000000>"
                              L"<tr><td width=2000000000>ab</td><td>cde</td></tr></table>";
    const QSize size = Measure(drawer, huge);
    EXPECT_GT(size.width(), 0);
    EXPECT_GT(size.height(), 0);
    // The limit is 1 << 22 = 4,194,304, plus the document's 1.
    EXPECT_LE(size.width(), (1 << 22) + 1);
    EXPECT_LE(size.height(), (1 << 22) + 1);
    QImage canvas = Canvas(300, 200);
    QPainter painter(&canvas);
    drawer.Draw(painter, QRect(0, 0, 300, 200));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(0, 0, 200));
    const QString path = dir.filePath(QStringLiteral("dot.png"));
    ASSERT_TRUE(dot.save(path));
    // With a picture of one pixel, tiling the whole table would take over 10^12 tiles; the view
    // below has room for 200 × 100 = 20,000.
    const std::wstring wide = L"<table cellspacing=4 background=\"file:" + path.toStdWString() +
                              L"\"><tr><td width=1000000 height=1000000>x</td></tr></table>";
    const QSize reach = Measure(drawer, wide);
    ASSERT_GT(reach.width(), 1000000);
    ASSERT_GT(reach.height(), 1000000);
    QImage view = Canvas(200, 100);
    {
        QPainter on(&view);
        // View pixel (0, 0) now shows the table's point (50, 2), and (199, 0) shows (249, 2). Both
        // lie in the top 4 pixels of spacing, above the cell.
        on.translate(-50, -2);
        drawer.Draw(on, QRect(0, 0, 1000000, 1000000));
    }
    // The spacing in view shows the picture, however far the table reaches.
    EXPECT_EQ(view.pixel(0, 0) & 0xFFFFFF, 0x0000C8u);
    EXPECT_EQ(view.pixel(199, 0) & 0xFFFFFF, 0x0000C8u);
}
