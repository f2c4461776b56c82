// The Preferences sheet's pages, driven by keyboard as a user would: what
// they show for a settings copy, what OK writes into it, what they refuse.
#include "prefs/pages/PreferencesSheet.h"

#include "app/settings/AppSettings.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ColorPickerCB.h"
// CColourPicker's header needs the whole popup class before it.
#include "controls/qt/ColourPopup.h"
#include "controls/qt/ColourPicker.h"
#include "devices/tables/GarminTables.h"
#include "prefs/pages/PrefStyle.h"
#include "prefs/pages/PrefUnits.h"
#include "prefs/sheet/PrefPage.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using qttest::Type;
using TreePropSheet::CTreePropSheet;

namespace {

// Every test drives a real sheet through one route: Run builds it on the settings copy, shows it
// modally and calls the test's action inside the modal loop, so the action can use the shown page
// through Page, Find and GoTo and end with PressOk or PressCancel. After Run returns, the test
// compares the copy and the recorded box texts. The copy lives as long as the test, so a second
// Run opens on what the first one stored.
class PreferencePagesTest : public ::testing::Test {
public:
    // Runs the sheet modally on the copy, opening at the page; the action
    // plays the user. Message boxes are answered OK and recorded.
    bool Run(int startPage, const std::function<void()>& action)
    {
        // Must exist before the sheet is shown, since a page that refuses its input opens a
        // message box, and an unanswered box would block the action.
        qttest::MessageBoxCapture capture;
        // Replaces the sheet of an earlier Run, so controls found in that Run must not be used
        // again. The new sheet stays alive after closing, which lets a test still ask for its
        // active page.
        sheet = MakePreferencesSheet(nullptr, copy, startPage, context);
        // Set up before exec, which does not return until the sheet closes. An action that leaves
        // the sheet open ends in a rejection, so Run then returns false instead of hanging.
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        // Only the texts of this Run are kept; the capture itself ends with the function.
        boxes.clear();
        for (const MessageBoxRequest& box : capture.shown)
            boxes.push_back(box.text);
        return ok;
    }

    // Looked up afresh on each call: after a GoTo it is the new page, or still the old one if that
    // page refused to be left.
    CPrefPage& Page() { return *sheet->GetPage(sheet->GetActiveIndex()); }

    // The control of the shown page with that accessible name (the second
    // one of that name with nth 1).
    template <class T>
    T* Find(const char* name, int nth = 0)
    {
        // The count goes down only on a name match, because the name is tested first. With nth 1
        // the first match compares 1 with 0 and is passed over, and the second compares 0 with 0
        // and is returned.
        for (T* control : Page().findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name) && nth-- == 0)
                return control;
        }
        // Records the failure without leaving the function, since the fatal form cannot be used
        // where a value is returned.
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }

    // Enter and Escape where the focus is.
    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void PressCancel() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape); }
    // Selects the page's item in the tree, as a click would.
    void GoTo(int index)
    {
        // The focus moves to the tree as well, so a PressOk or PressCancel that follows sends its
        // key there, not to a field of the page.
        sheet->GetTree()->setFocus();
        sheet->GetTree()->setCurrentItem(sheet->FindTreeItemOfPage(index));
    }

    AppSettings copy;
    PrefSheetContext context;
    // Declared after the settings copy and the context, so it is destroyed before them.
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<std::wstring> boxes;
};

