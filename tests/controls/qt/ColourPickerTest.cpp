// The colour combo box (items, selection, the swatch it draws), the colour
// popup (the cell a colour opens on, the arrow keys around the grid and the
// boxes, its place on the screen, the colour dialog of the custom box) and
// the picker button (what it reports, in which order, and what it keeps).
#include "controls/qt/ColorPickerCB.h"
#include "controls/qt/ColourPicker.h"
#include "controls/qt/ColourPopup.h"
#include "support/qt/WhenModalShown.h"

#include <QColorDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a colour as eight upper-case digits, which with the final null fit well into the buffer.
// A COLORREF holds red in its lowest byte, so red reads "000000FF" and blue "00FF0000" in the
// expected lines below.
std::string Hex(COLORREF colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour));
    return text;
}

// --- the combo box -----------------------------------------------------------------------

TEST(ColorPickerCBTest, SelectsByColourTheLastOfEqualItemsAndKeepsTheSelectionForUnknownOnes)
{
    CColorPickerCB box;
    // An empty box and a box without a current item both answer 0xFF000000, the value that stands
    // for no colour.
    EXPECT_EQ(box.GetSelectedColor(), 0xFF000000u);
    EXPECT_EQ(box.AddColor(QStringLiteral("Red"), 0x0000FF), 0);
    EXPECT_EQ(box.AddColor(QStringLiteral("Blue"), 0xFF0000), 1);
    EXPECT_EQ(box.AddColor(QStringLiteral("Also red"), 0x0000FF), 2);
    // Clears the selection first, so that the index found next can come from SelectColor() alone.
    box.setCurrentIndex(-1);
    EXPECT_EQ(box.GetSelectedColor(), 0xFF000000u);

    box.SelectColor(0x0000FF);
    EXPECT_EQ(box.currentIndex(), 2);
    box.SelectColor(0x123456);
    // 0x123456 belongs to no item, so the index stays at 2 instead of falling back to -1.
    EXPECT_EQ(box.currentIndex(), 2);
    box.SelectColor(0xFF0000);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.GetSelectedColor(), 0xFF0000u);
}

TEST(ColorPickerCBTest, DrawsTheSwatchOfTheItemInItsRgbColour)
{
    CColorPickerCB box;
    box.AddColor(QStringLiteral("Default Color"), 0xFF000000);
    box.AddColor(QStringLiteral("Red"), 0x0000FF);
    box.SelectColor(0x0000FF);
    box.resize(180, 26);

    // The swatch reaches from the left to 5/12 of the item's width.
    QImage item(120, 20, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&item);
        box.DrawItem(painter, item.rect(), 1, QStyle::State_Enabled);
    }
    // 5/12 of 120 pixels is 50, so x = 20 lies inside the swatch and x = 100 well to the right of
    // it.
    EXPECT_EQ(item.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(item.pixelColor(2, 2), QColor(Qt::black)) << "the swatch's frame";
    EXPECT_NE(item.pixelColor(100, 2), QColor(255, 0, 0)) << "nothing red right of the swatch";

    // The closed box shows the current item the same way.
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, shot.height() / 2), QColor(255, 0, 0));
}

// --- the popup ---------------------------------------------------------------------------

const QString kAuto = QStringLiteral("Automatic");
const QString kMore = QStringLiteral("More Colours...");

// Builds a popup without a parent, so the returned pointer is its one owner. With boxes set to
// false both captions are null strings, and the popup then has neither a default nor a custom box.
std::unique_ptr<CColourPopup> MakePopup(COLORREF colour, bool boxes = true)
{
    return std::make_unique<CColourPopup>(QPoint(10, 10), colour, nullptr, boxes ? kAuto : QString(),
                                          boxes ? kMore : QString());
}

TEST(ColourPopupTest, TheTableKeepsItsNames)
{
    // The space at the end of the name is part of the table and reaches the tool tip unchanged, so
    // a trimmed name would fail here.
    EXPECT_STREQ(CColourPopup::TableEntry(35).name, "Pale green ");
    EXPECT_STREQ(CColourPopup::TableEntry(26).name, "Yellow");
    EXPECT_EQ(CColourPopup::TableEntry(16).colour, 0x0000FFu);
    auto popup = MakePopup(0);
    EXPECT_EQ(popup->TipAt(popup->CellRect(35).center()), QStringLiteral("Pale green "));
    EXPECT_EQ(popup->TipAt(popup->CellRect(CColourPopup::CustomBox).center()), QString());
}

