/*
 * Shows a tree with several columns on top of a tree widget that has just one: an item's text
 * holds its column pieces separated by tabs, and the delegate splits and draws them. The header
 * sections own the column widths; UpdateColumns copies them into a cache that the painting, hit
 * testing and mouse routing read, so it has to run after a width changes. Horizontal scrolling
 * moves the header and the tree together to a negative x inside the viewport, so cell coordinates
 * in the tree don't depend on the scroll position. Vertical scrolling is left to the tree itself.
 */
#include "controls/qt/ColumnTreeView.h"

#include "platform/qt/PlainText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace {

// Blank space on each side of a piece. The 12 added wherever a text is measured is this padding
// twice, so the two have to change together.
constexpr int kTextPadding = 6;

// The label rectangle of an item: the text area after the check box and
// icon, reaching to the right of the item's rectangle.
QRect LabelRectOf(const QWidget* widget, QStyleOptionViewItem opt)
{
    // The option is a copy, so the text can be cleared for the layout without touching the
    // caller's. The style then supplies the left edge, and the other edges come from the item.
    // Without a style or a valid text area the whole item rectangle serves as the label.
    const QRect item = opt.rect;
    opt.text.clear();
    QStyle* style = widget ? widget->style() : nullptr;
    if (!style)
        return item;
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    if (!text.isValid())
        return item;
    text.setRight(item.right());
    text.setTop(item.top());
    text.setBottom(item.bottom());
    return text;
}

// Draws one line of text in a rectangle, with an ellipsis only when the
// text is wider than the rectangle.
void DrawCellText(QPainter* painter, const QFontMetrics& metrics, const QRect& rect, const QString& text,
                  Qt::Alignment align)
{
    const QString shown =
        metrics.horizontalAdvance(text) <= rect.width() ? text : metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// Tells the style which parts precede the text. Outside painting no delegate has filled the
// option, and without these flags the label would be computed as if it began where the check box
// or icon stands. An unchecked box still has valid data and so keeps its space.
void FillOptionFeatures(QStyleOptionViewItem& opt, const QModelIndex& index)
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid()) {
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = static_cast<Qt::CheckState>(check.toInt());
    }
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid() && !decoration.isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        opt.icon = qvariant_cast<QIcon>(decoration);
    }
}

} // namespace

// --- CColumnTreeCtrl ------------------------------------------------------

CColumnTreeCtrl::CColumnTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // The one column carries the whole tabbed string. The tree's own horizontal bar stays off
    // because CColumnTreeView scrolls by moving the tree.
    setColumnCount(1);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(true);
    UpdateBackground();
}

void CColumnTreeCtrl::UpdateBackground()
{
    // Window colour while enabled, button face while disabled.
    QPalette pal = palette();
    // Just the disabled group changes, so the active base colour, which the delegate reads for
    // enabled rows, stays as it was. Setting the palette raises a palette change and not a style
    // change, so changeEvent doesn't loop.
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Active, QPalette::Button));
    setPalette(pal);
}

void CColumnTreeCtrl::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        UpdateBackground();
}

// Computes where an item's text area starts, in the coordinates of the tree's viewport. The result
// is empty for a null item and for one without a row on display, such as a child of a collapsed
// parent, so callers test isValid before using it.
QRect CColumnTreeCtrl::LabelRect(QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    const QModelIndex index = indexFromItem(item);
    const QRect itemRect = visualRect(index);
    if (!index.isValid() || !itemRect.isValid())
        return {};
    QStyleOptionViewItem opt;
    const_cast<CColumnTreeCtrl*>(this)->initViewItemOption(&opt);
    // Has to follow the initialisation, which sets the rectangle to that of the whole widget.
    opt.rect = itemRect;
    FillOptionFeatures(opt, index);
    return LabelRectOf(this, opt);
}

int CColumnTreeCtrl::FirstPieceWidth(QTreeWidgetItem* item) const
{
    QString piece;
    CColumnTreeView::TextPiece(item ? item->text(0) : QString(), 0, piece);
    return fontMetrics().horizontalAdvance(piece);
}