TEST_F(PreferencePagesTest, TheTwentyPagesKeepTheirTitlesAndTheLaterOnesWriteNothing)
{
    // Fatal on a mismatch, because the loop below indexes the table up to 19.
    ASSERT_EQ(PreferencePages().size(), 20u);
    EXPECT_STREQ(PreferencePages()[5].title, L"Garmin Map");
    const AppSettings before = copy;
    // With the untouched default settings, showing these pages and pressing OK must give back
    // equal values, so the whole struct can be compared afterwards.
    const std::vector<int> later = {3, 10, 11, 12, 13, 15, 18};
    ASSERT_TRUE(Run(3, [&] {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(sheet->GetPage(i)->GetTitle(), PreferencePages()[static_cast<std::size_t>(i)].title);
            EXPECT_EQ(sheet->GetTree()->topLevelItem(i)->text(0).toStdWString(), sheet->GetPage(i)->GetTitle());
        }
        for (int index : later)
            GoTo(index);
        PressOk();
    }));
    EXPECT_EQ(copy, before);
    // The last page visited. A page that refused to be left would have held the sheet at its own
    // index.
    EXPECT_EQ(sheet->GetActiveIndex(), 18);
}

TEST_F(PreferencePagesTest, APageNeverShownWritesNothing)
{
    // Shown, the Diagrams page would store its first presets and the
    // Printing page tile counts of at least 1.
    copy.PrintMapTilesX = 0;
    // HomePosition shows this page turning 31 into 23, that is, clearing the bit of value 8.
    // Starting from 23 makes that write change nothing, so any difference found below comes from a
    // page that was not shown.
    copy.MapMouseSnapFlags = 23; // what the General page, shown here, writes back
    const AppSettings before = copy;
    // The sheet opens on page 0 and closes from it. A tile count of 0 that survives proves the
    // Printing page did not run its own store step.
    ASSERT_TRUE(Run(0, [&] { PressOk(); }));
    EXPECT_EQ(copy, before);
}

TEST_F(PreferencePagesTest, HelpAsksForThePageShown)
{
    std::vector<std::uint32_t> asked;
    // The dispatcher is shared by the whole program, so the previous one is kept and put back
    // after the sheet has closed.
    const HelpDispatcher previous = SetHelpDispatcher([&](std::uint32_t id, unsigned) {
        asked.push_back(id);
        return true;
    });
    ASSERT_FALSE(Run(2, [&] {
        // Help is asked for in two ways, by F1 in a field and by the sheet's Help button. The
        // second request comes after a page change, so its id must be that of page 19 and not of
        // the page the sheet opened on.
        QTest::keyClick(Find<QLineEdit>("Latitude template"), Qt::Key_F1);
        GoTo(19);
        sheet->GetHelpButton()->click();
        PressCancel();
    }));
    SetHelpDispatcher(previous);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x20000 + 169, 0x20000 + 315}));
}

TEST_F(PreferencePagesTest, EveryControlOfABuiltPageCarriesItsLabel)
{
    ASSERT_FALSE(Run(0, [&] {
        for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 16, 17, 19}) {
            GoTo(index);
            for (QWidget* control : Page().findChildren<QWidget*>()) {
                // Only controls that the Tab key can reach need a name. Visibility is taken
                // relative to the page, so controls a page hides on purpose are passed over.
                if ((control->focusPolicy() & Qt::TabFocus) == 0 || !control->isVisibleTo(&Page()))
                    continue;
                if (control->parentWidget() != nullptr && qobject_cast<QComboBox*>(control->parentWidget()) != nullptr)
                    continue; // the edit field inside an editable combo box
                // Not fatal, so one run lists every unnamed control with its page and class.
                EXPECT_FALSE(control->accessibleName().isEmpty())
                    << "page " << index << ": " << control->metaObject()->className();
            }
        }
        PressCancel();
    }));
}

