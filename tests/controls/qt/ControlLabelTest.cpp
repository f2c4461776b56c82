/*
 * Checks how a form field is named to the user and how that name gets into an error message.
 * FormDialog supplies fields that find their label in different ways, and GetControlLabel is tried
 * on them first. ReportInvalidField then puts the same label into its format text, while
 * MessageBoxCapture records the boxes instead of a user answering them.
 */
#include "controls/qt/ControlLabel.h"
#include "controls/qt/HistoryText.h"

#include "platform/qt/MessageBox.h"
#include "support/qt/MessageBoxCapture.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A dialog laid out as a form: each field after its label.
struct FormDialog {
    FormDialog()
    {
        // This label gets no buddy. The name field is created directly after it, so the order of
        // the dialog's children is what links the two.
        nameLabel = new QLabel(QStringLiteral("&Name:"), &dialog);
        name = new QLineEdit(&dialog);
        unlabelled = new QLineEdit(&dialog);
        saveAndClose = new QCheckBox(QStringLiteral("Save && &close"), &dialog);
        group = new QGroupBox(QStringLiteral("&Options"), &dialog);
        spin = new QSpinBox(&dialog);
        // Created after its field and with the group box in front of that field, so the buddy link
        // alone can lead to this label.
        auto* spinLabel = new QLabel(QStringLiteral("&Interval (s):"), &dialog);
        spinLabel->setBuddy(spin);
    }

    QDialog dialog;
    QLabel* nameLabel;
    QLineEdit* name;
    QLineEdit* unlabelled;
    QCheckBox* saveAndClose;
    QGroupBox* group;
    QSpinBox* spin;
};

using qttest::MessageBoxCapture;

} // namespace

TEST(ControlLabel, TheLabelTheUserSees)
{
    FormDialog f;
    EXPECT_EQ(GetControlLabel(&f.dialog, f.name), L"Name:");
    EXPECT_EQ(GetControlLabel(&f.dialog, f.saveAndClose), L"Save & close");
    EXPECT_EQ(GetControlLabel(&f.dialog, f.group), L"Options");
    EXPECT_EQ(GetControlLabel(&f.dialog, f.spin), L"Interval (s):"); // named by its buddy label
    EXPECT_EQ(GetControlLabel(&f.dialog, f.unlabelled), L"");        // follows another edit field
    EXPECT_EQ(GetControlLabel(nullptr, f.name), L"");
    EXPECT_EQ(GetControlLabel(&f.dialog, nullptr), L"");
}

TEST(ControlLabel, ReportInvalidFieldNamesTheField)
{
    FormDialog f;
    MessageBoxCapture capture;
    EXPECT_FALSE(ReportInvalidField(&f.dialog, L"Invalid value in '%s'.", f.name));
    EXPECT_FALSE(ReportInvalidField(&f.dialog, L"'%s' must be greater 0.", f.spin));
    ASSERT_EQ(capture.shown.size(), 2u);
    EXPECT_EQ(capture.shown[0].text, L"Invalid value in 'Name:'.");
    EXPECT_EQ(capture.shown[0].caption, L"Error");
    EXPECT_EQ(capture.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(capture.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(capture.shown[0].owner, &f.dialog);
    EXPECT_EQ(capture.shown[1].text, L"'Interval (s):' must be greater 0.");

    // Without a format or a dialog the result is still false but no box appears, so the count
    // stays at 2.
    EXPECT_FALSE(ReportInvalidField(&f.dialog, nullptr, f.name));
    EXPECT_FALSE(ReportInvalidField(nullptr, L"Invalid value in '%s'.", f.name));
    EXPECT_EQ(capture.shown.size(), 2u);
}

TEST(HistoryText, EmptyWithoutTheResource)
{
    // Starts non-empty, so the check shows that the old text is cleared.
    std::wstring text = L"old";
    LoadHistoryText(text);
    EXPECT_EQ(text, L"");
}
