/*
 * Tests a tree view that keeps the texts of all columns in one TAB-separated string per item and
 * draws them under a header. Most tests build a ColumnTreeFixture, act through the header, scroll
 * bar, mouse or view methods, and read back widths, rectangles, signals or pixels. Header items
 * count as columns after UpdateColumns(). CellRect() answers in tree coordinates, while hit tests
 * and tool tips take view coordinates, which differ by the header height and the scroll position,
 * so points must be converted between the two.
 */
#include "controls/qt/ColumnTreeView.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// A view with three columns (the last right-aligned) and a small tree.
struct ColumnTreeFixture {
    // Builds and shows the view. The child stays collapsed, so the grandchild is hidden until a
    // test expands it, and the grandchild has no text for the third column. Several tests depend
    // on both facts.
    ColumnTreeFixture()
    {
        view.resize(400, 200);
        view.InsertHeaderItem(0, QStringLiteral("Name"), 150);
        view.InsertHeaderItem(1, QStringLiteral("Kind"), 80);
        view.InsertHeaderItem(2, QStringLiteral("Total[km]"), 90, Qt::AlignRight);
        // Takes the inserted header items over as columns; without this the view would not yet
        // count their widths.
        view.UpdateColumns();
        CColumnTreeCtrl& tree = view.GetTreeCtrl();
        // The tree widget sees a single column whose text contains the TABs. The tree owns this
        // item, and each further item belongs to its parent.
        root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Project\tFile\t12.5")});
        child = new QTreeWidgetItem(root, QStringList{QStringLiteral("Track one\tTrack\t7.25")});
        grandChild =
            new QTreeWidgetItem(child, QStringList{QStringLiteral("A very long segment name indeed\tSegment")});
        root->setExpanded(true);
        view.show();
        // A constructor cannot use the fatal ASSERT macros, so a window that never appears is
        // reported without stopping the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Centre of a cell in view coordinates.
    QPoint CellCentreInView(QTreeWidgetItem* item, int column)
    {
        QRect cell;
        EXPECT_TRUE(view.CellRect(item, column, cell));
        // Scrolling moves the tree left, so the position is subtracted; the tree lies below the
        // header, so its height is added.
        return {cell.center().x() - view.HorizontalPosition(), cell.center().y() + view.HeaderHeight()};
    }

    // Owns the items behind the three pointers below, which stay valid as long as the fixture
    // unless a test deletes an item.
    CColumnTreeView view;
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* child = nullptr;
    QTreeWidgetItem* grandChild = nullptr;
};

TEST(ColumnTreeView, SplitsTextIntoColumns)
{
    struct Case {
        const char* text;
        int column;
        bool present;
        const char* piece;
    };
    // An empty piece and a missing one are told apart by the result: column 1 of "\t\tx" is
    // present and empty, column 1 of "a" is absent. An empty text still has a column 0.
    const Case cases[] = {
        {"a\tb\tc", 0, true, "a"},   {"a\tb\tc", 1, true, "b"}, {"a\tb\tc", 2, true, "c"},
        {"a\tb\tc", 3, false, ""},   {"a", 1, false, ""},       {"\t\tx", 1, true, ""},
        {"\t\tx", 2, true, "x"},     {"", 0, true, ""},         {"a\tb", -1, false, ""},
    };
    for (const Case& c : cases) {
        // A leftover "junk" would show that the output was not cleared when the column is missing.
        QString piece = QStringLiteral("junk");
        EXPECT_EQ(CColumnTreeView::TextPiece(QString::fromUtf8(c.text), c.column, piece), c.present)
            << c.text << " column " << c.column;
        EXPECT_EQ(piece, QString::fromUtf8(c.piece)) << c.text << " column " << c.column;
    }
}

TEST(ColumnTreeView, SetItemColumnTextKeepsOtherColumns)
{
    ColumnTreeFixture f;
    // Missing pieces are filled with empty texts; TABs in the new text go.
    const QString withTabs = QStringLiteral("3\t.5");
    // The grandchild has two pieces, so a third is appended. The TAB inside "3\t.5" is removed,
    // giving "3.5"; left in, it would begin a fourth column.
    EXPECT_TRUE(f.view.SetItemColumnText(f.grandChild, 2, &withTabs));
    EXPECT_EQ(f.grandChild->text(0), QStringLiteral("A very long segment name indeed\tSegment\t3.5"));
    EXPECT_EQ(f.view.GetItemColumnText(f.grandChild, 1), QStringLiteral("Segment"));

    // A null text empties the column but keeps its TAB, so "7.25" remains in column 2.
    EXPECT_TRUE(f.view.SetItemColumnText(f.child, 1, nullptr));
    EXPECT_EQ(f.child->text(0), QStringLiteral("Track one\t\t7.25"));
    EXPECT_EQ(f.view.GetItemColumnText(f.child, 3), QString());

    // A short text is padded up to the header item count.
    auto* shortItem = new QTreeWidgetItem(f.root, QStringList{QStringLiteral("x")});
    const QString name = QStringLiteral("y");
    EXPECT_TRUE(f.view.SetItemColumnText(shortItem, 0, &name));
    // Three header items mean three pieces, so the single "x" becomes "y" followed by two TABs.
    EXPECT_EQ(shortItem->text(0), QStringLiteral("y\t\t"));
    EXPECT_FALSE(f.view.SetItemColumnText(nullptr, 0, &name));
}

TEST(ColumnTreeView, ColumnsAndWidths)
{
    ColumnTreeFixture f;
    // 150 + 80 + 90 = 320, and column 2 starts after the first two at 150 + 80 = 230. The tree
    // holds its own copies of the first and the total width, checked below.
    EXPECT_EQ(f.view.TotalWidth(), 320);
    EXPECT_EQ(f.view.ColumnLeft(2), 230);
    EXPECT_EQ(f.view.GetTreeCtrl().m_firstColumnWidth, 150);
    EXPECT_EQ(f.view.GetTreeCtrl().m_totalWidth, 320);

    // A width change by the header reaches the view's columns.
    f.view.GetHeaderCtrl().resizeSection(1, 100);
    EXPECT_EQ(f.view.TotalWidth(), 340);
    EXPECT_EQ(f.view.ColumnWidth(1), 100);

    const QFontMetrics header(f.view.GetHeaderCtrl().font());
    // 12 pixels are added to the plain text width for the space around it. A column that does not
    // exist measures 0, without that addition.
    EXPECT_EQ(f.view.HeaderTextWidth(2), header.horizontalAdvance(QStringLiteral("Total[km]")) + 12);
    EXPECT_EQ(f.view.HeaderTextWidth(3), 0);

    const QFontMetrics tree(f.view.GetTreeCtrl().font());
    EXPECT_EQ(f.view.ColumnTextWidth(f.child, 2), tree.horizontalAdvance(QStringLiteral("7.25")) + 12);
    EXPECT_EQ(f.view.ColumnTextWidth(f.grandChild, 2), 0);
    // Column 0 adds the indentation of the label.
    const int label = f.view.GetTreeCtrl().LabelRect(f.child).left();
    EXPECT_GT(label, 0);
    // The label starts to the right of the tree's indentation, so column 0 has to be wider than
    // its text by that much more.
    EXPECT_EQ(f.view.ColumnTextWidth(f.child, 0), tree.horizontalAdvance(QStringLiteral("Track one")) + 12 + label);

    // The header holds at most 32 items.
    for (int i = 3; i < CColumnTreeView::kMaxColumns; ++i)
        EXPECT_EQ(f.view.InsertHeaderItem(i, QStringLiteral("c"), 10), i);
    // The loop filled the places 3 to 31, so the header is full: the insertion gives -1 and the
    // count does not change.
    EXPECT_EQ(f.view.InsertHeaderItem(32, QStringLiteral("one too many"), 10), -1);
    EXPECT_EQ(f.view.HeaderItemCount(), CColumnTreeView::kMaxColumns);
    f.view.UpdateColumns();
    // The 29 new columns of 10 pixels bring the total to 340 + 290 = 630.
    EXPECT_EQ(f.view.TotalWidth(), 340 + 29 * 10);
}

TEST(ColumnTreeView, AutoSizeMeasuresExpandedItemsAndTitle)
{
    ColumnTreeFixture f;
    const QFontMetrics tree(f.view.GetTreeCtrl().font());
    // The long segment name sits below a collapsed item: not measured.
    f.view.AutoSizeColumn(0, true);
    EXPECT_EQ(f.view.ColumnWidth(0), f.view.WidestColumnText(f.root, 0, true));
    EXPECT_EQ(f.view.ColumnWidth(0), f.view.ColumnTextWidth(f.child, 0));
    f.view.AutoSizeColumn(0, false);
    // With false the hidden segment name counts too. The width exceeds the bare text because
    // indentation and padding are added.
    EXPECT_GT(f.view.ColumnWidth(0), tree.horizontalAdvance(QStringLiteral("A very long segment name indeed")));

    // The title wins when it is wider than every cell.
    f.view.AutoSizeColumn(1, true);
    EXPECT_EQ(f.view.ColumnWidth(1), std::max(f.view.HeaderTextWidth(1), f.view.WidestColumnText(f.root, 1, true)));
    EXPECT_EQ(f.view.TotalWidth(), f.view.ColumnWidth(0) + f.view.ColumnWidth(1) + f.view.ColumnWidth(2));

    // A second root item is measured as well.
    new QTreeWidgetItem(&f.view.GetTreeCtrl(), QStringList{QStringLiteral("x\tan unusually wide kind text")});
    f.view.AutoSizeColumn(1, true);
    EXPECT_EQ(f.view.ColumnWidth(1), tree.horizontalAdvance(QStringLiteral("an unusually wide kind text")) + 12);
}

TEST(ColumnTreeView, CellRectsAndHitTests)
{
    ColumnTreeFixture f;
    QRect cell;
    // Columns run from 0 to 2, and -1 asks for the whole row; -2 and 3 are refused.
    EXPECT_FALSE(f.view.CellRect(f.child, -2, cell));
    EXPECT_FALSE(f.view.CellRect(f.child, 3, cell));
    EXPECT_FALSE(f.view.CellRect(f.grandChild, 0, cell)); // hidden below a collapsed item
    ASSERT_TRUE(f.view.CellRect(f.child, 2, cell));
    EXPECT_EQ(cell.left(), 230);
    EXPECT_EQ(cell.width(), 90);
    ASSERT_TRUE(f.view.CellRect(f.child, -1, cell));
    EXPECT_EQ(cell.left(), 0);

    for (int column = 0; column < 3; ++column) {
        // Starts from a value that is no valid answer, so a column number left unwritten is
        // noticed.
        int hit = -5;
        EXPECT_EQ(f.view.HitTestCell(f.CellCentreInView(f.child, column), &hit), f.child);
        EXPECT_EQ(hit, column);
    }
    int hit = -5;
    QRect row;
    ASSERT_TRUE(f.view.CellRect(f.root, -1, row));
    // x = 330 lies right of the last column, which ends at 320, but still inside the 400-pixel
    // view. The row is found and the column is -1.
    EXPECT_EQ(f.view.HitTestCell({330, row.center().y() + f.view.HeaderHeight()}, &hit), f.root);
    EXPECT_EQ(hit, -1);
    // y = 190 is below the last visible row, so there is no item to find.
    EXPECT_EQ(f.view.HitTestCell({10, 190}, &hit), nullptr);
}

TEST(ColumnTreeView, HorizontalScrollMovesHeaderAndTreeTogether)
{
    ColumnTreeFixture f;
    // Everything fits: no offset.
    EXPECT_EQ(f.view.HorizontalPosition(), 0);
    EXPECT_EQ(f.view.GetTreeCtrl().x(), 0);
    EXPECT_EQ(f.view.GetHeaderCtrl().x(), 0);
    EXPECT_EQ(f.view.GetTreeCtrl().y(), f.view.HeaderHeight());

    // The columns now need 600 + 80 + 90 = 770 pixels, more than the view is wide, so scrolling
    // becomes possible.
    f.view.GetHeaderCtrl().resizeSection(0, 600);
    QScrollBar* bar = f.view.horizontalScrollBar();
    const int page = bar->pageStep();
    // At the largest position the last page ends exactly at the right edge of the last column.
    EXPECT_EQ(bar->maximum(), f.view.TotalWidth() - page);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(f.view.HorizontalPosition(), CColumnTreeView::kLineStep);
    // Header and tree are moved as whole widgets by the same negative offset; if one lagged
    // behind, the titles would no longer stand over their columns.
    EXPECT_EQ(f.view.GetTreeCtrl().x(), -CColumnTreeView::kLineStep);
    EXPECT_EQ(f.view.GetHeaderCtrl().x(), -CColumnTreeView::kLineStep);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.view.HorizontalPosition(), f.view.TotalWidth() - page);

