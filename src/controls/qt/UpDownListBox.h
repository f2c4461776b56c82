#pragma once

#include <QListWidget>

class QTimer;

// A list box whose items the user puts in order: by dragging an item with
// the mouse (a line shows where it will go; the list scrolls when the mouse
// leaves it above or below, the faster the farther away) or by Alt+Up and
// Alt+Down on the selected item. An item keeps its text and its data when it
// moves. A list in extended-selection mode cannot be dragged, and moves by
// keyboard only with exactly one item selected.
//
// A drag: pressing the left button on an item arms it (the item is
// selected), the first mouse move starts it, and releasing the button inside
// the list drops the item before the item under the mouse (below the last
// item: at the end), then the list tells its owner with selectionChangeSent.
// Releasing outside the list, any key, and the loss of the focus cancel it.
class CUpDownListBox : public QListWidget {
    Q_OBJECT

public:
    // Timer ids of the auto-scroll, kept for their meaning: 100 down, 101 up.
    static constexpr int ScrollDownTimer = 100;
    static constexpr int ScrollUpTimer = 101;
    // The time per item right at the edge of the list.
    static constexpr int BaseScrollInterval = 250;

    explicit CUpDownListBox(QWidget* parent = nullptr);
    ~CUpDownListBox() override;

    // Moves the item one place up or down and returns its new index; -1 while
    // a drag is armed or under way, or when the item cannot move.
    int MoveItemUp(int index);
    int MoveItemDown(int index);
    // Ends an armed or running drag without moving anything.
    void CancelDrag();

    void SetKeyboardMoving(bool on) { m_keyboardMoving = on; }
    void SetDragAllowed(bool on) { m_dragAllowed = on; }

    // 0 none, 1 armed (button pressed on an item), 2 dragging.
    int GetDragState() const { return m_dragState; }
    int GetDragSource() const { return m_source; }
    // The item before which the dragged item goes; -1 = after the last item.
    int GetDropTarget() const { return m_target; }
    // The milliseconds per item of the running auto-scroll; 0 when none runs.
    int GetScrollInterval() const { return m_scrollInterval; }
    // The auto-scroll timer that runs (ScrollDownTimer, ScrollUpTimer), 0 for none.
    int GetRunningScrollTimer() const;

signals:
    // An item was dropped at a new place (the list's selection changed).
    void selectionChangeSent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the item out and puts it back at the index with its text and data.
    void Reinsert(int from, int to);
    void AutoScroll(int y);
    void StopScrolling();
    void ScrollBy(int items);
    int ItemHeight() const;
    void Drop();

    bool m_keyboardMoving = true;
    bool m_dragAllowed = true;
    int m_source = -1;
    int m_target = -1;
    int m_dragState = 0;
    int m_scrollInterval = 0;
    QTimer* m_downTimer = nullptr;
    QTimer* m_upTimer = nullptr;
};
