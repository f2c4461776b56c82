/*
 * Lets the user reorder list items by mouse or keyboard. The mouse handlers share a drag state (0
 * idle, 1 armed, 2 dragging), a source row and a target row: a press arms, a move tracks the
 * target, and a release drops and then resets through CancelDrag. While dragging, paintEvent draws
 * the insertion line from the same fields, and one of two timers scrolls when the mouse is above
 * or below the list. Both ways of moving end in Reinsert, and the keyboard cancels any drag first.
 */
#include "controls/qt/UpDownListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

CUpDownListBox::CUpDownListBox(QWidget* parent) : QListWidget(parent)
{
    // Qt's own drag and drop stays off: the list moves its items itself.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One scroll bar unit is then one item, which ScrollBy and the scroll position kept by Drop
    // rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The list scrolls itself while an item is dragged.
    setAutoScroll(false);
    m_downTimer = new QTimer(this);
    m_upTimer = new QTimer(this);
    connect(m_downTimer, &QTimer::timeout, this, [this] { ScrollBy(1); });
    connect(m_upTimer, &QTimer::timeout, this, [this] { ScrollBy(-1); });
}

CUpDownListBox::~CUpDownListBox() = default;

// --- moving by index -------------------------------------------------------------------

void CUpDownListBox::Reinsert(int from, int to)
{
    // takeItem passes the ownership to us and insertItem gives it back. The new index counts
    // without the item: in A B C D, from 0 to 2 gives B C A D.
    QListWidgetItem* item = takeItem(from);
    insertItem(to, item);
}

int CUpDownListBox::MoveItemUp(int index)
{
    if (m_dragState != 0 || index <= 0 || index >= count())
        return -1;
    Reinsert(index, index - 1);
    return index - 1;
}

int CUpDownListBox::MoveItemDown(int index)
{
    // With an empty list count() - 1 is -1, so every index is refused.
    if (m_dragState != 0 || index < 0 || index >= count() - 1)
        return -1;
    Reinsert(index, index + 1);
    return index + 1;
}

void CUpDownListBox::CancelDrag()
{
    // Every ordinary key press comes through here; without a drag there is nothing to repaint.
    if (m_dragState == 0)
        return;
    StopScrolling();
    m_dragState = 0;
    m_source = -1;
    m_target = -1;
    // The insertion line goes.
    viewport()->repaint();
}

// --- auto-scroll ---------------------------------------------------------------------------

int CUpDownListBox::GetRunningScrollTimer() const
{
    // At most one timer runs, since AutoScroll stops the other before it starts one.
    if (m_downTimer->isActive())
        return ScrollDownTimer;
    if (m_upTimer->isActive())
        return ScrollUpTimer;
    return 0;
}

void CUpDownListBox::StopScrolling()
{
    m_downTimer->stop();
    m_upTimer->stop();
    m_scrollInterval = 0;
}

void CUpDownListBox::ScrollBy(int items)
{
    QScrollBar* bar = verticalScrollBar();
    // The scroll bar limits the value to its range, so ticks at either end of the list change
    // nothing.
    bar->setValue(bar->value() + items);
}

// AutoScroll divides by this, so it must be positive; an empty list or a row without height falls
// back to the font height.
int CUpDownListBox::ItemHeight() const
{
    const int height = count() > 0 ? sizeHintForRow(0) : 0;
    return height > 0 ? height : fontMetrics().height();
}

// The interval shrinks with each full item height of distance. With height 200, items of 20 and y
// = 245: 45 / 20 = 2, plus 1 is 3, and 250 / 3 gives 83 ms. At y = -10 it stays 250 ms.
void CUpDownListBox::AutoScroll(int y)
{
    const int h = viewport()->height();
    const int ih = ItemHeight();
    int interval = 0;
    QTimer* timer = nullptr;
    QTimer* other = nullptr;
    int step = 0;
    if (y > h) {
        interval = BaseScrollInterval / ((y - h) / ih + 1);
        timer = m_downTimer;
        other = m_upTimer;
        step = 1;
    } else if (y < 0) {
        interval = BaseScrollInterval / ((-y) / ih + 1);
        timer = m_upTimer;
        other = m_downTimer;
        step = -1;
    } else {
        // Beside the list.
        StopScrolling();
        return;
    }
    // Restarting the timer on each mouse move would keep putting off its next tick, so it runs on
    // while the speed is unchanged.
    if (interval == m_scrollInterval && timer->isActive())
        return;
    other->stop();
    m_scrollInterval = interval;
    timer->start(interval);
    // The first step comes at once, not after one interval.
    ScrollBy(step);
}