    // Hit tests follow the scrolled position.
    int hit = -5;
    EXPECT_EQ(f.view.HitTestCell(f.CellCentreInView(f.child, 2), &hit), f.child);
    EXPECT_EQ(hit, 2);

    // Narrowing the columns again pulls the position back.
    f.view.GetHeaderCtrl().resizeSection(0, 100);
    EXPECT_EQ(f.view.HorizontalPosition(), 0);
    EXPECT_EQ(f.view.GetTreeCtrl().x(), 0);
}

TEST(ColumnTreeView, ClicksActOnTheFirstColumnOnly)
{
    for (bool fullRow : {false, true}) {
        // A new fixture per round, so that the second mode does not start with an item the first
        // one expanded.
        ColumnTreeFixture f;
        CColumnTreeCtrl& tree = f.view.GetTreeCtrl();
        tree.SetFullRowSelect(fullRow);
        // Makes the root current before the click; otherwise a click that was ignored could not be
        // told from one that selected the child.
        tree.setCurrentItem(f.root);
        QRect cell;
        ASSERT_TRUE(f.view.CellRect(f.child, 1, cell));
        // The tree's viewport uses the same coordinates as CellRect(), so no header height is
        // added here.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(tree.hasFocus()) << fullRow;
        EXPECT_EQ(tree.currentItem(), fullRow ? f.child : f.root) << fullRow;

        // Right of the first column's text, still inside the first column.
        tree.setCurrentItem(f.root);
        const QRect label = tree.LabelRect(f.child);
        const QPoint rightOfText(label.left() + tree.FirstPieceWidth(f.child) + 20, label.center().y());
        // Guards the test itself: with a wider font the point could fall into the second column
        // and check something else.
        ASSERT_LT(rightOfText.x(), f.view.ColumnWidth(0));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rightOfText);
        EXPECT_EQ(tree.currentItem(), fullRow ? f.child : f.root) << fullRow;

        // On the text itself the tree selects as usual.
        tree.setCurrentItem(f.root);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(label.left() + 3, label.center().y()));
        EXPECT_EQ(tree.currentItem(), f.child) << fullRow;

        // A double click in a later column: notified and toggled only with
        // full-row selection; always passed on.
        QSignalSpy notified(&tree, &CColumnTreeCtrl::NotifyDoubleClick);
        QSignalSpy passedOn(&tree, &CColumnTreeCtrl::LeftButtonDoubleClicked);
        ASSERT_TRUE(f.view.CellRect(f.child, 2, cell));
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(notified.count(), fullRow ? 1 : 0) << fullRow;
        EXPECT_EQ(passedOn.count(), 1) << fullRow;
        // The child starts collapsed, so being expanded means that the double click toggled it.
        EXPECT_EQ(f.child->isExpanded(), fullRow) << fullRow;
    }
}

