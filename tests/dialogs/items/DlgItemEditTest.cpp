// The route, track and project dialogs driven by keyboard: comments stored
// with LF, colours in and outside the table, line styles, the changed flag.
#include "dialogs/items/DlgProjectEdit.h"
#include "dialogs/items/DlgRouteEdit.h"
#include "dialogs/items/DlgTrackEdit.h"

#include "controls/qt/ColorPickerCB.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "support/qt/WhenModalShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace {

// Runs the dialog modally with the action inside it; the result of exec.
int RunDialog(CDlgItemEdit& dialog, const std::function<void(CDlgItemEdit&)>& action)
{
    // The helper is set up before exec because exec blocks until the dialog closes, so the action
    // can only run from inside it. Then::Reject closes a dialog that the action left open, so a
    // missed Enter ends in a Rejected result rather than a hang.
    qttest::WhenModalShown when([&](QDialog*) { action(dialog); }, qttest::WhenModalShown::Then::Reject);
    const int result = dialog.exec();
    // Without this check, an exec that returned before the action had run would leave the tests
    // comparing their initial values.
    EXPECT_TRUE(when.Done());
    return result;
}

// OK by Enter in the name field.
void Confirm(CDlgItemEdit& dialog) { QTest::keyClick(dialog.GetNameEdit(), Qt::Key_Return); }

TEST(DlgItemEditTest, ACommentTypedOnThreeLinesIsStoredWithLineFeeds)
{
    // The dialog works on this object and writes to it on OK, so it is declared first and read
    // again once exec has returned.
    Route route;
    route.name = L"Loop";
    CDlgRouteEdit dialog(nullptr, L"Edit Route", route, nullptr);
    const int result = RunDialog(dialog, [](CDlgItemEdit& d) {
        QPlainTextEdit* comment = d.GetCommentEdit();
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("first"));
        // Return has to break the line here. If it reached the default button instead, the dialog
        // would close with only "first" typed. Confirm sends the same key to the name field, where
        // it does mean OK.
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, QStringLiteral("second"));
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, QStringLiteral("third"));
        Confirm(d);
    });
    // An assertion, since the stored texts mean nothing unless OK was accepted.
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(route.comment, L"first\nsecond\nthird");
    EXPECT_EQ(route.name, L"Loop");
}

TEST(DlgItemEditTest, TheColourListShowsTheTableAndKeepsColoursOutsideIt)
{
    // Red is the current item, its swatch drawn in pure red.
    Route red;
    // The low byte is red, so 0x0000FF has to come out as QColor(255, 0, 0) in the swatch below.
    red.colour = 0x0000FF;
    CDlgRouteEdit redDialog(nullptr, L"", red, nullptr);
    QString current;
    QColor swatch;
    int count = 0;
    RunDialog(redDialog, [&](CDlgItemEdit& d) {
        CColorPickerCB* list = d.GetColourList();
        current = list->currentText();
        count = list->count();
        const QImage shot = list->grab().toImage();
        // Samples 12 pixels from the left edge at half height, which must fall inside the swatch
        // and not on the text or the frame.
        swatch = shot.pixelColor(12, shot.height() / 2);
        Confirm(d);
    });
    EXPECT_EQ(current, QStringLiteral("Red"));
    EXPECT_EQ(count, 17);
    EXPECT_EQ(swatch, QColor(255, 0, 0));
    // OK without an edit must not count as a change, even though the list had an item selected.
    EXPECT_FALSE(redDialog.IsChanged());
    EXPECT_EQ(redDialog.windowTitle(), QStringLiteral("Edit Route")) << "an empty title keeps the caption";

    // A colour not in the table: no selection, kept on OK.
    Route odd;
    odd.colour = 0x123456;
    CDlgRouteEdit oddDialog(nullptr, L"Edit Route", odd, nullptr);
    // Starts at 0, a valid index, so the -1 expected below can only have come from the list.
    int selected = 0;
    RunDialog(oddDialog, [&](CDlgItemEdit& d) {
        selected = d.GetColourList()->currentIndex();
        Confirm(d);
    });
    EXPECT_EQ(selected, -1);
    // With no item selected there is no table colour to write, so OK has to leave the stored value
    // alone.
    EXPECT_EQ(odd.colour, 0x123456u);
    EXPECT_FALSE(oddDialog.IsChanged());

    // The first entry, chosen by keyboard, is the default colour.
    Track track;
    // Starts on red so that moving to the first entry is a real change.
    track.colour = 0x0000FF;
    CDlgTrackEdit trackDialog(nullptr, L"Edit Track", track, nullptr);
    RunDialog(trackDialog, [&](CDlgItemEdit& d) {
        d.GetColourList()->setFocus();
        QTest::keyClick(d.GetColourList(), Qt::Key_Home);
        Confirm(d);
    });
    // The default colour has its top byte set, which keeps it apart from black, 0x000000.
    EXPECT_EQ(track.colour, 0xFF000000u);
    EXPECT_TRUE(trackDialog.IsChanged());
}