TEST_F(PreferencePagesTest, HomePosition)
{
    // The default position 0, 0 shows formatted, not empty.
    ASSERT_FALSE(Run(0, [&] {
        // 0, 0 is a real position and must not be mistaken for an unset one, which is stored as
        // 1e25 in both coordinates.
        EXPECT_EQ(Find<QLineEdit>("Latitude, longitude")->text().toStdWString(),
                  FormatLatLon(0.0, 0.0, false, copy.UnitsLatFormat, copy.UnitsLonFormat));
        PressCancel();
    }));

    // An empty field unsets the position, and the field reopens empty.
    copy.MapMouseSnapFlags = 31;
    // The snap flags start at 31 so that the write of this page shows: OK leaves 23, which is 31
    // without the bit of value 8.
    ASSERT_TRUE(Run(0, [&] {
        Type(Find<QLineEdit>("Latitude, longitude"), {});
        PressOk();
    }));
    EXPECT_EQ(copy.HomeLat, 1e25);
    EXPECT_EQ(copy.HomeLon, 1e25);
    EXPECT_EQ(copy.MapMouseSnapFlags, 23);
    // Opens on the stored 1e25 pair, which must come back as an empty field and not as a formatted
    // number.
    ASSERT_FALSE(Run(0, [&] {
        EXPECT_TRUE(Find<QLineEdit>("Latitude, longitude")->text().isEmpty());
        PressCancel();
    }));

    // Junk is refused on OK and on leaving the page; the sheet stays open.
    const AppSettings before = copy;
    // Two attempts are refused here, OK and the change of page, and each gives one box. The
    // Default click and the final Cancel add none, hence exactly two texts below.
    ASSERT_FALSE(Run(0, [&] {
        QLineEdit* home = Find<QLineEdit>("Latitude, longitude");
        Type(home, QStringLiteral("north of here"));
        PressOk();
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->focusWidget(), home);
        // The first Default button of the page. It must neither clear the junk nor check it.
        Click(Find<QAbstractButton>("Default")); // only the method
        EXPECT_EQ(home->text(), QStringLiteral("north of here"));
        // Selects the item directly, without moving the focus to the tree as GoTo does. The page
        // still has to be checked, and the sheet stays on index 0.
        sheet->GetTree()->setCurrentItem(sheet->GetTree()->topLevelItem(2));
        EXPECT_EQ(sheet->GetActiveIndex(), 0);
        EXPECT_EQ(home->text(), QStringLiteral("north of here"));
        PressCancel();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>(2, L"Invalid home position value."));
    EXPECT_EQ(copy, before);

    // A position in another notation is read.
    ASSERT_TRUE(Run(0, [&] {
        // The previous Runs left the position unset, so both numbers checked below can only come
        // from this text.
        Type(Find<QLineEdit>("Latitude, longitude"), QStringLiteral("47.5, 8.25"));
        PressOk();
    }));
    EXPECT_DOUBLE_EQ(copy.HomeLat, 47.5);
    EXPECT_DOUBLE_EQ(copy.HomeLon, 8.25);
}

TEST_F(PreferencePagesTest, ADefaultButtonResetsOnlyItsFieldsAndCancelKeepsEverything)
{
    // All three values differ from the defaults, so a button that resets too much or too little
    // shows in the comparison.
    copy.Method = 2;
    copy.CopyCsvHeader = false;
    copy.CopyCsvSeparator = L";";
    const AppSettings before = copy;
    ASSERT_FALSE(Run(0, [&] {
        Type(Find<QLineEdit>("Separator"), QStringLiteral("|"));
        // The first of the page's Default buttons covers the calculation method alone; the
        // separator just typed has to survive it.
        Click(Find<QAbstractButton>("Default"));
        EXPECT_EQ(Find<QLineEdit>("Separator")->text(), QStringLiteral("|"));
        EXPECT_TRUE(Find<QAbstractButton>("Vincenty (orthodrome, high accuracy)")->isChecked());
        // Leaves page 0 with changed fields. The Cancel at the end must still drop them, so a page
        // change alone may not write into the copy.
        GoTo(14);
        Type(Find<QLineEdit>("Waypoint proximity [m]"), QStringLiteral("77"));
        Click(Find<QAbstractButton>("Default"));
        EXPECT_EQ(Find<QLineEdit>("Waypoint proximity [m]")->text(), QStringLiteral("1000"));
        Type(Find<QLineEdit>("Waypoint proximity [m]"), QStringLiteral("77"));
        // The second Default button of this page belongs to other fields, so the 77 typed again
        // must stay.
        Click(Find<QAbstractButton>("Default", 1));
        EXPECT_EQ(Find<QLineEdit>("Waypoint proximity [m]")->text(), QStringLiteral("77"));
        PressCancel();
    }));
    EXPECT_EQ(copy, before);

    ASSERT_TRUE(Run(0, [&] {
        // The counterpart on page 0: the second button resets the CSV fields, while the method
        // stays at 2.
        Click(Find<QAbstractButton>("Default", 1));
        PressOk();
    }));
    EXPECT_EQ(copy.Method, 2);
    EXPECT_TRUE(copy.CopyCsvHeader);
    EXPECT_EQ(copy.CopyCsvSeparator, DefaultAppSettings().CopyCsvSeparator);
}

TEST_F(PreferencePagesTest, NumberFieldsThatAreNoFiniteNumberKeepTheUserOnThePage)
{
    // Common number parsers accept "nan" and "inf", and 1e999 is beyond the range of a double, so
    // a check for a failed parse alone would let some of these through.
    for (const char* text : {"nan", "inf", "1e999", "abc", ""}) {
        SCOPED_TRACE(text);
        const AppSettings before = copy;
        ASSERT_FALSE(Run(14, [&] {
            QLineEdit* field = Find<QLineEdit>("Proximity clearance limit [m]");
            Type(field, QString::fromLatin1(text));
            PressOk();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->focusWidget(), field);
            EXPECT_EQ(field->text(), QString::fromLatin1(text));
            // The second refused attempt. With the one from OK it makes the two equal messages
            // expected below; Cancel does not check the field and adds no third.
            GoTo(16);
            EXPECT_EQ(sheet->GetActiveIndex(), 14);
            PressCancel();
        }));
        EXPECT_EQ(boxes, std::vector<std::wstring>(2, L"Please enter a number in 'Proximity clearance limit [m]'."));
        EXPECT_EQ(copy, before);
    }
}