TEST(ColumnTreeView, TooltipsOnlyForTextsThatDoNotFit)
{
    ColumnTreeFixture f;
    // Makes the grandchild visible; the cell of a hidden item has no rectangle to point at.
    f.child->setExpanded(true);
    // Fitting cell and header texts give no tip.
    EXPECT_EQ(f.view.ToolTipTextAt(f.CellCentreInView(f.child, 1)), QString());
    EXPECT_EQ(f.view.ToolTipTextAt({20, f.view.HeaderHeight() / 2}), QString());
    // The long segment name does not fit the first column.
    EXPECT_EQ(f.view.ToolTipTextAt(f.CellCentreInView(f.grandChild, 0)),
              QStringLiteral("A very long segment name indeed"));
    // An empty cell has no tip.
    EXPECT_EQ(f.view.ToolTipTextAt(f.CellCentreInView(f.grandChild, 2)), QString());
    // A header item narrower than its title.
    f.view.GetHeaderCtrl().resizeSection(2, 20);
    const int x = f.view.ColumnLeft(2) + 10;
    EXPECT_EQ(f.view.ToolTipTextAt({x, f.view.HeaderHeight() / 2}), QStringLiteral("Total[km]"));
}

TEST(ColumnTreeView, DividerDoubleClickAutoSizes)
{
    ColumnTreeFixture f;
    // Makes the column too narrow first, so that the automatic width is a visible change.
    f.view.GetHeaderCtrl().resizeSection(2, 20);
    QSignalSpy spy(&f.view, &CColumnTreeView::DividerDoubleClicked);
    // The divider at the right edge of column 2.
    QWidget* headerViewport = f.view.GetHeaderCtrl().viewport();
    // The last pixel of column 2, close enough to its right edge for the header to treat it as the
    // divider. Nothing is scrolled, so view and header agree on x.
    const QPoint divider(f.view.ColumnLeft(2) + f.view.ColumnWidth(2) - 1, f.view.HeaderHeight() / 2);
    QTest::mouseDClick(headerViewport, Qt::LeftButton, {}, divider);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(f.view.ColumnWidth(2), std::max(f.view.HeaderTextWidth(2), f.view.WidestColumnText(f.root, 2, true)));
}