// Decides by position what a press or double click does. The result is true when the tree's own
// handler ran and false when the click was dealt with here or dropped; mouseDoubleClickEvent
// relies on this to notify once per click.
bool CColumnTreeCtrl::RouteMouseClick(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const bool leftDown = event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton;
    const bool rightDown = event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick && event->button() == Qt::LeftButton;
    // Calls the base class handlers by name, since the overrides in this class would lead back
    // here.
    auto defaultProcessing = [&] {
        if (event->type() == QEvent::MouseButtonDblClick)
            QTreeWidget::mouseDoubleClickEvent(event);
        else
            QTreeWidget::mousePressEvent(event);
        return true;
    };
    // Stands in for the tree's own double click where that is bypassed. The signal goes out before
    // the toggle, so a receiver still sees the old expanded state.
    auto notifyAndToggle = [&](QTreeWidgetItem* item) {
        emit NotifyDoubleClick(item);
        if (item)
            item->setExpanded(!item->isExpanded());
    };

    QTreeWidgetItem* item = itemAt(point);
    const QRect label = LabelRect(item);
    // False over empty space and over the branch, check box and icon to the left of the text.
    const bool onLabelOrRight = item && label.isValid() && point.x() >= label.left();

    // Inside the first column the tree's own handling keeps branch arrows and check boxes working.
    // Past it, an item can still be hit when its indent exceeds the column: with a first column of
    // 40 and a label starting at 60, a click at 50 selects the item here.
    if (!onLabelOrRight) {
        if (point.x() < m_firstColumnWidth)
            return defaultProcessing();
        if (leftDown)
            setFocus(Qt::MouseFocusReason);
        if (point.x() > m_totalWidth)
            return false;
        if (leftDown && item)
            setCurrentItem(item);
        else if (doubleClick && item)
            notifyAndToggle(item);
        return false;
    }

    // With full row selection the label and every column to its right act alike: a press selects
    // the item and a double click notifies and toggles, up to the end of the last column.
    if (m_fullRowSelect) {
        if (leftDown)
            setFocus(Qt::MouseFocusReason);
        if (point.x() >= m_totalWidth)
            return false;
        if (leftDown || rightDown)
            setCurrentItem(item);
        else if (doubleClick)
            notifyAndToggle(item);
        return false;
    }

    if (point.x() < m_firstColumnWidth) {
        // The label rectangle reaches to the end of the row, so the clickable part is cut back to
        // the end of the drawn text. With a label at 40 and a text 50 wide the limit is 96; a
        // click at 96 or beyond, still in the first column, gives focus without selecting.
        const int narrowedRight = label.left() + FirstPieceWidth(item) + kTextPadding;
        if (point.x() >= narrowedRight) {
            if (leftDown)
                setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (rightDown)
            setCurrentItem(item);
        return defaultProcessing();
    }
    // Later columns don't select without full row selection; a left press there just takes the
    // focus.
    if (leftDown)
        setFocus(Qt::MouseFocusReason);
    return false;
}

void CColumnTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    RouteMouseClick(event);
}

void CColumnTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Fetched before routing, because routing can expand or collapse the item and so change what
    // lies under the point.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    const bool handledByDefault = RouteMouseClick(event);
    // The tree's own processing of a double click notifies as well.
    if (handledByDefault && item)
        emit NotifyDoubleClick(item);
    // Sent for each left double click wherever it lands, after the item notification, with the
    // position in the tree's viewport.
    emit LeftButtonDoubleClicked(event->modifiers(), event->position().toPoint());
}

// --- CColumnTreeDelegate --------------------------------------------------