TEST(ColourPopupTest, OpensWithTheCellOfItsColourChosenAndDrawnSunken)
{
    // 0x000000 and 0xFF000000 differ in the top byte alone, yet the first is black in cell 0 and
    // the second means no colour. A colour without a cell goes to its box, or to NoCell when the
    // popup has no boxes.
    struct Case {
        COLORREF colour;
        bool boxes;
        int chosen;
    };
    const Case cases[] = {
        {0x00FFFF, true, 26},                            // Yellow
        {0x000000, true, 0},                             // Black, not the default box
        {0xFF000000, true, CColourPopup::DefaultBox},    // no colour
        {0x123456, true, CColourPopup::CustomBox},       // not in the table
        {0x123456, false, CColourPopup::NoCell},         // nowhere to show it
        {0xFF000000, false, CColourPopup::NoCell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.colour) + (c.boxes ? " with boxes" : " without boxes"));
        auto popup = MakePopup(c.colour, c.boxes);
        EXPECT_EQ(popup->GetChosenCell(), c.chosen);
    }

    // The chosen cell has a sunken edge: dark at its top left, where the
    // cells around it show the plain button face.
    auto popup = MakePopup(0x00FFFF);
    popup->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
    const QImage shot = popup->grab().toImage();
    const QPalette pal = popup->palette();
    EXPECT_EQ(shot.pixel(popup->CellRect(26).topLeft()), pal.color(QPalette::Dark).rgb());
    // Cell 25 is the left neighbour of cell 26 and is neither chosen nor highlighted, so its
    // corner serves as the comparison.
    EXPECT_EQ(shot.pixel(popup->CellRect(25).topLeft()), pal.color(QPalette::Button).rgb());
    // The COLORREF 0x00FFFF has red and green at 255 and blue at 0, which is yellow as a QColor.
    EXPECT_EQ(shot.pixelColor(popup->CellRect(26).center()), QColor(255, 255, 0));
}

TEST(ColourPopupTest, ArrowKeysWrapBetweenTheGridAndTheBoxes)
{
    struct Case {
        bool boxes;
        int from;
        Qt::Key key;
        int to;
    };
    constexpr int Custom = CColourPopup::CustomBox;
    constexpr int Default = CColourPopup::DefaultBox;
    // The grid has 40 cells in rows of eight, so Down adds 8 and Up takes 8 away. With boxes the
    // ring runs default box, grid, custom box and back again. Without them a vertical step off the
    // grid does not keep its column: 35 + 8 = 43 lands on cell 0, and 3 - 8 = -5 lands on cell 39.
    const Case cases[] = {
        {true, 39, Qt::Key_Right, Custom},   {true, Custom, Qt::Key_Down, Default},
        {true, Default, Qt::Key_Up, Custom}, {true, Default, Qt::Key_Down, 0},
        {true, Custom, Qt::Key_Up, 39},      {true, 3, Qt::Key_Up, Default},
        {true, 0, Qt::Key_Left, Default},    {true, 35, Qt::Key_Down, Custom},
        {true, 7, Qt::Key_Right, 8},         {true, 8, Qt::Key_Left, 7},
        {true, 12, Qt::Key_Down, 20},        {true, 20, Qt::Key_Up, 12},
        {false, 35, Qt::Key_Down, 0},        {false, 3, Qt::Key_Up, 39},
        {false, 39, Qt::Key_Right, 0},       {false, 0, Qt::Key_Left, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key) + (c.boxes ? " boxes" : ""));
        auto popup = MakePopup(0x123456, c.boxes);
        // Sets the starting cell explicitly, because an arrow key pressed with no current cell
        // jumps to the chosen cell instead of moving a step.
        popup->MoveHighlight(c.from);
        QTest::keyClick(popup.get(), c.key);
        EXPECT_EQ(popup->GetCurrentCell(), c.to);
    }
}

TEST(ColourPopupTest, TheFirstArrowKeyGoesToTheChosenCell)
{
    auto popup = MakePopup(0x00FFFF);
    QTest::keyClick(popup.get(), Qt::Key_Down);
    // Had the key also moved down a row, the cell would be 34.
    EXPECT_EQ(popup->GetCurrentCell(), 26);
    EXPECT_EQ(popup->GetSelectedColour(), 0x00FFFFu);
}

TEST(ColourPopupTest, StaysOnTheScreenAndOpensAboveThePickerWithoutRoomBelow)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const int pickerHeight = 24;
    // Leaves 20 pixels to the right and 10 below, too few for the popup in both directions, so it
    // has to shift left and flip upwards.
    const QPoint at(area.right() - 20, area.bottom() - 10);
    CColourPopup popup(at, 0, nullptr, kAuto, kMore, pickerHeight);
    const QRect frame = popup.geometry();
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The popup ends exactly
    // where the picker begins, pickerHeight above the given point.
    EXPECT_EQ(frame.bottom() + 1, at.y() - pickerHeight);
    EXPECT_EQ(frame.right(), area.right());
}

