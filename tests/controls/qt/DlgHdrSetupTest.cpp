// "Arrange Fields": the rows it starts with, where Add puts a field (with the
// append question on the last row), Remove, Move, Default and All, and the
// order read back after OK or Cancel.
#include "DialogTestKit.h"

#include "controls/qt/DlgHdrSetup.h"
#include "controls/qt/UpDownListBox.h"
#include "support/qt/WhenModalShown.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Ids = std::vector<std::int32_t>;

// Fields 10 to 14 named A to E; default C, A; 99 is not in the catalogue.
std::unique_ptr<CDlgHdrSetup> MakeDialog(const Ids& current)
{
    // Ids and names are matched by position, so 12 is C. The default order carries the unknown 99
    // between two known ids to show that Default skips it and keeps the order of the rest.
    return std::make_unique<CDlgHdrSetup>(nullptr, Ids{10, 11, 12, 13, 14},
                                          std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E"},
                                          Ids{12, 99, 10}, current);
}

void ChooseField(CDlgHdrSetup& dialog, int catalogueIndex)
{
    // The index counts catalogue entries, not list rows: 4 chooses field 14, shown as E, whatever
    // the list holds at that time.
    dialog.GetFieldCombo()->setCurrentIndex(catalogueIndex);
}

TEST(DlgHdrSetup, StartsWithTheKnownFieldsOfTheCurrentOrder)
{
    auto dialog = MakeDialog({13, 99, 11});
    // 99 has no name in the catalogue and gets no row, so three ids give two rows.
    EXPECT_EQ(dialog->GetListedIds(), (Ids{13, 11}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 0);
    EXPECT_EQ(dialog->GetList()->item(0)->text(), QStringLiteral("D"));
    EXPECT_EQ(dialog->GetFieldCombo()->count(), 5);
    EXPECT_EQ(dialog->GetFieldCombo()->currentIndex(), 0);
    EXPECT_FALSE(dialog->GetUpButton()->isEnabled());
    EXPECT_TRUE(dialog->GetDownButton()->isEnabled());
    EXPECT_TRUE(dialog->GetRemoveButton()->isEnabled());
    EXPECT_TRUE(dialog->GetAddButton()->isEnabled());

    // Nothing chosen yet: Cancel leaves the caller's order, including 99.
    EXPECT_EQ(dialog->GetFieldOrder(nullptr, 0), 3u);
    // With no rows there is nothing to remove or move, so these three buttons start disabled.
    auto empty = MakeDialog({});
    EXPECT_EQ(empty->GetList()->count(), 0);
    EXPECT_FALSE(empty->GetRemoveButton()->isEnabled());
    EXPECT_FALSE(empty->GetUpButton()->isEnabled());
    EXPECT_FALSE(empty->GetDownButton()->isEnabled());
}

TEST(DlgHdrSetup, AddPutsTheFieldBeforeTheSelectedRowOrAsksOnTheLast)
{
    struct Case {
        int selected; // -1: none
        MessageResult answer;
        Ids listed;
        bool asked;
    } cases[] = {
        {0, MessageResult::Yes, {14, 10, 11, 12}, false},      // before the first row
        {1, MessageResult::Yes, {10, 14, 11, 12}, false},
        {-1, MessageResult::Yes, {10, 11, 12, 14}, false},     // appended
        {2, MessageResult::Yes, {10, 11, 12, 14}, true},       // last row: Yes appends
        {2, MessageResult::No, {10, 11, 14, 12}, true},        // No inserts before it
        {2, MessageResult::Cancel, {10, 11, 12}, true},        // Cancel adds nothing
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of boxes separate. Where no question is
        // expected, the prepared answer simply stays unused.
        dialogtest::MessageBoxCapture boxes({c.answer});
        auto dialog = MakeDialog({10, 11, 12});
        dialog->GetList()->setCurrentRow(c.selected);
        if (c.selected < 0)
            dialog->GetList()->setCurrentItem(nullptr);
        ChooseField(*dialog, 4);
        dialog->GetAddButton()->click();
        EXPECT_EQ(dialog->GetListedIds(), c.listed) << "selected " << c.selected;
        // Stops the test on a wrong count, because the checks below read the first box.
        ASSERT_EQ(boxes.shown.size(), c.asked ? 1u : 0u) << "selected " << c.selected;
        if (c.asked) {
            EXPECT_EQ(boxes.shown[0].text, L"Append field?\nPress Yes to append item at end of list or No to insert "
                                           L"item at current position.");
            EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Question);
            EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNoCancel);
        }
    }
}