CColumnTreeDelegate::CColumnTreeDelegate(CColumnTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

// Paints in layers whose order matters: check box and icon, row background, selection, texts,
// focus frame. The background comes after the icon so that it can cover whatever sticks out past
// the first column.
void CColumnTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.rect.isEmpty())
        return;
    const CColumnTreeCtrl& tree = m_view->GetTreeCtrl();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget ? option.widget : &tree;
    QStyle* style = widget->style();
    const QRect label = LabelRectOf(widget, opt);

    // State image and icon, drawn as the tree draws them.
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
        QStyleOptionViewItem check = opt;
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        // The focus frame belongs to the text and is drawn at the end, so the box must not show
        // one too.
        check.state &= ~QStyle::State_HasFocus;
        check.state |= opt.checkState == Qt::Checked ? QStyle::State_On
                       : opt.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }
    if (opt.features & QStyleOptionViewItem::HasDecoration) {
        const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
        opt.icon.paint(painter, iconRect, opt.decorationAlignment);
    }

    enum Role { BtnFace, Window, Highlight, WindowText, HighlightText };
    const QPalette& pal = tree.palette();
    auto colour = [&](Role role) {
        switch (role) {
        case BtnFace: return pal.color(QPalette::Active, QPalette::Button);
        case Window: return pal.color(QPalette::Active, QPalette::Base);
        case Highlight: return pal.color(QPalette::Active, QPalette::Highlight);
        case HighlightText: return pal.color(QPalette::Active, QPalette::HighlightedText);
        case WindowText: break;
        }
        return pal.color(QPalette::Active, QPalette::Text);
    };
    // The three tables share an index: 4 for enabled, plus 2 for selected, plus 1 for focused. An
    // enabled, selected row gives 7 with focus, highlight behind highlighted text, and 6 without
    // it, button face behind normal text.
    static constexpr Role kRowBack[8] = {BtnFace, BtnFace, BtnFace, BtnFace, Window, Window, Window, Window};
    static constexpr Role kSelBack[8] = {BtnFace, BtnFace, Highlight, Highlight, Window, Window, BtnFace, Highlight};
    static constexpr Role kText[8] = {WindowText, WindowText, HighlightText, HighlightText,
                                      WindowText, WindowText, WindowText, HighlightText};
    const bool focus = (option.state & QStyle::State_HasFocus) && tree.hasFocus();
    const int idx = (m_view->isEnabled() ? 4 : 0) + ((option.state & QStyle::State_Selected) ? 2 : 0) + (focus ? 1 : 0);
    const QColor rowBack = colour(kRowBack[idx]);
    const QColor selBack = colour(kSelBack[idx]);
    const QColor firstText = colour(kText[idx]);
    // Without full row selection the highlight ends within the first column, so the other columns
    // keep the normal text colour; highlighted text would stand there on the plain row background.
    const QColor otherText = tree.FullRowSelect() ? firstText : colour(WindowText);

    const int width0 = m_view->ColumnWidth(0);
    QRect erase = label;
    // Normally the fill starts at the label. With a first column of 30 and a label at 50 it starts
    // at 29, which wipes the part of the icon or check box that would lie in the next columns.
    erase.setLeft(std::min(erase.left(), width0 - 1));
    painter->fillRect(erase, rowBack);

    const QString text = index.data(Qt::DisplayRole).toString();
    QString first;
    CColumnTreeView::TextPiece(text, 0, first);
    const QFontMetrics metrics(tree.font());
    const int textWidth = metrics.horizontalAdvance(first);

    // Rectangles here keep exclusive right edges as plain numbers.
    const int shortRight = std::min(label.left() + textWidth + 12, width0);
    // For a label at 40 and a text 50 wide, the short right edge is 102 in a wide column, which
    // leaves exactly 50 for the text after padding. In a column 80 wide it is 80, which leaves 28,
    // and the text gets an ellipsis.
    int selLeft = label.left();
    int selRight = shortRight;
    if (tree.FullRowSelect()) {
        selRight = m_view->TotalWidth() - 1;
        selLeft = std::min(selLeft, width0 - 1);
    }
    const QRect selection(selLeft, label.top(), selRight - selLeft, label.height());
    // Skipped when a deeply indented label starts beyond the first column's end, where the width
    // would be negative, and when the colour equals the background already painted.
    if (selRight >= selLeft && selBack != rowBack)
        painter->fillRect(selection, selBack);

    painter->save();
    painter->setFont(tree.font());
    painter->setPen(firstText);
    const QRect firstRect(label.left() + kTextPadding, label.top() + 1, shortRight - label.left() - 2 * kTextPadding,
                          label.height() - 2);
    if (firstRect.width() > 0)
        DrawCellText(painter, metrics, firstRect, first, Qt::AlignLeft);

    painter->setPen(otherText);
    const int count = std::min(m_view->HeaderItemCount(), int(CColumnTreeView::kMaxColumns));
    for (int i = 1; i < count; ++i) {
        QString piece;
        // A missing piece means that the text has run out of tabs, so no later column can have one
        // either. A column too narrow for its padding is merely passed over, as wider ones may
        // follow.
        if (!CColumnTreeView::TextPiece(text, i, piece))
            break;
        const int x = m_view->ColumnLeft(i);
        const QRect cell(x + kTextPadding, label.top() + 1, m_view->ColumnWidth(i) - 2 * kTextPadding,
                         label.height() - 2);
        if (cell.width() <= 0)
            continue;
        Qt::Alignment align = Qt::AlignLeft;
        // The header's alignment also carries a vertical flag, so just the horizontal part is
        // taken over; anything but right or centre becomes left.
        const Qt::Alignment headerAlign = m_view->HeaderAlignment(i);
        if (headerAlign & Qt::AlignRight)
            align = Qt::AlignRight;
        else if (headerAlign & Qt::AlignHCenter)
            align = Qt::AlignHCenter;
        DrawCellText(painter, metrics, cell, piece, align);
    }
    // Gives back the painter's font and pen before the style draws the frame.
    painter->restore();

    if (focus && selection.isValid()) {
        QStyleOptionFocusRect frame;
        frame.initFrom(widget);
        frame.rect = selection;
        frame.backgroundColor = selBack;
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
    }
}