// --- the picker --------------------------------------------------------------------------

// Every signal of a picker as "name colour", in order.
struct SignalLog {
    // The connected lambdas keep this object's address and have no receiver object that would cut
    // the connection. The log must therefore stay where it was built and outlive every signal the
    // picker sends.
    explicit SignalLog(CColourPicker& picker)
    {
        // Makes one slot per signal, differing in the label alone. The label is kept as a bare
        // pointer, which is fine for string literals.
        auto add = [this, &picker](const char* name) {
            return [this, name, &picker](COLORREF colour, CColourPicker* sender) {
                EXPECT_EQ(sender, &picker);
                lines.push_back(std::string(name) + " " + Hex(colour));
            };
        };
        QObject::connect(&picker, &CColourPicker::colourChanged, add("change"));
        QObject::connect(&picker, &CColourPicker::droppedDown, add("drop"));
        QObject::connect(&picker, &CColourPicker::closedUp, add("close"));
        QObject::connect(&picker, &CColourPicker::selectionEnded, add("ok"));
        QObject::connect(&picker, &CColourPicker::selectionCancelled, add("cancel"));
    }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// Shows a yellow picker in a window and logs its signals. Tests open the popup with Open(), drive
// it by key or mouse, and then compare the log with the state of the picker.
class ColourPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        picker = new CColourPicker(&window);
        picker->move(20, 20);
        picker->resize(100, picker->sizeHint().height());
        picker->SetColour(0x00FFFF);
        window.show();
        // A fatal failure in SetUp() makes the framework skip the test body, so the tests can rely
        // on a visible window and an existing log.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Comes last, so nothing reported while the picker was being set up appears in the log.
        log = std::make_unique<SignalLog>(*picker);
    }

    // Opens the popup with the space key, which needs the focus on the picker first. The result is
    // null if no popup opened. After closing GetPopup() gives null again, so the pointer has to be
    // fetched anew for each opening.
    CColourPopup* Open()
    {
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Space);
        return picker->GetPopup();
    }

    // Sends a move with no button held. The local and global positions describe the same point, so
    // it does not matter which one the popup reads.
    void MoveOver(CColourPopup* popup, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(popup, &move);
    }

    // Declared before the log and therefore destroyed after it. As the parent it also deletes the
    // picker.
    QWidget window;
    CColourPicker* picker = nullptr;
    std::unique_ptr<SignalLog> log;
};

TEST_F(ColourPickerTest, EscapeReportsTheInitialColourWithCloseUpThenCancel)
{
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(picker->IsPopupOpen());
    QTest::keyClick(popup, Qt::Key_Right); // to the chosen cell, Yellow
    QTest::keyClick(popup, Qt::Key_Right); // Bright green
    QTest::keyClick(popup, Qt::Key_Escape);
    // Both arrow keys report a change, and Escape then names the initial yellow instead of the
    // green last highlighted. A listener that followed the changes can use that value to go back.
    EXPECT_EQ(log->lines, (Lines{"drop 0000FFFF", "change 0000FFFF", "change 0000FF00", "close 0000FFFF",
                                 "cancel 0000FFFF"}));
    EXPECT_FALSE(picker->IsPopupOpen());
    EXPECT_EQ(picker->GetPopup(), nullptr);
    EXPECT_EQ(picker->GetColour(), 0x00FFFFu);
}

TEST_F(ColourPickerTest, AClickOutsideCancels)
{
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The point lies above and to the left of the popup. No cell was highlighted before, so no
    // "change" line appears.
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    EXPECT_EQ(log->lines, (Lines{"drop 0000FFFF", "close 0000FFFF", "cancel 0000FFFF"}));
    EXPECT_FALSE(picker->IsPopupOpen());
}