// --- the mouse -------------------------------------------------------------------------------

void CUpDownListBox::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !m_dragAllowed || m_dragState != 0 ||
        selectionMode() == QAbstractItemView::ExtendedSelection)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !visualRect(index).contains(point))
        return;
    m_dragState = 1;
    m_source = index.row();
    m_target = -1;
    setCurrentRow(m_source);
    m_scrollInterval = 0;
}

void CUpDownListBox::mouseMoveEvent(QMouseEvent* event)
{
    // While an item is dragged the selection stays on it.
    if (m_dragState == 0) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    // There is no minimum distance, but a press without any move stays armed only, and its release
    // drops nothing.
    if (m_dragState == 1)
        m_dragState = 2;
    const QPoint point = event->position().toPoint();
    if (!viewport()->rect().contains(point)) {
        viewport()->repaint();
        AutoScroll(point.y());
        return;
    }
    StopScrolling();
    const QModelIndex index = indexAt(point);
    // The empty space below the last item gives -1, which Drop takes as the end of the list.
    const int candidate = index.isValid() ? index.row() : -1;
    if (candidate != m_target) {
        m_target = candidate;
        viewport()->repaint();
    }
}

void CUpDownListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragState == 2 && m_source >= 0 &&
        viewport()->rect().contains(event->position().toPoint()))
        Drop();
    // After Drop, which still needs the source and target rows that this resets.
    CancelDrag();
    QListWidget::mouseReleaseEvent(event);
}

void CUpDownListBox::Drop()
{
    if (m_target == m_source)
        return;
    // Reinserting and selecting can scroll the list, so the position is kept and restored after
    // both.
    const int top = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    int selected = 0;
    // In A B C D, source 0 and target 2 reinsert at 1 and give B A C D, with A right before C.
    if (m_target >= 0 && m_source < m_target) {
        // Taken out first, the item goes in one place higher.
        Reinsert(m_source, m_target - 1);
        selected = m_target - 1;
    } else {
        // Upwards the target row is the new index: source 3 and target 1 give A D B C. For the
        // end, count() - 1 is the number of items left once this one is out.
        const int end = count() - 1;
        const int to = m_target < 0 ? end : m_target;
        Reinsert(m_source, to);
        selected = to;
    }
    setCurrentRow(selected);
    verticalScrollBar()->setValue(top);
    setUpdatesEnabled(true);
    viewport()->repaint();
    // The drag state is still 2 here, so a connected slot that calls MoveItemUp or MoveItemDown
    // directly gets -1.
    emit selectionChangeSent();
}

// --- keys and focus ----------------------------------------------------------------------------

void CUpDownListBox::keyPressEvent(QKeyEvent* event)
{
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (alt && m_keyboardMoving && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const bool single = selectionMode() != QAbstractItemView::ExtendedSelection || selectedItems().size() == 1;
        if (single) {
            // The move functions refuse while a drag is armed or running, so it has to end first.
            CancelDrag();
            const int current = currentRow();
            const int moved = event->key() == Qt::Key_Up ? MoveItemUp(current) : MoveItemDown(current);
            if (moved >= 0)
                setCurrentRow(moved);
        }
        // Accepted even when nothing moved, so that the list does not also handle the arrow key as
        // navigation.
        event->accept();
        return;
    }
    CancelDrag();
    QListWidget::keyPressEvent(event);
}

void CUpDownListBox::focusOutEvent(QFocusEvent* event)
{
    // Also stops the timers, which would otherwise go on scrolling.
    CancelDrag();
    QListWidget::focusOutEvent(event);
}

void CUpDownListBox::paintEvent(QPaintEvent* event)
{
    // The items are painted first, so that the line lies on top of them.
    QListWidget::paintEvent(event);
    if (m_dragState != 2 || m_target == m_source || count() == 0)
        return;
    QPainter painter(viewport());
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    if (m_target < 0) {
        const QRect last = visualRect(model()->index(count() - 1, 0));
        if (viewport()->rect().contains(QPoint(0, last.bottom())))
            painter.drawLine(last.left(), last.bottom(), last.right(), last.bottom());
    } else {
        const QRect item = visualRect(model()->index(m_target, 0));
        // The target can be scrolled out of view while the mouse is outside; then no line is
        // drawn. One pixel lower, the two-pixel line stays inside the item.
        if (viewport()->rect().contains(item.topLeft()))
            painter.drawLine(item.left(), item.top() + 1, item.right(), item.top() + 1);
    }
}