TEST(DlgItemEditTest, TheLineStyleListKeepsAnUnknownLineType)
{
    // Pairs a stored line type with the index the list should show, where -1 means nothing is
    // selected.
    struct Case {
        std::int32_t stored;
        int item;
    };
    // Types 0 and 2 select the item with the same index, while 5 and -1 match no item. All four
    // must survive OK unchanged.
    for (const Case& c : {Case{5, -1}, Case{-1, -1}, Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.stored);
        Track track;
        track.lineType = c.stored;
        CDlgTrackEdit dialog(nullptr, L"Edit Track", track, nullptr);
        // -2 is neither an item nor the "no selection" index, so a list that was not read cannot
        // pass.
        int item = -2;
        QString first;
        RunDialog(dialog, [&](CDlgItemEdit& d) {
            item = d.GetLineStyleList()->currentIndex();
            first = d.GetLineStyleList()->itemText(0);
            Confirm(d);
        });
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(first, QStringLiteral("Default Line"));
        EXPECT_EQ(track.lineType, c.stored);
        EXPECT_FALSE(dialog.IsChanged());
    }

    // Chosen by keyboard: Solid Line is 1; hiding the track clears its flag.
    Track track;
    CDlgTrackEdit dialog(nullptr, L"Edit Track", track, nullptr);
    RunDialog(dialog, [&](CDlgItemEdit& d) {
        d.GetLineStyleList()->setFocus();
        // Down moves one item on from the current one. A new track starts at Default Line, item 0,
        // so this gives 1.
        QTest::keyClick(d.GetLineStyleList(), Qt::Key_Down);
        d.GetVisibleCheck()->setFocus();
        QTest::keyClick(d.GetVisibleCheck(), Qt::Key_Space);
        Confirm(d);
    });
    EXPECT_EQ(track.lineType, 1);
    EXPECT_EQ(track.visible, 0);
    EXPECT_TRUE(dialog.IsChanged());
}