TEST_F(PreferencePagesTest, DiagramChecks)
{
    // Each case types its input through the fixture passed in and names the single message that OK
    // must then give.
    struct Case {
        const char* what;
        std::function<void(PreferencePagesTest&)> type;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {"proximity below 0 comes first",
         [](PreferencePagesTest& t) {
             // All three fields are wrong at once, typed in an order opposite to the one expected
             // of the checks. Only the waypoint proximity may be reported, so the checks stop at
             // the first failure.
             Type(t.Find<QLineEdit>("Proximity labeling limit [m] (0: off)"), QStringLiteral("-3"));
             Type(t.Find<QLineEdit>("Proximity clearance limit [m]"), QStringLiteral("-2"));
             Type(t.Find<QLineEdit>("Waypoint proximity [m]"), QStringLiteral("-1"));
         },
         L"Proximity must not be less than 0."},
        {"clearance below 0",
         [](PreferencePagesTest& t) { Type(t.Find<QLineEdit>("Proximity clearance limit [m]"), QStringLiteral("-0.5")); },
         L"Proximity clearance limit must not be less than 0."},
        {"a single limit",
         [](PreferencePagesTest& t) { Type(t.Find<QComboBox>("Power")->lineEdit(), QStringLiteral("10")); },
         L"Invalid syntax in histogram increments of 'Power'."},
        {"no limits at all",
         [](PreferencePagesTest& t) { Type(t.Find<QComboBox>("Cadence")->lineEdit(), QStringLiteral("x, y")); },
         L"Invalid syntax in histogram increments of 'Cadence'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(Run(14, [&] {
            c.type(*this);
            PressOk();
            EXPECT_TRUE(sheet->isVisible());
            PressCancel();
        }));
        // Exactly one box: OK reports one problem at a time, and Cancel does not check again.
        EXPECT_EQ(boxes, std::vector<std::wstring>{c.message});
    }

    // Empty settings open on the first preset, and OK stores its text.
    copy.MovingSpeedLimit = 2.0;
    // The speed limit is stored in metres per second and shown in km/h: 2.0 * 3.6 = 7.2. The exact
    // comparison after OK means that a stored value may not drift by being shown.
    ASSERT_TRUE(Run(14, [&] {
        EXPECT_EQ(Find<QLineEdit>("Move/pause threshold [km/h]")->text(), QStringLiteral("7.2"));
        Type(Find<QComboBox>("Heartbeat")->lineEdit(), QStringLiteral("60, 120, 180"));
        PressOk();
    }));
    EXPECT_EQ(copy.RegEntryElevHistogramInc, L"-20, -12, -6, -2.5, 2.5, 6, 12, 20");
    // The typed limits are kept as text, while the three lists left alone take the first preset of
    // their own boxes.
    EXPECT_EQ(copy.RegEntryBpmHistogramInc, L"60, 120, 180");
    EXPECT_EQ(copy.RegEntryCadHistogramInc, L"50, 60, 70, 80, 90, 100");
    EXPECT_EQ(copy.RegEntryPowerHistogramInc, L"0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500");
    EXPECT_EQ(copy.MovingSpeedLimit, 2.0);
}

