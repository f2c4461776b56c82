/*
 * Drives a one-line input dialog through typing, OK and Cancel, and checks what ends up in the
 * profile. On OK the text goes to the validator, if there is one; a refusal keeps the dialog open,
 * and an accepted value is stored under the dialog's section. Later dialogs on the same section
 * start with that value, so the order of the steps within a test matters. The form with a check
 * box stores its state in addition.
 */
#include "DialogTestKit.h"

#include "controls/qt/ControlLabel.h"
#include "controls/qt/DlgInput.h"

#include "support/qt/WhenModalShown.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr wchar_t kSection[] = L"Appearance\\DlgSimplify";

// Accepts a whole number and stores it; refuses anything else with the
// message that names the field.
bool ValidateNumber(CDlgInput& dialog, void* data, const std::wstring& text)
{
    // An empty text needs its own test, since the search for a non-digit finds nothing in it.
    // Signs, blanks and decimal points are refused too. ReportInvalidField returns false, which is
    // passed on as the refusal.
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return ReportInvalidField(&dialog, L"Invalid value in '%s'.", dialog.GetValueEdit());
    *static_cast<int*>(data) = std::stoi(text);
    // True lets the dialog close; by now the number is in the int that data must point to.
    return true;
}

void TypeInto(QLineEdit* edit, const QString& text)
{
    // With everything selected, the first key replaces the old text. Otherwise the keys would be
    // added to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(DlgInput, RefusedValueKeepsTheBoxOpenUntilItIsValid)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    dialogtest::MessageBoxCapture boxes;
    QMainWindow main;
    main.show();
    int number = 0;
    CDlgInput dlg(
        &main, L"Simplify", L"Maximum &distance in metres:", L"500", ValidateNumber, &number, &temp.profile, kSection);

    bool stayedOpen = false;
    // A dialog still open after the action is rejected: the test cannot hang.
    qttest::WhenModalShown shown(
        [&](QDialog*) {
        EXPECT_EQ(dlg.GetValueEdit()->text(), QStringLiteral("500"));
        // The x makes the validator refuse, although the text starts with a digit.
        TypeInto(dlg.GetValueEdit(), QStringLiteral("5x0"));
        QTest::mouseClick(dlg.GetOkButton(), Qt::LeftButton);
        // Noted here because the dialog is closed by the time exec() returns.
        stayedOpen = dlg.isVisible();
        EXPECT_EQ(dlg.focusWidget(), dlg.GetValueEdit());
        EXPECT_EQ(dlg.GetValueEdit()->text(), QStringLiteral("5x0")); // kept as typed
        // The profile is written after the validator has agreed, so a refused text leaves no
        // trace.
        EXPECT_EQ(temp.Get(kSection, L"Value"), L"<none>"); // nothing remembered yet
        TypeInto(dlg.GetValueEdit(), QStringLiteral("250"));
        QTest::keyClick(dlg.GetValueEdit(), Qt::Key_Return); // the default button is OK
        },
        qttest::WhenModalShown::Then::Reject);
    ASSERT_EQ(dlg.exec(), QDialog::Accepted);

    EXPECT_TRUE(stayedOpen);
    // One box for the one refused value; the valid 250 passed without a message.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The prompt was given as "Maximum &distance in metres:", and the message shows it without the
    // shortcut mark.
    EXPECT_EQ(boxes.shown[0].text, L"Invalid value in 'Maximum distance in metres:'.");
    EXPECT_EQ(boxes.shown[0].caption, L"Error");
    EXPECT_EQ(dlg.GetValue(), L"250");
    EXPECT_EQ(number, 250);
    EXPECT_EQ(temp.Get(kSection, L"Value"), L"250");
    EXPECT_EQ(temp.Get(kSection, L"Checked"), L"<none>"); // the form without check box never writes it
}