TEST_F(ColourPickerTest, MovingOverCellsReportsEachCellOnceAndChangesThePickerOnlyWhenTracking)
{
    for (bool track : {false, true}) {
        SCOPED_TRACE(track ? "track selection on" : "track selection off");
        // The first round ends with red chosen, so the second has to start again from yellow; the
        // log is emptied after this call.
        picker->SetColour(0x00FFFF);
        picker->SetTrackSelection(track);
        log->lines.clear();
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        const QRect black = popup->CellRect(0);
        const QRect brown = popup->CellRect(1);
        // This point and the next lie in the same cell and together give one "change" line, not
        // two.
        MoveOver(popup, black.topLeft() + QPoint(2, 2));
        MoveOver(popup, black.center());
        MoveOver(popup, brown.center());
        EXPECT_EQ(log->lines, (Lines{"drop 0000FFFF", "change 00000000", "change 00002AA5"}));
        // Without tracking, listeners hear of the highlighted cell while the picker itself keeps
        // yellow until the choice ends.
        EXPECT_EQ(picker->GetColour(), track ? 0x002AA5u : 0x00FFFFu);

        // A click ends the choice with the cell under it.
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->CellRect(16).center());
        EXPECT_EQ(log->lines.back(), "ok 000000FF");
        EXPECT_EQ(picker->GetColour(), 0x0000FFu);
        EXPECT_FALSE(picker->IsPopupOpen());
    }
}

TEST_F(ColourPickerTest, TheDefaultBoxChoosesNoColourAndTheLabelModeColoursTheCaption)
{
    picker->SetSelectionMode(CColourPicker::Mode::Label);
    // Starts the label from red, so that the no-colour value found later must come from the popup.
    // The fill colour stays yellow from SetUp() and shows that Label mode leaves it alone.
    picker->SetLabelColour(0x0000FF);
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->MoveHighlight(CColourPopup::DefaultBox);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(log->lines.back(), "ok FF000000");
    EXPECT_EQ(picker->GetLabelColour(), 0xFF000000u);
    EXPECT_EQ(picker->GetFillColour(), 0x00FFFFu);
}

TEST_F(ColourPickerTest, TheCustomBoxTakesTheColourOfTheColourDialog)
{
    struct Case {
        bool accept;
        Lines tail;
    };
    // QColor(1, 2, 3) has red in the lowest byte as a COLORREF, which gives 00030201. Cancelling
    // the dialog closes the popup too and reports the old yellow.
    const Case cases[] = {
        {true, {"close 00030201", "ok 00030201"}},
        {false, {"close 0000FFFF", "cancel 0000FFFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accept ? "accepted" : "cancelled");
        picker->SetColour(0x00FFFF);
        log->lines.clear();
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        popup->MoveHighlight(CColourPopup::CustomBox);
        bool shown = false;
        // Has to be ready before the Return key is sent, because that call comes back only after
        // the modal dialog has been answered.
        qttest::WhenModalShown answer(
            [&](QDialog* dialog) {
                shown = true;
                auto* colours = qobject_cast<QColorDialog*>(dialog);
                // A fatal assertion here leaves the lambda, not the test.
                ASSERT_NE(colours, nullptr);
                EXPECT_EQ(colours->currentColor(), QColor(255, 255, 0));
                // Set in both rounds, so the cancelled one proves that a colour picked in the
                // dialog is dropped.
                colours->setCurrentColor(QColor(1, 2, 3));
                if (c.accept)
                    colours->accept();
                else
                    colours->reject();
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("ColourDialog"));
        QTest::keyClick(popup, Qt::Key_Return);
        EXPECT_TRUE(shown);
        // The iterator arithmetic below needs at least two lines.
        ASSERT_GE(log->lines.size(), 2u);
        // Compares the last two lines alone, since moving the highlight may have logged changes
        // before them.
        EXPECT_EQ(Lines(log->lines.end() - 2, log->lines.end()), c.tail);
        EXPECT_FALSE(picker->IsPopupOpen());
    }
}

// A picker whose popup cannot be made.
class NoPopupPicker : public CColourPicker {
protected:
    // Stands in for the creation of the popup, so the picker has to cope with a null result.
    CColourPopup* CreatePopup(QPoint, COLORREF) override { return nullptr; }
};

TEST(ColourPickerFailureTest, APopupThatCannotBeMadeLeavesThePickerClosedWithItsColour)
{
    QWidget window;
    auto* picker = new NoPopupPicker;
    // The class declares no constructor that takes a parent, so the picker is attached afterwards.
    // From here on the window owns it.
    picker->setParent(&window);
    picker->SetColour(0x123456);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SignalLog log(*picker);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Space);
    // "drop" is sent although no popup follows, and "close" and "cancel" complete the sequence, so
    // a listener that pairs opening with closing stays in step.
    EXPECT_EQ(log.lines, (Lines{"drop 00123456", "close 00123456", "cancel 00123456"}));
    EXPECT_FALSE(picker->IsPopupOpen());
    // It can be tried again.
    QTest::keyClick(picker, Qt::Key_Space);
    // The second try gives the same three lines again, which shows that the first left no
    // half-open state behind.
    EXPECT_EQ(log.lines.size(), 6u);
}

} // namespace