TEST_F(PreferencePagesTest, PrintingTilesAreAtLeastOne)
{
    for (const char* text : {"0", ""}) {
        SCOPED_TRACE(text);
        // Set again for each text, so the 1 expected afterwards comes from correcting this entry
        // and not from the previous pass.
        copy.PrintMapTilesX = 3;
        copy.PrintMapTilesY = 0;
        ASSERT_TRUE(Run(9, [&] {
            // A stored 0 is already shown as 1, before anything is typed.
            EXPECT_EQ(Find<QLineEdit>("Tiling to multiple pages Y")->text(), QStringLiteral("1"));
            Type(Find<QLineEdit>("Tiling to multiple pages X"), QString::fromLatin1(text));
            Type(Find<QLineEdit>("Left margin [mm]"), QStringLiteral("12"));
            PressOk();
        }));
        EXPECT_EQ(copy.PrintMapTilesX, 1);
        EXPECT_EQ(copy.PrintMapTilesY, 1);
        // An ordinary field, checked to show that the page was stored and that the tile correction
        // did not hold back its other values.
        EXPECT_EQ(copy.PrintMarginMillimeterLeft, 12);
    }
}

TEST_F(PreferencePagesTest, RoutingShowsDiagnosticsOnlyWhenSet)
{
    for (const bool diagnostic : {false, true}) {
        // Any text in this setting marks diagnostics as active; the page must show the warning
        // label and the More button then and hide both otherwise.
        copy.RoutingMaxFrameBytes = diagnostic ? L"4096" : L"";
        ASSERT_TRUE(Run(17, [&] {
            EXPECT_EQ(Page().findChild<QLabel*>() != nullptr, true);
            bool warning = false;
            // The label is searched by its text, and its visibility has to be read while the sheet
            // is open, since a child of a closed window is never visible.
            for (QLabel* label : Page().findChildren<QLabel*>()) {
                if (label->text() == QStringLiteral("Diagnostic functions active!"))
                    warning = label->isVisible();
            }
            EXPECT_EQ(warning, diagnostic);
            EXPECT_EQ(Find<QPushButton>("More")->isVisible(), diagnostic);
            Click(Find<QAbstractButton>("Pedestrian (all walkable, avoids big roads)"));
            Click(Find<QAbstractButton>("No toll roads"));
            PressOk();
        }));
        EXPECT_EQ(copy.RoutingProfileType, 5);
        // The copy carries over from pass to pass. The first click sets the bit of value 2, and
        // the second pass opens with the box ticked, so its click clears the bit again.
        EXPECT_EQ(copy.RoutingProfileFlags & 2, diagnostic ? 0 : 2);
    }
}

