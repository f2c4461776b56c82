// The reference-point and rotate dialogs of the map import: the values they
// give back and the messages that keep them open on bad input.
#include "dialogs/raster/DlgRefPtEdit.h"
#include "dialogs/raster/DlgRotate.h"

#include "support/qt/MessageBoxCapture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Matches the accessible name as well as the visible text, and the first match among the child
// buttons wins. Returns null when nothing matches, so the clicks below depend on the names they
// pass.
QPushButton* Button(QWidget& dialog, const QString& name)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->accessibleName() == name || b->text() == name)
            return b;
    return nullptr;
}

} // namespace

TEST(DlgRefPtEditTest, ReadsThePixelAndPositionOrNamesTheFault)
{
    struct Case {
        const char* x;
        const char* y;
        const char* position;
        bool accepted;
        const wchar_t* message;
    };
    // The bounds are taken at the edge: with a width of 1000, 999 is the last valid x and 1000 is
    // refused. Each refused row has a single bad field, so the message can be tied to it.
    const Case cases[] = {
        {"999", "0", "50.5, 10.25", true, nullptr},
        {"1000", "0", "50.5, 10.25", false, L"The x position (1000) must be between 0 and the image width (1000)."},
        {"0", "500", "50.5, 10.25", false, L"The y position (500) must be between 0 and the image height (500)."},
        {"0", "0", "fifty north", false, L"Invalid position value."},
    };
    for (const Case& c : cases) {
        qttest::MessageBoxCapture boxes;
        // The start values 5 and 6 are typed by no row. After a refusal they show that the members
        // were left alone, and after an acceptance that x was replaced.
        CDlgRefPtEdit dialog(nullptr, L"Edit Reference Point 1", 5, 6, 1000, 500, 1, 2, L"", L"");
        dialog.XEdit()->setText(c.x);
        dialog.YEdit()->setText(c.y);
        dialog.PositionEdit()->setText(c.position);
        // Called directly, without running the dialog's event loop. A refused accept() leaves
        // result() at its initial value, which is not Accepted.
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.x;
        if (c.message) {
            ASSERT_EQ(boxes.shown.size(), 1u) << c.x;
            EXPECT_EQ(boxes.shown[0].text, c.message);
            // Nothing given back.
            EXPECT_EQ(dialog.x, 5);
            EXPECT_EQ(dialog.y, 6);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(dialog.x, 999);
            EXPECT_DOUBLE_EQ(dialog.latitude, 50.5);
            EXPECT_DOUBLE_EQ(dialog.longitude, 10.25);
        }
    }
}

TEST(DlgRefPtEditTest, StartsFromNoCoordinatesAndFillsTheEdges)
{
    // DBL_EPSILON for both coordinates means that none are given yet: the latitude then starts as
    // exactly 0, not as the tiny value.
    CDlgRefPtEdit dialog(nullptr, L"Add Reference Point 0", 5, 6, 1000, 500, DBL_EPSILON, DBL_EPSILON, L"", L"");
    EXPECT_EQ(dialog.windowTitle(), "Add Reference Point 0");
    EXPECT_EQ(dialog.latitude, 0);
    EXPECT_EQ(dialog.XEdit()->accessibleName(), "Image pixel position x");
    EXPECT_EQ(dialog.YEdit()->accessibleName(), "Image pixel position y");
    EXPECT_EQ(dialog.PositionEdit()->accessibleName(), "Map coordinates (latitude, longitude)");
    // The max buttons fill in the last pixel, one less than the image size: 999 for 1000 and 499
    // for 500.
    Button(dialog, "x max")->click();
    Button(dialog, "y max")->click();
    EXPECT_EQ(dialog.XEdit()->text(), "999");
    EXPECT_EQ(dialog.YEdit()->text(), "499");
    Button(dialog, "x min")->click();
    EXPECT_EQ(dialog.XEdit()->text(), "0");
    qttest::MessageBoxCapture boxes;
    // The position edit was not touched, so this also shows that the text the dialog starts with
    // is accepted as a position.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.y, 499);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(DlgRotateTest, FixedAndUserAngles)
{
    struct Case {
        const char* text;  // null: keep the first choice
        bool accepted;
        double angle;
    };
    // An empty text counts as 0 degrees, but trailing characters as in "45a" are refused rather
    // than cut to 45. Negative angles are allowed.
    for (const Case& c : {Case{nullptr, true, 90}, Case{"45", true, 45}, Case{"-30", true, -30}, Case{"", true, 0},
                          Case{"45a", false, 0}}) {
        qttest::MessageBoxCapture boxes;
        CDlgRotate dialog(nullptr);
        EXPECT_FALSE(dialog.AngleEdit()->isEnabled());
        if (c.text) {
            // Choosing the user-defined angle enables the edit; in the row without text the preset
            // 90 stays chosen and the edit stays disabled.
            dialog.UserDefined()->click();
            EXPECT_TRUE(dialog.AngleEdit()->isEnabled());
            dialog.AngleEdit()->setText(c.text);
        }
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << (c.text ? c.text : "90");
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(dialog.angle, c.angle);
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, L"Invalid angle value");
        }
    }
}
