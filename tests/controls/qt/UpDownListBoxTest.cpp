// The reorderable list box: moves by index and by Alt+Up/Down, drags with the
// mouse (drop before an item, below the last item, onto itself, outside the
// list), the cancelling of a drag, and the auto-scroll speed.
#include "controls/qt/UpDownListBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture with a shown list of four rows, A to D. Each item carries its letter's character code as
// data, so a test can tell whether the data moved along with the text. The mouse helpers send
// events straight to the viewport in its own coordinates, and a full drag is Press, one or more
// MoveTo calls, then Release.
class UpDownListBoxTest : public ::testing::Test {
protected:
    // Tests also call this by hand to start again from ABCD. The previous list is destroyed then,
    // so pointers to it and its items become invalid.
    void SetUp() override
    {
        list = std::make_unique<CUpDownListBox>();
        for (const char* text : {"A", "B", "C", "D"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(text));
            item->setData(Qt::UserRole, int(text[0]));
            list->addItem(item);
        }
        list->resize(160, 200);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        list->setFocus();
    }

    // Texts and data, top to bottom ("A65 B66 ...").
    std::string Items() const
    {
        std::string out;
        for (int i = 0; i < list->count(); ++i) {
            if (i > 0)
                out += ' ';
            out += list->item(i)->text().toStdString() + std::to_string(list->item(i)->data(Qt::UserRole).toInt());
        }
        return out;
    }
    std::string Texts() const
    {
        std::string out;
        for (int i = 0; i < list->count(); ++i)
            out += list->item(i)->text().toStdString();
        return out;
    }
    // The rectangle is in viewport coordinates, the same ones the mouse helpers take.
    QPoint Centre(int row) const { return list->visualItemRect(list->item(row)).center(); }

    // The event is handled before the call returns, so a test can check the state right after it.
    // The buttons are those held after the event: left for a press or move, none for a release.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget* viewport = list->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void Press(QPoint at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void MoveTo(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::LeftButton); }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    // Drags the item of the row to the point and releases it there.
    void Drag(int row, QPoint to)
    {
        Press(Centre(row));
        // A first step of 2 pixels from the centre starts the movement near the source before the
        // jump to the target.
        MoveTo(Centre(row) + QPoint(0, 2));
        MoveTo(to);
        Release(to);
    }

    std::unique_ptr<CUpDownListBox> list;
};

TEST_F(UpDownListBoxTest, MovesByIndexKeepTextAndData)
{
    // Refused moves return -1 and change nothing: the first row can't go up, the last can't go
    // down, and 4 and -1 are not rows.
    EXPECT_EQ(list->MoveItemUp(0), -1);
    EXPECT_EQ(list->MoveItemDown(3), -1);
    EXPECT_EQ(list->MoveItemUp(4), -1);
    EXPECT_EQ(list->MoveItemDown(-1), -1);
    EXPECT_EQ(Items(), "A65 B66 C67 D68");
    // An accepted move returns the item's new row.
    EXPECT_EQ(list->MoveItemDown(0), 1);
    EXPECT_EQ(Items(), "B66 A65 C67 D68");
    EXPECT_EQ(list->MoveItemUp(3), 2);
    EXPECT_EQ(Items(), "B66 A65 D68 C67");
}

TEST_F(UpDownListBoxTest, DropsGoBeforeTheItemUnderTheMouse)
{
    const QPoint belowLast(Centre(3).x(), list->visualItemRect(list->item(3)).bottom() + 20);
    // A drop puts the item before the one under the mouse. Dragging row 0 over row 2 takes A out
    // and puts it before C, giving BACD. A ends at row 1, not 2, because the rows below it moved
    // up when it was taken out.
    struct Case {
        int from;
        int over; // -1: below the last item
        std::string order;
        int selected;
        int notices;
    } cases[] = {
        {0, -1, "BCDA", 3, 1}, // A below D: to the end
        {3, 0, "DABC", 0, 1},
        {0, 2, "BACD", 1, 1},
        {1, 1, "ABCD", 1, 0},  // onto itself: nothing, no signal
        {1, 2, "ABCD", 1, 1},  // before its follower: same order, still told
    };
    for (const Case& c : cases) {
        SetUp();
        // Made after SetUp, because it has to watch the list of this case and not the one just
        // destroyed.
        QSignalSpy told(list.get(), &CUpDownListBox::selectionChangeSent);
        Drag(c.from, c.over < 0 ? belowLast : Centre(c.over));
        EXPECT_EQ(Texts(), c.order) << c.from << " over " << c.over;
        EXPECT_EQ(list->currentRow(), c.selected) << c.from << " over " << c.over;
        EXPECT_EQ(told.count(), c.notices) << c.from << " over " << c.over;
        EXPECT_EQ(list->GetDragState(), 0);
    }
    // Data travels with its item.
    SetUp();
    Drag(0, belowLast);
    EXPECT_EQ(Items(), "B66 C67 D68 A65");
}