TEST_F(PreferencePagesTest, UnitsTemplatesAndPreview)
{
    ASSERT_TRUE(Run(2, [&] {
        // The cast holds because Run opened the sheet at index 2, the Units page.
        auto& units = static_cast<CPrefUnits&>(Page());
        // "%+.6c" is no built-in pair: the list shows the user's own.
        EXPECT_EQ(units.GetFormatList()->currentIndex(), 0);
        EXPECT_EQ(units.GetLatField()->text(), QStringLiteral("%+.6c"));
        EXPECT_EQ(units.GetLonField()->text(), QStringLiteral("%+.6c"));
        // The sample position is 52 31 19 N, 13 24 47 E. In degrees the latitude is 52 + 31/60 +
        // 19/3600 = 52.521944, written with sign and six decimals.
        EXPECT_EQ(units.GetPreview()->topLevelItem(0)->text(1).toStdWString(), L"+52.521944, +13.413056");
        // Every key press shows at once.
        units.GetLatField()->setFocus();
        // Moves the cursor behind the text and drops any selection, so the key that follows adds
        // to the template instead of replacing it.
        QTest::keyClick(units.GetLatField(), Qt::Key_End);
        QTest::keyClicks(units.GetLatField(), QStringLiteral("!"));
        EXPECT_TRUE(units.GetPreview()->topLevelItem(3)->text(1).contains(QLatin1Char('!')));
        // The mark was typed into the latitude template. Once the order is swapped the latitude
        // comes second, so the line has to end with it.
        Click(units.GetSwapBox());
        EXPECT_TRUE(units.GetPreview()->topLevelItem(3)->text(1).endsWith(QLatin1Char('!')));
        // A built-in pair fills both fields; "user defined format" empties them.
        units.GetFormatList()->setFocus();
        QTest::keyClick(units.GetFormatList(), Qt::Key_Down);
        EXPECT_EQ(units.GetLatField()->text(), QString::fromWCharArray(GetLatLonFormat(1).latitudeFormat));
        // Back at entry 0 the fields are emptied; the template the user had typed before is not
        // brought back.
        QTest::keyClick(units.GetFormatList(), Qt::Key_Up);
        EXPECT_TRUE(units.GetLatField()->text().isEmpty());
        EXPECT_TRUE(units.GetLonField()->text().isEmpty());
        ParsedPosition berlin;
        // The expected preview is built from the same position with empty templates, and with the
        // swap on, since the box was clicked above.
        EXPECT_TRUE(ParsePosition(L"52 31 19 N, 13 24 47 E", berlin));
        EXPECT_EQ(units.GetPreview()->topLevelItem(0)->text(1).toStdWString(),
                  FormatLatLon(berlin.latitude, berlin.longitude, true, L"", L""));
        // Chooses the built-in pair again, so that OK has a template to store.
        QTest::keyClick(units.GetFormatList(), Qt::Key_Down);
        Find<QComboBox>("Measurement")->setFocus();
        QTest::keyClick(Find<QComboBox>("Measurement"), Qt::Key_Down);
        PressOk();
    }));
    EXPECT_EQ(copy.SystemOfMeasurement, 1);
    EXPECT_TRUE(copy.UnitsSwapLatLon);
    EXPECT_EQ(copy.UnitsLatFormat, GetLatLonFormat(1).latitudeFormat);
}