TEST(ColumnTreeView, SelectionColoursFollowFocusAndEnabledState)
{
    ColumnTreeFixture f;
    CColumnTreeCtrl& tree = f.view.GetTreeCtrl();
    const QPalette& pal = tree.palette();
    // The colour group is named explicitly, so the expected values stay the same when the tree
    // loses the focus or is disabled.
    const QColor window = pal.color(QPalette::Active, QPalette::Base);
    const QColor face = pal.color(QPalette::Active, QPalette::Button);
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    // If both colours were equal, the later checks could not tell an enabled background from a
    // disabled one.
    ASSERT_NE(window, face);
    tree.setCurrentItem(f.child);

    // A pixel of the selection left of the text, and one of the row right of it.
    auto sample = [&](QColor& selection, QColor& row) {
        QApplication::processEvents();
        const QImage image = f.view.grab().toImage();
        const QRect label = tree.LabelRect(f.child);
        const int y = label.center().y() + f.view.HeaderHeight();
        selection = image.pixelColor(label.left() + 2, y);
        // Three pixels inside the right edge of the first column, beyond the end of the short text
        // "Track one".
        row = image.pixelColor(f.view.ColumnWidth(0) - 3, y);
    };
    QColor selection, row;
    tree.setFocus();
    ASSERT_TRUE(tree.hasFocus());
    sample(selection, row);
    EXPECT_EQ(selection, highlight);
    EXPECT_EQ(row, window);

    tree.clearFocus();
    sample(selection, row);
    // Without the focus the selection takes on the button colour, while the rest of the row keeps
    // the window colour.
    EXPECT_EQ(selection, face);
    EXPECT_EQ(row, window);

    f.view.setEnabled(false);
    tree.setCurrentItem(nullptr);
    // Removes the selection, so that the sampled row shows the plain disabled background.
    tree.clearSelection();
    sample(selection, row);
    EXPECT_EQ(row, face);
}

