#pragma once

// A tree with several columns: a header across the top and, below it, a
// tree whose rows are painted column by column. The tree knows nothing of
// columns: the text of every item holds the texts of all columns joined by
// TAB, and the view splits it when painting. Header and tree scroll
// horizontally together; the tree scrolls vertically by itself.

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class QStandardItemModel;

// The tree inside the column tree view. Only the text of the first column
// acts as the item's label for mouse clicks.
class CColumnTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CColumnTreeCtrl(QWidget* parent = nullptr);

    // Written only by the owning view.
    int m_firstColumnWidth = 0;
    int m_totalWidth = 0;

    // A press anywhere in a row up to the total width selects it.
    void SetFullRowSelect(bool on) { m_fullRowSelect = on; }
    bool FullRowSelect() const { return m_fullRowSelect; }

    // The item's label rectangle in viewport coordinates: from the left of
    // its text (after check box and icon) to the right of the item.
    QRect LabelRect(QTreeWidgetItem* item) const;
    // Width of the first column's piece of the item text in the tree's font.
    int FirstPieceWidth(QTreeWidgetItem* item) const;

signals:
    // A double click on a row (the tree's double-click notification).
    void NotifyDoubleClick(QTreeWidgetItem* item);
    // Every double click on the tree, passed on to the parent.
    void LeftButtonDoubleClicked(Qt::KeyboardModifiers modifiers, QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Returns true when the event got the tree's default processing.
    bool RouteMouseClick(QMouseEvent* event);
    void UpdateBackground();

    bool m_fullRowSelect = false;
};

class CColumnTreeView;

// Paints the rows of the tree column by column.
class CColumnTreeDelegate : public QStyledItemDelegate {
public:
    explicit CColumnTreeDelegate(CColumnTreeView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CColumnTreeView* m_view;
};

class CColumnTreeView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kMaxColumns = 32;
    static constexpr int kLineStep = 15;

    explicit CColumnTreeView(QWidget* parent = nullptr);
    ~CColumnTreeView() override;

    CColumnTreeCtrl& GetTreeCtrl() { return *m_tree; }
    const CColumnTreeCtrl& GetTreeCtrl() const { return *m_tree; }
    QHeaderView& GetHeaderCtrl() { return *m_header; }

    // Inserts a header item (text, width, alignment of its column texts);
    // call UpdateColumns afterwards. Returns its index or -1 when the header
    // is full.
    int InsertHeaderItem(int column, const QString& text, int width, Qt::Alignment alignment = Qt::AlignLeft);
    int HeaderItemCount() const;
    Qt::Alignment HeaderAlignment(int column) const;

    // Reads the header widths, sums them, hands them to the tree, then
    // updates the horizontal scroll range and places the children.
    void UpdateColumns();
    // Widens or narrows a column to its widest text or its title.
    void AutoSizeColumn(int column, bool expandedOnly);
    // Replaces one column's text of an item; TABs in the text are dropped.
    bool SetItemColumnText(QTreeWidgetItem* item, int column, const QString* text);
    QString GetItemColumnText(QTreeWidgetItem* item, int column) const;
    QString HeaderText(int column) const;
    int HeaderTextWidth(int column) const;
    int ColumnTextWidth(QTreeWidgetItem* item, int column) const;
    int WidestColumnText(QTreeWidgetItem* item, int column, bool expandedOnly) const;
    // The cell in tree viewport coordinates; column -1 is the whole row.
    bool CellRect(QTreeWidgetItem* item, int column, QRect& rect) const;
    // Point in view (viewport) coordinates; column -1 when right of all columns.
    QTreeWidgetItem* HitTestCell(QPoint point, int* column = nullptr) const;
    // The tooltip text for a point, empty when the text there fits.
    QString ToolTipTextAt(QPoint point) const;

    void UpdateHorizontalScroll();
    void PlaceChildren();

    int HeaderHeight() const { return m_headerHeight; }
    int TotalWidth() const { return m_totalWidth; }
    int HorizontalPosition() const { return m_horzPos; }
    int ColumnWidth(int column) const;
    // Left edge of a column: the sum of the widths before it.
    int ColumnLeft(int column) const;

    // The piece of a TAB-joined text; empty and false when there is none.
    static bool TextPiece(const QString& text, int column, QString& piece);

signals:
    void DividerDoubleClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int VerticalScrollBarWidth() const;
    void OnHeaderSectionResized();

    CColumnTreeCtrl* m_tree = nullptr;
    QHeaderView* m_header = nullptr;
    QStandardItemModel* m_headerModel = nullptr;
    int m_headerHeight = 0;
    int m_totalWidth = 0;
    int m_horzPos = 0;
    int m_columnWidths[kMaxColumns] = {};
    bool m_placing = false;
};