// --- CColumnTreeView ------------------------------------------------------

CColumnTreeView::CColumnTreeView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setSingleStep(kLineStep);

    m_tree = new CColumnTreeCtrl(viewport());
    // The delegate reads widths and alignments from this view, so it works with this view's tree
    // alone.
    m_tree->setItemDelegate(new CColumnTreeDelegate(this));
    m_headerModel = new QStandardItemModel(0, 0, this);
    m_header = new QHeaderView(Qt::Horizontal, viewport());
    m_header->setModel(m_headerModel);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setSectionsMovable(false);
    // Lets a column be narrowed to nothing; painting and hit testing pass over a column of zero
    // width.
    m_header->setMinimumSectionSize(0);
    m_header->setFont(m_tree->font());
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_headerHeight = QFontMetrics(m_header->font()).height() + 4 + 3;

    // Width changes made by dragging, by InsertHeaderItem and by AutoSizeColumn all reach the
    // cached widths through this signal.
    connect(m_header, &QHeaderView::sectionResized, this, [this] { OnHeaderSectionResized(); });
    connect(m_header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        emit DividerDoubleClicked(column);
        AutoSizeColumn(column, true);
    });
    // Tool tip events arrive at the children's viewports, so eventFilter has to watch both of
    // them.
    m_tree->viewport()->installEventFilter(this);
    m_header->viewport()->installEventFilter(this);
    setFocusProxy(m_tree);

    m_horzPos = 0;
    UpdateColumns();
}

CColumnTreeView::~CColumnTreeView() = default;

void CColumnTreeView::OnHeaderSectionResized()
{
    UpdateColumns();
    m_tree->viewport()->update();
}

// Returns the position used after clamping, or -1 when the column limit is reached. Item texts are
// not rewritten: after an insertion at 1, the second piece of existing items appears under the new
// column.
int CColumnTreeView::InsertHeaderItem(int column, const QString& text, int width, Qt::Alignment alignment)
{
    const int count = HeaderItemCount();
    if (count >= kMaxColumns)
        return -1;
    column = std::clamp(column, 0, count);
    m_headerModel->insertColumn(column);
    m_headerModel->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
    m_headerModel->setHeaderData(column, Qt::Horizontal, int(alignment | Qt::AlignVCenter),
                                 Qt::TextAlignmentRole);
    m_header->resizeSection(column, std::max(0, width));
    return column;
}

int CColumnTreeView::HeaderItemCount() const { return m_header->count(); }

Qt::Alignment CColumnTreeView::HeaderAlignment(int column) const
{
    const QVariant v = m_headerModel->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    return v.isValid() ? Qt::Alignment(v.toInt()) : Qt::Alignment(Qt::AlignLeft);
}