TEST(ColumnTreeView, RendersColumns)
{
    ColumnTreeFixture f;
    f.child->setExpanded(true);
    f.view.GetTreeCtrl().setCurrentItem(f.child);
    f.view.GetTreeCtrl().setFocus();
    QApplication::processEvents();
    const QImage image = f.view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Saving an image does not create directories, so the path has to exist first.
    QDir().mkpath(QStringLiteral("/tmp/korvalinde-test-output"));
    // A null second argument asks for the current locale without changing it.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    QString name = QString::fromLatin1(locale ? locale : "C");
    // Makes the locale name usable in a file name: "de_DE@euro" becomes "de_DE_euro", while
    // "en_US.UTF-8" stays as it is. Runs under different locales thus write separate images.
    for (QChar& ch : name)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char('.') && ch != QLatin1Char('_') && ch != QLatin1Char('-'))
            ch = QLatin1Char('_');
    EXPECT_TRUE(image.save(QStringLiteral("/tmp/korvalinde-test-output/column-tree-%1.png").arg(name)));

    // The right-aligned column ends 6 pixels inside its right edge: some text
    // pixel near there, none in the 6-pixel gap.
    QRect cell;
    ASSERT_TRUE(f.view.CellRect(f.child, 2, cell));
    const int top = cell.top() + f.view.HeaderHeight();
    // Taken from inside the gap at the right edge, so it is the colour this row is really painted
    // with, whatever its state.
    const QColor background = image.pixelColor(cell.right() - 2, top + cell.height() / 2);
    // Looks down one pixel column of the cell and leaves out its first and last row, where a
    // neighbouring row or an edge could be mistaken for text.
    auto columnHasInk = [&](int x) {
        for (int y = top + 1; y < top + cell.height() - 1; ++y)
            if (image.pixelColor(x, y) != background)
                return true;
        return false;
    };
    bool inkNearRight = false;
    // The cell covers x = 230 to 319, so text is looked for from 307 to 313, and the check at 316
    // falls into the gap.
    for (int x = cell.right() - 12; x <= cell.right() - 6; ++x)
        inkNearRight = inkNearRight || columnHasInk(x);
    EXPECT_TRUE(inkNearRight);
    EXPECT_FALSE(columnHasInk(cell.right() - 3));
}

} // namespace