TEST(DlgHdrSetup, ButtonsEditTheRowsAndOkReturnsThem)
{
    // An answer is prepared, yet the last check of this test expects no box: the one Add here
    // happens on row 0 of three, not on the last row.
    dialogtest::MessageBoxCapture boxes({MessageResult::Yes});
    auto dialog = MakeDialog({10, 11, 12});
    // The same field twice comes back twice.
    dialog->GetList()->setCurrentRow(0);
    // Catalogue entry 1 is field 11, which is already listed. Added before row 0 it turns 10, 11,
    // 12 into 11, 10, 11, 12, and the new row is the current one.
    ChooseField(*dialog, 1);
    dialog->GetAddButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{11, 10, 11, 12}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 0);

    // The current row moves along with its field: 11 goes from row 0 to row 1, so a second click
    // would move the same field on.
    dialog->GetDownButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{10, 11, 11, 12}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 1);
    dialog->GetList()->setCurrentRow(3);
    EXPECT_FALSE(dialog->GetDownButton()->isEnabled());
    // Field 12 on row 3 changes places with the 11 above it.
    dialog->GetUpButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{10, 11, 12, 11}));

    // Remove the last row: the new last row is selected.
    dialog->GetList()->setCurrentRow(3);
    dialog->GetRemoveButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{10, 11, 12}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 2);
    dialog->GetList()->setCurrentRow(0);
    // After removing the first row, the row that moves up into its place becomes current.
    dialog->GetRemoveButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{11, 12}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 0);

    // Default and All replace the whole list instead of adding to it, so the rows left by the
    // earlier steps are gone.
    dialog->GetDefaultButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{12, 10})); // 99 is dropped
    dialog->GetAllButton()->click();
    EXPECT_EQ(dialog->GetListedIds(), (Ids{10, 11, 12, 13, 14}));
    EXPECT_EQ(dialog->GetList()->currentRow(), 0);

    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // A null buffer of size 0 asks for the number of fields, so a caller can size its array before
    // fetching them.
    ASSERT_EQ(dialog->GetFieldOrder(nullptr, 0), 5u);
    std::int32_t some[3] = {0, 0, 0};
    // With a buffer that is too small, the result is the number copied, 3, and not the 5
    // available. The larger buffer below gets all 5.
    EXPECT_EQ(dialog->GetFieldOrder(some, 3), 3u);
    EXPECT_EQ((Ids{some[0], some[1], some[2]}), (Ids{10, 11, 12}));
    std::int32_t all[8] = {};
    EXPECT_EQ(dialog->GetFieldOrder(all, 8), 5u);
    EXPECT_EQ(all[4], 14);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(DlgHdrSetup, OkOnAnEmptyListGivesNoFields)
{
    auto dialog = MakeDialog({10, 11});
    // exec() blocks until the dialog closes, so the action has to be set up before it. Should the
    // action leave the dialog open, Reject closes it and the check for Accepted fails.
    qttest::WhenModalShown remove([](QDialog* shown) {
        auto* d = static_cast<CDlgHdrSetup*>(shown);
        d->GetRemoveButton()->click();
        d->GetRemoveButton()->click();
        EXPECT_FALSE(d->GetRemoveButton()->isEnabled());
        d->accept();
    }, qttest::WhenModalShown::Then::Reject);
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_TRUE(remove.Done());
    // After OK an empty list is a valid answer: the result is 0, not the two ids the dialog was
    // opened with.
    EXPECT_EQ(dialog->GetFieldOrder(nullptr, 0), 0u);
}

TEST(DlgHdrSetup, DraggedRowsAreReadBackInTheirNewOrder)
{
    auto dialog = MakeDialog({10, 11, 12, 13});
    dialog->show();
    // The drag aims at row rectangles, which need a list that has been laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    CUpDownListBox* list = dialog->GetList();
    QWidget* viewport = list->viewport();
    const QPoint from = list->visualItemRect(list->item(0)).center();
    // The target lies 10 pixels under the last row, in the free space of the list, so the drop
    // means the end and not a place between two rows.
    const QPoint below(from.x(), list->visualItemRect(list->item(3)).bottom() + 10);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Built by hand to carry the left button as held down while no button changes, which is how Qt
    // reports a move during a drag.
    QMouseEvent move(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the list has handled it when the button is
    // released.
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    // Field 10 leaves row 0 and the others move up by one. It stays current on row 3, which is why
    // Down is disabled and Up enabled.
    EXPECT_EQ(dialog->GetListedIds(), (Ids{11, 12, 13, 10}));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_FALSE(dialog->GetDownButton()->isEnabled());
    EXPECT_TRUE(dialog->GetUpButton()->isEnabled());
}

} // namespace