TEST_F(UpDownListBoxTest, DragsEndWithoutMovingWhenCancelled)
{
    QSignalSpy told(list.get(), &CUpDownListBox::selectionChangeSent);
    // Released outside the list.
    Press(Centre(0));
    MoveTo(Centre(2));
    EXPECT_EQ(list->GetDragState(), 2);
    EXPECT_EQ(list->GetDropTarget(), 2);
    // This point is outside the viewport, so the drag is dropped. Empty space inside it, below the
    // last item, would move the item to the end.
    Release(QPoint(Centre(0).x(), list->viewport()->height() + 40));
    EXPECT_EQ(Texts(), "ABCD");
    EXPECT_EQ(list->GetDragState(), 0);

    // A key during the drag.
    Press(Centre(0));
    MoveTo(Centre(3));
    // The key press ends the drag, so the release that follows has nothing left to drop.
    QTest::keyClick(list.get(), Qt::Key_Shift);
    EXPECT_EQ(list->GetDragState(), 0);
    Release(Centre(3));
    EXPECT_EQ(Texts(), "ABCD");
    EXPECT_EQ(told.count(), 0);

    // No drag in an extended-selection list.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Press(Centre(0));
    // In this mode the press alone already starts no drag.
    EXPECT_EQ(list->GetDragState(), 0);
    MoveTo(Centre(3));
    Release(Centre(3));
    EXPECT_EQ(Texts(), "ABCD");
}

TEST_F(UpDownListBoxTest, AutoScrollIsFasterFartherAway)
{
    // With 44 items the list is longer than its 200 pixels and has room to scroll.
    for (int i = 0; i < 40; ++i)
        list->addItem(QStringLiteral("x%1").arg(i));
    const int ih = list->sizeHintForRow(0);
    const int h = list->viewport()->height();
    // The drag has to be under way before the mouse leaves the list, since the scroll timers
    // belong to a drag.
    Press(Centre(0));
    MoveTo(Centre(1));
    // The interval is 250 divided by one plus the whole rows of distance from the edge, rounded
    // down. One row below gives 250 / 2 = 125, two rows above give 250 / 3 = 83, and less than a
    // row gives the full 250.
    struct Case {
        int y;
        int interval;
        int timer;
    } cases[] = {
        {h + 1, 250, CUpDownListBox::ScrollDownTimer},          // right at the edge
        {h + ih, 125, CUpDownListBox::ScrollDownTimer},
        {h + 3 * ih, 62, CUpDownListBox::ScrollDownTimer},      // three rows below: 250 / 4
        {-2 * ih, 83, CUpDownListBox::ScrollUpTimer},
        {h / 2, 0, 0},                                          // back inside: stops
    };
    for (const Case& c : cases) {
        // All cases share one drag, so their order matters: each move replaces the previous timer,
        // and the last one stops it.
        MoveTo(QPoint(10, c.y));
        EXPECT_EQ(list->GetScrollInterval(), c.interval) << c.y;
        EXPECT_EQ(list->GetRunningScrollTimer(), c.timer) << c.y;
    }
    // Moving out scrolls one row at once.
    const int top = list->verticalScrollBar()->value();
    MoveTo(QPoint(10, h + 5));
    // The scroll bar counts in rows. The last case stopped the timer and no event loop runs in
    // between, so this one step comes from the move itself.
    EXPECT_EQ(list->verticalScrollBar()->value(), top + 1);
    Release(QPoint(10, h + 5));
    // Releasing outside has to stop the timer too, or the list would go on scrolling without a
    // drag.
    EXPECT_EQ(list->GetRunningScrollTimer(), 0);
    EXPECT_EQ(list->GetScrollInterval(), 0);
}

TEST_F(UpDownListBoxTest, AltUpAndDownMoveTheSelectedItem)
{
    QSignalSpy told(list.get(), &CUpDownListBox::selectionChangeSent);
    list->setCurrentRow(0);
    QTest::keyClick(list.get(), Qt::Key_Up, Qt::AltModifier);
    // The first row has nowhere to go, so the key changes nothing.
    EXPECT_EQ(Texts(), "ABCD");
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Texts(), "BACD");
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(3);
    // Down does nothing on the last row; Up then swaps C and D, and BACD becomes BADC.
    QTest::keyClick(list.get(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(list.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Texts(), "BADC");
    EXPECT_EQ(told.count(), 0); // keyboard moves tell nobody

    // Several items selected in extended mode: ignored.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    // The Select flag keeps row 0 selected. Without it the current row would replace the
    // selection, leaving one item.
    list->setCurrentRow(1, QItemSelectionModel::Select);
    QTest::keyClick(list.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Texts(), "BADC");

    // Switched off.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetKeyboardMoving(false);
    // Row 1 could move up, so an unchanged order shows that the switch works.
    list->setCurrentRow(1);
    QTest::keyClick(list.get(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Texts(), "BADC");
}

} // namespace