int CColumnTreeView::ColumnWidth(int column) const
{
    return column >= 0 && column < kMaxColumns ? m_columnWidths[column] : 0;
}

// Sums the widths before the column, in tree coordinates without the scroll offset: widths of 100,
// 50 and 80 put column 2 at 150.
int CColumnTreeView::ColumnLeft(int column) const
{
    int x = 0;
    for (int i = 0; i < column && i < kMaxColumns; ++i)
        x += m_columnWidths[i];
    return x;
}

void CColumnTreeView::UpdateColumns()
{
    const int count = std::min(HeaderItemCount(), int(kMaxColumns));
    m_totalWidth = 0;
    for (int i = 0; i < kMaxColumns; ++i) {
        // Slots past the last header column are zeroed, so a stale width can't enter the total.
        m_columnWidths[i] = i < count ? m_header->sectionSize(i) : 0;
        m_totalWidth += m_columnWidths[i];
    }
    m_tree->m_firstColumnWidth = m_columnWidths[0];
    m_tree->m_totalWidth = m_totalWidth;
    // Comes before PlaceChildren, which uses the scroll position that is brought into range here.
    UpdateHorizontalScroll();
    PlaceChildren();
}

void CColumnTreeView::AutoSizeColumn(int column, bool expandedOnly)
{
    if (column < 0 || column >= HeaderItemCount())
        return;
    // The header text sets the minimum, so a column without item text still shows its title.
    // Resizing the section then refreshes the cached widths through the header's signal.
    int width = HeaderTextWidth(column);
    // Every root item is measured, not only the first one.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        width = std::max(width, WidestColumnText(m_tree->topLevelItem(i), column, expandedOnly));
    m_header->resizeSection(column, width);
}

// Skips one tab per column, then takes the text up to the next tab or the end. The result
// separates an empty piece from a missing one: in "a", tab, "b", column 1 gives "b" and column 2
// gives false; in "a", tab, column 1 is empty but gives true.
bool CColumnTreeView::TextPiece(const QString& text, int column, QString& piece)
{
    piece.clear();
    if (column < 0)
        return false;
    int start = 0;
    for (int i = 0; i < column; ++i) {
        const int tab = text.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return false;
        start = tab + 1;
    }
    const int end = text.indexOf(QLatin1Char('\t'), start);
    piece = text.mid(start, end < 0 ? -1 : end - start);
    return true;
}

// Rebuilds the string with one piece per header column, so the header has to be filled first;
// pieces beyond it are dropped and missing ones become empty. With three columns, setting column 2
// of "a" to "z" gives "a", two tabs, "z". A null text clears the piece.
bool CColumnTreeView::SetItemColumnText(QTreeWidgetItem* item, int column, const QString* text)
{
    if (!item)
        return false;
    const QString current = item->text(0);
    const int count = HeaderItemCount();
    QString result;
    for (int c = 0; c < count; ++c) {
        QString piece;
        if (c == column) {
            if (text) {
                piece = *text;
                // A tab inside the new text would split it and push the later columns one place to
                // the right.
                piece.remove(QLatin1Char('\t'));
            }
        } else {
            TextPiece(current, c, piece);
        }
        if (c > 0)
            result += QLatin1Char('\t');
        result += piece;
    }
    item->setText(0, result);
    return true;
}

QString CColumnTreeView::GetItemColumnText(QTreeWidgetItem* item, int column) const
{
    QString piece;
    if (item)
        TextPiece(item->text(0), column, piece);
    return piece;
}

QString CColumnTreeView::HeaderText(int column) const
{
    return m_headerModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().left(255);
}

int CColumnTreeView::HeaderTextWidth(int column) const
{
    if (column < 0 || column >= HeaderItemCount())
        return 0;
    return QFontMetrics(m_header->font()).horizontalAdvance(HeaderText(column)) + 12;
}