TEST(DlgInput, RemembersItsValueInItsSection)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    struct Case {
        const wchar_t* remembered; // null: none
        const wchar_t* shown;
    };
    // The cases share one profile, so the one without a remembered value has to come first. An
    // empty remembered value counts as none: the initial text is shown.
    for (const Case c :
        { Case { nullptr, L"+0 00:00:00" }, Case { L"", L"+0 00:00:00" }, Case { L"-1 02:00:00", L"-1 02:00:00" } }) {
        if (c.remembered != nullptr)
            ProfileWriteString(temp.profile, kSection, L"Value", c.remembered);
        CDlgInput dlg(nullptr, L"Time Offset", L"Please insert the time offset (+-dd hh:mm:ss)", L"+0 00:00:00",
            nullptr, nullptr, &temp.profile, kSection);
        dlg.show();
        EXPECT_EQ(dlg.GetValueEdit()->text(), QString::fromWCharArray(c.shown));
        dlg.reject();
    }

    // Cancel writes nothing.
    {
        // The profile still holds "-1 02:00:00" from the last case above, and it must survive the
        // typing and the Cancel.
        CDlgInput dlg(nullptr, L"Time Offset", L"Offset", L"", nullptr, nullptr, &temp.profile, kSection);
        dlg.show();
        TypeInto(dlg.GetValueEdit(), QStringLiteral("+3 00:00:00"));
        QTest::mouseClick(dlg.GetCancelButton(), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(temp.Get(kSection, L"Value"), L"-1 02:00:00");

    // Without a section nothing is read or written.
    CDlgInput dlg(nullptr, L"Time Offset", L"Offset", L"+0 00:00:00", nullptr, nullptr, &temp.profile, L"");
    dlg.show();
    EXPECT_EQ(dlg.GetValueEdit()->text(), QStringLiteral("+0 00:00:00"));
    TypeInto(dlg.GetValueEdit(), QStringLiteral("+1 00:00:00"));
    QTest::mouseClick(dlg.GetOkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetValue(), L"+1 00:00:00");
    // The dialog returned "+1 00:00:00", but without a section the value stored earlier stays
    // untouched.
    EXPECT_EQ(temp.Get(kSection, L"Value"), L"-1 02:00:00");
}

TEST(DlgInput, CheckBoxFormRemembersTheCheckState)
{
    dialogtest::TempProfile temp;
    ASSERT_TRUE(temp.ok);
    const wchar_t* section = L"Appearance\\DlgGotoPos";
    {
        CDlgInput dlg(nullptr, L"Goto Position", L"Please insert position [latitude,longitude]:", L"", L"center map",
            false, nullptr, nullptr, &temp.profile, section);
        dlg.show();
        // Texts appear exactly as given.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Goto Position"));
        EXPECT_EQ(dlg.GetPromptLabel()->text(), QStringLiteral("Please insert position [latitude,longitude]:"));
        EXPECT_EQ(dlg.GetCheckBox()->text(), QStringLiteral("center map"));
        EXPECT_EQ(dlg.GetOkButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(dlg.GetCancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(dlg.GetCheckBox()->isVisible());
        EXPECT_FALSE(dlg.GetCheckBox()->isChecked());
        TypeInto(dlg.GetValueEdit(), QStringLiteral("47.5,8.5"));
        // Clicks near the left edge, on the box itself. The middle of a wide check box can lie
        // beyond its text, where a click does not toggle it.
        QTest::mouseClick(dlg.GetCheckBox(), Qt::LeftButton, {}, QPoint(6, dlg.GetCheckBox()->height() / 2));
        QTest::mouseClick(dlg.GetOkButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg.IsChecked());
    }
    EXPECT_EQ(temp.Get(section, L"Value"), L"47.5,8.5");
    // The checked state is stored as the text 1 next to the value.
    EXPECT_EQ(temp.Get(section, L"Checked"), L"1");

    CDlgInput again(nullptr, L"Goto Position", L"Please insert position [latitude,longitude]:", L"", L"center map",
        false, nullptr, nullptr, &temp.profile, section);
    again.show();
    // The initial state passed in is false, so the tick comes from the profile: what was
    // remembered goes before what the caller gives.
    EXPECT_TRUE(again.GetCheckBox()->isChecked());
    EXPECT_EQ(again.GetValueEdit()->text(), QStringLiteral("47.5,8.5"));
    again.reject();

    // The form without check box ignores the remembered state and reports false.
    CDlgInput plain(nullptr, L"Goto Position", L"Position:", L"", nullptr, nullptr, &temp.profile, section);
    plain.show();
    EXPECT_FALSE(plain.GetCheckBox()->isVisible());
    QTest::mouseClick(plain.GetOkButton(), Qt::LeftButton);
    EXPECT_FALSE(plain.IsChecked());
    // OK in the plain form leaves the stored 1 alone, so the form with the check box finds its
    // state again.
    EXPECT_EQ(temp.Get(section, L"Checked"), L"1");
}

TEST(DlgInput, EmptyCheckBoxTextHidesItAndKeepsTheInitialState)
{
    // No profile is given, so the initial true is the only source of the state. It is still
    // reported although the user never sees the box.
    CDlgInput dlg(nullptr, L"Set Home Position", L"Position:", L"47,8", L"", true, nullptr, nullptr, nullptr, L"");
    dlg.show();
    EXPECT_FALSE(dlg.GetCheckBox()->isVisible());
    QTest::mouseClick(dlg.GetOkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.IsChecked());
    EXPECT_EQ(dlg.GetValue(), L"47,8");
}