TEST_F(PreferencePagesTest, StyleTimeoutRange)
{
    ASSERT_FALSE(Run(1, [&] {
        // The top of the range is 65535, the largest unsigned 16-bit number. One value beyond it
        // must be refused and the limit itself accepted.
        Type(Find<QLineEdit>("Drawing timeout [ms] (0: no limit)"), QStringLiteral("70000"));
        PressOk();
        EXPECT_TRUE(sheet->isVisible());
        PressCancel();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Enter an integer between 0 and 65535."});
    ASSERT_TRUE(Run(1, [&] {
        Type(Find<QLineEdit>("Drawing timeout [ms] (0: no limit)"), QStringLiteral("65535"));
        PressOk();
    }));
    EXPECT_EQ(copy.MapDrawItemsTimeout, 65535);
}

TEST_F(PreferencePagesTest, StyleColoursOutsideTheTableAreKept)
{
    // A colour without an entry leaves the list with nothing selected, index -1. OK must then keep
    // the stored colour rather than write one for the missing selection.
    copy.DefaultRouteColor = 0x00123456; // no colour of the table
    copy.DefaultTrackColor = 0x000000FF; // "Red" of the table
    copy.PosTrackerColor = 0x00ABCDEF;
    copy.RoutingTrackLine = 2;
    ASSERT_TRUE(Run(1, [&] {
        auto& style = static_cast<CPrefStyle&>(Page());
        // Entry 0 stands for the default colour and the table's colours follow, so one key Down
        // from there gives the table's colour 1.
        EXPECT_EQ(style.GetColourList(0)->count(), 17);
        EXPECT_EQ(style.GetColourList(0)->currentIndex(), 0); // "Default Color"
        EXPECT_EQ(style.GetColourList(1)->currentIndex(), -1);
        EXPECT_EQ(style.GetColourList(2)->GetSelectedColor(), 0x000000FFu);
        EXPECT_EQ(style.GetLineList(1)->currentIndex(), 2);
        EXPECT_EQ(style.GetTrackerColour()->GetColour(), 0x00ABCDEFu);
        // The waypoint colour is chosen by keyboard.
        style.GetColourList(0)->setFocus();
        QTest::keyClick(style.GetColourList(0), Qt::Key_Down);
        PressOk();
    }));
    // Four different paths of one OK: an unlisted colour kept, one chosen by key, a listed one
    // unchanged and a free one from the picker.
    EXPECT_EQ(copy.DefaultRouteColor, 0x00123456u);
    EXPECT_EQ(copy.DefaultWptColor, GetGarminColor(1).color);
    EXPECT_EQ(copy.DefaultTrackColor, 0x000000FFu);
    EXPECT_EQ(copy.PosTrackerColor, 0x00ABCDEFu);

    // "Default" puts back every field of the page, the colours included.
    ASSERT_TRUE(Run(1, [&] {
        // An off-default timeout is typed first, so the 1000 found afterwards shows that the
        // button reset the number as well as the colours.
        Type(Find<QLineEdit>("Drawing timeout [ms] (0: no limit)"), QStringLiteral("5"));
        Click(Find<QAbstractButton>("Default"));
        PressOk();
    }));
    EXPECT_EQ(copy.DefaultRouteColor, AppSettings::DefaultColour);
    EXPECT_EQ(copy.DefaultWptColor, AppSettings::DefaultColour);
    EXPECT_EQ(copy.PosTrackerColor, AppSettings::DefaultColour);
    EXPECT_EQ(copy.RoutingTrackLine, 0);
    EXPECT_EQ(copy.MapDrawItemsTimeout, 1000);
}

TEST_F(PreferencePagesTest, ReliefShadingAndImportExport)
{
    // Two pages are changed before a single OK, so page 16 must be stored although page 19 is the
    // one shown at that moment.
    ASSERT_TRUE(Run(16, [&] {
        Click(Find<QAbstractButton>("Enable shading"));
        Type(Find<QLineEdit>("Azimuth [deg]"), QStringLiteral("270.5"));
        QWidget* slider = Find<QWidget>("Quality");
        slider->setFocus();
        // End takes the slider to its top position, which is stored as quality 8.
        QTest::keyClick(slider, Qt::Key_End);
        GoTo(19);
        Click(Find<QAbstractButton>("Import laps as waypoints"));
        Click(Find<QAbstractButton>("Indoor support (create mock coordinates on indoor activities)"));
        PressOk();
    }));
    EXPECT_TRUE(copy.ShadingEnable);
    EXPECT_EQ(copy.ShadingAzimuth, 270.5);
    EXPECT_EQ(copy.ShadingQuality, 8);
    EXPECT_TRUE(copy.FitImportLapToWaypoint);
    // This box starts ticked, so the click turns the setting off, while the lap box goes from off
    // to on.
    EXPECT_FALSE(copy.FitImportIndoorSupport);
}

} // namespace