// Gives the width the column needs to show this piece whole. Column 0 starts at the tree's left
// edge, so the indent, check box and icon count too: a label at 40 and a text 50 wide need 102. An
// item without a visible row adds its text and padding alone.
int CColumnTreeView::ColumnTextWidth(QTreeWidgetItem* item, int column) const
{
    QString piece;
    if (!item || !TextPiece(item->text(0), column, piece))
        return 0;
    int width = QFontMetrics(m_tree->font()).horizontalAdvance(piece) + 12;
    if (column == 0) {
        const QRect label = m_tree->LabelRect(item);
        if (label.isValid())
            width += label.left();
    }
    return width;
}

int CColumnTreeView::WidestColumnText(QTreeWidgetItem* item, int column, bool expandedOnly) const
{
    if (!item)
        return 0;
    int widest = ColumnTextWidth(item, column);
    // A collapsed item is itself measured, but its children are skipped when just the expanded
    // part counts.
    if (!expandedOnly || item->isExpanded()) {
        for (int i = 0; i < item->childCount(); ++i)
            widest = std::max(widest, WidestColumnText(item->child(i), column, expandedOnly));
    }
    return widest;
}

// Gives the cell in the coordinates of the tree's viewport; column -1 stands for the whole row. On
// false the rectangle is left as it was.
bool CColumnTreeView::CellRect(QTreeWidgetItem* item, int column, QRect& rect) const
{
    if (!item || column < -1 || column >= HeaderItemCount() || column >= kMaxColumns)
        return false;
    const QRect itemRect = m_tree->visualItemRect(item);
    if (!itemRect.isValid())
        return false;
    if (column == -1)
        rect = QRect(0, itemRect.top(), m_tree->viewport()->width(), itemRect.height());
    else
        rect = QRect(ColumnLeft(column), itemRect.top(), ColumnWidth(column), itemRect.height());
    return true;
}

QTreeWidgetItem* CColumnTreeView::HitTestCell(QPoint point, int* column) const
{
    // Undoes the placement of the tree: with a scroll position of 30 and a header 20 high, the
    // point (10, 50) becomes (40, 30).
    const QPoint inTree(point.x() + m_horzPos, point.y() - m_headerHeight);
    QTreeWidgetItem* item = m_tree->itemAt(inTree);
    if (item && column) {
        *column = -1;
        int left = 0;
        for (int i = 0; i < std::min(HeaderItemCount(), int(kMaxColumns)); ++i) {
            // The right edge is exclusive, so neighbouring columns don't overlap and one of zero
            // width can't be hit. Right of the last column the result stays -1, while the item is
            // still returned.
            if (left <= inTree.x() && inTree.x() < left + m_columnWidths[i]) {
                *column = i;
                break;
            }
            left += m_columnWidths[i];
        }
    }
    return item;
}

// Returns a text just when it is cut off, by its column's width or by the edge of the view; an
// empty result means that no tip is needed.
QString CColumnTreeView::ToolTipTextAt(QPoint point) const
{
    if (point.y() < m_headerHeight) {
        const QPoint inHeader = m_header->mapFrom(viewport(), point);
        const int index = m_header->logicalIndexAt(inHeader.x());
        if (index < 0)
            return {};
        // The header's x is minus the scroll position while scrolled, so the two cancel out.
        // Subtracting the scroll position below then gives the place in the view: section position
        // 20 with a scroll of 30 gives -10, a title cut off at the left.
        const int left = m_header->sectionViewportPosition(index) + m_header->x() + m_horzPos;
        const int width = m_header->sectionSize(index);
        const int headerRight = m_header->geometry().x() + m_header->width();
        const bool fits = width >= HeaderTextWidth(index) && left - m_horzPos >= 0 &&
                          headerRight >= left + width - m_horzPos;
        return fits ? QString() : HeaderText(index);
    }
    int column = -1;
    QTreeWidgetItem* item = HitTestCell(point, &column);
    QRect cell;
    if (!item || column < 0 || !CellRect(item, column, cell))
        return {};
    const QString text = GetItemColumnText(item, column);
    if (text.isEmpty())
        return {};
    const QRect client = m_tree->viewport()->rect();
    // The tree is widened by the scroll offset, so the visible part runs from the scroll position
    // to the viewport's full width.
    const bool inside = cell.left() >= m_horzPos && cell.x() + cell.width() <= client.width() && cell.top() >= 0 &&
                        cell.y() + cell.height() <= client.height();
    if (cell.width() >= ColumnTextWidth(item, column) && inside)
        return {};
    return text;
}