TEST(DlgItemEditTest, TheProjectDialogEditsNameAndDescriptionAndCancelKeepsThem)
{
    ProjectContent project;
    project.name = L"Alps";
    // CR LF shows the difference between the two ways out: Cancel keeps it as it is, OK stores LF.
    project.description = L"a\r\nb";
    CDlgProjectEdit cancelled(nullptr, L"Edit Project", project, nullptr);
    RunDialog(cancelled, [](CDlgItemEdit& d) {
        QTest::keyClicks(d.GetNameEdit(), QStringLiteral("X"));
        // Escape ends the dialog from the keyboard, with an "X" already typed that must not reach
        // the project.
        QTest::keyClick(d.GetNameEdit(), Qt::Key_Escape);
    });
    EXPECT_EQ(project.name, L"Alps");
    EXPECT_EQ(project.description, L"a\r\nb");

    CDlgProjectEdit dialog(nullptr, L"Edit Project", project, nullptr);
    QString shown;
    const int result = RunDialog(dialog, [&](CDlgItemEdit& d) {
        shown = d.GetCommentEdit()->toPlainText();
        // Selecting first makes the typed text replace "Alps" instead of being inserted into it.
        d.GetNameEdit()->selectAll();
        QTest::keyClicks(d.GetNameEdit(), QStringLiteral("alps"));
        Confirm(d);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(shown, QStringLiteral("a\nb"));
    EXPECT_EQ(project.name, L"alps") << "case matters";
    // The description was not edited, yet OK writes it back with the line ends of the text field.
    EXPECT_EQ(project.description, L"a\nb");
    EXPECT_TRUE(dialog.IsChanged());
}

TEST(DlgItemEditTest, EachDialogShowsAndWritesTheFieldsOfItsItem)
{
    Route route;
    Track track;
    ProjectContent project;
    struct Case {
        const char* what;
        // A factory rather than a finished dialog, so that each dialog is built in its own turn of
        // the loop from the records above.
        std::function<std::unique_ptr<CDlgItemEdit>()> make;
        bool visibleAndColour;
        bool lineStyle;
        const std::uint8_t* visible; // the flag the box writes; null without one
    };
    const Case cases[] = {
        {"route", [&] { return std::make_unique<CDlgRouteEdit>(nullptr, L"", route, nullptr); }, true, false,
         &route.visible},
        {"track", [&] { return std::make_unique<CDlgTrackEdit>(nullptr, L"", track, nullptr); }, true, true,
         &track.visible},
        {"project", [&] { return std::make_unique<CDlgProjectEdit>(nullptr, L"", project, nullptr); }, false, false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CDlgItemEdit> dialog = c.make();
        bool wasChecked = false;
        RunDialog(*dialog, [&](CDlgItemEdit& d) {
            // A dialog without a control returns null from its getter, so these checks compare
            // presence and not state.
            EXPECT_EQ(d.GetVisibleCheck() != nullptr, c.visibleAndColour);
            EXPECT_EQ(d.GetColourList() != nullptr, c.visibleAndColour);
            EXPECT_EQ(d.GetLineStyleList() != nullptr, c.lineStyle);
            // Hides the item by keyboard where it has the box.
            if (QCheckBox* box = d.GetVisibleCheck()) {
                wasChecked = box->isChecked();
                box->setFocus();
                QTest::keyClick(box, Qt::Key_Space);
            }
            Confirm(d);
        });
        // Toggling the box is the only edit made, so the project dialog, which has none, must
        // report no change.
        EXPECT_EQ(dialog->IsChanged(), c.visible != nullptr);
        if (c.visible != nullptr) {
            // A new item starts out visible. Otherwise Space would have shown it instead of hiding
            // it.
            EXPECT_TRUE(wasChecked);
            EXPECT_EQ(*c.visible, 0);
        }
    }

    // Any flag but 0 shows the item; left alone, it is kept as stored.
    Route odd;
    odd.visible = 2;
    CDlgRouteEdit dialog(nullptr, L"", odd, nullptr);
    bool checked = false;
    RunDialog(dialog, [&](CDlgItemEdit& d) {
        // A failed assertion leaves only this lambda. The helper then rejects the dialog and the
        // test goes on below.
        ASSERT_NE(d.GetVisibleCheck(), nullptr);
        checked = d.GetVisibleCheck()->isChecked();
        Confirm(d);
    });
    EXPECT_TRUE(checked);
    // Writing the box state back as 0 or 1 would turn the 2 into 1, so the flag may be written
    // only when the box was changed.
    EXPECT_EQ(odd.visible, 2);
    EXPECT_FALSE(dialog.IsChanged());
}

} // namespace