bool CColumnTreeView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip &&
        (watched == m_tree->viewport() || watched == m_header->viewport())) {
        auto* help = static_cast<QHelpEvent*>(event);
        QWidget* source = static_cast<QWidget*>(watched);
        const QString text = ToolTipTextAt(source->mapTo(viewport(), help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), PlainTip(text), source);
        // Stops the event here, so the tree and the header don't show a tip of their own.
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

int CColumnTreeView::VerticalScrollBarWidth() const
{
    // Asks the style and not the bar, so the space is set aside even while the tree shows no
    // vertical bar.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CColumnTreeView::UpdateHorizontalScroll()
{
    const int page = viewport()->width() - VerticalScrollBarWidth();
    // The upper limit comes first because it can be negative: a total of 200 on a page of 300
    // gives -100, which the next check lifts to 0.
    if (m_horzPos > m_totalWidth - page)
        m_horzPos = m_totalWidth - page;
    if (m_horzPos < 0)
        m_horzPos = 0;
    // Changing the bar can call scrollContentsBy, which would take over a position while the
    // update is half done. The former flag is put back, not simply cleared, so a nested call
    // leaves the outer one protected.
    const bool wasPlacing = m_placing;
    m_placing = true;
    QScrollBar* bar = horizontalScrollBar();
    bar->setPageStep(std::max(0, page));
    bar->setRange(0, std::max(0, m_totalWidth - page));
    bar->setValue(m_horzPos);
    m_placing = wasPlacing;
}

void CColumnTreeView::PlaceChildren()
{
    if (!m_tree)
        return;
    const int scrollWidth = VerticalScrollBarWidth();
    int width = viewport()->width();
    int offset = 0;
    // While the columns fit, UpdateHorizontalScroll holds the position at 0, so leaving the offset
    // at 0 here agrees with HitTestCell. With a viewport of 300, a bar of 20, a total of 400 and a
    // position of 50, the tree gets x -50 and width 350, which keeps its vertical bar at the right
    // edge; the header ends at 280.
    if (width < scrollWidth + m_totalWidth) {
        offset = m_horzPos;
        width += offset;
    }
    const int height = viewport()->height();
    m_tree->setGeometry(-offset, m_headerHeight, width, std::max(0, height - m_headerHeight));
    m_header->setGeometry(-offset, 0, std::max(0, width - scrollWidth), m_headerHeight);
    viewport()->update();
}

void CColumnTreeView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateHorizontalScroll();
    PlaceChildren();
}

void CColumnTreeView::scrollContentsBy(int, int)
{
    // Ignores the changes that UpdateHorizontalScroll itself makes to the bar. The base class is
    // not called, because the scrolling is done by placing the children anew.
    if (m_placing)
        return;
    const int position = horizontalScrollBar()->value();
    if (position == m_horzPos)
        return;
    m_horzPos = position;
    PlaceChildren();
}

void CColumnTreeView::paintEvent(QPaintEvent*)
{
    // The corner strip above the tree's vertical scroll bar: hatched with
    // 45-degree lines in the button-face colour.
    const QRect header = m_header->geometry();
    const int left = header.x() + header.width() + 1;
    const int right = viewport()->width();
    const int top = 0;
    const int bottom = header.height();
    if (left >= right || bottom <= top)
        return;
    QPainter painter(viewport());
    // The lines of both loops start outside the strip and run past it, so that the hatching
    // reaches the corners; the clip cuts them to the strip.
    painter.setClipRect(QRect(left, top, right - left, bottom - top));
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Button), 1));
    const int width = right - left;
    const int height = bottom - top;
    for (int x = left - 4 * (width / 4) - 4; x < right; x += 4)
        painter.drawLine(x, top, x + height, bottom);
    for (int x = left + 4 * ((2 * width) / 4 + 1); x >= 0; x -= 4)
        painter.drawLine(x, top, x - height, bottom);
}
